// Number and string texts for the machine-readable results the batch tool and the Python module give.
#pragma once

#include <optional>
#include <string>

namespace oreval {

// The shortest text that reads back to the same float or double.
std::string ExactText(float value);
std::string ExactText(double value);
// JSON texts: a number in its shortest exact text (null when not finite or missing) and a quoted, escaped string.
std::string JsonNumber(double value);
std::string JsonNumber(float value);
std::string JsonNumber(std::optional<double> value);
std::string JsonString(const std::string& text);

}  // namespace oreval
