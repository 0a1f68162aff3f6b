// Start-up sequence pieces that need no window.
#include "core/startup.h"

#include "core/numtext.h"
#include "core/settings.h"

namespace oreval {

// Turns the working directory and the command line into workspace state, then uses it for the
// first load and the settings. ReadStartupDirectoryAndCommandLine comes first, as it sets StartDir
// and may request a scan. StartupLoad carries that request to FirstPaintLoad: 0 restores the last
// fit, 2 loads the named scan, and 1 means the load has been started. FileFormatFromCommandLine
// likewise tells later steps to keep a format given by option.
std::string WithTrailingSlash(std::string dir) {
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

void SplitPath(TScan& scan) {
  const std::string& path = scan.Path;
  // Stored paths may come from a system that separates with backslashes.
  const auto slash = path.find_last_of("/\\");
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  scan.Drive.clear();
  scan.Dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  // The dot is sought in the name alone, so one in a directory does not count. The last one
  // decides: "/d/a.b.raw" gives Dir "/d/", Stem "a.b" and Ext ".raw".
  const auto dot = name.rfind('.');
  if (dot == std::string::npos) {
    scan.Stem = name;
    scan.Ext.clear();
  } else {
    scan.Stem = name.substr(0, dot);
    scan.Ext = name.substr(dot);
  }
}

void ParseCommandLine(Workspace& ws, const std::vector<std::string>& words) {
  std::size_t i = 0;
  if (words.empty()) return;
  if (words[0].empty() || words[0][0] != '-') {
    ws.Scan.Path = words[0];
    ws.State.StartupLoad = 2;
    i = 1;
  }
  for (; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (word.empty() || word[0] != '-') {
      // A scan file after the options ("-d DIR scan.xy") is loaded as one given first; only one file loads.
      if (!word.empty() && ws.State.StartupLoad != 2) {
        ws.Scan.Path = word;
        ws.State.StartupLoad = 2;
      }
      continue;
    }
    const char letter = word.size() > 1 ? word[1] : ' ';
    std::string argument;
    if (word.size() > 2) {
      argument = word.substr(2);
    } else if (i + 1 < words.size()) {
      argument = words[++i];
    }
    switch (letter) {
      case 'd': {
        ws.Scan.Drive.clear();
        ws.Scan.Dir = WithTrailingSlash(argument);
        ws.Settings.StartDir = ws.Scan.Drive + ws.Scan.Dir;
        break;
      }
      case 'f':
        ws.Scan.Path = argument;
        ws.State.StartupLoad = 2;
        break;
      case 't':
        ws.Scan.FileFormat = ToInt16(AtoL(argument));
        ws.State.FileFormatFromCommandLine = true;
        break;
      default:
        break;  // unknown option: it and its argument are ignored
    }
  }
}

// Only blanks separate words, and quotes have no special meaning. Runs of blanks produce no empty
// words.
void ParseCommandLine(Workspace& ws, const std::string& arguments) {
  std::vector<std::string> words;
  std::size_t pos = 0;
  while (pos < arguments.size()) {
    const auto start = arguments.find_first_not_of(' ', pos);
    if (start == std::string::npos) break;
    auto end = arguments.find(' ', start);
    if (end == std::string::npos) end = arguments.size();
    words.push_back(arguments.substr(start, end - start));
    pos = end;
  }
  ParseCommandLine(ws, words);
}

void ReadStartupDirectoryAndCommandLine(Workspace& ws, const std::string& workingDir,
                                        const std::vector<std::string>& words) {
  ws.Settings.StartDir = workingDir;
  ws.Scan.Path = workingDir;
  ws.Scan.Drive.clear();
  ws.Scan.Dir = WithTrailingSlash(workingDir);
  ParseCommandLine(ws, words);
  // The slash is added after the options so that it covers both sources of StartDir; SettingsPath
  // appends the file name directly.
  ws.Settings.StartDir = WithTrailingSlash(ws.Settings.StartDir);
}

bool FirstPaintLoad(Workspace& ws, const std::function<void()>& loadLastFit, const std::function<void()>& loadNew) {
  if (ws.State.PaintHold) return false;
  if (ws.State.StartupLoad == 0) {
    // Set before the callback, so a paint that occurs during loading does not start a second load.
    ws.State.StartupLoad = 1;
    if (loadLastFit) loadLastFit();
  } else if (ws.State.StartupLoad == 2) {
    ws.State.StartupLoad = 1;
    ws.State.FileNameGiven = true;
    // Without -t no format is known for the named scan, so the choice is left to its content.
    ws.State.FormatByContent = !ws.State.FileFormatFromCommandLine;
    if (loadNew) loadNew();
  }
  return true;
}

std::string MainCaption(const Workspace& ws) {
  if (ws.State.NoData) return kProgramCaption;
  return std::string(kProgramCaption) + "  [" + ws.Scan.Path + "]";
}

void FinishStartup(Workspace& ws, Platform& platform, const std::function<void()>& showAbout) {
  ReadSettings(ws);
  ws.Scan.LambdaMean = MeanWavelength(ws.Scan.Lambda1, ws.Scan.Lambda2);
  CheckSettingsVersion(ws, platform);
  if (showAbout) showAbout();
  ws.Fit.RowToggle.fill(true);
}

}  // namespace oreval
