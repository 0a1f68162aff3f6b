// Cheap keys of what each analysis result depends on: a window recomputes only when its key changes, so the page
// shown and the files written always belong to the current inputs.
#pragma once

#include <string>

#include "analysis/multiple_line.h"
#include "core/workspace.h"

namespace oreval {

// The line settings, the cluster, the peak table and parameters, Stem, LambdaMean and the standard file's text.
std::string SingleLineInputKey(const Workspace& ws, const std::string& standardPath);
// The inputs and the size and modification time of the step file and every coefficient file.
std::string MultipleLineInputKey(const TMultipleLineInputs& inputs);

}  // namespace oreval
