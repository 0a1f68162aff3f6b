// One series split across machines: the K-th of N blocks of the scan list, and the line that marks
// a shard's table so that the shards' tables can be joined in order.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace oreval::batch {

struct TShard {
  int K = 1, N = 1;  // the K-th (1-based) of N blocks
  bool operator==(const TShard&) const = default;
};

// "K/N" with 1 <= K <= N.
std::optional<TShard> ParseShard(const std::string& text);

// The scans [First, End) of a list of total scans that shard K of N fits: consecutive blocks whose sizes
// differ by at most one, in list order.
struct TShardBlock {
  std::size_t First = 0, End = 0;
};
TShardBlock ShardBlock(const TShard& shard, std::size_t total);

// The first line of a shard's table, and its reading (nullopt for any other line).
struct TShardHeader {
  TShard Shard;
  std::size_t Total = 0;    // frames in the whole list
  bool Sequential = false;  // each shard's chain of fits starts from the given fit: a seam at its first row
};
std::string ShardHeaderLine(const TShardHeader& header);
std::optional<TShardHeader> ReadShardHeader(const std::string& line);

}  // namespace oreval::batch
