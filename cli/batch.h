// The subcommands of oreval-batch; each returns the process exit status (0 ok, 1 reported failure, 2 usage).
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace oreval::batch {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

struct TStreams {
  std::ostream& Out;
  std::ostream& Err;
};

int RunBatch(const std::vector<std::string>& args, TStreams io);

}  // namespace oreval::batch
