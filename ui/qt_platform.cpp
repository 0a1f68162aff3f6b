// QtPlatform: every dialog is application-modal, the closest a desktop offers to system-modal.
#include "ui/qt_platform.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QTimer>
#include <QWindow>

#include "ui/cursors.h"
#include "ui/help_window.h"
#include "ui/main_window.h"
#include "ui/qpainter_surface.h"
#include "ui/qt_text.h"
#include "ui/status_line.h"

namespace oreval {
namespace {

// Raises a window once its owner has been painted for the first time: a window shown during start-up would
// otherwise end up behind the main window the desktop maps after it.
class TRaiseAfterFirstPaint : public QObject {
 public:
  TRaiseAfterFirstPaint(QWidget* owner, QWidget* window) : QObject(owner), Window_(window) {
    owner->installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      QPointer<QWidget> window = Window_;
      QTimer::singleShot(0, window, [window] {
        if (!window) return;
        window->raise();
        window->activateWindow();
      });
      deleteLater();
    }
    return false;
  }

 private:
  QPointer<QWidget> Window_;
};

// None leaves the switch by break, so it shares the last return with any value outside the listed
// ones, and the box is shown without an icon.
QMessageBox::Icon ToQIcon(TMsgIcon icon) {
  switch (icon) {
    case TMsgIcon::Information:
      return QMessageBox::Information;
    case TMsgIcon::Exclamation:
      return QMessageBox::Warning;
    case TMsgIcon::Question:
      return QMessageBox::Question;
    case TMsgIcon::Stop:
      return QMessageBox::Critical;
    case TMsgIcon::None:
      break;
  }
  return QMessageBox::NoIcon;
}

}  // namespace

// Builds the filter string in Qt's form, where ";;" separates the entries and the first one is
// preselected. "*.raw" becomes "Scan files (*.raw *.RAW);;All files (*)". An empty pattern, or one
// of the spellings that match everything, gives the "All files" entry alone.
QString FileDialogFilter(const std::string& pattern) {
  const QString all = QStringLiteral("All files (*)");
  if (pattern.empty() || pattern == "*" || pattern == "*.*" || pattern == "*.*.") return all;
  const QString p = FromUtf8(pattern);
  const QString lower = p.toLower();
  const QString upper = p.toUpper();
  // A pattern without letters, such as "*.001", is the same in both cases and is listed once.
  const QString both = lower == upper ? lower : lower + ' ' + upper;
  // Each dialog names its own kind of file; the load dialogs of the scan formats are the rest.
  struct TKind {
    const char* Pattern;
    const char* Name;
  };
  static constexpr TKind kKinds[] = {{"*.fit", "Fit files"}, {"*.svg", "Drawing files"}};
  const char* name = "Scan files";
  // The match is exact but made on the lower-case form, so "*.FIT" also gets "Fit files", while a
  // list such as "*.fit *.svg" keeps the default name.
  for (const TKind& kind : kKinds)
    if (lower == QLatin1String(kind.Pattern)) name = kind.Name;
  // The three-argument arg() fills the places in one pass, so a "%1" inside the pattern is not
  // taken for a place to fill.
  return QStringLiteral("%1 (%2);;%3").arg(QString::fromLatin1(name), both, all);
}

QtPlatform::QtPlatform() = default;

// Help_ is a QPointer, so if the help window was already destroyed elsewhere it reads null and the
// delete does nothing.
QtPlatform::~QtPlatform() { delete Help_.data(); }

// The window is not owned here. The QPointer turns null when the window is destroyed, so the "if
// (Window_)" checks below also turn late requests into no-ops.
void QtPlatform::AttachWindow(TFitWindow* window) { Window_ = window; }

// The cast holds because AttachWindow is the one place that sets Window_, and it takes a
// TFitWindow. A null pointer stays null, so callers check Window_ first.
TFitWindow* QtPlatform::Window() const { return static_cast<TFitWindow*>(Window_.data()); }

// Null until OpenHelp has created the window, and again once that window is destroyed.
THelpWindow* QtPlatform::HelpWindow() const { return static_cast<THelpWindow*>(Help_.data()); }

// The parent for a new dialog. An active modal widget comes first, so a message raised from inside
// a dialog stands over that dialog and not behind it. Without one it is the main window, or null
// before a window is attached.
QWidget* QtPlatform::Owner() const {
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  return Window_.data();
}

TMsgResult QtPlatform::MessageBox(const std::string& text, const std::string& caption, TMsgIcon icon,
                                  TMsgButtons buttons, bool) {
  QMessageBox box(ToQIcon(icon), FromUtf8(caption), FromUtf8(text), QMessageBox::NoButton, Owner());
  box.setWindowModality(Qt::ApplicationModal);
  switch (buttons) {
    case TMsgButtons::Ok:
      box.setStandardButtons(QMessageBox::Ok);
      break;
    case TMsgButtons::OkCancel:
      box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
      break;
    case TMsgButtons::YesNo:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      box.setEscapeButton(QMessageBox::No);
      break;
    case TMsgButtons::YesNoDefaultNo:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      box.setDefaultButton(QMessageBox::No);
      box.setEscapeButton(QMessageBox::No);
      break;
    case TMsgButtons::YesNoCancel:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
      break;
  }
  switch (box.exec()) {
    case QMessageBox::Ok:
      return TMsgResult::Ok;
    case QMessageBox::Yes:
      return TMsgResult::Yes;
    case QMessageBox::No:
      return TMsgResult::No;
    default:
      return buttons == TMsgButtons::Ok ? TMsgResult::Ok : TMsgResult::Cancel;
  }
}

std::optional<std::string> QtPlatform::OpenFileDialog(const std::string& caption, const std::string& directory,
                                                      const std::string& pattern) {
  const QString path =
      QFileDialog::getOpenFileName(Owner(), FromUtf8(caption), FromUtf8(directory), FileDialogFilter(pattern));
  // Qt reports a cancelled dialog as an empty path; callers get nullopt instead and need no
  // special string.
  if (path.isEmpty()) return std::nullopt;
  return path.toStdString();
}

// Returns the text as UTF-8, or nullopt when the dialog is not accepted; an accepted empty text is
// a value, not nullopt. maxLength counts QString's UTF-16 units, not bytes: with a limit of 8,
// eight "ä" pass and come back as 16 bytes. Zero or a negative limit means no limit.
std::optional<std::string> QtPlatform::InputDialog(const std::string& caption, const std::string& prompt,
                                                   const std::string& initial, int maxLength) {
  QInputDialog dialog(Owner());
  dialog.setWindowTitle(FromUtf8(caption));
  dialog.setLabelText(FromUtf8(prompt));
  dialog.setTextValue(FromUtf8(initial));
  if (maxLength > 0)
    if (auto* edit = dialog.findChild<QLineEdit*>()) edit->setMaxLength(maxLength);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  QString text = dialog.textValue();
  // The edit field already stops typing at the limit; this cut keeps it even if no QLineEdit was
  // found in the dialog.
  if (maxLength > 0) text.truncate(maxLength);
  return text.toStdString();
}

void QtPlatform::SetCursor(TCursor cursor) {
  if (cursor == TCursor::Wait) {
    // Qt keeps override cursors on a stack. WaitCursor_ lets just one be pushed, so Wait, Wait,
    // Arrow makes one push and one pop; a second push would leave the wait cursor on after the
    // pop.
    if (!WaitCursor_) QApplication::setOverrideCursor(Qt::WaitCursor);
    WaitCursor_ = true;
    return;
  }
  // The override goes first, because while it is set it hides whatever cursor the page has.
  if (WaitCursor_) QApplication::restoreOverrideCursor();
  WaitCursor_ = false;
  if (cursor != TCursor::Arrow && Window_) Window()->SetPageCursor(MakeCursor(cursor));
}

void QtPlatform::Beep() { QApplication::beep(); }

void QtPlatform::Repaint() {
  if (Window_) Window()->RepaintPage();
}

void QtPlatform::ShowWindow(TChildWindow window, TWindowShow how) {
  if (Window_) Window()->ShowChild(window, how);
}

void QtPlatform::EnableMenus(bool enabled) {
  if (Window_) Window()->EnableMenus(enabled);
}

void QtPlatform::SetMenuEnabled(int commandId, bool enabled) {
  if (Window_) Window()->SetMenuEnabled(commandId, enabled);
}

void QtPlatform::SetCaption(const std::string& caption) {
  if (Window_) Window()->setWindowTitle(FromUtf8(caption));
}

void QtPlatform::UpdateStatus() {
  if (Window_) Window()->UpdateStatusLine();
}

void QtPlatform::ShowNotice(const std::string& text) {
  if (Window_) Window()->StatusLine()->ShowNotice(FromUtf8(text));
}

// False means there is no clipboard. setText reports nothing back, so true says only that the text
// was handed over.
bool QtPlatform::CopyText(const std::string& text) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) return false;
  clipboard->setText(FromUtf8(text));
  return true;
}

// The clipboard gets the page twice: as SVG for programs that take vectors and as a bitmap for the rest.
bool QtPlatform::CopyPage(const PagePainter& page) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) return false;
  auto* data = new QMimeData;
  // Both sizes are 4:3, so the vector and the bitmap copy have the same proportions. The page is
  // rendered once for each.
  data->setData(QStringLiteral("image/svg+xml"), RenderPageSvg(page, QSize(1920, 1440)));
  data->setImageData(RenderPageImage(page, QSize(1280, 960)));
  // The clipboard takes ownership of data, so it must not be deleted here.
  clipboard->setMimeData(data);
  return true;
}

// Qt's print dialog offers printing to a PDF file, so this works without any printer installed.
bool QtPlatform::PrintPage(const PagePainter& page, const std::string& title) {
  QPrinter printer(QPrinter::HighResolution);
  // Name and orientation are set before the dialog opens, so they are its starting values and the
  // user can still change the orientation.
  printer.setDocName(FromUtf8(title));
  printer.setPageOrientation(QPageLayout::Landscape);
  QPrintDialog dialog(&printer, Owner());
  dialog.setWindowTitle(QStringLiteral("Print"));
  if (dialog.exec() != QDialog::Accepted) return false;
  QPainter painter;
  if (!painter.begin(&printer)) return false;
  // The size is read only now, after the dialog, because the chosen printer, paper and orientation
  // change it.
  QPainterSurface surface(painter, QRectF(0, 0, printer.width(), printer.height()));
  page(surface);
  // Ending the painter completes the print job, so its result is returned instead of being left to
  // the destructor.
  return painter.end();
}

bool QtPlatform::WritePageFile(const PagePainter& page, const std::string& path) {
  return WritePageToFile(page, FromUtf8(path));
}

void QtPlatform::OpenHelp(THelpRequest request, int context) {
  // Help asked for from a dialog belongs to that dialog: above it, usable while it is modal, and its Escape
  // closes only the manual.
  QWidget* owner = Owner();
  if (Help_ && Help_->parentWidget() != owner) delete Help_.data();
  if (!Help_) Help_ = new THelpWindow(owner);
  THelpWindow* help = HelpWindow();
  switch (request) {
    case THelpRequest::Contents:
      help->ShowContents();
      break;
    case THelpRequest::Keyword:
      help->ShowKeywordSearch();
      break;
    case THelpRequest::Context:
      help->ShowContext(context);
      break;
  }
  help->activateWindow();
  const QWindow* shown = owner ? owner->windowHandle() : nullptr;
  if (owner && !(shown && shown->isExposed())) new TRaiseAfterFirstPaint(owner, help);
}

// The program is started by name, without a shell, so nothing in the name is interpreted.
bool QtPlatform::StartProgram(const std::string& program) {
  // With an empty argument list the whole string is the program name: "edit a.txt" is not split at
  // the space. The program runs on independently, and true says only that it started.
  return QProcess::startDetached(FromUtf8(program), QStringList());
}

}  // namespace oreval
