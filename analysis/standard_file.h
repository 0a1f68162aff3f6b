// The instrumental standard file "oreval.std": entries of the standard's fitted split Pearson VII shape, the
// search for the entry nearest to an analysed reflection, and merging fitted peaks into the file.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/workspace.h"

namespace oreval {

inline constexpr const char* kStandardFileName = "oreval.std";

struct TStandardLine {
  double Angle = 0;  // °2θ; an entry with Angle 0 ends the list
  double HalfWidthLeft = 0;
  double HalfWidthRight = 0;
  double ExponentLeft = 0;
  double ExponentRight = 0;
  bool operator==(const TStandardLine&) const = default;
};

// The one folder of the desktop's analysis files: the standard file, and the coefficient, step and distribution
// files the analyses write and the multiple-line dialog lists and reads (the program directory, StartDir, which
// -d sets). Ends with '/' once start-up is complete.
std::string AnalysisFolder(const Workspace& ws);
// The standard file in the analysis folder.
std::string StandardFilePath(const Workspace& ws);

struct TStandardSearch {
  std::optional<TStandardLine> Selected;  // empty when no entry was selected
  TStandardLine LastRead;                 // the entry that ended the search
};

// Nearest entry to angle (°2θ) in the file's text, searching as the file is ordered: entries are read until one
// has Angle 0 or lies farther away than the best so far; of equal distances the later wins. The end of the text
// or a number that cannot be read also ends the search.
TStandardSearch FindStandardLine(std::string_view text, double angle);

// The instrument shape for a reflection at angle: the nearest entry (FindStandardLine), or, when that lies more
// than kStandardInterpolateBeyond away and entries on both sides bracket the angle, the half widths and exponents
// interpolated linearly in angle between the nearest entry below and the nearest above.
inline constexpr double kStandardInterpolateBeyond = 0.5;  // °2θ
// A shape taken from a single entry farther away than this (no bracketing pair) is reported as doubtful.
inline constexpr double kStandardFarAway = 2.0;  // °2θ
struct TStandardChoice {
  TStandardLine Line;               // the shape used; Angle is the entry's, or the reflection's when interpolated
  std::vector<TStandardLine> Used;  // the entry used, or the two interpolated between
  double Distance = 0;              // from the reflection to the nearest entry used, °2θ
  bool Interpolated() const { return Used.size() == 2; }
};
std::optional<TStandardChoice> ChooseStandardLine(std::string_view text, double angle);

// Every entry before the terminating one (or the end of readable numbers).
std::vector<TStandardLine> ReadStandardLines(std::string_view text);
struct TStandardContent {
  std::vector<TStandardLine> Lines;
  bool Terminated = false;  // the terminating entry was reached; otherwise rewriting would drop what follows
  std::string Tail;         // the text after the terminating entry (and its numbers), kept by a rewrite
};
TStandardContent ReadStandardFile(std::string_view text);
// The file's text for entries (sorted by angle here), one per line, and one terminating entry followed by tail
// (the Tail of the file read, so whatever the user wrote after the end entry stays).
std::string StandardFileText(std::span<const TStandardLine> lines, std::string_view tail = {});

// The standard entry a fitted peak gives: Position, WhmLeft, WhmRight, ExpoLeft, ExpoRight.
TStandardLine StandardLineFromPeak(const TPeak& peak);

// Entries within this distance (°2θ) of a new one are the same reflection and are replaced.
inline constexpr double kStandardSameLine = 0.01;

struct TStandardMerge {
  std::vector<TStandardLine> Lines;     // the merged entries in increasing angle
  std::vector<TStandardLine> Added;     // new entries taken, those that replaced an old one included
  std::vector<TStandardLine> Replaced;  // old entries that a new one replaced
  std::vector<TStandardLine> Kept;      // new entries not taken because the replacement was declined
};
// Asked for each old entry within kStandardSameLine of a new one: true replaces it.
using TReplaceQuestion = std::function<bool(const TStandardLine& old, const TStandardLine& replacement)>;
TStandardMerge MergeStandardLines(std::span<const TStandardLine> existing, std::span<const TStandardLine> added,
                                  const TReplaceQuestion& replace);

}  // namespace oreval
