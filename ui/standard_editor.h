// The standard-file editor: a plain-text window on one file with "Save and close" and the save question on closing.
#pragma once

#include <QMainWindow>
#include <functional>
#include <optional>
#include <string>

#include "core/platform.h"

class QAction;
class QPlainTextEdit;

namespace oreval {

class TStandardEditor : public QMainWindow {
  Q_OBJECT

 public:
  // Loads the file; a file it cannot take leaves an empty, untitled text and the warning in LoadWarning.
  TStandardEditor(const std::string& path, Platform& platform, QWidget* owner);

  QPlainTextEdit* Editor() const { return Editor_; }
  QAction* SaveAndCloseAction() const { return SaveAndClose_; }
  const std::string& Path() const { return Path_; }  // empty while untitled
  const std::string& LoadWarning() const { return Warning_; }

  // Writes the text atomically, asking for a name first when untitled; false when not written.
  bool Save();

  // The save dialog for an untitled text, starting at the suggested path; tests replace it.
  std::function<std::optional<std::string>(const std::string& suggested)> ChooseSaveName;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  Platform& Platform_;
  std::string Path_;
  std::string Suggested_;
  std::string Warning_;
  bool CrLf_ = false;  // the file's own line ends are kept
  QPlainTextEdit* Editor_;
  QAction* SaveAndClose_ = nullptr;
};

// Opens an editor on path (or raises the one already open on it) and shows a loading warning.
TStandardEditor* OpenStandardEditor(const std::string& path, Platform& platform, QWidget* owner);

}  // namespace oreval
