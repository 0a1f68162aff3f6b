// Runs the built oreval-batch in a directory and collects its exit status and output.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace oreval::testing {

struct TToolRun {
  int Status;
  std::string Out;
};

// stderr is merged into Out unless mergeErrors is false (then it is dropped).
inline TToolRun RunTool(const std::string& dir, const std::string& arguments, bool mergeErrors = true) {
  const std::string command =
      "cd '" + dir + "' && '" + OREVAL_BATCH_EXE + "' " + arguments + (mergeErrors ? " 2>&1" : " 2>/dev/null");
  FILE* pipe = popen(command.c_str(), "r");
  std::string out;
  char buffer[4096];
  std::size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  return {WEXITSTATUS(pclose(pipe)), out};
}

}  // namespace oreval::testing
