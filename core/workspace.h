// The workspace records: the loaded scan, the peak table, the settings and the user-interface state.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace oreval {

// A load keeps at most 32767 points (the most a fit file's 16-bit count holds); the arrays hold one entry
// more, and every reader bounds its stores by this capacity.
inline constexpr int kScanCapacity = 32768;
inline constexpr int kMaxPeaks = 10;
inline constexpr int kPeakEntries = 11;          // fit files store entry 10 too
inline constexpr int kMaxParams = 64;            // 1-based parameter vector
inline constexpr std::size_t kStatusWidth = 54;  // status prompts are padded to this width

// The mean wavelength of the Kα doublet: Kα1 weighs twice, as its line is twice as strong.
inline float MeanWavelength(double alpha1, double alpha2) { return static_cast<float>((2.0 * alpha1 + alpha2) / 3.0); }

struct TScan {
  std::vector<float> Angles = std::vector<float>(kScanCapacity, 0.0f);       // degrees 2θ, 0-based
  std::vector<float> Intensities = std::vector<float>(kScanCapacity, 0.0f);  // counts, same indexing
  int Count = 0;
  float FirstAngle = 0.0f;
  float LastAngle = 0.0f;
  float Step = 0.05f;
  float Lambda1 = 1.540562f;  // Å
  float Lambda2 = 1.544390f;  // Å
  float Lambda2Lambda1 = 0.5f;
  float LambdaMean = 1.541838f;
  int FileFormat = 2;
  std::string Path;   // full POSIX path of the scan file
  std::string Drive;  // empty on POSIX
  std::string Dir;    // ends with '/'
  std::string Stem = "test";
  std::string Ext = ".dfa";  // with its leading dot
  std::string DialogName;
};

// The entries that hold the loaded scan's points. Every load stores point k at entry k, so they are
// First = 0 up to End = Count (exclusive), bounded by the arrays; every command that works on "the scan"
// (plot, corrections, writers, fit point selection, display adjustment) takes its entries from here.
struct TPointRange {
  int First = 0;
  int End = 0;
  int Last() const { return End - 1; }
  bool Empty() const { return End <= First; }
};
TPointRange ScanPoints(const TScan& scan);

struct TPeak {
  float Position = 0;
  bool RefinePosition = false;
  float Intensity = 0;
  bool RefineIntensity = false;
  float Area = 0;
  float Fwhm = 0;
  float WhmLeft = 0;
  bool RefineWhmLeft = false;
  float WhmRight = 0;
  bool RefineWhmRight = false;
  float ExpoLeft = 0;
  bool RefineExpoLeft = false;
  float ExpoRight = 0;
  bool RefineExpoRight = false;
  float IntBreadth = 0;
  float BetaLeft = 0;
  float BetaRight = 0;

  bool operator==(const TPeak&) const = default;
};

inline constexpr std::size_t kPeakRecordSize = 86;
using TPeakRecord = std::array<uint8_t, kPeakRecordSize>;

// The little-endian record that fit files store for one peak, entry 0..10 of the peak table. A refine flag
// is a 16-bit 1 or 0 there; only a stored 1 reads as set.
TPeakRecord PeakToRecord(const TPeak& peak, int entry);
TPeak PeakFromRecord(const uint8_t* record);

// Why a fit run ended.
enum class TStopReason { Converged, IterationLimit, StoppedByUser, Fault };

// How each fit point is weighted: poisson σ = √|y + 0.001| (the traditional weight), counts σ² = max(y, 1),
// unit σ = 1.
enum class TWeighting { Poisson, Counts, Unit };
// "poisson", "counts", "unit": the settings value, the batch flag's word and what fit files and JSON say.
const char* WeightingName(TWeighting weighting);
// The weighting a name (any case) stands for; empty for an unknown name.
std::optional<TWeighting> WeightingFromName(std::string_view name);

// How the last fit ended, kept with the fit and in its file, so that the analyses built on it can warn.
struct TFitEnding {
  bool Known = false;  // false until a fit ran, or for a fit file written before endings were recorded
  TStopReason StopReason = TStopReason::Converged;
  TWeighting Weighting = TWeighting::Poisson;
};

// What a fit run leaves beside the parameters, the peak table and the background, which it also writes: one
// record, so that a result added here reaches every front end that takes a run's results.
struct TFitResults {
  float Chisq = 0;
  float ChisqOld = 0;
  float Reliability = 0;    // percent
  float ResidualError = 0;  // percent
  int TotalIterations = 0;
  bool StopRequested = false;
  // The last fit's parameter covariance scaled by χ²/(n − p), (ma + 1)² entries in the order of Params, and
  // the Params it belongs to; the uncertainties are shown only while Params are unchanged (fit/fit_problem.h).
  std::vector<double> Covariance;
  std::vector<float> CovarianceParams;
  TFitEnding Ending;
};

struct TFitModel {
  std::array<TPeak, kPeakEntries> Peaks{};
  int PeakCount = 0;
  std::array<float, 4> Background{0, 0, 0, 0};  // x³, x², x, 1 with x in degrees 2θ
  std::array<bool, 4> BackgroundRefine{false, false, true, true};
  float FitFileSpare = 0;
  int ProfileType = 1;     // 1 Pearson VII, 2 Cauchy, 3 Gauss
  bool Symmetric = false;  // the right half of each peak takes the left half's width and exponent
  bool SameShape = false;  // every peak takes the shape of the first
  bool SeparateAlpha2 = false;
  int DataSpacing = 1;
  float FitLow = 6;
  float FitHigh = 9;
  bool NoRange = true;
  // The peaks that form the line of the single-line analysis.
  std::array<bool, kMaxPeaks> PeakFlags{true, false, false, false, false, false, false, false, false, false};
  std::array<float, kMaxParams + 1> Params{};  // 1-based
  std::array<bool, kPeakEntries> RowToggle{true, true, true, true, true, true, true, true, true, true, true};
  TFitResults Results;
};

struct TSettings {
  std::string StartDir;  // ends with '/' once start-up is complete
  std::string ConvertedTitle = "Oreval converted file";
  float MinimumFwhm = 0.030f;
  float MinimumPearsonExponent = 0.8f;
  int Iterations = 12;
  int MaxTotalIterations = 50;
  float Convergence = 0.0005f;
  bool FitUntilConverged = true;  // a run goes on past MaxTotalIterations while it still improves
  TWeighting Weighting = TWeighting::Poisson;
  float MaxCountRate = 3000000.0f;
};

struct TWorkspaceState {
  bool NoData = true;
  // The scan whose single-line dialog set LineAnalysis.ReflectionOrder: another scan's dialog proposes order 1
  // instead of the order of a reflection it does not hold.
  std::string ReflectionOrderScan;
  bool FileNameGiven = false;  // Path names the file to load: no file dialog
  int StartupLoad = 0;         // 0 last fit, 2 file from the command line, 1 done
  bool PaintHold = true;       // no painting until the command line has been read
  bool FitShown = false;
  std::string StatusText;
  float DispXMin = 2;
  float DispYMin = 0;
  float DispXMax = 15;
  float DispYMax = 1000;
  bool FileFormatFromCommandLine = false;  // the command line's -t wins over the settings file
  int ScanBlock = 0;             // the scan, range or data route loads take from a file holding several (from 0)
  bool FormatByContent = false;  // the next load takes the format its file's content shows (no format was given)

  // Scales of the scan plot, derived from the display range.
  float XScale = 50;     // plot units per degree
  float YScale = 3.6f;   // plot units per count
  float XTickStep = 1;   // degrees between x grid lines
  float YTickStep = 10;  // counts between y grid lines

  // Derivative shown under the scan; not kept in the settings file.
  int PlotDerivPoints = 3;  // half window
  int PlotDerivDegree = 3;
  int PlotDerivOrder = 2;
  float PlotDerivScale = 5.0f;
  bool ShowDerivative = false;

  // Mouse modes of the scan plot.
  bool PickingRange = false;
  bool RangeFirstPending = false;
  bool RangeSecondPending = false;
  bool PickingPeaks = false;

  // Lorentz-polarization parameters of the last confirmed dialog; 0 until then.
  float SollerSlit1 = 0;       // degrees
  float SollerSlit2 = 0;       // degrees
  float OrientationSigma = 0;  // σ*, 0.01 perfect orientation to 45 random
  // Set only while a peak is subtracted: model evaluations leave out the background polynomial.
  bool ExcludeBackground = false;
};

// One level of undo for the intensity corrections: the data before the last correction and the intensities
// it left. The undo lapses as soon as the scan no longer holds exactly those intensities (a load, for one).
struct TCorrectionUndo {
  bool Valid = false;
  bool RestoresPeaks = false;  // a peak subtraction also changed the peak table
  bool AdjustsDisplay = true;  // the correction ended with the display adjustment
  std::string Path;
  int Count = 0;
  std::vector<float> Before;  // Intensities[0..Count] before the correction
  std::vector<float> After;   // Intensities[0..Count] it left
  std::array<TPeak, kPeakEntries> Peaks{};
  int PeakCount = 0;
};

inline constexpr int kMaxOrders = 6;  // reflection orders of the multiple-line analysis

// In-memory settings of the line analyses (never written to the settings file).
struct TLineAnalysisSettings {
  float DataPoints = 512;   // N: 256, 512 or 1024 sampling points and transform length
  float Interval = 5.0f;    // Δ in Å: 2.5, 5, 10 or 20
  int ReflectionOrder = 1;  // names the coefficient and distribution files
  int DerivOrder = 2;       // polynomial degree of the smoothed second derivative
  int DerivPoints = 2;      // half window of that filter, at most 9
  std::array<bool, kMaxOrders> OrderUsed{true, true, true, true, true, true};
  std::array<std::string, kMaxOrders> OrderFile{};  // coefficient file per order 1 … 6
  std::string StepFileName;
  // 2θ of the first order, asked for when the step file does not record it (strain needs its spacing); 0 unknown.
  float FirstOrderAngle = 0;
  // Wavelength in Å the step file's angle was measured with, asked for when the step file does not record it; 0
  // unknown (the strain is then not available: no wavelength is assumed).
  float StepWavelength = 0;
};

// Status prompts are shown padded with blanks to the status field's width.
std::string PaddedStatus(const std::string& prompt, std::size_t width = kStatusWidth);

inline constexpr const char* kPromptLoad = "Load a File   <F5>";
inline constexpr const char* kPromptDefineRange = "Define the fitting range!  <F8>";
inline constexpr const char* kPromptSelectPeaks = "Select peaks to fit!  <F9>";
inline constexpr const char* kPromptStartFit = "Start fit!<F10>";
inline constexpr const char* kPromptUnzoom = "unzoom with right mouse button!";
inline constexpr const char* kPromptFitDone = "Edit, restart fit or load new file!";

struct Workspace;
// After a command: replaces a standing prompt with the one the state calls for (load, range, peaks, start
// or edit the fit), so no prompt of an earlier step lingers. A message of its own (a file that could not be
// read) and the prompts of a selection in progress stay.
void RefreshStatusPrompt(Workspace& ws);

struct Workspace {
  Workspace();

  TScan Scan;
  TFitModel Fit;
  TSettings Settings;
  TWorkspaceState State;
  TLineAnalysisSettings LineAnalysis;
  TCorrectionUndo CorrectionUndo;
};

}  // namespace oreval
