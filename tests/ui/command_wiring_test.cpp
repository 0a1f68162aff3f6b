// The main window's wired commands, offscreen: corrections and their undo, the LORENZ dialog, profile options,
// scan saves, fit files at start-up, on l/L and at exit.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cstring>

#include "core/commands.h"
#include "core/file_io.h"
#include "fit/fit_file.h"
#include "fit/profile_model.h"
#include "fit/profile_options.h"
#include "tests/support/sample_scans.h"
#include "tests/support/scripted_platform.h"
#include "treatment/correction_undo.h"
#include "ui/command_registry.h"
#include "ui/lorentz_dialog.h"
#include "ui/main_window.h"

namespace oreval {
namespace {

using testing::ScriptedPlatform;
using testing::TempDir;

// Copies the points and the one place after them, so a write just past the end of the scan also
// shows up in a comparison.
std::vector<float> Intensities(const Workspace& ws) {
  return {ws.Scan.Intensities.begin(), ws.Scan.Intensities.begin() + ws.Scan.Count + 1};
}

// Compares bit patterns, which is stricter than ==: 0.0 and −0.0 differ here, and a NaN equals its
// own copy. The size test comes first so that memcmp stays inside both vectors.
bool SameBits(const std::vector<float>& a, const std::vector<float>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

// Delivered directly to the target, so the command has run on return. The text is passed
// separately because l and L share one key code.
void PressKey(QWidget& target, int key, const QString& text) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QCoreApplication::sendEvent(&target, &press);
}

struct CommandWiringTest : ::testing::Test {
  Workspace ws;
  ScriptedPlatform platform;
  TFitWindow window{ws, platform};
  TempDir dir;

  void SetUp() override {
    // Both the start directory and the scan directory point into the temporary one, so loads and
    // saves by the tests stay there.
    ws.Settings.StartDir = dir.Path();
    ws.Scan.Dir = dir.Path();
    ws.Scan.FileFormat = 3;
    ws.State.PaintHold = false;
    ASSERT_FALSE(testing::CopySample(dir, "demo_two_peaks.xy").empty());
  }

  // F5 through the command map, as the user loads.
  void LoadSample() {
    platform.FileAnswers.push_back(dir.File("demo_two_peaks.xy"));
    // A failed ASSERT leaves just this helper; the calling test carries on and reports its own
    // failures.
    ASSERT_TRUE(window.RunCommand(cmd::kLoadNew));
    ASSERT_EQ(ws.State.NoData, 0);
  }

  std::optional<bool> LastUndoEnable() const { return Last(platform.MenuEnables, cmd::kUndoCorrection); }
  // The mark the window shows: its rules set every mark.
  std::optional<bool> LastMark(int id) const { return window.MenuChecked(id); }

  static std::optional<bool> Last(const std::vector<std::pair<int, bool>>& requests, int id) {
    // Searched from the newest request backwards, because the list keeps earlier states of the
    // same item too.
    for (auto it = requests.rbegin(); it != requests.rend(); ++it)
      if (it->first == id) return it->second;
    return std::nullopt;
  }
};

// The corrections run one after another on the same scan, each starting from what the previous
// undo restored. A snapshot is taken per case, so an inexact undo is reported under the command
// that caused it.
TEST_F(CommandWiringTest, EachCorrectionCanBeUndoneBitForBit) {
  LoadSample();
  ws.Fit.PeakCount = 2;
  ws.Fit.Peaks[0] = {};
  ws.Fit.Peaks[0].Position = 38.4f;
  ws.Fit.Peaks[0].Intensity = 3000;
  ws.Fit.Peaks[0].WhmLeft = ws.Fit.Peaks[0].WhmRight = 0.1f;
  ws.Fit.Peaks[0].ExpoLeft = ws.Fit.Peaks[0].ExpoRight = 2;
  ws.Fit.Peaks[1] = ws.Fit.Peaks[0];
  ws.Fit.Peaks[1].Position = 44.6f;
  // Subtraction computes the peak from the fit parameters, not from the table, so the entries
  // filled in above have to be carried over first.
  PeaksToParams(ws);
  struct TCase {
    int Command;
    const char* Input;  // the input dialog's answer, or null
  } cases[] = {{cmd::kDivideIntensities, "2"},
               {cmd::kFixedSlit, nullptr},
               {cmd::kVariableSlit, nullptr},
               {cmd::kRachinger, nullptr},
               {cmd::kSubtractPeak, "1"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Command);
    const std::vector<float> before = Intensities(ws);
    const auto peaks = ws.Fit.Peaks;
    // Queued just for the commands that ask; a leftover answer would be taken by a later dialog.
    if (c.Input) platform.InputAnswers.push_back(std::string(c.Input));
    ASSERT_TRUE(window.RunCommand(c.Command));
    // Without a real change the undo check below would pass even if undo did nothing.
    EXPECT_FALSE(SameBits(Intensities(ws), before));
    EXPECT_EQ(LastUndoEnable(), true);
    ASSERT_TRUE(window.RunCommand(cmd::kUndoCorrection));
    EXPECT_TRUE(SameBits(Intensities(ws), before));
    EXPECT_EQ(ws.Fit.Peaks, peaks);
    EXPECT_EQ(ws.Fit.PeakCount, 2);
    EXPECT_EQ(LastUndoEnable(), false);
  }
}

// Two things are checked separately: the request recorded by the platform, and the state of the
// menu action itself, which is refreshed when its menu is about to show.
TEST_F(CommandWiringTest, ALoadAndTheOpeningMenuBringTheUndoItemUpToDate) {
  LoadSample();
  platform.InputAnswers.push_back(std::string("4"));
  ASSERT_TRUE(window.RunCommand(cmd::kDivideIntensities));
  ASSERT_EQ(LastUndoEnable(), true);

  QAction* undo = window.Action(cmd::kUndoCorrection);
  ASSERT_NE(undo, nullptr);
  QMenu* menu = nullptr;
  // An action can belong to several widgets; the cast picks out the menu among them.
  for (QObject* owner : undo->associatedObjects())
    if (auto* m = qobject_cast<QMenu*>(owner)) menu = m;
  ASSERT_NE(menu, nullptr);
  // Emitting the signal applies the rules without putting a popup on the screen.
  emit menu->aboutToShow();
  EXPECT_TRUE(undo->isEnabled());

  // The stored correction belongs to the previous scan, so a new load must drop it.
  LoadSample();
  EXPECT_EQ(LastUndoEnable(), false);
  emit menu->aboutToShow();
  EXPECT_FALSE(undo->isEnabled());
}

TEST_F(CommandWiringTest, LorentzDialogFillsFromTheSettingsAndOkayCorrects) {
  LoadSample();
  const std::vector<float> before = Intensities(ws);
  bool sawDialog = false;
  // Scheduled before the command because the modal dialog does not return until it is closed. The
  // timer fires inside the dialog's own event loop, and sawDialog proves that the checks in it
  // were reached.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<TLorentzDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    sawDialog = true;
    EXPECT_EQ(dialog->objectName(), "LORENZ");
    EXPECT_EQ(dialog->windowTitle(), "Lorentz Polarization Parameters");
    EXPECT_EQ(dialog->Field(101)->text(), "15");
    EXPECT_EQ(dialog->Field(102)->text(), "6.6");
    EXPECT_EQ(dialog->Field(103)->text(), "2");
    // The text itself is compared, so the missing leading zero is part of the expectation.
    EXPECT_EQ(dialog->Field(104)->text(), ".01");
    dialog->Field(104)->setText("0.5");
    // Ends the modal loop, which lets RunCommand below return.
    dialog->OkayButton()->click();
  });
  ASSERT_TRUE(window.RunCommand(cmd::kLorentzPolarization));
  ASSERT_TRUE(sawDialog);
  // Field 102 was left alone and 104 edited, so between them these two show that Okay takes over
  // unchanged and changed fields alike.
  EXPECT_FLOAT_EQ(ws.State.SollerSlit1, 6.6f);
  EXPECT_FLOAT_EQ(ws.State.OrientationSigma, 0.5f);
  EXPECT_FALSE(SameBits(Intensities(ws), before));
  EXPECT_EQ(LastUndoEnable(), true);
}

// Choosing one profile must also take the mark from the other. Same shape is a toggle: the first
// run switches it on quietly, the second switches it off, shows the message and opens the peak
// editor.
TEST_F(CommandWiringTest, ProfileOptionsSetTheirMarksAndSameShapeOffOpensThePeakEditor) {
  int edits = 0;
  // A counter replaces the real editor, which would wait for a user.
  window.Commands().Replace(cmd::kEditPeaks, [&] { ++edits; });
  ASSERT_TRUE(window.RunCommand(cmd::kCauchy));
  EXPECT_EQ(ws.Fit.ProfileType, 2);
  EXPECT_EQ(LastMark(cmd::kCauchy), true);
  EXPECT_EQ(LastMark(cmd::kPearson7), false);
  ASSERT_TRUE(window.RunCommand(cmd::kSeparateAlpha2));
  EXPECT_EQ(ws.Fit.SeparateAlpha2, 1);

  ASSERT_TRUE(window.RunCommand(cmd::kSameShape));
  EXPECT_EQ(ws.Fit.SameShape, 1);
  EXPECT_EQ(edits, 0);
  ASSERT_TRUE(window.RunCommand(cmd::kSameShape));
  EXPECT_EQ(ws.Fit.SameShape, 0);
  EXPECT_EQ(edits, 1);
  ASSERT_FALSE(platform.Messages.empty());
  EXPECT_EQ(platform.Messages.back().Text, kSymmetryOffText);
}

TEST_F(CommandWiringTest, SaveCommandsWriteBesideTheScanUnderTheChosenStem) {
  LoadSample();
  const struct {
    int Key;
    const char* Text;
    const char* File;
  } keys[] = {{Qt::Key_F11, "", "demo_two_peaks.raw"},
              {Qt::Key_P, "p", "demo_two_peaks.rd"},
              {Qt::Key_A, "a", "demo_two_peaks.asc"},
              {Qt::Key_X, "x", "demo_two_peaks.xda"}};
  for (const auto& k : keys) {
    // The file names come from the loaded scan: demo_two_peaks.xy gives the stem demo_two_peaks,
    // and each key adds its own extension.
    PressKey(window, k.Key, QString::fromLatin1(k.Text));
    EXPECT_TRUE(FileExists(dir.File(k.File))) << k.File;
  }
  // The new name replaces the stem alone; the directory and the extension chosen by the save
  // command stay.
  platform.InputAnswers.push_back(std::string("probe"));
  ASSERT_TRUE(window.RunCommand(cmd::kChangeFileName));
  ASSERT_TRUE(window.RunCommand(cmd::kSaveAscii));
  EXPECT_TRUE(FileExists(dir.File("probe.asc")));
}

// A fit file from a workspace with two peaks and the doublet.
std::vector<uint8_t> SavedFit(const std::string& scanPath) {
  // A separate workspace, so that values found later in the fixture's ws must have come through
  // the file.
  Workspace saved;
  saved.Scan.Count = 20;  // more than ten points: a whole restore
  for (int i = 0; i < 20; ++i) {
    saved.Scan.Angles[i] = 40 + 0.5f * static_cast<float>(i);
    saved.Scan.Intensities[i] = 100.0f + static_cast<float>(i);
  }
  // This is the path that comes back as Scan.Path after the restore at start-up.
  saved.Scan.DialogName = scanPath;
  saved.Fit.PeakCount = 2;
  saved.Fit.Peaks[0].Position = 40.5f;
  saved.Fit.Peaks[1].Position = 41.5f;
  saved.Fit.SeparateAlpha2 = true;
  return EncodeFitFile(saved);
}

TEST_F(CommandWiringTest, StartUpRestoresTheLastFitAndExitWritesIt) {
  // Has to be in place before StartUp, which looks for it in the directory it is given.
  ASSERT_TRUE(WriteFileAtomically(dir.File("lastfit.fit"), SavedFit(dir.File("old.xy"))));
  // Replaced by a no-op so that start-up does not wait for a box nobody closes.
  window.ShowAboutBox = [] {};
  window.StartUp(dir.Path(), {});
  EXPECT_EQ(ws.State.NoData, 0);
  EXPECT_EQ(ws.Scan.Count, 20);
  EXPECT_EQ(ws.Fit.PeakCount, 2);
  EXPECT_FLOAT_EQ(ws.Fit.Peaks[1].Position, 41.5f);
  EXPECT_EQ(ws.Scan.Path, dir.File("old.xy"));
  // The marks must follow the restored options, although no profile command was run.
  EXPECT_EQ(LastMark(cmd::kSeparateAlpha2), true);
  EXPECT_EQ(LastMark(cmd::kPearson7), true);

  // The change makes the expected file differ from the one read at start-up, so a close that wrote
  // nothing would fail the comparison.
  ws.Fit.Peaks[1].Position = 41.25f;  // changed during the session
  window.close();
  const auto written = ReadWholeFile(dir.File("lastfit.fit"));
  ASSERT_TRUE(written);
  EXPECT_EQ(*written, EncodeFitFile(ws));
}

// Unlike the start-up restore, this path asks for the file. The upper-case text is sent, and the
// doublet flag and its menu mark have to follow the loaded fit.
TEST_F(CommandWiringTest, LetterLLoadsAFitFileBesideTheScan) {
  LoadSample();
  ASSERT_TRUE(WriteFileAtomically(dir.File("other.fit"), SavedFit(dir.File("other.xy"))));
  platform.FileAnswers.push_back(dir.File("other.fit"));
  PressKey(window, Qt::Key_L, QStringLiteral("L"));
  // Stops the test before back() is called on an empty list, should the key have opened no dialog.
  ASSERT_FALSE(platform.FileDialogs.empty());
  EXPECT_EQ(platform.FileDialogs.back().Caption, kLoadFitCaption);
  EXPECT_EQ(ws.Scan.Count, 20);
  EXPECT_EQ(ws.Fit.PeakCount, 2);
  EXPECT_EQ(ws.Fit.SeparateAlpha2, 1);
  EXPECT_EQ(LastMark(cmd::kSeparateAlpha2), true);
}

}  // namespace
}  // namespace oreval
