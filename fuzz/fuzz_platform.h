// Shared driver of the reader fuzz targets: stateless, so a finding reproduces from its input alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "scanio/scan_data.h"

namespace oreval::fuzz {

// Checks what a reader made of some bytes: equal point lists within the capacity; aborts otherwise.
void CheckReadResult(const TReadResult& result);

// Runs the format's recogniser and reader on the bytes, then the four writers on an accepted scan.
void RunFormat(int code, const uint8_t* data, std::size_t size);

}  // namespace oreval::fuzz
