// TPlotWindow: the page stretched over the window; printed and filed pages keep their proportions.
#include "ui/plot_window.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include "analysis/analysis_pages.h"
#include "display/page_output.h"
#include "display/surface.h"
#include "scanio/load_driver.h"
#include "ui/fit_graph_window.h"
#include "ui/page_view.h"
#include "ui/window_fit.h"

namespace oreval {
namespace {

// A fit that ends, an edited standard file or a rewritten coefficient file changes the inputs without a repaint:
// a shown window looks for such changes this often, and shows them without writing any file.
constexpr int kWatchIntervalMs = 1000;

// An entry with a null Text is a separator; its Id is not used.
struct TMenuItem {
  int Id;
  const char* Text;
};
constexpr TMenuItem kMenu[] = {{plotwin::kPrint, "Print..."},
                               {plotwin::kCopy, "copy to clipboard"},
                               {plotwin::kMetafile, "write metafile"},
                               {0, nullptr},
                               {plotwin::kClose, "close"}};

// Paper and PDF pages are not 4:3; the page keeps its proportions there instead of being stretched.
class TIsotropicSurface : public Surface {
 public:
  explicit TIsotropicSurface(Surface& inner) : Inner_(inner) {}
  // The one call that is changed: the caller's flag is dropped and the inner surface is told to
  // keep proportions. A Draw that sets its own mapping is therefore caught as well.
  void SetPageMapping(double w, double h, bool) override { Inner_.SetPageMapping(w, h, true); }
  void SetPen(const TPen& pen) override { Inner_.SetPen(pen); }
  void Line(double x0, double y0, double x1, double y1) override { Inner_.Line(x0, y0, x1, y1); }
  void Polyline(std::span<const TPoint> points) override { Inner_.Polyline(points); }
  void Rectangle(double x0, double y0, double x1, double y1) override { Inner_.Rectangle(x0, y0, x1, y1); }
  void FillRectangle(double x0, double y0, double x1, double y1, TColor color) override {
    Inner_.FillRectangle(x0, y0, x1, y1, color);
  }
  void Ellipse(double x0, double y0, double x1, double y1) override { Inner_.Ellipse(x0, y0, x1, y1); }
  void Text(double x, double y, const std::string& text, const TFont& font, THAlign h, TVAlign v,
            TColor color) override {
    Inner_.Text(x, y, text, font, h, v, color);
  }
  double TextWidth(const std::string& text, const TFont& font) override { return Inner_.TextWidth(text, font); }
  void SetClip(double x0, double y0, double x1, double y1) override { Inner_.SetClip(x0, y0, x1, y1); }
  void ClearClip() override { Inner_.ClearClip(); }
  void Save() override { Inner_.Save(); }
  void Restore() override { Inner_.Restore(); }

 private:
  Surface& Inner_;
};

}  // namespace

TPlotWindow::TPlotWindow(const QString& title, TPlotSource source, Platform& platform, QWidget* owner)
    : QMainWindow(owner, Qt::Window),
      Source_(std::move(source)),
      Platform_(platform),
      View_(new TPageView),
      Watch_(new QTimer(this)) {
  setWindowTitle(title);
  PlaceOverOwner(this, QSize(960, 720));
  Watch_->setInterval(kWatchIntervalMs);
  connect(Watch_, &QTimer::timeout, this, [this] {
    if (Stale()) View_->update();
  });
  View_->SetPagePainter([this](Surface& surface) {
    Refresh();
    surface.SetPageMapping(kAnalysisPageWidth, kAnalysisPageHeight, false);
    surface.FillRectangle(0, 0, kAnalysisPageWidth, kAnalysisPageHeight, {255, 255, 255});
    if (Source_.Draw) Source_.Draw(surface);
  });
  setCentralWidget(View_);
  BuildMenu();
  PrintPage = [this](const PagePainter& page, const std::string& name) { return PrintWithDialog(page, name, this); };
  ChooseFile = [this](const std::string& caption, const std::string& directory) {
    return ChooseVectorFile(this, caption, directory);
  };
}

void TPlotWindow::BuildMenu() {
  menuBar()->setObjectName(QStringLiteral("MENU_3"));
  QMenu* options = menuBar()->addMenu(QStringLiteral("Options"));
  for (const TMenuItem& item : kMenu) {
    if (!item.Text) {
      options->addSeparator();
      continue;
    }
    QAction* action = options->addAction(QString::fromUtf8(item.Text));
    action->setData(item.Id);
    const int id = item.Id;
    connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
    Actions_.insert(id, action);
  }
}

// Before the first run Key_ is empty, which counts as stale. A source without a Key function
// yields an empty string each time, so it is stale only until its first run.
bool TPlotWindow::Stale() const { return !Key_ || *Key_ != (Source_.Key ? Source_.Key() : std::string()); }

// The watch runs only while the window is shown; changes made while it is hidden are picked up by
// the key check in the next paint.
void TPlotWindow::showEvent(QShowEvent* event) {
  Watch_->start();
  QMainWindow::showEvent(event);
}

void TPlotWindow::hideEvent(QHideEvent* event) {
  Watch_->stop();
  QMainWindow::hideEvent(event);
}

// The key is taken before the run and stored after it. If the inputs change during the run, the
// stored key is the older one and the next check runs the analysis again.
void TPlotWindow::Refresh() {
  std::string key = Source_.Key ? Source_.Key() : std::string();
  if (Key_ && *Key_ == key) return;
  if (Source_.Run) Source_.Run();
  Key_ = std::move(key);
  ++Runs_;
}

void TPlotWindow::Commit() {
  Refresh();
  if (Source_.Write) Source_.Write();
  ++Writes_;
  View_->update();
}

PagePainter TPlotWindow::Page(bool onScreen) {
  Refresh();
  return [this, onScreen](Surface& surface) {
    if (!Source_.Draw) return;
    if (onScreen) {
      surface.SetPageMapping(kAnalysisPageWidth, kAnalysisPageHeight, false);
      Source_.Draw(surface);
      return;
    }
    TIsotropicSurface isotropic(surface);
    isotropic.SetPageMapping(kAnalysisPageWidth, kAnalysisPageHeight, false);
    Source_.Draw(isotropic);
  };
}

void TPlotWindow::RunCommand(int id) {
  switch (id) {
    case plotwin::kPrint:
      if (PrintPage && PrintPage(Page(false), kPrintDocumentName)) Commit();
      break;
    case plotwin::kCopy:
      Commit();
      if (!Platform_.CopyPage(Page(true)))
        Platform_.Message(kClipboardWriteFailedText, kOutputErrorCaption, TMsgIcon::None);
      break;
    case plotwin::kMetafile: {
      // The drawing goes beside the analysis files unless the user moves on.
      const std::string folder = Source_.Folder ? Source_.Folder() : std::string();
      const std::optional<std::string> chosen = ChooseFile ? ChooseFile(kPageFileCaption, folder) : std::nullopt;
      if (!chosen || chosen->empty()) break;
      Commit();
      const std::string path = PageFileName(*chosen);
      if (!Platform_.WritePageFile(Page(false), path))
        Platform_.Message(kPageFileFailedText + path, kOutputErrorCaption, TMsgIcon::Stop);
      break;
    }
    case plotwin::kClose:
      hide();
      return;
    default:
      return;
  }
  View_->update();
}

}  // namespace oreval
