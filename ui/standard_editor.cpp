// TStandardEditor: the file's bytes as Latin-1 text (the code page of the program's files), saved atomically.
#include "ui/standard_editor.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>

#include "analysis/line_dialogs.h"
#include "core/file_io.h"
#include "ui/qt_text.h"

namespace oreval {
namespace {

// Shows one file in a plain-text window and writes it back when the window closes with changes. An
// empty Path_ means untitled: the constructor leaves it empty when loading fails, and Save then
// asks for a name. The document's modified flag links the steps: loading and a successful Save
// clear it, and closeEvent asks its question only when it is set. OpenStandardEditor creates the
// window, which deletes itself on closing.
constexpr const char* kUntitled = "(Untitled)";
constexpr const char* kEditorCaption = "Edit standard file";
constexpr const char* kEditorMenu = "After editing click here ...";
constexpr const char* kEditorSaveItem = "Save and close";
constexpr int kEditorSaveId = 100;

}  // namespace

TStandardEditor::TStandardEditor(const std::string& path, Platform& platform, QWidget* owner)
    : QMainWindow(owner, Qt::Window), Platform_(platform), Suggested_(path), Editor_(new QPlainTextEdit) {
  setObjectName(QStringLiteral("StandardEditor"));
  // The window is destroyed after an accepted close, so it must be created with new, and pointers
  // to it do not outlast the close.
  setAttribute(Qt::WA_DeleteOnClose);
  Editor_->setLineWrapMode(QPlainTextEdit::NoWrap);
  setCentralWidget(Editor_);
  menuBar()->setObjectName(QStringLiteral("FWMENU"));
  QMenu* menu = menuBar()->addMenu(QString::fromUtf8(kEditorMenu));
  SaveAndClose_ = menu->addAction(QString::fromUtf8(kEditorSaveItem));
  SaveAndClose_->setData(kEditorSaveId);
  // The menu item only closes the window. Saving happens through the question in closeEvent, so an
  // unchanged text closes without being written.
  connect(SaveAndClose_, &QAction::triggered, this, &QWidget::close);
  ChooseSaveName = [this](const std::string& suggested) -> std::optional<std::string> {
    const QString chosen = QFileDialog::getSaveFileName(this, QStringLiteral("Save as"), FromUtf8(suggested));
    if (chosen.isEmpty()) return std::nullopt;
    return chosen.toStdString();
  };

  const TEditorText loaded = LoadEditorText(path);
  if (loaded.Loaded) {
    Path_ = path;
    // One CR LF anywhere sets the flag. The editor works with plain LF: "a\r\nb" is shown as
    // "a\nb", and Save turns it back into "a\r\nb".
    CrLf_ = loaded.Bytes.find("\r\n") != std::string::npos;
    QString text = QString::fromLatin1(loaded.Bytes.data(), static_cast<qsizetype>(loaded.Bytes.size()));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    Editor_->setPlainText(text);
  }
  Warning_ = loaded.Warning;
  Editor_->document()->setModified(false);
  setWindowTitle(Path_.empty() ? QString::fromUtf8(kUntitled) : FromUtf8(Path_));
  setGeometry(25, 25, 500, 450);
}

bool TStandardEditor::Save() {
  if (Path_.empty()) {
    // Calling an empty std::function would throw, so an unset ChooseSaveName counts as a cancelled
    // dialog.
    const std::optional<std::string> chosen = ChooseSaveName ? ChooseSaveName(Suggested_) : std::nullopt;
    if (!chosen || chosen->empty()) return false;
    Path_ = *chosen;
  }
  QString text = Editor_->toPlainText();
  if (CrLf_) text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
  const QByteArray bytes = text.toLatin1();
  // A failed write returns before the modified flag is cleared, so the text still counts as
  // unsaved and closeEvent keeps the window open.
  if (!WriteFileAtomically(Path_, std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())))) {
    Platform_.Message(EditorSaveFailedText(Path_), kErrorCaption, TMsgIcon::Stop);
    return false;
  }
  Editor_->document()->setModified(false);
  setWindowTitle(FromUtf8(Path_));
  return true;
}

void TStandardEditor::closeEvent(QCloseEvent* event) {
  if (Editor_->document()->isModified()) {
    switch (Platform_.MessageBox(EditorSaveQuestion(Path_), kEditorCaption, TMsgIcon::Question,
                                 TMsgButtons::YesNoCancel, false)) {
      case TMsgResult::Yes:
        if (!Save()) {
          event->ignore();
          return;
        }
        break;
      case TMsgResult::No:
        break;
      // Cancel and any other answer keep the window and its text.
      default:
        event->ignore();
        return;
    }
  }
  event->accept();
}

TStandardEditor* OpenStandardEditor(const std::string& path, Platform& platform, QWidget* owner) {
  // The QPointer becomes null by itself when the editor is destroyed. It remembers only the editor
  // opened last.
  static QPointer<TStandardEditor> open;
  // Deletion on close is deferred to the event loop, so a closed editor can still exist for a
  // moment. The isVisible test keeps it from being raised again.
  if (open && open->Path() == path && open->isVisible()) {
    open->raise();
    open->activateWindow();
    return open;
  }
  auto* editor = new TStandardEditor(path, platform, owner);
  open = editor;
  editor->show();
  if (!editor->LoadWarning().empty()) platform.Message(editor->LoadWarning(), kEditorCaption, TMsgIcon::Exclamation);
  return editor;
}

}  // namespace oreval
