// Reading and writing the settings file with the fixed keys, defaults and formats.
#include "core/settings.h"

#include "core/file_io.h"
#include "core/ini_file.h"
#include "core/numtext.h"

namespace oreval {
namespace {

// Moves settings between the sectioned text file and the workspace. Reads go through Value, which
// supplies the fallback and cuts the text before it is turned into a number. Writes load the
// current file, change single keys and save the whole text, so lines they do not name survive. The
// path depends on StartDir, which must be set before any call that takes only the workspace.
constexpr std::size_t kValueChars = 19;      // a 20-character value buffer
constexpr std::size_t kRawStringChars = 79;  // the title buffer

TIniFile LoadIni(const std::string& path) {
  const auto bytes = ReadWholeFile(path);
  // An unreadable file counts as an empty one, so reads yield their fallbacks and a later Set
  // starts the section anew.
  if (!bytes) return TIniFile();
  return TIniFile(std::string(bytes->begin(), bytes->end()));
}

// The fallback applies only when the key is absent. A key stored with nothing after '=' gives an
// empty text, which reads as 0: "Iterations=" yields 0, not 12.
std::string Value(const TIniFile& ini, const char* section, const char* key, const char* fallback,
                  std::size_t limit = kValueChars) {
  std::string value = ini.Get(section, key).value_or(fallback);
  if (value.size() > limit) value.resize(limit);
  return value;
}

float FloatValue(const TIniFile& ini, const char* key, const char* fallback) {
  return static_cast<float>(AtoF(Value(ini, kSettingsSection, key, fallback)));
}

// The stored text keeps the meaning it had for the old 16-bit fields: 65538 reads as 2.
int IntValue(const TIniFile& ini, const char* key, const char* fallback) {
  return ToInt16(AtoL(Value(ini, kSettingsSection, key, fallback)));
}

TIniFile LoadIni(const Workspace& ws) { return LoadIni(SettingsPath(ws)); }

bool SaveIni(const Workspace& ws, const TIniFile& ini) { return WriteFileAtomically(SettingsPath(ws), ini.Text()); }

}  // namespace

std::string SettingsPath(const Workspace& ws) { return ws.Settings.StartDir + kSettingsFileName; }

void ReadSettings(Workspace& ws) { ReadSettings(ws, SettingsPath(ws)); }

void ReadSettings(Workspace& ws, const std::string& path) {
  const TIniFile ini = LoadIni(path);
  ws.Settings.ConvertedTitle = Value(ini, kRawStringSection, "rawstring", "Oreval converted file", kRawStringChars);
  if (!ws.State.FileFormatFromCommandLine) ws.Scan.FileFormat = IntValue(ini, "FileFormat", "2");
  ws.Settings.MinimumFwhm = FloatValue(ini, "MinimumFWHM", ".030");
  ws.Settings.MinimumPearsonExponent = FloatValue(ini, "MinimumPearsonExponent", ".8");
  ws.Settings.Iterations = IntValue(ini, "Iterations", "12");
  ws.Settings.MaxTotalIterations = IntValue(ini, "MaxTotalIterations", "50");
  ws.Settings.Convergence = FloatValue(ini, "Convergence", ".0005");
  ws.Settings.FitUntilConverged = IntValue(ini, "FitUntilConverged", "1") != 0;
  ws.Settings.Weighting =
      WeightingFromName(Value(ini, kSettingsSection, "Weighting", "poisson")).value_or(TWeighting::Poisson);
  ws.Scan.Lambda1 = FloatValue(ini, "Lambda1", "1.540562");
  ws.Scan.Lambda2 = FloatValue(ini, "Lambda2", "1.544390");
  ws.Scan.Lambda2Lambda1 = FloatValue(ini, "Lambda2Lambda1", "0.5");
  ws.Settings.MaxCountRate = FloatValue(ini, "MaximumCountrateAllowed", "3000000");
}

void CheckSettingsVersion(Workspace& ws, Platform& platform) {
  TIniFile ini = LoadIni(ws);
  // The versions are compared as text, so "1.20" differs from "1.2". A missing key reads as "0.00"
  // and therefore also opens the help.
  if (Value(ini, kSettingsSection, "Version", "0.00") == kSettingsVersion) return;
  ini.Set(kSettingsSection, "Version", kSettingsVersion);
  SaveIni(ws, ini);
  // The help opens whether or not the save succeeded.
  platform.OpenHelp(THelpRequest::Context, kVersionHelpContext);
}

bool WriteSettings(const Workspace& ws) {
  TIniFile ini = LoadIni(ws);
  ini.Set(kSettingsSection, "FileFormat", CFormat("%d", ws.Scan.FileFormat));
  ini.Set(kSettingsSection, "Iterations", CFormat("%d", ws.Settings.Iterations));
  ini.Set(kSettingsSection, "MaxTotalIterations", CFormat("%d", ws.Settings.MaxTotalIterations));
  ini.Set(kSettingsSection, "Convergence", CFormat("%f", static_cast<double>(ws.Settings.Convergence)));
  // The fit's two later keys appear only once they differ from their defaults, so an untouched file keeps
  // its traditional seven keys.
  const auto setUnlessDefault = [&ini](const char* key, const char* value, bool isDefault) {
    if (!isDefault || ini.Get(kSettingsSection, key)) ini.Set(kSettingsSection, key, value);
  };
  setUnlessDefault("FitUntilConverged", ws.Settings.FitUntilConverged ? "1" : "0", ws.Settings.FitUntilConverged);
  setUnlessDefault("Weighting", WeightingName(ws.Settings.Weighting), ws.Settings.Weighting == TWeighting::Poisson);
  ini.Set(kSettingsSection, "Lambda1", CFormat("%f", static_cast<double>(ws.Scan.Lambda1)));
  ini.Set(kSettingsSection, "Lambda2", CFormat("%f", static_cast<double>(ws.Scan.Lambda2)));
  ini.Set(kSettingsSection, "Lambda2/Lambda1", CFormat("%f", static_cast<double>(ws.Scan.Lambda2Lambda1)));
  return SaveIni(ws, ini);
}

std::string ReadSettingText(const Workspace& ws, const std::string& key, const std::string& fallback) {
  return Value(LoadIni(ws), kSettingsSection, key.c_str(), fallback.c_str());
}

bool WriteSettingText(const Workspace& ws, const std::string& key, const std::string& value) {
  // Loading afresh for each key means separate calls build on one another's saved result.
  TIniFile ini = LoadIni(ws);
  ini.Set(kSettingsSection, key, value);
  return SaveIni(ws, ini);
}

}  // namespace oreval
