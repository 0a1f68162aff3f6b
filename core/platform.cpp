// Shared refusals the commands give through the platform.
#include "core/platform.h"

#include "core/workspace.h"

namespace oreval {

bool RequireData(const Workspace& ws, Platform& platform) {
  if (!ws.State.NoData) return true;
  platform.Message("No data loaded!\nUse <F5> and try again!", "Error", TMsgIcon::Stop, true);
  return false;
}

}  // namespace oreval
