// PDF and PNG pages of the batch tool, drawn by the page export program it runs beside itself.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "core/file_io.h"
#include "tests/cli/run_tool.h"
#include "tests/support/sample_scans.h"
#include "tests/support/scripted_platform.h"

namespace oreval {
namespace {

using testing::RunTool;

#ifdef OREVAL_PAGE_EXPORT_EXE
// Runs the batch tool's fit command with --page for several extensions, and the export program on
// its own, then judges each run by exit status, message and written file. Every test works in its
// own temporary directory, into which the runs put their pages. FileStart reads back just enough
// of a page to compare its signature, and gives an empty string for a file that cannot be read, so
// a missing page fails the comparison. The tests that need the export program are built only when
// its path is defined; the others hold with or without it.
std::string FileStart(const std::string& path, std::size_t n) {
  const auto bytes = ReadWholeFile(path);
  return bytes ? std::string(bytes->begin(), bytes->begin() + std::min(n, bytes->size())) : std::string();
}

TEST(BatchPage, FitPageAsPdfAndPng) {
  testing::TempDir dir;
  ASSERT_FALSE(testing::CopySample(dir, "demo_two_peaks.xy").empty());
  // The upper-case name expects the same PNG signature, so the extension must be matched without
  // regard to case.
  const struct {
    const char* Name;
    std::string Signature;
  } pages[] = {{"fit.png", "\x89PNG\r\n"}, {"fit.pdf", "%PDF-"}, {"FIT.PNG", "\x89PNG\r\n"}};
  for (const auto& page : pages) {
    const auto run = RunTool(dir.Path(), std::string("fit demo_two_peaks.xy --format 3 --range 37 45 --peak 40 "
                                                     "--peak 42 --no-save --page ") +
                                             page.Name);
    EXPECT_EQ(run.Status, 0) << run.Out;
    EXPECT_EQ(FileStart(dir.File(page.Name), page.Signature.size()), page.Signature) << page.Name;
  }
}

// The export program alone: a recording from standard input, refused whole when malformed.
int RunExport(const std::string& dir, const std::string& arguments, const std::string& recording) {
  const std::string input = dir + "recording.txt";
  // -1 lies outside the 0 to 255 of an exit status, so a failed write cannot pass for a refusal by
  // the program.
  if (!WriteFileAtomically(input, recording)) return -1;
  const std::string command =
      "cd '" + dir + "' && '" + OREVAL_PAGE_EXPORT_EXE + "' " + arguments + " < recording.txt 2>/dev/null";
  // system() returns a wait status, from which WEXITSTATUS takes the program's own code.
  return WEXITSTATUS(std::system(command.c_str()));
}

TEST(BatchPage, ExportProgramDrawsARecordingAndRefusesABadOne) {
  testing::TempDir dir;
  const std::string recording =
      "M 100 50 1\nP 255 0 0 2 0\nL 0 0 100 50\nT 5 5 12 400 0 0 0 0 0 0 11 DejaVu Sans 2 ok\n";
  EXPECT_EQ(RunExport(dir.Path(), "page.png", recording), 0);
  EXPECT_EQ(FileStart(dir.File("page.png"), 4), "\x89PNG");

  // The file exists beforehand so that the test can see a refused recording leave it alone. The
  // added L line has two numbers where the valid one has four. Asking for 10 bytes and getting
  // just "old" also shows that nothing was appended.
  ASSERT_TRUE(WriteFileAtomically(dir.File("kept.pdf"), std::string("old")));
  EXPECT_EQ(RunExport(dir.Path(), "kept.pdf", recording + "L 1 2\n"), 1);
  EXPECT_EQ(FileStart(dir.File("kept.pdf"), 10), "old");

  // The recording is the valid one, so status 2 comes from the arguments: first an extension that
  // is not accepted, then no output name. A malformed recording gives 1.
  EXPECT_EQ(RunExport(dir.Path(), "page.svg", recording), 2);
  EXPECT_EQ(RunExport(dir.Path(), "", recording), 2);
}
#endif

// A copy of the batch tool without the export program beside it writes SVG pages only, as a build without Qt.
TEST(BatchPage, WithoutTheExportProgramPagesAreSvgOnly) {
  testing::TempDir dir;
  ASSERT_FALSE(testing::CopySample(dir, "demo_two_peaks.xy").empty());
  const auto tool = ReadWholeFile(OREVAL_BATCH_EXE);
  ASSERT_TRUE(tool && WriteFileAtomically(dir.File("oreval-batch"), *tool));
  // The shell can start the copy only if the file has execute permission.
  ASSERT_EQ(chmod(dir.File("oreval-batch").c_str(), 0755), 0);
  // The command ends at --page so that each run below can append its own file name.
  const std::string fit = "./oreval-batch fit demo_two_peaks.xy --format 3 --range 37 45 --peak 40 --no-save --page ";
  const std::string command = "cd '" + dir.Path() + "' && " + fit + "fit.png 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string out;
  char buffer[4096];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  // The loop above has read to end of file, so the tool is not stopped by a closed pipe before its
  // status is taken.
  EXPECT_EQ(WEXITSTATUS(pclose(pipe)), 1);
  EXPECT_NE(out.find("fit.png: pages are written as .svg\n"), std::string::npos) << out;
  EXPECT_FALSE(FileExists(dir.File("fit.png")));
  // The same copy succeeds with SVG, which shows that the PNG failure came from the format and not
  // from a broken copy.
  EXPECT_EQ(std::system(("cd '" + dir.Path() + "' && " + fit + "fit.svg > /dev/null 2>&1").c_str()), 0);
  EXPECT_TRUE(FileExists(dir.File("fit.svg")));
}

// Start-up stays cheap: the batch tool itself links no Qt library.
TEST(BatchPage, BatchToolLoadsNoQt) {
  FILE* pipe = popen((std::string("ldd '") + OREVAL_BATCH_EXE + "'").c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string libraries;
  char buffer[4096];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) libraries.append(buffer, n);
  ASSERT_EQ(pclose(pipe), 0);
  // Finding libc.so proves that ldd really listed libraries; without that, the absence of libQt
  // would say nothing.
  EXPECT_NE(libraries.find("libc.so"), std::string::npos) << libraries;
  EXPECT_EQ(libraries.find("libQt"), std::string::npos) << libraries;
}

TEST(BatchPage, OtherExtensionsAreRefused) {
  testing::TempDir dir;
  ASSERT_FALSE(testing::CopySample(dir, "demo_two_peaks.xy").empty());
  const auto run =
      RunTool(dir.Path(), "fit demo_two_peaks.xy --format 3 --range 37 45 --peak 40 --no-save --page fit.gif");
  EXPECT_EQ(run.Status, 1);
  // The expected text stops at ".svg" with no line end, so the message may go on to name further
  // formats.
  EXPECT_NE(run.Out.find("fit.gif: pages are written as .svg"), std::string::npos) << run.Out;
  EXPECT_FALSE(FileExists(dir.File("fit.gif")));
}

}  // namespace
}  // namespace oreval
