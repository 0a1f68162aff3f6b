// Output commands: which page each draws, the file dialog, the print mark, clipboard and file failures.
#include "display/page_output.h"

#include <gtest/gtest.h>

#include "display/fit_graphics.h"
#include "tests/display/plot_scan.h"
#include "tests/support/recording_surface.h"
#include "tests/support/scripted_platform.h"

namespace oreval {
namespace {

using testing::MakeScan;
using testing::RecordingSurface;
using testing::ScriptedPlatform;
using testing::TPrimitiveKind;

// Keeps what the last output drew and the print title.
class CapturingPlatform : public ScriptedPlatform {
 public:
  // Painters add to this surface, so a test that compares the output of one command must reset it
  // first.
  RecordingSurface Drawn;
  std::string PrintTitle;
  // Result that WritePageFile hands back; with false the painter still runs and the base class is
  // still called.
  bool FileWorks = true;

  // Runs the painter at once on Drawn, then passes it on to the base class, whose result reaches
  // the command under test.
  bool PrintPage(const PagePainter& page, const std::string& title) override {
    PrintTitle = title;
    page(Drawn);
    return ScriptedPlatform::PrintPage(page, title);
  }
  // The result of the base class is dropped, so FileWorks alone decides whether the command sees
  // success or failure.
  bool WritePageFile(const PagePainter& page, const std::string& path) override {
    page(Drawn);
    ScriptedPlatform::WritePageFile(page, path);
    return FileWorks;
  }
  bool CopyPage(const PagePainter& page) override {
    page(Drawn);
    return ScriptedPlatform::CopyPage(page);
  }
};

class PageOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The scan runs from 20 to 29.95 (199 steps of 0.05), so the fit range 22 to 26 set below lies
    // inside it.
    MakeScan(ws, 200, 20, 0.05f, [](double a) { return 100 + a; });
    // MakeScan leaves the file names alone; they must agree with each other here because the save
    // dialog is expected to propose a name in this folder with this stem.
    ws.Scan.Path = "/data/scans/quartz.dfa";
    ws.Scan.Dir = "/data/scans/";
    ws.Scan.Stem = "quartz";
    ws.Fit.FitLow = 22;
    ws.Fit.FitHigh = 26;
  }
  // Draws the page directly, without a command, to get the expected texts for the fixture's
  // current workspace.
  std::vector<std::string> TextsOf(TOutputPage page) {
    RecordingSurface s;
    if (page == TOutputPage::FitPage)
      DrawFitGraphics(s, ws);
    else
      DrawScanPlot(s, ws);
    return s.Texts();
  }
  Workspace ws;
  CapturingPlatform platform;
};

TEST_F(PageOutputTest, EachCommandDrawsItsPage) {
  // If both pages had the same texts, the loop below would pass even for a command that drew the
  // wrong one.
  ASSERT_NE(TextsOf(TOutputPage::ScanPlot), TextsOf(TOutputPage::FitPage));
  for (TOutputPage page : {TOutputPage::ScanPlot, TOutputPage::FitPage}) {
    SCOPED_TRACE(page == TOutputPage::FitPage ? "fit page" : "scan plot");
    platform.Drawn = {};
    CMCopyPage(page, ws, platform);
    EXPECT_EQ(platform.Drawn.Texts(), TextsOf(page));

    platform.Drawn = {};
    // The write command gets its path from the dialog, so an answer is queued before each write.
    platform.FileAnswers.push_back("/out/plot.svg");
    CMWritePageFile(page, ws, platform);
    EXPECT_EQ(platform.Drawn.Texts(), TextsOf(page));

    platform.Drawn = {};
    CMPrintPage(page, ws, platform);
    EXPECT_EQ(platform.Drawn.Texts(), TextsOf(page));
  }
  EXPECT_TRUE(platform.Messages.empty());
}

TEST_F(PageOutputTest, PrintingMarksTheSheetBeforeThePageMapping) {
  CMPrintPage(TOutputPage::FitPage, ws, platform);
  EXPECT_EQ(platform.PrintTitle, "TEST");
  EXPECT_EQ(platform.Prints, 1);
  // The mark has to be the very first primitive, with the page's Save right after it; a mark drawn
  // later would fall under the page's own mapping.
  const auto& first = platform.Drawn.Primitives.front();
  ASSERT_EQ(first.Kind, TPrimitiveKind::Rectangle);
  EXPECT_EQ(first.Points[0].X, 50);
  EXPECT_EQ(first.Points[0].Y, 90);
  EXPECT_EQ(first.Points[1].X, 300);
  EXPECT_EQ(first.Points[1].Y, 105);
  EXPECT_EQ(platform.Drawn.Primitives[1].Kind, TPrimitiveKind::Save);
}

TEST_F(PageOutputTest, WritingAsksForANameAndKeepsThePath) {
  // A name without an extension gets .svg; one that has an extension stays as typed, upper case
  // included. A dot in a folder name or at the start of the file name does not count as an
  // extension, so /out.d/fit and /out/.hidden both get .svg added. No name at all stands for a
  // cancelled dialog.
  struct TCase {
    std::optional<std::string> Chosen;
    const char* Written;  // nullptr: nothing written
  } cases[] = {
      {std::nullopt, nullptr},          {"/out/fit", "/out/fit.svg"},     {"/out/fit.pdf", "/out/fit.pdf"},
      {"/out/fit.PNG", "/out/fit.PNG"}, {"/out.d/fit", "/out.d/fit.svg"}, {"/out/.hidden", "/out/.hidden.svg"},
  };
  for (const TCase& c : cases) {
    // Cleared so that each case sees just its own write; FileDialogs keeps growing through the
    // loop.
    platform.WrittenPages.clear();
    platform.FileAnswers.push_back(c.Chosen);
    CMWritePageFile(TOutputPage::FitPage, ws, platform);
    if (c.Written)
      EXPECT_EQ(platform.WrittenPages, std::vector<std::string>{c.Written});
    else
      EXPECT_TRUE(platform.WrittenPages.empty());
  }
  ASSERT_FALSE(platform.FileDialogs.empty());
  // Entry 0 belongs to the first case, the cancelled one, so this is the proposal made before a
  // name was ever chosen.
  EXPECT_EQ(platform.FileDialogs[0].Caption, "Save the Page as a Drawing File");
  EXPECT_EQ(platform.FileDialogs[0].Directory, "/data/scans/quartz.svg");  // the scan's stem in its folder
  EXPECT_EQ(platform.FileDialogs[0].Pattern, "*.svg");
  EXPECT_EQ(ws.Scan.Path, "/data/scans/quartz.dfa");
}

// No file answer is queued here: the path comes from the callback, and it goes through to the
// write and the notice unchanged.
TEST_F(PageOutputTest, AChooserReplacesThePlatformDialog) {
  std::string askedCaption;
  CMWritePageFile(TOutputPage::ScanPlot, ws, platform,
                  [&](const std::string& caption, const std::string&, const std::string&) {
                    askedCaption = caption;
                    return std::optional<std::string>("/out/scan.png");
                  });
  EXPECT_EQ(askedCaption, "Save the Page as a Drawing File");
  EXPECT_EQ(platform.WrittenPages, std::vector<std::string>{"/out/scan.png"});
  EXPECT_EQ(platform.Notices, std::vector<std::string>{"Written: /out/scan.png"});
}

TEST_F(PageOutputTest, FailuresAreReported) {
  platform.ClipboardWorks = false;
  platform.MessageAnswers.push_back(TMsgResult::Ok);
  CMCopyPage(TOutputPage::ScanPlot, ws, platform);
  ASSERT_EQ(platform.Messages.size(), 1u);
  EXPECT_EQ(platform.Messages[0].Text, "Could\u00b4nt write to clipboard!");
  EXPECT_EQ(platform.Messages[0].Caption, "ERROR");
  EXPECT_EQ(platform.Messages[0].Buttons, TMsgButtons::Ok);

  // ClipboardWorks stays false, but writing a file does not depend on it. Messages also keeps the
  // clipboard error, so the new one is entry 1.
  platform.FileWorks = false;
  platform.FileAnswers.push_back("/readonly/fit.svg");
  platform.MessageAnswers.push_back(TMsgResult::Ok);
  CMWritePageFile(TOutputPage::FitPage, ws, platform);
  ASSERT_EQ(platform.Messages.size(), 2u);
  EXPECT_EQ(platform.Messages[1].Text, "Could\u00b4nt write the file:\n/readonly/fit.svg");
  EXPECT_TRUE(platform.Notices.empty());  // nothing written, nothing announced
}

}  // namespace
}  // namespace oreval
