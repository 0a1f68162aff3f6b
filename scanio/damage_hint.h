// What a file that no format reads looks like: the container it starts as (a zip archive, an XML document, a
// raw signature) and the formats that use it, so a refusal can say the file looks damaged rather than only
// that the chosen reader found no points.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace oreval {

// "" when the bytes start like nothing a scan format uses; otherwise one sentence for the refusal message,
// naming the container and the closest formats.
std::string DamagedFileHint(const std::vector<uint8_t>& bytes);

}  // namespace oreval
