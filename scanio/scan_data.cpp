// The notes every reader may give, and the loaded scan as scan data.
#include "scanio/scan_data.h"

#include <algorithm>
#include <cmath>

#include "core/numtext.h"

namespace oreval {

std::string CutNote(int kept) { return CFormat(kNoteCutText, kept); }

std::string MissingNote(int missing, int declared) { return CFormat(kNoteMissingText, missing, declared); }

std::pair<float, float> RangeOfPoints(const TScanData& data) {
  const int n = data.Count();
  const float first = n > 0 ? data.Angles[0] : 0, last = n > 0 ? data.Angles[static_cast<std::size_t>(n - 1)] : 0;
  if (n < 2 || !(last > first)) return {data.FirstAngle, data.LastAngle};
  // A header range within a step and a half of the points stands (several formats end one step beyond their
  // last point); one reaching further describes points the file does not hold.
  const float slack = 1.5f * std::max(std::fabs(data.Step), (last - first) / static_cast<float>(n - 1));
  return {data.FirstAngle < first - slack ? first : data.FirstAngle,
          data.LastAngle > last + slack ? last : data.LastAngle};
}

TScanData ScanDataOf(const TScan& scan) {
  TScanData data;
  const TPointRange points = ScanPoints(scan);
  for (int i = points.First; i < points.End; ++i) data.Add(scan.Angles[i], scan.Intensities[i]);
  data.FirstAngle = scan.FirstAngle;
  data.LastAngle = scan.LastAngle;
  data.Step = scan.Step;
  data.Lambda1 = scan.Lambda1;
  data.Lambda2 = scan.Lambda2;
  data.Lambda2Lambda1 = scan.Lambda2Lambda1;
  data.LambdaMean = scan.LambdaMean;
  return data;
}

}  // namespace oreval
