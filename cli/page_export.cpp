// Pages written by the batch tool: SVG by our own writer; PDF and PNG by oreval-page-export, run beside
// this program only for those pages, so the batch tool itself loads no toolkit.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ostream>

#include "cli/commands.h"
#include "cli/svg_surface.h"
#include "display/fit_graphics.h"
#include "display/page_recording.h"

extern char** environ;

namespace oreval::batch {
namespace {

constexpr const char* kPageExportProgram = "oreval-page-export";

// The export program installed beside this executable; empty when there is none (a build without Qt).
std::string PageExportProgram() {
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  const auto program = self.parent_path() / kPageExportProgram;
  return access(program.c_str(), X_OK) == 0 ? program.string() : std::string();
}

// Hands the recorded page to the export program through a temporary file on its standard input.
bool ExportPage(const std::string& program, const PagePainter& page, const std::string& path) {
  PageRecorder recorder;
  if (page) page(recorder);
  const char* tmpdir = std::getenv("TMPDIR");
  std::string name = std::string(tmpdir && *tmpdir ? tmpdir : "/tmp") + "/oreval-page-XXXXXX";
  const int fd = mkstemp(name.data());
  if (fd < 0) return false;
  const std::string& text = recorder.Recording();
  bool ok = true;
  for (std::size_t done = 0; ok && done < text.size();) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  ok = ok && lseek(fd, 0, SEEK_SET) == 0;
  unlink(name.c_str());
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fd, STDIN_FILENO);
  // Its failures are reported here, once, in this tool's words.
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::string programArg = program, pathArg = path;
  char* argv[] = {programArg.data(), pathArg.data(), nullptr};
  pid_t pid = 0;
  ok = ok && posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  close(fd);
  int status = 0;
  ok = ok && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return ok;
}

}  // namespace

bool WritePage(const PagePainter& page, const std::string& path, std::ostream& err) {
  const auto dot = path.rfind('.');
  const std::string ext = dot == std::string::npos ? "" : path.substr(dot);
  const std::string exporter = PageExportProgram();
  bool written = false;
  if (ext == ".svg" || ext == ".SVG") {
    written = WriteSvgPage(page, path);
  } else if (!exporter.empty() && (ext == ".pdf" || ext == ".png" || ext == ".PDF" || ext == ".PNG")) {
    written = ExportPage(exporter, page, path);
  } else {
    err << path << ": pages are written as .svg" << (exporter.empty() ? "\n" : ", .pdf or .png\n");
    return false;
  }
  if (!written) {
    err << path << ": cannot be written\n";
    return false;
  }
  return true;
}

bool WriteFitPage(const Workspace& ws, const std::string& path, std::ostream& err) {
  return WritePage([&](Surface& surface) { DrawFitGraphics(surface, ws); }, path, err);
}

}  // namespace oreval::batch
