// What a reader makes of a scan file's bytes: the points, the header values it found and its notes, or the
// reason the file was refused. Readers are pure functions from bytes to this; only the load driver touches
// the workspace.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/outcome.h"
#include "core/workspace.h"

namespace oreval {

struct TScanData {
  // Point k of the file at index k; both vectors have the same length, the point count.
  std::vector<float> Angles;
  std::vector<float> Intensities;
  float FirstAngle = 0;  // the angle range shown after the load
  float LastAngle = 0;
  float Step = 0;
  // Header values a format carries; a value left empty keeps what the workspace holds.
  std::optional<float> Lambda1, Lambda2, Lambda2Lambda1, LambdaMean;
  std::optional<float> DispYMax;
  // What the user should know about an accepted file (missing points, points beyond the capacity).
  std::vector<std::string> Notes;
  // How many scans, ranges or data routes the file holds (today's formats); one was read.
  int Blocks = 1;
  // Values the file gives this scan by name, for ordering a series ("time": seconds since 1970 UTC).
  std::vector<std::pair<std::string, double>> FrameValues;

  int Count() const { return static_cast<int>(Angles.size()); }
  void Add(float angle, float intensity) {
    Angles.push_back(angle);
    Intensities.push_back(intensity);
  }
};

// The angle range a load shows: the declared one, cut to the points read where it reaches more than a step and
// a half beyond them (46 points of a truncated 22–100° scan); a descending or single-point read keeps it.
std::pair<float, float> RangeOfPoints(const TScanData& data);

// Values a header may lack: the reader then uses these (the previous scan's, when the load driver calls).
struct TReadOptions {
  float FirstAngle = 0;
  float LastAngle = 0;
  float Step = 0.05f;
  int Block = 0;  // which scan, range or data route of a file holding several, from 0
};

// A reader's answer: the scan (its notes travel with it), or why the file was refused.
struct TReadResult : TOutcome {
  std::optional<TScanData> Scan;  // empty when the file was refused

  static TReadResult Refused(std::string text, std::string caption = "ERROR!") {
    TReadResult r;
    r.Error = std::move(text);
    r.Caption = std::move(caption);
    return r;
  }
  static TReadResult Accepted(TScanData data) {
    TReadResult r;
    r.Ok = true;
    r.Scan = std::move(data);
    return r;
  }
};

// The most points a load keeps; the arrays hold a few entries more.
inline constexpr int kMaxScanPoints = kScanCapacity - 1;  // the one limit of every reader

// The angle steps after first on a uniform grid, computed in double and stored as float.
inline float GridAngle(double first, double step, int steps) { return static_cast<float>(first + steps * step); }

inline constexpr const char* kNoteCutText =
    "The scan holds more points than the program can take:\nonly the first %d were loaded.";
inline constexpr const char* kNoteMissingText =
    "The file ends early: %d of the %d points its header declares are missing.";

// Notes of the two kinds every reader may give.
std::string CutNote(int kept);
std::string MissingNote(int missing, int declared);

// The loaded scan as scan data: entries 0 .. Count − 1 and the header values of the workspace.
TScanData ScanDataOf(const TScan& scan);

}  // namespace oreval
