// Helpers of the content recognisers of the text formats: the first lines of a file and number tokens.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace oreval {

// The first lines of a text file without their line ends ("\n", "\r\n" or "\r"); empty when the bytes
// hold a NUL or other control characters a text scan never has.
std::vector<std::string> LeadingTextLines(const std::vector<uint8_t>& bytes, std::size_t maxLines);

// Tokens of a line separated by any of the separator characters; empty tokens are dropped.
std::vector<std::string_view> SplitTokens(std::string_view line, std::string_view separators = " \t");

// The whole token is one decimal number (sign, digits with at most one point, an optional exponent).
bool IsNumberToken(std::string_view token);
// Every token of the line is a number, and there are `count` of them (any number when count is 0).
bool IsNumberLine(std::string_view line, std::size_t count = 0, std::string_view separators = " \t");
// Only blanks and tabs.
bool IsBlankLine(std::string_view line);

}  // namespace oreval
