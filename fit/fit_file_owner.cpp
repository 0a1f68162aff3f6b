// The owner check before a fit file beside the scan is written.
#include "fit/fit_file_owner.h"

#include <cstring>

#include "core/file_io.h"
#include "fit/fit_file.h"

namespace oreval {
namespace {

// The file name of a stored path (split at '/' and '\\': stored paths may come from Windows).
std::string FileNameOf(const std::string& path) {
  const std::size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

}  // namespace

TFitFileOwnership FitFileOwnership(const Workspace& ws, const std::string& fitPath) {
  if (!FileExists(fitPath)) return {};
  const auto bytes = ReadWholeFile(fitPath);
  const std::size_t signature = std::strlen(kFitFileSignature);
  if (!bytes || bytes->size() < kFitPathOffset + kFitPathField ||
      std::memcmp(bytes->data(), kFitFileSignature, signature) != 0)
    return {TFitFileOwner::NotAFit, {}};
  const char* field = reinterpret_cast<const char*>(bytes->data() + kFitPathOffset);
  std::string recorded(field, strnlen(field, kFitPathField));
  const bool same = FileNameOf(recorded) == ws.Scan.Stem + ws.Scan.Ext;
  return {same ? TFitFileOwner::ThisScan : TFitFileOwner::OtherScan, std::move(recorded)};
}

std::string ReplaceFitFileQuestion(const std::string& fitPath, const TFitFileOwnership& ownership,
                                   const std::string& scanName) {
  const std::string whose = ownership.Owner == TFitFileOwner::NotAFit
                                ? "is not a fit file"
                                : "holds the fit of another scan:\n" + ownership.RecordedScan;
  return fitPath + "\n" + whose + "\n\nReplace it with the fit of " + scanName + "?\n(The fit is kept in " +
         kLastFitName + " either way.)";
}

std::string FitFileBesideScanPath(const Workspace& ws) { return ws.Scan.Drive + ws.Scan.Dir + ws.Scan.Stem + ".fit"; }

std::string FitFileConflict(const Workspace& ws) {
  const std::string path = FitFileBesideScanPath(ws);
  const TFitFileOwnership ownership = FitFileOwnership(ws, path);
  switch (ownership.Owner) {
    case TFitFileOwner::None:
    case TFitFileOwner::ThisScan:
      return {};
    case TFitFileOwner::OtherScan:
      return path + ": holds the fit of another scan (" + ownership.RecordedScan + ")";
    case TFitFileOwner::NotAFit:
      return path + ": is not a fit file";
  }
  return {};
}

bool MayReplaceFitFile(const Workspace& ws, Platform* platform, const std::string& fitPath) {
  const TFitFileOwnership ownership = FitFileOwnership(ws, fitPath);
  if (ownership.Owner == TFitFileOwner::None || ownership.Owner == TFitFileOwner::ThisScan) return true;
  if (!platform) return false;
  const std::string question = ReplaceFitFileQuestion(fitPath, ownership, ws.Scan.Stem + ws.Scan.Ext);
  return platform->MessageBox(question, kReplaceFitCaption, TMsgIcon::Exclamation, TMsgButtons::YesNoDefaultNo,
                              false) == TMsgResult::Yes;
}

}  // namespace oreval
