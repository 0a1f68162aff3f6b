// Queries over the recorded primitives.
#include "tests/support/recording_surface.h"

namespace oreval::testing {

std::vector<TPrimitive> RecordingSurface::OfKind(TPrimitiveKind kind) const {
  std::vector<TPrimitive> out;
  for (const auto& p : Primitives)
    if (p.Kind == kind) out.push_back(p);
  return out;
}

std::vector<std::string> RecordingSurface::Texts() const {
  std::vector<std::string> out;
  for (const auto& p : Primitives)
    if (p.Kind == TPrimitiveKind::Text) out.push_back(p.Text);
  return out;
}

}  // namespace oreval::testing
