// How a step of the plain libraries ended, one record for all of them (readers, analyses, the instrument
// function, the report): done, or why not — the text and caption of the message the command that shows it
// uses — and the notes for the user either way (the warnings of a page, the notes of a load).
#pragma once

#include <string>
#include <vector>

namespace oreval {

struct TOutcome {
  bool Ok = false;
  std::string Error;              // why the step could not be done, when not Ok
  std::string Caption = "Error";  // the caption of the message that shows Error
  std::vector<std::string> Notes;
};

}  // namespace oreval
