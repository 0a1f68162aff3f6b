// The subcommands of the batch tool.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "cli/batch.h"

namespace oreval::batch {

int RunInfo(const std::vector<std::string>& args, TStreams io);
int RunDemo(const std::vector<std::string>& args, TStreams io);

// The shortest text that reads back to the same float.
std::string ExactText(float value);
std::string ExactText(double value);

struct TLoadOptions;
class TOptions;
// Reads --format N and --settings FILE shared by the loading subcommands; false after a usage message.
bool ReadFormatOption(const TOptions& options, TLoadOptions& load, std::ostream& err);

}  // namespace oreval::batch
