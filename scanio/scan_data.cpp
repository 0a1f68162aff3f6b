// The notes every reader may give, and the loaded scan as scan data.
#include "scanio/scan_data.h"

#include "core/numtext.h"

namespace oreval {

std::string CutNote(int kept) { return CFormat(kNoteCutText, kept); }

std::string MissingNote(int missing, int declared) { return CFormat(kNoteMissingText, missing, declared); }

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
