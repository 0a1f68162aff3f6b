// Fit file encoding, the two saves after a fit and at exit, and the checked restore.
#include "fit/fit_file.h"

#include <cstring>

#include "core/commands.h"
#include "core/file_io.h"
#include "core/little_endian.h"
#include "core/startup.h"
#include "fit/fit_file_owner.h"
#include "fit/fit_file_trailer.h"
#include "fit/profile_model.h"

namespace oreval {
namespace {

// Field offsets of the fixed header after the path.
constexpr std::size_t kCountAt = 250;
constexpr std::size_t kPeakCountAt = 252;
constexpr std::size_t kFirstAngleAt = 254;
constexpr std::size_t kLastAngleAt = 258;
constexpr std::size_t kStepAt = 262;
constexpr std::size_t kFitLowAt = 266;
constexpr std::size_t kFitHighAt = 270;
constexpr std::size_t kLambda1At = 274;
constexpr std::size_t kLambda2At = 278;
constexpr std::size_t kLambdaMeanAt = 282;
constexpr std::size_t kFileFormatAt = 286;
constexpr std::size_t kSeparateAlpha2At = 288;
constexpr std::size_t kSpareAt = 289;
constexpr std::size_t kBackgroundAt = 293;
constexpr std::size_t kPeaksAt = 309;
constexpr const char* kFitErrorCaption = "Load a fit";

std::string StoredPath(const Workspace& ws) { return ws.Scan.Drive + ws.Scan.Dir + ws.Scan.Stem + ws.Scan.Ext; }

}  // namespace

std::vector<uint8_t> EncodeFitFile(const Workspace& ws) {
  const int count = ws.Scan.Count > 0 ? ws.Scan.Count : 0;
  std::vector<uint8_t> bytes(kFitHeaderSize + 8 * static_cast<std::size_t>(count), ' ');
  std::memcpy(bytes.data(), kFitFileSignature, 9);
  // A longer path is cut at the field's size, keeping its terminator.
  const std::string path = ws.Scan.DialogName.substr(0, kFitPathField - 1);
  std::memcpy(bytes.data() + kFitPathOffset, path.data(), path.size());
  bytes[kFitPathOffset + path.size()] = 0;
  uint8_t* b = bytes.data();
  PutInt16LE(b + kCountAt, static_cast<int16_t>(ws.Scan.Count));
  PutInt16LE(b + kPeakCountAt, static_cast<int16_t>(ws.Fit.PeakCount));
  PutFloatLE(b + kFirstAngleAt, ws.Scan.FirstAngle);
  PutFloatLE(b + kLastAngleAt, ws.Scan.LastAngle);
  PutFloatLE(b + kStepAt, ws.Scan.Step);
  PutFloatLE(b + kFitLowAt, ws.Fit.FitLow);
  PutFloatLE(b + kFitHighAt, ws.Fit.FitHigh);
  PutFloatLE(b + kLambda1At, ws.Scan.Lambda1);
  PutFloatLE(b + kLambda2At, ws.Scan.Lambda2);
  PutFloatLE(b + kLambdaMeanAt, ws.Scan.LambdaMean);
  PutInt16LE(b + kFileFormatAt, static_cast<int16_t>(ws.Scan.FileFormat));
  b[kSeparateAlpha2At] = ws.Fit.SeparateAlpha2 ? 1 : 0;
  PutFloatLE(b + kSpareAt, ws.Fit.FitFileSpare);
  for (int i = 0; i < 4; ++i) PutFloatLE(b + kBackgroundAt + 4 * i, ws.Fit.Background[i]);
  for (int i = 0; i < kPeakEntries; ++i) {
    const TPeakRecord record = PeakToRecord(ws.Fit.Peaks[i], i);
    std::memcpy(b + kPeaksAt + kPeakRecordSize * i, record.data(), kPeakRecordSize);
  }
  for (int i = 0; i < count; ++i) {
    PutFloatLE(b + kFitHeaderSize + 4 * i, ws.Scan.Angles[i]);
    PutFloatLE(b + kFitHeaderSize + 4 * (count + i), ws.Scan.Intensities[i]);
  }
  AppendFitTrailer(ws, bytes);
  return bytes;
}

namespace {

// The steps both saves share; the path of the file beside the scan, or "" when nothing is to be written.
std::string PrepareSave(Workspace& ws) {
  if (ws.Scan.Stem.empty()) ws.Scan.Stem = "lostname";
  ws.Scan.DialogName = StoredPath(ws);
  if (ws.Scan.Count <= 0) return {};
  return ws.Scan.Drive + ws.Scan.Dir + ws.Scan.Stem + ".fit";
}

// A scan that itself ends in ".fit" is never replaced by its own fit.
bool IsTheScanItself(const Workspace& ws, const std::string& path) {
  return path == ws.Scan.Path || path == ws.Scan.DialogName;
}

}  // namespace

void SaveFitFiles(Workspace& ws, Platform* platform) {
  const std::string beside = PrepareSave(ws);
  if (beside.empty()) return;
  const std::vector<uint8_t> bytes = EncodeFitFile(ws);
  WriteFileAtomically(ws.Settings.StartDir + kLastFitName, bytes);
  // The file beside the scan keeps a fit of that scan: a scan without peaks has none to keep, and writing
  // one would replace the fit of an earlier scan of the same stem.
  if (ws.Fit.PeakCount > 0 && !IsTheScanItself(ws, beside) && MayReplaceFitFile(ws, platform, beside))
    WriteFileAtomically(beside, bytes);
}

std::string SaveFitFileBesideScan(Workspace& ws) {
  const std::string beside = PrepareSave(ws);
  if (beside.empty() || IsTheScanItself(ws, beside)) return {};
  return WriteFileAtomically(beside, EncodeFitFile(ws)) ? beside : std::string();
}

TFitLoadResult LoadFitFile(Workspace& ws, Platform& platform, const std::string& path,
                           const std::function<void()>& adjustDisplay) {
  const auto file = ReadWholeFile(path);
  if (!file) return TFitLoadResult::Missing;
  const std::vector<uint8_t>& bytes = *file;
  auto refuse = [&](const std::string& why) {
    platform.Message(path + "\nis not a usable fit file: " + why + ".\nNothing was loaded.", kFitErrorCaption,
                     TMsgIcon::Stop, true);
    return TFitLoadResult::Rejected;
  };
  if (bytes.size() < kFitHeaderSize) return refuse("it is shorter than its header");
  const uint8_t* b = bytes.data();
  const int count = GetInt16LE(b + kCountAt);
  const int peakCount = GetInt16LE(b + kPeakCountAt);
  if (count < 0 || count >= kScanCapacity) return refuse("its point count is out of range");
  if (peakCount < 0 || peakCount > kMaxPeaks) return refuse("its peak count is out of range");
  if (bytes.size() < kFitHeaderSize + 8 * static_cast<std::size_t>(count))
    return refuse("it holds fewer points than its header claims");

  const char* field = reinterpret_cast<const char*>(b + kFitPathOffset);
  ws.Scan.Path.assign(field, strnlen(field, kFitPathField));
  ws.Scan.Count = count;
  ws.Fit.PeakCount = peakCount;
  ws.Scan.FirstAngle = GetFloatLE(b + kFirstAngleAt);
  ws.Scan.LastAngle = GetFloatLE(b + kLastAngleAt);
  ws.Scan.Step = GetFloatLE(b + kStepAt);
  ws.Fit.FitLow = GetFloatLE(b + kFitLowAt);
  ws.Fit.FitHigh = GetFloatLE(b + kFitHighAt);
  ws.Scan.Lambda1 = GetFloatLE(b + kLambda1At);
  ws.Scan.Lambda2 = GetFloatLE(b + kLambda2At);
  ws.Scan.LambdaMean = GetFloatLE(b + kLambdaMeanAt);
  ws.Scan.FileFormat = GetInt16LE(b + kFileFormatAt);
  ws.Fit.SeparateAlpha2 = b[kSeparateAlpha2At] == 1;
  ws.Fit.FitFileSpare = GetFloatLE(b + kSpareAt);
  for (int i = 0; i < 4; ++i) ws.Fit.Background[i] = GetFloatLE(b + kBackgroundAt + 4 * i);
  for (int i = 0; i < kPeakEntries; ++i) ws.Fit.Peaks[i] = PeakFromRecord(b + kPeaksAt + kPeakRecordSize * i);
  for (int i = 0; i < count; ++i) {
    ws.Scan.Angles[i] = GetFloatLE(b + kFitHeaderSize + 4 * i);
    ws.Scan.Intensities[i] = GetFloatLE(b + kFitHeaderSize + 4 * (count + i));
  }
  if (count <= 10) return TFitLoadResult::Partial;

  SplitPath(ws.Scan);
  // A path stored on another system names a directory this one does not have; the fit's own directory
  // stands in for it, so later saves land beside the fit file.
  if (ws.Scan.Dir.find('\\') != std::string::npos) {
    const auto slash = path.rfind('/');
    ws.Scan.Dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    ws.Scan.Path = ws.Scan.Dir + ws.Scan.Stem + ws.Scan.Ext;
  }
  ws.State.DispXMin = ws.Scan.FirstAngle;
  ws.State.DispXMax = ws.Scan.LastAngle;
  ws.State.DispYMin = 1.0f;
  ws.State.DispYMax = 10.0f;
  ws.State.NoData = false;
  ws.Fit.NoRange = false;
  PeaksToParams(ws);
  ReadFitTrailer(ws, bytes, kFitHeaderSize + 8 * static_cast<std::size_t>(count));
  if (adjustDisplay) adjustDisplay();
  platform.Repaint();
  platform.SetCaption(MainCaption(ws));
  return TFitLoadResult::Restored;
}

void CMLoadFit(Workspace& ws, Platform& platform, const std::function<void()>& adjustDisplay) {
  const std::string pattern = "*.fit";
  ws.Scan.Path = ws.Scan.Drive + ws.Scan.Dir + pattern;
  ws.Scan.DialogName = ws.Scan.Path;
  const auto chosen = platform.OpenFileDialog(kLoadFitCaption, ws.Scan.Drive + ws.Scan.Dir, pattern);
  if (!chosen) return;
  ws.Scan.DialogName = *chosen;
  ws.Scan.Path = *chosen;
  SplitPath(ws.Scan);
  LoadFitFile(ws, platform, ws.Scan.Path, adjustDisplay);
}

}  // namespace oreval
