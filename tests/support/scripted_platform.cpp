// The scripted platform's dialog answers and the temporary-directory helper.
#include "tests/support/scripted_platform.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/support/recording_surface.h"

namespace oreval::testing {

// Answers the program's dialogs from queues and logs the requests, so a test runs without a user
// and can check afterwards what was asked. A dialog is logged before its answer is taken; an empty
// queue adds a test failure and returns a cancel, so the code under test still runs to its end.
// Pages are painted onto a local surface that is then dropped, which still exercises the painter.
TMsgResult ScriptedPlatform::MessageBox(const std::string& text, const std::string& caption, TMsgIcon icon,
                                        TMsgButtons buttons, bool systemModal) {
  Messages.push_back({text, caption, icon, buttons, systemModal});
  // A plain Ok message takes nothing from the queue, so tests queue answers for real questions
  // alone.
  if (buttons == TMsgButtons::Ok) return TMsgResult::Ok;
  if (MessageAnswers.empty()) {
    ADD_FAILURE() << "unexpected question: " << caption << ": " << text;
    return TMsgResult::Cancel;
  }
  const TMsgResult answer = MessageAnswers.front();
  MessageAnswers.pop_front();
  return answer;
}

std::optional<std::string> ScriptedPlatform::OpenFileDialog(const std::string& caption, const std::string& directory,
                                                            const std::string& pattern) {
  FileDialogs.push_back({caption, directory, pattern});
  if (FileAnswers.empty()) {
    ADD_FAILURE() << "unexpected file dialog: " << caption;
    return std::nullopt;
  }
  auto answer = FileAnswers.front();
  FileAnswers.pop_front();
  return answer;
}

std::optional<std::string> ScriptedPlatform::InputDialog(const std::string& caption, const std::string& prompt,
                                                         const std::string& initial, int) {
  InputPrompts.push_back(caption + "|" + prompt);
  InputInitials.push_back(initial);
  if (InputAnswers.empty()) {
    ADD_FAILURE() << "unexpected input dialog: " << caption << ": " << prompt;
    return std::nullopt;
  }
  auto answer = InputAnswers.front();
  InputAnswers.pop_front();
  return answer;
}

bool ScriptedPlatform::CopyText(const std::string& text) {
  // With ClipboardWorks false the text is not logged and the caller is told of the failure.
  if (ClipboardWorks) CopiedTexts.push_back(text);
  return ClipboardWorks;
}

bool ScriptedPlatform::CopyPage(const PagePainter& page) {
  RecordingSurface surface;
  page(surface);
  return ClipboardWorks;
}

bool ScriptedPlatform::PrintPage(const PagePainter& page, const std::string&) {
  RecordingSurface surface;
  page(surface);
  ++Prints;
  return true;
}

bool ScriptedPlatform::WritePageFile(const PagePainter& page, const std::string& path) {
  RecordingSurface surface;
  page(surface);
  WrittenPages.push_back(path);
  return true;
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "oreval-test-XXXXXX").string();
  // mkdtemp replaces the X's in place, so it needs the string's own writable buffer. The slash is
  // added afterwards because the template must end in the X's.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  Path_ = pattern + "/";
}

TempDir::~TempDir() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(Path_, ignored);
}

void TempDir::Write(const std::string& name, const std::string& content) const {
  // Binary mode keeps line endings exactly as given.
  std::ofstream out(File(name), std::ios::binary);
  out << content;
}

std::string FixturePath(const std::string& name) { return std::string(OREVAL_SOURCE_DIR) + "/tests/data/" + name; }

std::string SharedScanPath(const std::string& relative) {
  // The shared collection first; the copies whose licences allow it travel with the repository.
  for (const std::string& root :
       {std::string(OREVAL_SHARED_SCANS), std::string(OREVAL_SOURCE_DIR) + "/tests/data/scans"}) {
    const std::string path = root + "/" + relative;
    struct stat info {};
    // The first root that has the path wins; stat also succeeds for a directory.
    if (stat(path.c_str(), &info) == 0) return path;
  }
  return std::string();
}

}  // namespace oreval::testing
