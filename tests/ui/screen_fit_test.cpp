// On the screen the test runs on (800 × 600 and 1600 × 1000 in CTest): windows open inside the screen and
// over their owner, the results page keeps its texts apart with the fonts really used, Escape and the close
// box leave without changes, every button tells what it does, dialogs name their own files.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBrowser>
#include <cmath>
#include <memory>

#include "analysis/line_dialogs.h"
#include "analysis/single_line.h"
#include "core/arith_fault.h"
#include "core/commands.h"
#include "display/mouse.h"
#include "display/page.h"
#include "display/results_page.h"
#include "display/scales.h"
#include "display/toolbar_model.h"
#include "fit/fit_driver.h"
#include "fit/param_layout.h"
#include "fit/peak_editor.h"
#include "fit/peak_results.h"
#include "tests/support/recording_surface.h"
#include "tests/support/sample_scans.h"
#include "tests/support/scripted_platform.h"
#include "ui/about_dialog.h"
#include "ui/derivative_dialog.h"
#include "ui/file_options_dialog.h"
#include "ui/fit_graph_window.h"
#include "ui/fit_run.h"
#include "ui/help_window.h"
#include "ui/lorentz_dialog.h"
#include "ui/main_window.h"
#include "ui/multiple_line_dialog.h"
#include "ui/page_view.h"
#include "ui/peak_dialog.h"
#include "ui/qpainter_surface.h"
#include "ui/qt_platform.h"
#include "ui/range_dialog.h"
#include "ui/results_window.h"
#include "ui/series_dialog.h"
#include "ui/single_line_dialog.h"
#include "ui/standard_editor.h"
#include "ui/status_line.h"
#include "ui/toolbar_window.h"
#include "ui/wavelength_dialog.h"

namespace oreval {
namespace {

using testing::RecordingSurface;
using testing::ScriptedPlatform;
using testing::TTextBox;

// The available area leaves out task bars and docks, so a window inside it is not covered by them.
QRect Screen() { return QGuiApplication::primaryScreen()->availableGeometry(); }

// The key goes straight to the given widget. Qt hands a key event that a widget ignores on to its
// parent, so Escape sent to an inner view or field can reach the window around it.
void PressKey(QWidget& target, int key, const QString& text = QString()) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QCoreApplication::sendEvent(&target, &press);
}

// Ten fitted peaks with wide numbers, as a long series of reflections gives them.
void FillPeaks(Workspace& ws) {
  // A long path and stem, for the texts that show the file's name.
  ws.Scan.Path = "/home/user/measurements/2024/quartz_standard_long_scan.raw";
  ws.Scan.Dir = "/home/user/measurements/2024/";
  ws.Scan.Stem = "quartz_standard_long_scan";
  ws.Fit.PeakCount = kMaxPeaks;
  for (int j = 0; j < kMaxPeaks; ++j) {
    TPeak& p = ws.Fit.Peaks[static_cast<std::size_t>(j)];
    // Positions from 121.518 upwards have three digits before the point; together with the seven-
    // and eight-digit counts below they make the columns as crowded as the overlap test needs.
    p.Position = 121.518f + static_cast<float>(j);
    p.Intensity = 1234567.f;
    p.Area = 98765432.f;
    p.Fwhm = p.IntBreadth = 10.123f;
    p.ExpoLeft = p.ExpoRight = 12.5f;
    p.WhmLeft = p.WhmRight = p.BetaLeft = p.BetaRight = 0.123f;
  }
}

// The main window is shown first because the other windows are placed over it.
struct ScreenFitTest : ::testing::Test {
  Workspace ws;
  ScriptedPlatform platform;
  TFitWindow main{ws, platform};
  void SetUp() override {
    ws.State.PaintHold = false;
    main.show();
  }
};

TEST(Screen, IsTheOneConfigured) {
  // CTest names the screen's file after its size: ".../screens/800x600.json".
  const QString platform = QString::fromLocal8Bit(qgetenv("QT_QPA_PLATFORM"));
  // indexOf gives -1 when the platform was not set up with a screen file; there is then no size to
  // compare with.
  const qsizetype at = platform.indexOf("/screens/");
  if (at < 0) GTEST_SKIP() << "no screen configured";
  // "/screens/" has 9 characters, so the rest begins with "800x600.json", and the part before the
  // first dot is "800x600".
  const QString wanted = platform.mid(at + 9).section('.', 0, 0);
  const QSize size = QGuiApplication::primaryScreen()->size();
  EXPECT_EQ(QString("%1x%2").arg(size.width()).arg(size.height()), wanted);
}

TEST_F(ScreenFitTest, EveryWindowOpensInsideTheScreen) {
  FillPeaks(ws);
  QWidget* results = main.Child(TChildWindow::Results);
  ASSERT_TRUE(results);
  results->show();
  // frameGeometry includes the title bar and borders, which must fit on the screen as well.
  EXPECT_TRUE(Screen().contains(results->frameGeometry())) << results->frameGeometry().width();
  // Wide enough for the whole sheet where the screen allows.
  auto* scroller = results->findChild<QScrollArea*>();
  ASSERT_TRUE(scroller);
  const QWidget* sheet = scroller->widget();
  // On a narrower screen the sheet may be wider than the window and is reached by scrolling, so
  // the check applies from a width of 1000.
  if (Screen().width() >= 1000) {
    EXPECT_GE(scroller->viewport()->width(), sheet->width());
  }

  // Set before the fit window is shown, since that window belongs to the state in which a fit is
  // displayed.
  ws.State.FitShown = true;
  QWidget* fit = main.Child(TChildWindow::FitGraphics);
  fit->show();
  EXPECT_TRUE(Screen().contains(fit->frameGeometry()));

  TPeakEditor editor(ws);
  editor.SetUp();
  TPeakDialog dialog(editor, &main);
  dialog.show();
  EXPECT_TRUE(Screen().contains(dialog.frameGeometry()))
      << dialog.frameGeometry().x() << "," << dialog.frameGeometry().y() << " " << dialog.frameGeometry().width() << "x"
      << dialog.frameGeometry().height();

  THelpWindow help(&main);
  help.ShowContents();
  EXPECT_TRUE(Screen().contains(help.frameGeometry()))
      << help.frameGeometry().x() << "," << help.frameGeometry().y() << " " << help.frameGeometry().width() << "x"
      << help.frameGeometry().height();

  for (TChildWindow plot : {TChildWindow::SingleLinePlot, TChildWindow::MultipleLinePlot}) {
    QWidget* window = main.Child(plot);
    ASSERT_TRUE(window);
    window->show();
    EXPECT_TRUE(Screen().contains(window->frameGeometry()));
    // Hidden again so that the next plot is opened and measured by itself.
    window->hide();
  }
}

// Every dialog opens inside the screen with every control of it in view (none cut at the dialog's edge), and
// the peak editor's table needs no sideways scrolling on a screen of 800 pixels or more.
TEST_F(ScreenFitTest, EveryDialogAndItsControlsFitTheScreen) {
  FillPeaks(ws);
  TSingleLineFields single = SingleLineDialogFields(ws);
  TMultipleLineFields multiple = MultipleLineDialogFields(ws);
  TLorentzFields lorentz;
  std::vector<std::unique_ptr<QWidget>> dialogs;
  dialogs.emplace_back(new TSingleLineDialog(ws, single, platform, &main));
  dialogs.emplace_back(new TMultipleLineDialog(ws, multiple, platform, &main));
  dialogs.emplace_back(new TFileOptionsDialog(ws, &main));
  dialogs.emplace_back(new TWavelengthDialog(ws, &main));
  dialogs.emplace_back(new TLorentzDialog(lorentz, &main));
  dialogs.emplace_back(new TRangeDialog(TRangeFields{}, &main));
  dialogs.emplace_back(new TDerivativeDialog(TDerivativeFields{}, {}, platform, &main));
  dialogs.emplace_back(CreateAboutBox(&main));
  TPeakEditor editor(ws);
  editor.SetUp();
  dialogs.emplace_back(new TPeakDialog(editor, &main));
  std::atomic<bool> stop{false};
  dialogs.emplace_back(new TFitStateDialog(stop, platform, &main));
  dialogs.emplace_back(new TSeriesDialog(ws, &main));
  testing::TempDir dir;
  dir.Write("oreval.std", "40 0.05 0.05 1.5 1.5\n0 0 0 0 0\n");
  dialogs.emplace_back(new TStandardEditor(dir.File("oreval.std"), platform, &main));
  for (const auto& dialog : dialogs) {
    dialog->show();
    QCoreApplication::processEvents();
    const QRect frame = dialog->frameGeometry();
    const std::string name = dialog->metaObject()->className();
    EXPECT_TRUE(Screen().contains(frame)) << name << " " << frame.width() << "x" << frame.height();
    for (QWidget* control : dialog->findChildren<QAbstractButton*>()) {
      if (!control->isVisibleTo(dialog.get())) continue;
      QWidget* clip = control->parentWidget();
      while (clip != dialog.get() && !qobject_cast<QScrollArea*>(clip)) clip = clip->parentWidget();
      if (clip != dialog.get()) continue;  // inside a scrolled area: reached by scrolling
      const QRect at(control->mapTo(dialog.get(), QPoint(0, 0)), control->size());
      EXPECT_TRUE(dialog->rect().contains(at)) << name << ": " << control->objectName().toStdString();
    }
    if (auto* scroller = dialog->findChild<QScrollArea*>(); scroller && Screen().width() >= 800) {
      EXPECT_FALSE(scroller->horizontalScrollBar()->isVisible())
          << name << " scrolls sideways: " << scroller->widget()->sizeHint().width() << " in "
          << scroller->viewport()->width();
    }
    dialog->hide();
  }
}

// The toolbar sits under the plot, clear of the data frame and its labels, at any window size, until the user
// moves it.
TEST_F(ScreenFitTest, TheToolbarCoversNothingOfThePlot) {
  for (const QSize size : {Screen().size(), QSize(640, 480)}) {
    main.setGeometry(QRect(Screen().topLeft(), size));
    QCoreApplication::processEvents();
    main.grab();
    QWidget* toolbar = main.Child(TChildWindow::Toolbar);
    ASSERT_TRUE(toolbar);
    TPageView* page = main.Page();
    // The page fitted into the view with equal scales, centred: everything down to the "File:" line.
    const double s = std::min(page->width() / kPageWidth, page->height() / kPageHeight);
    const QPointF origin((page->width() - kPageWidth * s) / 2, (page->height() - kPageHeight * s) / 2);
    const QRect plot(page->mapTo(main.centralWidget(), origin.toPoint()), QSize(int(kPageWidth * s), int(1250 * s)));
    EXPECT_FALSE(toolbar->geometry().intersects(plot))
        << size.width() << "x" << size.height() << ": toolbar at " << toolbar->y() << ", plot to " << plot.bottom();
    EXPECT_TRUE(main.centralWidget()->rect().contains(toolbar->geometry()));
  }
}

// The single-line dialog after a second scan of two peaks was fitted, while the entries beyond hold the first
// scan's ten peaks: buttons 3 to 10 are disabled and show no position, and the order starts at 1 again.
TEST_F(ScreenFitTest, TheSingleLineDialogShowsTheCurrentFitOnly) {
  FillPeaks(ws);
  ws.LineAnalysis.ReflectionOrder = 4;
  ws.State.ReflectionOrderScan = ws.Scan.Path;
  ws.Scan.Path = "/home/user/measurements/2024/second.xy";
  ws.Fit.PeakCount = 2;
  TSingleLineFields fields = SingleLineDialogFields(ws);
  TSingleLineDialog dialog(ws, fields, platform, &main);
  dialog.show();
  EXPECT_TRUE(dialog.Button(kClusterFirstPeakId + 1)->isEnabled());
  EXPECT_EQ(dialog.Label(kClusterFirstPositionId + 1)->text(), "122.518");
  for (int k = 2; k < kMaxPeaks; ++k) {
    EXPECT_FALSE(dialog.Button(kClusterFirstPeakId + k)->isEnabled()) << k + 1;
    EXPECT_TRUE(dialog.Label(kClusterFirstPositionId + k)->text().isEmpty()) << k + 1;
  }
  EXPECT_EQ(dialog.Field(1060)->text(), "1");
}

// A main window smaller than the screen: the fit opens over it, not at the size of the whole screen.
TEST_F(ScreenFitTest, TheFitOpensOverASmallMainWindow) {
  main.setGeometry(40, 40, Screen().width() / 2, Screen().height() / 2);
  ws.State.FitShown = true;
  QWidget* fit = main.Child(TChildWindow::FitGraphics);
  // Hidden and shown again so that the placement on showing uses the main window's new, smaller
  // geometry.
  fit->hide();
  fit->show();
  EXPECT_TRUE(main.frameGeometry().contains(fit->geometry()))
      << fit->geometry().width() << "x" << fit->geometry().height();
  // A lower limit as well: a tiny window would also lie inside its owner.
  EXPECT_GT(fit->width(), main.width() / 2);
}

// The results window widens its page with the window, keeping the page's proportions.
TEST_F(ScreenFitTest, ResultsPageWidensWithItsWindow) {
  auto* results = qobject_cast<TResultWindow*>(main.Child(TChildWindow::Results));
  ASSERT_TRUE(results);
  results->show();
  // The size on opening gives the proportions that the widened page is compared with.
  const QSize printed = results->View()->size();
  results->resize(printed.width() * 2, 400);
  // The resize reaches the scroll area and the page through events, so these must run before the
  // sizes are read.
  QCoreApplication::processEvents();
  EXPECT_GE(results->View()->width(), results->Scroller()->viewport()->width());
  EXPECT_NEAR(double(results->View()->height()) / results->View()->width(), double(printed.height()) / printed.width(),
              0.01);
}

// The texts measured by the face the page is drawn with on the screen.
struct TQtMeasuredSurface : RecordingSurface {
  // Not owned, and it must be set before the page is drawn, because TextWidth uses it without a
  // check. The surface still records the texts; just their widths come from the real fonts.
  QPainterSurface* Measure = nullptr;
  double TextWidth(const std::string& text, const TFont& font) override { return Measure->TextWidth(text, font); }
};

TEST(ResultsPageOnQt, NoTwoTextsOverlap) {
  Workspace ws;
  FillPeaks(ws);
  // Serves as a device for the painter, which is needed for font metrics. The page itself is drawn
  // to the recording surface, so the small size does not matter.
  QImage image(100, 100, QImage::Format_ARGB32);
  QPainter painter(&image);
  QPainterSurface measure(painter, QRectF(0, 0, 100, 100));
  for (const bool doublet : {false, true}) {
    ws.Fit.SeparateAlpha2 = doublet ? 1 : 0;
    // A new surface for each pass, so that texts of the page without the doublet are not compared
    // with those of the page with it.
    TQtMeasuredSurface s;
    s.Measure = &measure;
    DrawResultsPage(s, ws);
    const std::vector<TTextBox> boxes = s.TextBoxes();
    // Guards against a page that is nearly empty, on which no two texts could overlap.
    ASSERT_GT(boxes.size(), 100u);
    for (std::size_t a = 0; a < boxes.size(); ++a) {
      EXPECT_GE(boxes[a].Left, 0) << boxes[a].Text;
      EXPECT_LE(boxes[a].Right, kResultsPageWidth) << boxes[a].Text;
      // Starting at a + 1 compares each pair once and no text with itself: 100 texts give 4950
      // pairs.
      for (std::size_t b = a + 1; b < boxes.size(); ++b)
        EXPECT_FALSE(boxes[a].Overlaps(boxes[b])) << boxes[a].Text << " / " << boxes[b].Text;
    }
  }
}

// Escape and the close box leave the windows and dialogs; nothing they show is applied.
TEST_F(ScreenFitTest, EscapeLeavesWithoutChanges) {
  ws.State.FitShown = true;
  auto* fit = qobject_cast<TFitGraphWindow*>(main.Child(TChildWindow::FitGraphics));
  ASSERT_TRUE(fit);
  fit->show();
  // Sent to the view inside the window, where the keyboard focus would be, with the control
  // character that a real Escape key delivers.
  PressKey(*fit->View(), Qt::Key_Escape, QStringLiteral("\x1b"));
  EXPECT_TRUE(fit->Parked());
  EXPECT_EQ(ws.State.FitShown, 0);

  THelpWindow help(&main);
  help.ShowContents();
  ASSERT_TRUE(help.isVisible());
  PressKey(*help.findChild<QTextBrowser*>(), Qt::Key_Escape, QStringLiteral("\x1b"));
  EXPECT_FALSE(help.isVisible());

  FillPeaks(ws);
  // A copy by value, so later changes to the workspace cannot reach it.
  const TPeak before = ws.Fit.Peaks[0];
  const int count = ws.Fit.PeakCount;
  // The first pass leaves by Escape and the second by the close box. Each builds a new editor from
  // the workspace, so edits left in the first editor cannot hide in the second.
  for (const bool closeBox : {false, true}) {
    TPeakEditor editor(ws);
    editor.SetUp();
    TPeakDialog dialog(editor, &main);
    dialog.show();
    auto* position = qobject_cast<QLineEdit*>(dialog.Control(671));
    ASSERT_TRUE(position);
    // Both a typed value and a toggled flag are pending when the dialog is left; neither may reach
    // the workspace.
    position->setText("99.5");
    qobject_cast<QAbstractButton*>(dialog.Control(601))->click();  // a refine flag toggled
    if (closeBox)
      dialog.close();
    else
      PressKey(*position, Qt::Key_Escape, QStringLiteral("\x1b"));
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(ws.Fit.Peaks[0].Position, before.Position);
    EXPECT_EQ(ws.Fit.Peaks[0].RefinePosition, before.RefinePosition);
    EXPECT_EQ(ws.Fit.PeakCount, count);
  }

  ws.Scan.FileFormat = 3;
  for (const bool closeBox : {false, true}) {
    TFileOptionsDialog options(ws, &main);
    options.show();
    // One other choice is clicked and then abandoned; the stored format must still be 3 after
    // either way out.
    for (QAbstractButton* b : options.findChildren<QAbstractButton*>())
      if (b->objectName() != QString::number(3) && b->isCheckable()) {
        b->click();
        break;
      }
    if (closeBox)
      options.close();
    else
      PressKey(options, Qt::Key_Escape, QStringLiteral("\x1b"));
    EXPECT_EQ(ws.Scan.FileFormat, 3);
  }

  const float lambda = ws.Scan.LambdaMean;
  TWavelengthDialog wavelength(ws, &main);
  wavelength.show();
  PressKey(wavelength, Qt::Key_Escape, QStringLiteral("\x1b"));
  EXPECT_FALSE(wavelength.isVisible());
  EXPECT_EQ(ws.Scan.LambdaMean, lambda);
}

// Help asked for from a modal dialog opens above that dialog and its Escape closes only the manual.
TEST_F(ScreenFitTest, HelpFromADialogIsTheDialogsAndItsEscapeLeavesTheDialogOpen) {
  QtPlatform desktop;
  desktop.AttachWindow(&main);
  TWavelengthDialog dialog(ws, &main);
  dialog.setModal(true);
  dialog.show();
  QCoreApplication::processEvents();
  ASSERT_EQ(QApplication::activeModalWidget(), &dialog);
  desktop.OpenHelp(THelpRequest::Context, 18);
  THelpWindow* help = desktop.HelpWindow();
  ASSERT_TRUE(help);
  EXPECT_EQ(help->parentWidget(), &dialog);
  EXPECT_TRUE(help->isVisible());
  PressKey(*help->findChild<QTextBrowser*>(), Qt::Key_Escape, QStringLiteral("\x1b"));
  EXPECT_FALSE(help->isVisible());
  EXPECT_TRUE(dialog.isVisible());
  dialog.hide();
  desktop.OpenHelp(THelpRequest::Contents, 0);
  EXPECT_EQ(desktop.HelpWindow()->parentWidget(), &main) << "help from the main window is the main window's";
}

TEST(Tooltips, EveryToolbarButtonNamesItsCommand) {
  TToolbarWindow toolbar;
  // Buttons are numbered from 1 and the table from 0, hence k - 1. A tip begins with the button's
  // hint and goes on with the menu text of its command.
  for (int k = 1; k <= kToolbarButtonCount; ++k) {
    const QString tip = toolbar.ToolTipAt(toolbar.ButtonCentre(k));
    EXPECT_TRUE(tip.startsWith(QString::fromUtf8(ToolbarButtons()[k - 1].Hint))) << k;
    EXPECT_TRUE(tip.contains(QString::fromStdString(MenuItemText(ToolbarButtons()[k - 1].Command)))) << k;
  }
  EXPECT_EQ(toolbar.ToolTipAt(toolbar.ButtonCentre(1)), QString("Load a file\nLoad for a complete new fit... <F5>"));
  EXPECT_TRUE(toolbar.ToolTipAt(QPoint(5, 5)).isEmpty());  // the caption strip
}

TEST(Tooltips, EveryPeakEditorButtonSaysWhatItHoldsOrFrees) {
  Workspace ws;
  TPeakEditor editor(ws);
  editor.SetUp();
  TPeakDialog dialog(editor);
  std::vector<int> ids;
  // 601 to 660 are six refine flags for each of ten rows, and 661 to 670 one row button each. 609
  // = 601 + 6 × 1 + 2 is thus row 2, third column, the left half width.
  for (int id = 601; id <= 670; ++id) ids.push_back(id);  // refine and row buttons
  for (int id = 771; id <= 774; ++id) ids.push_back(id);  // background refine
  // Two ids for each of six columns, "+" before "-": 785 = 780 + 2 × 2 + 1 is the "-" of the third
  // column.
  for (int id = 780; id <= 791; ++id) ids.push_back(id);  // column + and -
  for (int id = 900; id <= 909; ++id) ids.push_back(id);  // delete
  for (int id : {810, 811}) ids.push_back(id);
  for (int id : ids) {
    // An assertion that stops the test, because the next line uses the control's pointer.
    ASSERT_TRUE(dialog.Control(id)) << id;
    EXPECT_FALSE(dialog.Control(id)->toolTip().isEmpty()) << id;
  }
  EXPECT_EQ(dialog.Control(609)->toolTip(),
            "Peak 2: refine the left half width at half maximum (checked) or hold it (clear)");
  EXPECT_EQ(dialog.Control(785)->toolTip(), "Hold the left half width at half maximum of all peaks");
}

TEST(FileDialogs, EachFiltersItsOwnKindOfFile) {
  // Each pattern is listed in both cases, since file names differ by case on some systems.
  EXPECT_TRUE(FileDialogFilter("*.fit").startsWith("Fit files (*.fit *.FIT)"));
  EXPECT_TRUE(FileDialogFilter("*.svg").startsWith("Drawing files (*.svg"));
  EXPECT_TRUE(FileDialogFilter("*.raw").startsWith("Scan files (*.raw *.RAW)"));
}

TEST(FileDialogs, PrintingToPdfProposesTheScansStemInItsFolder) {
  QPrinter printer;
  printer.setOutputFormat(QPrinter::PdfFormat);
  ProposePdfName(printer, "/data/scans/quartz.pdf");
  EXPECT_EQ(printer.outputFileName(), "/data/scans/quartz.pdf");
  // An empty proposal must leave the name set before it.
  ProposePdfName(printer, "");
  EXPECT_EQ(printer.outputFileName(), "/data/scans/quartz.pdf");
}

TEST(Help, SearchFindsEveryPageOfAWord) {
  const QList<QUrl> lorentz = THelpWindow::SearchPages("Lorentz");
  ASSERT_FALSE(lorentz.isEmpty());
  EXPECT_TRUE(THelpWindow::SearchPages("lorentz polarization").size() >= 1);
  EXPECT_TRUE(THelpWindow::SearchPages("xyzzy-nowhere").isEmpty());
  THelpWindow help;
  help.ShowKeywordSearch("Lorentz");
  EXPECT_TRUE(help.ShownText().contains("Lorentz"));
  // This phrase belongs to the answer for a search without hits; the word itself may be shown
  // there too, so finding it is not enough.
  EXPECT_FALSE(help.ShownText().contains("No page of the manual"));
}

// A page that cannot be opened gives an empty string, which the caller reports as a link to
// nowhere.
QString ReadResource(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Every link of the manual leads to a page and an anchor that exist, and every command of the menu that does
// something has its words on some page.
TEST(Help, EveryLinkLandsAndEveryCommandIsDescribed) {
  // No window is created in this test, so the resources are registered by hand before ":/help" is
  // listed.
  InitUiResources();
  const QDir dir(":/help");
  const QStringList pages = dir.entryList({"*.html"}, QDir::Files);
  // With an empty list the loops below would check nothing and pass.
  ASSERT_GE(pages.size(), 10);
  QString everything;
  // Group 1 is the page and group 3 the anchor: "index.html#context-10" gives "index.html" and
  // "context-10". A colon is not allowed in the page part, so links with a scheme do not match.
  const QRegularExpression link("href=\"([^\"#:]*)(#([^\"]*))?\"");
  for (const QString& page : pages) {
    const QString html = ReadResource(dir.filePath(page));
    everything += html.toLower();
    for (auto it = link.globalMatch(html); it.hasNext();) {
      const QRegularExpressionMatch m = it.next();
      // A link that is just "#anchor" has no page part and points into the page it stands on.
      const QString target = m.captured(1).isEmpty() ? page : m.captured(1);
      const QString targetHtml = ReadResource(dir.filePath(target));
      EXPECT_FALSE(targetHtml.isEmpty()) << page.toStdString() << " -> " << target.toStdString();
      if (!m.captured(3).isEmpty()) {
        EXPECT_TRUE(targetHtml.contains("name=\"" + m.captured(3) + "\""))
            << page.toStdString() << " -> " << target.toStdString() << "#" << m.captured(3).toStdString();
      }
    }
  }
  // Tags go before the entities are decoded; the other way round a key name written as &lt;F5&gt;
  // would become <F5> and be removed as a tag.
  everything.replace(QRegularExpression("<[^>]*>"), " ");
  everything.replace("&lt;", "<").replace("&gt;", ">");
  // Runs of blanks and line breaks become one blank, so a phrase broken over two lines of the HTML
  // is still found.
  everything = everything.simplified();
  for (const TMenuEntry& e : MainMenu()) {
    if (e.Kind != TMenuKind::Item || (e.Flags & kMenuGrayed) || e.Id == cmd::kAbout) continue;
    QString words = QString::fromStdString(MenuItemText(e.Id)).toLower();
    // "Load for a complete new fit... <F5>" becomes "load for a complete new fit", in lower case
    // like the collected text.
    words = words.section('<', 0, 0).remove("...").trimmed();  // without the key hint
    if (words.toInt() > 0) continue;                           // the spacing choices: "1", "2", ...
    EXPECT_TRUE(everything.contains(words)) << words.toStdString();
  }
}

TEST_F(ScreenFitTest, CommandsLeaveThePromptOfTheState) {
  // A zoom's prompt does not outlive the next command.
  ws.State.NoData = false;
  // A scan without a range, with a prompt left over from a zoom. The spacing command has no prompt
  // of its own, so the text must be worked out anew from the state.
  ws.Fit.NoRange = true;
  ws.State.StatusText = PaddedStatus(kPromptUnzoom);
  main.RunCommand(cmd::kSpacing1);
  EXPECT_EQ(ws.State.StatusText, PaddedStatus(kPromptDefineRange));
  EXPECT_EQ(main.StatusLine()->Prompt(), QString::fromStdString(PaddedStatus(kPromptDefineRange)));
}

TEST_F(ScreenFitTest, ASaveNamesItsFileInTheStatusForAWhile) {
  // The notice covers the prompt for 50 milliseconds without changing StatusText, which is how the
  // line knows what to show afterwards.
  main.StatusLine()->ShowNotice("Written: /data/quartz.svg", 50);
  EXPECT_EQ(main.StatusLine()->Prompt(), "Written: /data/quartz.svg");
  // The timer can fire just while events are processed, so the loop keeps processing them; the
  // limit of two seconds ends it if the notice never goes.
  const QDeadlineTimer deadline(2000);
  while (main.StatusLine()->Prompt().startsWith("Written") && !deadline.hasExpired()) QCoreApplication::processEvents();
  EXPECT_EQ(main.StatusLine()->Prompt(), QString::fromStdString(ws.State.StatusText));
}

// The pictures of the manual and the README: the demo scan of two reflections fitted, on this screen. Runs only
// when OREVAL_SCREENSHOTS names the folder to write to.
TEST(Screenshots, MainWindowFitPageResultsAndPeakEditor) {
  const QString out = QString::fromLocal8Bit(qgetenv("OREVAL_SCREENSHOTS"));
  if (out.isEmpty()) GTEST_SKIP() << "set OREVAL_SCREENSHOTS to a folder to write them";
  const QSize screen = QGuiApplication::primaryScreen()->size();
  const QString suffix = QString("_%1x%2.png").arg(screen.width()).arg(screen.height());
  testing::TempDir dir;
  Workspace ws;
  ScriptedPlatform platform;
  TFitWindow main{ws, platform};
  ws.Settings.StartDir = dir.Path();
  ws.Scan.Dir = dir.Path();
  ws.State.PaintHold = false;
  const std::string scan = testing::CopySample(dir, "demo_two_peaks.xy");
  ASSERT_FALSE(scan.empty());
  ws.Scan.FileFormat = 3;
  platform.FileAnswers.push_back(scan);
  main.RunCommand(cmd::kLoadNew);
  ASSERT_EQ(ws.State.NoData, 0);

  const auto at = [&](double angle) { return TPoint{3 * AngleToPlotX(ws, angle), 600}; };
  ws.State.PickingRange = true;
  ws.State.RangeFirstPending = true;
  LeftButtonDown(ws, platform, at(37.2));
  LeftButtonDown(ws, platform, at(45.8));
  ws.State.PickingPeaks = true;
  for (const double angle : {38.4, 44.6}) LeftButtonDown(ws, platform, at(angle));
  RightButtonDown(ws, platform);
  ws.Fit.SeparateAlpha2 = true;
  TFitReporter quiet;
  ASSERT_EQ(FitHeadless(ws, quiet), TFitStatus::Completed);
  ParamsToPeaks(ws);
  ws.State.StatusText = PaddedStatus(kPromptFitDone);

  main.setGeometry(Screen());
  main.show();
  main.grab();  // the first paint places the toolbar
  QCoreApplication::processEvents();
  EXPECT_TRUE(main.grab().save(out + "/main_window" + suffix));

  ws.State.FitShown = true;
  QWidget* fit = main.Child(TChildWindow::FitGraphics);
  fit->show();
  QCoreApplication::processEvents();
  EXPECT_TRUE(fit->grab().save(out + "/fit_page" + suffix));
  fit->hide();

  QWidget* results = main.Child(TChildWindow::Results);
  results->show();
  QCoreApplication::processEvents();
  EXPECT_TRUE(results->grab().save(out + "/results_window" + suffix));
  results->hide();

  TPeakEditor editor(ws);
  editor.SetUp();
  TPeakDialog dialog(editor, &main);
  dialog.show();
  QCoreApplication::processEvents();
  EXPECT_TRUE(dialog.grab().save(out + "/peak_editor" + suffix));
  dialog.hide();

  TSingleLineFields single = SingleLineDialogFields(ws);
  TSingleLineDialog singleDialog(ws, single, platform, &main);
  singleDialog.show();
  QCoreApplication::processEvents();
  EXPECT_TRUE(singleDialog.grab().save(out + "/single_line_dialog" + suffix));
  singleDialog.hide();
  TMultipleLineFields multiple = MultipleLineDialogFields(ws);
  TMultipleLineDialog multipleDialog(ws, multiple, platform, &main);
  multipleDialog.show();
  QCoreApplication::processEvents();
  EXPECT_TRUE(multipleDialog.grab().save(out + "/multiple_line_dialog" + suffix));
  multipleDialog.hide();

  // The analysis windows as they open on this fit (without a standard file they say what is missing).
  const std::pair<TChildWindow, const char*> pages[] = {{TChildWindow::SingleLinePlot, "/single_line_window"},
                                                        {TChildWindow::MultipleLinePlot, "/multiple_line_window"}};
  for (const auto& [which, name] : pages) {
    QWidget* window = main.Child(which);
    window->show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->grab().save(out + name + suffix));
    window->hide();
  }
}

// The two analysis windows on two orders of one reflection family with a standard file: the pictures of the
// analysis pages. Runs only when OREVAL_SCREENSHOTS names the folder to write to.
TEST(Screenshots, AnalysisPages) {
  const QString out = QString::fromLocal8Bit(qgetenv("OREVAL_SCREENSHOTS"));
  if (out.isEmpty()) GTEST_SKIP() << "set OREVAL_SCREENSHOTS to a folder to write them";
  const QSize screen = QGuiApplication::primaryScreen()->size();
  const QString suffix = QString("_%1x%2.png").arg(screen.width()).arg(screen.height());
  testing::TempDir dir;
  Workspace ws;
  ScriptedPlatform platform;
  TFitWindow main{ws, platform};
  ws.Settings.StartDir = dir.Path();
  ws.Scan.Dir = dir.Path();
  ws.Scan.Stem = "sample";
  ws.Scan.Path = dir.File("sample.xy");
  ws.State.PaintHold = false;
  ws.State.NoData = false;
  ws.Fit.PeakCount = 2;
  const struct { float Height, Position, HalfWidth, M; } peaks[] = {{1000, 40, 0.15f, 1.2f}, {800, 86, 0.3f, 1.5f}};
  for (int i = 0; i < 2; ++i) {
    const float k = (std::pow(2.0f, 1 / peaks[i].M) - 1) / (peaks[i].HalfWidth * peaks[i].HalfWidth);
    auto at = [&](TPeakParam which) -> float& { return ws.Fit.Params[PeakParamIndex(i, which)]; };
    at(TPeakParam::Height) = peaks[i].Height;
    at(TPeakParam::Position) = peaks[i].Position;
    at(TPeakParam::KLeft) = at(TPeakParam::KRight) = k;
    at(TPeakParam::ExpoLeft) = at(TPeakParam::ExpoRight) = peaks[i].M;
  }
  ClearFloatingPointFlags();
  ParamsToPeaks(ws);
  dir.Write("oreval.std", "40 0.05 0.05 1.5 1.5\n86 0.07 0.07 1.5 1.5\n0 0 0 0 0\n");
  for (int order = 2; order >= 1; --order) {  // order 1 last: the single-line window shows it
    ws.Fit.PeakFlags = {};
    ws.Fit.PeakFlags[static_cast<std::size_t>(order - 1)] = true;
    ws.LineAnalysis.ReflectionOrder = order;
    ASSERT_TRUE(RunSingleLineAnalysis(ws, dir.File("oreval.std"), dir.Path()).Ok);
  }
  ws.LineAnalysis.OrderFile = {"sample.f1", "sample.f2", "", "", "", ""};
  ws.LineAnalysis.OrderUsed = {true, true, false, false, false, false};
  const std::pair<TChildWindow, const char*> pages[] = {{TChildWindow::SingleLinePlot, "/single_line_page"},
                                                        {TChildWindow::MultipleLinePlot, "/multiple_line_page"}};
  for (const auto& [which, name] : pages) {
    QWidget* window = main.Child(which);
    window->setGeometry(Screen());
    window->show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->grab().save(out + name + suffix));
    window->hide();
  }
}

}  // namespace
}  // namespace oreval
