// How the last fit ended and its figures, kept after the scan points of a fit file. Readers that stop after the
// points never see it, and a file without it reads as a fit whose ending is unknown.
//
// Layout, little-endian, from the end of the points on:
//   0  "OREVEND1"                      8 bytes
//   8  stop reason                     int16 (0 converged, 1 iteration limit, 2 stopped by the user, 3 fault)
//  10  weighting                       int16 (0 poisson, 1 counts, 2 unit)
//  12  total iterations                int32
//  16  χ², old χ², reliability, residual error   4 floats
//  32  p = number of Params entries    int32, then p floats (entry 0 first) as the fit left them
//      c = number of covariance cells  int32, then c doubles (the scaled covariance, (ma + 1)² or none)
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/workspace.h"

namespace oreval {

inline constexpr const char* kFitTrailerSignature = "OREVEND1";

// Appends the trailer when the workspace holds a fit whose ending is known.
void AppendFitTrailer(const Workspace& ws, std::vector<uint8_t>& bytes);

// Reads a trailer starting at offset, after the peak table has been restored: the ending, the figures, and the
// covariance with the Params it belongs to when the peak table still is that fit's. A missing or damaged
// trailer leaves the ending unknown and the figures cleared; nothing else changes.
void ReadFitTrailer(Workspace& ws, const std::vector<uint8_t>& bytes, std::size_t offset);

}  // namespace oreval
