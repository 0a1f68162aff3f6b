// The subcommands of the batch tool.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "cli/batch.h"
#include "core/json_text.h"  // ExactText, JsonNumber, JsonString
#include "core/platform.h"
#include "core/workspace.h"

namespace oreval::batch {

int RunInfo(const std::vector<std::string>& args, TStreams io);
int RunConvert(const std::vector<std::string>& args, TStreams io);
int RunFitCommand(const std::vector<std::string>& args, TStreams io);
int RunSeries(const std::vector<std::string>& args, TStreams io);
int RunMerge(const std::vector<std::string>& args, TStreams io);
int RunDemo(const std::vector<std::string>& args, TStreams io);
int RunStandard(const std::vector<std::string>& args, TStreams io);
int RunLine(const std::vector<std::string>& args, TStreams io);
int RunWa(const std::vector<std::string>& args, TStreams io);
int RunInstrument(const std::vector<std::string>& args, TStreams io);
int RunReport(const std::vector<std::string>& args, TStreams io);

struct TFitOutcome;
// The machine-readable result of a fit.
std::string FitJson(const Workspace& ws, const TFitOutcome& outcome);
// Writes a page as SVG, PDF or PNG by the extension; false after an error line on err.
bool WritePage(const PagePainter& page, const std::string& path, std::ostream& err);
bool WriteFitPage(const Workspace& ws, const std::string& path, std::ostream& err);

struct TLoadOptions;
class TOptions;
// Reads --format N and --settings FILE shared by the loading subcommands; false after a usage message.
bool ReadFormatOption(const TOptions& options, TLoadOptions& load, std::ostream& err);

}  // namespace oreval::batch
