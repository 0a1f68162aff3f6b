// Input keys of the two analyses, built from the values' bytes.
#include "analysis/analysis_key.h"

#include <sys/stat.h>

#include <cstring>
#include <type_traits>

#include "core/file_io.h"

namespace oreval {
namespace {

class TKey {
 public:
  template <typename T>
  TKey& operator<<(const T& value) {
    static_assert(std::is_arithmetic_v<T>);
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    Text_.append(bytes, sizeof(T));
    return *this;
  }
  TKey& operator<<(const std::string& text) {
    *this << text.size();
    Text_ += text;
    return *this;
  }
  // Size and modification time (nanoseconds), or a mark for a file that is not there.
  TKey& File(const std::string& path) {
    *this << path;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return *this << std::string("-");
    return *this << static_cast<long long>(info.st_size) << static_cast<long long>(info.st_mtim.tv_sec)
                 << static_cast<long long>(info.st_mtim.tv_nsec);
  }
  std::string Take() { return std::move(Text_); }

 private:
  std::string Text_;
};

}  // namespace

std::string SingleLineInputKey(const Workspace& ws, const std::string& standardPath) {
  TKey key;
  const TLineAnalysisSettings& s = ws.LineAnalysis;
  key << s.DataPoints << s.Interval << s.ReflectionOrder << s.DerivOrder << s.DerivPoints;
  key << ws.Fit.PeakCount;
  for (const bool flag : ws.Fit.PeakFlags) key << flag;
  for (const float p : ws.Fit.Params) key << p;
  for (const TPeak& p : ws.Fit.Peaks)
    key << p.Position << p.Intensity << p.WhmLeft << p.WhmRight << p.ExpoLeft << p.ExpoRight << p.BetaLeft
        << p.BetaRight << p.IntBreadth;
  key << ws.Scan.Stem << ws.Scan.LambdaMean << standardPath;
  // The standard file is small: its whole text is the surest sign of an edit.
  const std::optional<std::string> text = ReadTextFile(standardPath);
  key << (text ? *text + "+" : std::string("-"));
  return key.Take();
}

std::string MultipleLineInputKey(const TMultipleLineInputs& inputs) {
  TKey key;
  key << inputs.DerivOrder << inputs.DerivPoints << inputs.Wavelength << inputs.FirstOrderAngle << inputs.Stem;
  key.File(inputs.StepFile);
  key << inputs.Orders.size();
  for (const auto& [order, path] : inputs.Orders) {
    key << order;
    key.File(path);
  }
  return key.Take();
}

}  // namespace oreval
