// Dialog rules of CLUSTER and MULTIPLE, the Size/Strain commands, and the standard editor's loading rules.
#include "analysis/line_dialogs.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <span>
#include <string_view>

#include "analysis/standard_file.h"
#include "analysis/step_file.h"
#include "core/file_io.h"
#include "core/numtext.h"

namespace oreval {
namespace {

// Moves values between the workspace and the fields of the two analysis dialogs, runs the commands
// that open them, and extends the standard file. A command fills a fields record from the
// workspace and hands it to a dialog runner; the accept functions write fields back, and a plot
// window is shown only when the runner returns true. Peak marks and order boxes differ: their
// toggle functions change the workspace at once. Adding peaks reads the standard file, checks that
// it can be rewritten, merges the entries and only then writes.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// The value shown checked: the setting when it is an enabled choice, else none.
std::optional<float> ShownChoice(std::span<const TLineChoice> choices, float setting) {
  for (const TLineChoice& c : choices)
    if (c.Enabled && c.Value == setting) return setting;
  return std::nullopt;
}

// A chosen value that is no enabled choice (the disabled 2048 points) changes nothing.
void TakeChoice(std::span<const TLineChoice> choices, const std::optional<float>& chosen, float& setting) {
  if (chosen && ShownChoice(choices, *chosen)) setting = *chosen;
}

TLineDerivativeFields DerivativeFieldsOf(const TLineAnalysisSettings& s) {
  return {CFormat("%d", s.DerivOrder), CFormat("%d", s.DerivPoints)};
}

void TakeDerivativeFields(const TLineDerivativeFields& fields, TLineAnalysisSettings& s) {
  s.DerivOrder = FirstDigitValue(fields.Order);
  s.DerivPoints = FirstDigitValue(fields.Points);
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// The views point into the characters behind text, which must outlive the returned list.
std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsBlank(text[i])) ++i;
    const std::size_t start = i;
    while (i < text.size() && !IsBlank(text[i])) ++i;
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

// A word counts only if the number uses all of it, so "1.5x" is refused. std::from_chars takes no
// leading plus sign, hence its removal first.
std::optional<double> WholeNumber(std::string_view word) {
  if (!word.empty() && word.front() == '+') word.remove_prefix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (error != std::errc() || end != word.data() + word.size()) return std::nullopt;
  return value;
}

// Rewriting keeps only the entries the reader understands, so a text with a word that is no number before the end
// entry (or an entry cut short) would lose what follows it: such a file is not rewritten.
bool StandardTextRewritable(std::string_view text) {
  const std::vector<std::string_view> words = Words(text);
  // An entry is five words led by its angle, so only the first word of a group can be the end
  // mark. A zero there ends the check at once, and the words behind it are not looked at.
  for (std::size_t i = 0; i < words.size(); i += 5) {
    const std::optional<double> angle = WholeNumber(words[i]);
    if (!angle) return false;
    if (*angle == 0) return true;
    if (i + 5 > words.size()) return false;
    for (std::size_t j = 1; j < 5; ++j)
      if (!WholeNumber(words[i + j])) return false;
  }
  return true;
}

std::string EntryText(const TStandardLine& line) {
  return CFormat("%.3f\u00b0 (half widths %.4f %.4f, exponents %.3f %.3f)", line.Angle, line.HalfWidthLeft,
                 line.HalfWidthRight, line.ExponentLeft, line.ExponentRight);
}

std::string AngleList(std::vector<TStandardLine> lines) {
  std::sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.Angle < b.Angle; });
  std::string text;
  for (const TStandardLine& line : lines) text += (text.empty() ? "" : ", ") + CFormat("%.3f\u00b0", line.Angle);
  return text;
}

std::string Entries(std::size_t n) { return n == 1 ? "1 entry" : std::to_string(n) + " entries"; }

// A number above 0 and below limit asked for until one is typed; nothing when the user cancels.
std::optional<double> AskNumber(Platform& platform, const char* caption, const std::string& prompt, double initial,
                                double limit) {
  const std::string shown = initial > 0 ? CFormat("%.7g", initial) : "";
  for (;;) {
    const std::optional<std::string> answer = platform.InputDialog(caption, prompt, shown, 20);
    if (!answer) return std::nullopt;
    const double value = AtoF(*answer);
    if (value > 0 && value < limit) return value;
    platform.Beep();
  }
}

}  // namespace

// A directory that cannot be opened gives an empty list, and an error while stepping ends the list
// with the names found so far. An empty directory name means the current directory.
std::vector<std::string> FilesWithExtension(const std::string& directory, const std::string& extension) {
  std::vector<std::string> names;
  std::error_code error;
  const std::string wanted = Lower(extension);
  for (std::filesystem::directory_iterator it(directory.empty() ? "." : directory, error), end; !error && it != end;
       it.increment(error)) {
    // The increment sets error anew before the loop tests it, so an entry whose type cannot be
    // read is skipped without ending the search.
    if (!it->is_regular_file(error)) continue;
    const std::string name = it->path().filename().string();
    // Case is ignored in the comparison but kept in the stored name: "Quartz.STR" matches ".str",
    // while a file named just ".str" is too short to count.
    if (name.size() > wanted.size() && Lower(name.substr(name.size() - wanted.size())) == wanted) names.push_back(name);
  }
  // Directory iteration has no fixed order, so sorting makes the list repeatable.
  std::sort(names.begin(), names.end());
  return names;
}

// Reads just the first character: "12" gives 1, and an empty text, a sign or a leading blank gives
// 0.
int FirstDigitValue(const std::string& text) {
  if (text.empty() || text[0] < '0' || text[0] > '9') return 0;
  return text[0] - '0';
}

// ---- CLUSTER ----

TSingleLineFields SingleLineDialogFields(const Workspace& ws) {
  const TLineAnalysisSettings& s = ws.LineAnalysis;
  TSingleLineFields fields;
  fields.PeakCount = std::clamp(ws.Fit.PeakCount, 0, kMaxPeaks);
  for (std::size_t k = 0; k < static_cast<std::size_t>(fields.PeakCount); ++k) {
    fields.PeakMarked[k] = ws.Fit.PeakFlags[k];
    fields.PeakPositions[k] = CFormat("%3.3f", static_cast<double>(ws.Fit.Peaks[k].Position));
  }
  const int order = ws.State.ReflectionOrderScan == ws.Scan.Path ? s.ReflectionOrder : 1;
  fields.ReflectionOrder = CFormat("%d", order < 0 ? 0 : order);
  fields.StructureFiles = FilesWithExtension(ws.Settings.StartDir, ".str");
  fields.DataPoints = ShownChoice(kDataPointChoices, s.DataPoints);
  fields.Interval = ShownChoice(kIntervalChoices, s.Interval);
  fields.Derivative = DerivativeFieldsOf(s);
  fields.Folder = AnalysisFolder(ws);
  return fields;
}

void ToggleSingleLinePeak(Workspace& ws, TSingleLineFields& fields, int index) {
  if (index < 0 || index >= fields.PeakCount) return;
  const auto k = static_cast<std::size_t>(index);
  fields.PeakMarked[k] = !ws.Fit.PeakFlags[k];
  ws.Fit.PeakFlags[k] = fields.PeakMarked[k];
}

void AcceptSingleLineDialog(Workspace& ws, const TSingleLineFields& fields) {
  TLineAnalysisSettings& s = ws.LineAnalysis;
  TakeDerivativeFields(fields.Derivative, s);
  TakeChoice(kDataPointChoices, fields.DataPoints, s.DataPoints);
  TakeChoice(kIntervalChoices, fields.Interval, s.Interval);
  // The field holds an unsigned number: a sign reads as 0.
  const long order = AtoL(fields.ReflectionOrder);
  s.ReflectionOrder = static_cast<int>(std::clamp(order, 0L, 32767L));
  ws.State.ReflectionOrderScan = ws.Scan.Path;
}

// ---- MULTIPLE ----

TMultipleLineFields MultipleLineDialogFields(const Workspace& ws) {
  const TLineAnalysisSettings& s = ws.LineAnalysis;
  TMultipleLineFields fields;
  for (int k = 0; k < kMaxOrders; ++k) {
    const auto i = static_cast<std::size_t>(k);
    fields.OrderUsed[i] = s.OrderUsed[i];
    fields.Entries[i] = FilesWithExtension(AnalysisFolder(ws), CFormat(".f%d", k + 1));
    const std::string own = ws.Scan.Stem + CFormat(".f%d", k + 1);
    const bool exists = std::find(fields.Entries[i].begin(), fields.Entries[i].end(), own) != fields.Entries[i].end();
    if (k == 0 || exists) fields.OrderFiles[i] = own;
  }
  fields.Derivative = DerivativeFieldsOf(s);
  fields.Folder = AnalysisFolder(ws);
  return fields;
}

// Here the field is the source and the workspace follows, so both must start out equal, as
// MultipleLineDialogFields leaves them.
void ToggleMultipleLineOrder(Workspace& ws, TMultipleLineFields& fields, int index) {
  if (index < 0 || index >= kMaxOrders) return;
  const auto i = static_cast<std::size_t>(index);
  fields.OrderUsed[i] = !fields.OrderUsed[i];
  ws.LineAnalysis.OrderUsed[i] = fields.OrderUsed[i];
}

// A pick for the first order carries its name over to the higher orders, so a whole series is
// chosen in one step. An order whose matching file is not listed keeps its earlier entry, and a
// pick at another index changes that order alone.
void SelectOrderFile(TMultipleLineFields& fields, int index, const std::string& entry) {
  if (index < 0 || index >= kMaxOrders) return;
  fields.OrderFiles[static_cast<std::size_t>(index)] = entry;
  if (index != 0) return;
  const std::string name = NamePart(entry);
  for (std::size_t i = 1; i < kMaxOrders; ++i) {
    const std::string wanted = name + CFormat(".f%d", static_cast<int>(i) + 1);
    if (std::find(fields.Entries[i].begin(), fields.Entries[i].end(), wanted) != fields.Entries[i].end())
      fields.OrderFiles[i] = wanted;
  }
}

bool AcceptMultipleLineDialog(Workspace& ws, Platform& platform, TMultipleLineFields& fields) {
  TLineAnalysisSettings& s = ws.LineAnalysis;
  TakeDerivativeFields(fields.Derivative, s);
  int usable = 0;
  std::string stepSource;
  for (std::size_t i = 0; i < kMaxOrders; ++i) {
    s.OrderFile[i] = fields.OrderFiles[i];
    if (s.OrderFile[i].size() < 2) s.OrderUsed[i] = false;
    fields.OrderUsed[i] = s.OrderUsed[i];
    if (s.OrderUsed[i]) {
      ++usable;
      // The step file belongs to the coefficient files actually analysed, not to a box left unused.
      if (stepSource.empty()) stepSource = s.OrderFile[i];
    }
  }
  s.StepFileName = stepSource.empty() ? std::string() : NamePart(stepSource) + ".a3";
  if (usable < 2) {
    platform.Message(kTwoOrdersText, kTwoOrdersCaption, TMsgIcon::Exclamation);
    return false;
  }

  const std::optional<std::string> text = ReadTextFile(AnalysisFolder(ws) + s.StepFileName);
  if (!text) return true;  // the analysis reports a step file it cannot read
  const std::optional<TStepFile> step = ParseStepFile(*text);
  if (!step) return true;
  // Without the position or the wavelength the analysis still gives the sizes; the strain reads "not available".
  if (!step->MainAngle) {
    const std::optional<double> angle =
        AskNumber(platform, kFirstOrderAngleCaption, CFormat(kFirstOrderAnglePrompt, s.StepFileName.c_str()),
                  s.FirstOrderAngle, 180);
    s.FirstOrderAngle = static_cast<float>(angle.value_or(0));
    if (!angle) return true;
  }
  if (step->Wavelength) {
    s.StepWavelength = 0;  // the step file's own wavelength serves
    return true;
  }
  const double proposed = s.StepWavelength > 0 ? static_cast<double>(s.StepWavelength) : ws.Scan.LambdaMean;
  const std::optional<double> wavelength = AskNumber(
      platform, kStepWavelengthCaption, CFormat(kStepWavelengthPrompt, s.StepFileName.c_str()), proposed, 100);
  s.StepWavelength = static_cast<float>(wavelength.value_or(0));
  return true;
}

// ---- Commands ----

bool CMSingleLine(Workspace& ws, Platform& platform, const TSingleLineDialogRunner& runDialog) {
  if (!RequireData(ws, platform)) return false;
  if (ws.Fit.PeakCount < 1) {
    platform.Message(kNoPeaksForAnalysisText, kErrorCaption, TMsgIcon::Stop, true);
    return false;
  }
  TSingleLineFields fields = SingleLineDialogFields(ws);
  if (!runDialog || !runDialog(fields)) return false;
  platform.ShowWindow(TChildWindow::SingleLinePlot, TWindowShow::Maximized);
  return true;
}

bool CMMultipleLine(Workspace& ws, Platform& platform, const TMultipleLineDialogRunner& runDialog) {
  TMultipleLineFields fields = MultipleLineDialogFields(ws);
  if (!runDialog || !runDialog(fields)) return false;
  platform.ShowWindow(TChildWindow::MultipleLinePlot, TWindowShow::Maximized);
  return true;
}

void CMEditStandard(const Workspace& ws, const TEditorOpener& openEditor) {
  if (openEditor) openEditor(StandardFilePath(ws));
}

void CMAddPeaksToStandard(Workspace& ws, Platform& platform) {
  if (ws.Fit.PeakCount < 1) {
    platform.Message(kNoPeaksForAnalysisText, kErrorCaption, TMsgIcon::Stop, true);
    return;
  }
  const std::string path = StandardFilePath(ws);
  std::string text;
  if (FileExists(path)) {
    const std::optional<std::vector<uint8_t>> bytes = ReadWholeFile(path);
    if (!bytes) {
      platform.Message("Cannot read the standard file\n" + path + "\nNothing was changed.", kErrorCaption,
                       TMsgIcon::Stop);
      return;
    }
    text.assign(bytes->begin(), bytes->end());
    if (!StandardTextRewritable(text)) {
      platform.Message("The standard file\n" + path +
                           "\nholds a word that is no number before its end entry.\n"
                           "Correct it with \"Edit standard file...\" first; nothing was changed.",
                       kErrorCaption, TMsgIcon::Stop);
      return;
    }
  }

  std::vector<TStandardLine> added;
  std::vector<int> skipped;
  const int count = std::min<int>(ws.Fit.PeakCount, kMaxPeaks);
  for (int k = 0; k < count; ++k) {
    const TStandardLine line = StandardLineFromPeak(ws.Fit.Peaks[static_cast<std::size_t>(k)]);
    // An entry without positive widths and exponents gives no usable instrument profile.
    if (line.Angle > 0 && line.HalfWidthLeft > 0 && line.HalfWidthRight > 0 && line.ExponentLeft > 0 &&
        line.ExponentRight > 0)
      added.push_back(line);
    else
      skipped.push_back(k + 1);
  }

  const TStandardContent content = ReadStandardFile(text);
  const std::vector<TStandardLine>& existing = content.Lines;
  const TStandardMerge merge =
      MergeStandardLines(existing, added, [&platform](const TStandardLine& old, const TStandardLine& replacement) {
        const std::string question = "The standard file has an entry at " + EntryText(old) +
                                     ".\nReplace it with the fitted peak at " + EntryText(replacement) + "?";
        return platform.MessageBox(question, kAddPeaksCaption, TMsgIcon::Question, TMsgButtons::YesNo, false) ==
               TMsgResult::Yes;
      });

  std::string report;
  if (!merge.Added.empty()) report += "\nadded " + Entries(merge.Added.size()) + " at " + AngleList(merge.Added);
  if (!merge.Replaced.empty())
    report += "\nreplaced " + Entries(merge.Replaced.size()) + " at " + AngleList(merge.Replaced);
  if (!merge.Kept.empty()) report += "\nkept the old entry for the fitted peak at " + AngleList(merge.Kept);
  for (const int k : skipped) report += CFormat("\nskipped peak %d: its half widths and exponents must be positive", k);

  if (merge.Added.empty() && merge.Replaced.empty()) {
    platform.Message("Nothing was added to the standard file\n" + path + report, kAddPeaksCaption,
                     TMsgIcon::Information);
    return;
  }
  if (!WriteFileAtomically(path, StandardFileText(merge.Lines, content.Tail))) {
    platform.Message("Cannot write the standard file\n" + path + "\nIt is unchanged.", kErrorCaption, TMsgIcon::Stop);
    return;
  }
  platform.Message("Standard file " + path + ":" + report, kAddPeaksCaption, TMsgIcon::Information);
}

// ---- Editor ----

TEditorText LoadEditorText(const std::string& path) {
  // Loaded stays false in each case that sets Warning. A file of exactly kEditorSizeLimit bytes is
  // already refused.
  TEditorText result;
  const std::optional<std::vector<uint8_t>> bytes = ReadWholeFile(path);
  const std::string tail = "\nThe editor starts with an empty, untitled text.";
  if (!bytes)
    result.Warning = "Cannot open the file\n" + path + tail;
  else if (bytes->empty())
    result.Warning = "The file\n" + path + "\nis empty." + tail;
  else if (bytes->size() >= kEditorSizeLimit)
    result.Warning = "The file\n" + path + "\nis too large to edit." + tail;
  else {
    result.Loaded = true;
    result.Bytes.assign(bytes->begin(), bytes->end());
  }
  return result;
}

// An empty path stands for a text that has no file yet.
std::string EditorSaveQuestion(const std::string& path) {
  return "The text of\n" + (path.empty() ? std::string("Untitled") : path) + "\nhas changed.\n\nSave the changes?";
}

std::string EditorSaveFailedText(const std::string& path) { return "Cannot write the file\n" + path; }

}  // namespace oreval
