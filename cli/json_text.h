// JSON texts of numbers and strings for the batch tool's machine-readable output.
#pragma once

#include <optional>
#include <string>

namespace oreval::batch {

// The shortest text that reads back to the same double; null for a missing or non-finite value.
std::string JsonNumber(std::optional<double> value);
std::string JsonString(const std::string& text);

}  // namespace oreval::batch
