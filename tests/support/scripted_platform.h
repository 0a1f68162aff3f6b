// A platform for tests: records every request and answers dialogs from queues, failing on surprises.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "core/platform.h"

namespace oreval::testing {

// Stands in for the real platform during tests: the program's calls are logged or counted in
// public fields, and dialog results come from the front of queues that the test fills beforehand.
// The test then reads the logs to see what the program asked for and in which order. A temporary
// directory class and path helpers supply the files such tests need.
struct TRecordedMessage {
  std::string Text;
  std::string Caption;
  TMsgIcon Icon;
  TMsgButtons Buttons;
  bool SystemModal;
};

struct TRecordedFileDialog {
  std::string Caption, Directory, Pattern;
};

class ScriptedPlatform : public Platform {
 public:
  // Queued answers; a dialog shown with an empty queue fails the running test.
  std::deque<TMsgResult> MessageAnswers;
  // A queued nullopt plays the user cancelling the dialog, which is a normal answer; an empty
  // queue is a test failure.
  std::deque<std::optional<std::string>> FileAnswers;
  std::deque<std::optional<std::string>> InputAnswers;

  std::vector<TRecordedMessage> Messages;
  std::vector<TRecordedFileDialog> FileDialogs;
  std::vector<std::string> InputPrompts;
  std::vector<std::string> InputInitials;  // the text each input dialog proposed
  std::vector<TCursor> Cursors;
  std::vector<std::string> Captions;
  std::vector<std::string> Notices;
  std::vector<std::pair<THelpRequest, int>> HelpRequests;
  std::vector<std::string> CopiedTexts;
  std::vector<std::string> WrittenPages;
  std::vector<std::string> StartedPrograms;
  // Pairs of menu id and requested state; the last pair for an id is the state in force.
  std::vector<std::pair<int, bool>> MenuEnables;
  std::vector<std::pair<TChildWindow, TWindowShow>> WindowRequests;
  int Repaints = 0;
  int Beeps = 0;
  int StatusUpdates = 0;
  int Prints = 0;
  // Keeps just the latest request, unlike the menu logs, which keep the history.
  bool MenusEnabled = true;
  // Set to false to make CopyText and CopyPage report failure; printing and page files report
  // success regardless.
  bool ClipboardWorks = true;

  TMsgResult MessageBox(const std::string& text, const std::string& caption, TMsgIcon icon, TMsgButtons buttons,
                        bool systemModal) override;
  std::optional<std::string> OpenFileDialog(const std::string& caption, const std::string& directory,
                                            const std::string& pattern) override;
  std::optional<std::string> InputDialog(const std::string& caption, const std::string& prompt,
                                         const std::string& initial, int maxLength) override;
  void SetCursor(TCursor cursor) override { Cursors.push_back(cursor); }
  void Beep() override { ++Beeps; }
  void Repaint() override { ++Repaints; }
  void ShowWindow(TChildWindow window, TWindowShow how) override { WindowRequests.emplace_back(window, how); }
  void EnableMenus(bool enabled) override { MenusEnabled = enabled; }
  void SetMenuEnabled(int id, bool enabled) override { MenuEnables.emplace_back(id, enabled); }
  void SetCaption(const std::string& caption) override { Captions.push_back(caption); }
  void UpdateStatus() override { ++StatusUpdates; }
  void ShowNotice(const std::string& text) override { Notices.push_back(text); }
  bool CopyText(const std::string& text) override;
  bool CopyPage(const PagePainter& page) override;
  bool PrintPage(const PagePainter& page, const std::string& title) override;
  bool WritePageFile(const PagePainter& page, const std::string& path) override;
  void OpenHelp(THelpRequest request, int context) override { HelpRequests.emplace_back(request, context); }
  bool StartProgram(const std::string& program) override {
    StartedPrograms.push_back(program);
    return true;
  }
};

// A temporary directory removed with its contents at the end of the test.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  // A copy would remove the same directory a second time, and the first destructor to run would
  // delete files the other object still uses.
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& Path() const { return Path_; }  // ends with '/'
  // Plain concatenation, which relies on Path_ ending in a slash; the name must be relative.
  std::string File(const std::string& name) const { return Path_ + name; }
  void Write(const std::string& name, const std::string& content) const;

 private:
  std::string Path_;
};

// Path of a fixture in tests/data, and of a shared instrument file (empty when that folder is absent).
std::string FixturePath(const std::string& name);
std::string SharedScanPath(const std::string& relative);

}  // namespace oreval::testing
