// Shards of a series: block bounds and the header line of a shard's table.
#include "cli/shard.h"

#include "cli/options.h"

namespace oreval::batch {
namespace {

constexpr const char* kHeaderStart = "# oreval-batch series shard ";
constexpr const char* kSequentialMark = ", sequential";

}  // namespace

std::optional<TShard> ParseShard(const std::string& text) {
  const auto slash = text.find('/');
  if (slash == std::string::npos) return std::nullopt;
  const auto k = ParseInt(text.substr(0, slash)), n = ParseInt(text.substr(slash + 1));
  if (!k || !n || *k < 1 || *n < 1 || *k > *n) return std::nullopt;
  return TShard{*k, *n};
}

TShardBlock ShardBlock(const TShard& shard, std::size_t total) {
  // Multiplying before dividing spreads the remainder: 10 scans in 3 blocks give bounds 0, 3, 6
  // and 10. Each block starts where the previous one ends, so no scan is lost or repeated.
  const auto bound = [&](int k) { return total * static_cast<std::size_t>(k) / static_cast<std::size_t>(shard.N); };
  return {bound(shard.K - 1), bound(shard.K)};
}

std::string ShardHeaderLine(const TShardHeader& header) {
  return kHeaderStart + std::to_string(header.Shard.K) + "/" + std::to_string(header.Shard.N) + " of " +
         std::to_string(header.Total) + " scans" + (header.Sequential ? kSequentialMark : "");
}

std::optional<TShardHeader> ReadShardHeader(const std::string& line) {
  const std::string start = kHeaderStart;
  if (line.compare(0, start.size(), start) != 0) return std::nullopt;
  std::string rest = line.substr(start.size());
  const std::string mark = kSequentialMark;
  const bool sequential = rest.size() > mark.size() && rest.compare(rest.size() - mark.size(), mark.size(), mark) == 0;
  if (sequential) rest.resize(rest.size() - mark.size());
  const auto of = rest.find(" of ");
  const std::string scans = " scans";
  if (of == std::string::npos || rest.size() < of + 4 + scans.size() ||
      rest.compare(rest.size() - scans.size(), scans.size(), scans) != 0)
    return std::nullopt;
  const auto shard = ParseShard(rest.substr(0, of));
  const auto total = ParseInt(rest.substr(of + 4, rest.size() - scans.size() - of - 4));
  if (!shard || !total || *total < 0) return std::nullopt;
  return TShardHeader{*shard, static_cast<std::size_t>(*total), sequential};
}

}  // namespace oreval::batch
