// The instrument function from a whole standard pattern: the Caglioti law FWHM² = U tan²θ + V tan θ + W for each
// side of the fitted lines and a straight line in 2θ for each side's exponent, stored in the standard file after
// its terminating entry, and the instrument's shape it gives at any angle.
//
// Caglioti, Paoletti & Ricci (1958) for the width law; each side is fitted on its own, with the side's full width
// 2·hw (the FWHM the profile would have were it symmetric), and the whole FWHM hwL + hwR gets its own law, which
// is what the batch tool and the window print.
#pragma once

#include <cmath>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/standard_file.h"
#include "core/outcome.h"
#include "core/platform.h"
#include "core/workspace.h"

namespace oreval {

// FWHM² = U tan²θ + V tan θ + W in deg², θ half the 2θ angle.
struct TCagliotiLaw {
  double U = 0, V = 0, W = 0;
  double UError = NAN, VError = NAN, WError = NAN;  // 1σ; NaN when not known (three lines fit exactly)
  double FwhmAt(double twoTheta) const;             // °; NaN where the law goes negative
};

// m = A + B·2θ (2θ in degrees): the exponent changes slowly and a straight line is all a few lines can carry.
struct TExponentLaw {
  double A = 0, B = 0;
  double At(double twoTheta) const { return A + B * twoTheta; }
};

struct TInstrumentModel {
  TCagliotiLaw Left, Right, Full;
  TExponentLaw ExponentLeft, ExponentRight;
  double FirstAngle = 0, LastAngle = 0;  // °2θ, the lines fitted
  int Lines = 0;
};

// One fitted line of the standard pattern with the fit's 1σ (NaN when not known).
struct TInstrumentPoint {
  TStandardLine Line;
  double WhmLeftError = NAN, WhmRightError = NAN, ExpoLeftError = NAN, ExpoRightError = NAN;
};

struct TInstrumentResidual {
  double Angle = 0;                            // °2θ
  double Fwhm = 0, ModelFwhm = 0;              // hwL + hwR, observed and from the Full law, °
  double LeftResidual = 0, RightResidual = 0;  // side full widths 2·hw, observed − model, °
};

struct TInstrumentFit : TOutcome {
  TInstrumentModel Model;
  std::vector<TInstrumentResidual> Residuals;  // in increasing angle
};

// At least three lines at different angles are needed for U, V and W; four or more for their uncertainties.
inline constexpr int kInstrumentMinimumLines = 3;
TInstrumentFit FitInstrumentModel(std::span<const TInstrumentPoint> points);

// The fitted peaks of a workspace with their uncertainties from the last fit's covariance.
std::vector<TInstrumentPoint> InstrumentPointsOf(const Workspace& ws);

// The instrument's shape at angle (°2θ): half widths from the side laws, exponents from the exponent laws; empty
// where a law gives no positive width or an exponent at or below ½.
std::optional<TStandardLine> InstrumentShapeAt(const TInstrumentModel& model, double angle);
// "" when the lines fitted cover angle (within half a degree), else the warning to show.
std::string InstrumentCoverageWarning(const TInstrumentModel& model, double angle);

// The section that follows the terminating entry of the standard file:
//   instrument model
//   covers FIRST LAST lines N
//   left U V W UError VError WError A B
//   right U V W UError VError WError A B
//   full U V W UError VError WError
//   end instrument model
// The reader of the entries stops at the terminating entry, so files with the section stay readable by it.
inline constexpr const char* kInstrumentSectionStart = "instrument model";
inline constexpr const char* kInstrumentSectionEnd = "end instrument model";
std::string InstrumentModelText(const TInstrumentModel& model);
// The model of the section in a standard file's text; empty when there is none or it cannot be read.
std::optional<TInstrumentModel> ReadInstrumentModel(std::string_view standardText);
// tail (the text after the terminating entry) with its section replaced by model's, or model's appended.
std::string TailWithInstrumentModel(std::string_view tail, const TInstrumentModel& model);

// The shape an analysis at angle takes from a standard file: the model's when the file carries one, otherwise
// ChooseStandardLine's. Notes say when the model's lines do not cover the angle.
struct TInstrumentChoice {
  TStandardChoice Choice;  // Used is empty when the shape came from the model
  bool FromModel = false;
  std::vector<std::string> Notes;
};
std::optional<TInstrumentChoice> ChooseInstrumentShape(std::string_view standardText, double angle);

// The fit in words: lines and range, U, V and W with ±σ, the side laws, each line's residual, the warnings.
std::string InstrumentFitText(const TInstrumentFit& fit);

// Merges the fitted lines into the standard file at path and stores the model after its terminating entry (the
// text already there stays); "" when written, else the message why not (the file is then unchanged).
std::string StoreInstrumentModel(const std::string& path, std::span<const TInstrumentPoint> points,
                                 const TInstrumentModel& model);

// The desktop command: the instrument function from the peaks fitted now (the standard pattern's), stored in the
// standard file of the analysis folder, the result shown in a message.
inline constexpr const char* kInstrumentCaption = "Instrument function";
void CMInstrumentFunction(const Workspace& ws, Platform& platform);

}  // namespace oreval
