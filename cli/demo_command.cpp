// oreval-batch demo: the headless demonstration that `make run` gives without a display.
#include <ostream>

#include "cli/commands.h"
#include "cli/options.h"

namespace oreval::batch {

int RunDemo(const std::vector<std::string>& args, TStreams io) {
  TOptions options({{"--out", 1}}, {"--help"});
  if (!options.Parse(args, io.Err)) return kExitUsage;
  if (options.Has("--help") || options.Positional().size() != 1) {
    (options.Has("--help") ? io.Out : io.Err)
        << "usage: oreval-batch demo SCAN [--out PREFIX]\nLoads the two-column sample scan and prints what was read.\n";
    return options.Has("--help") ? kExitOk : kExitUsage;
  }
  const std::string scan = options.Positional()[0];
  io.Out << "Loading " << scan << " as a two-column ASCII scan:\n";
  return RunInfo({scan, "--format", "3"}, io);
}

}  // namespace oreval::batch
