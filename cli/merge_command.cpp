// oreval-batch merge: the tables of the shards of one series joined into the table of a single run.
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>

#include "cli/commands.h"
#include "cli/options.h"
#include "cli/shard.h"
#include "core/file_io.h"

namespace oreval::batch {
namespace {

constexpr const char* kMergeHelp =
    "usage: oreval-batch merge TABLE... [-o TABLE]\n"
    "Joins the tables written by \"oreval-batch series --shard K/N\" for every K of one N into the table a\n"
    "single series over the whole scan list writes, whatever the order of the arguments, on standard output\n"
    "or into TABLE (replaced). Shards of a sequential series each start from the starting fit: a line\n"
    "\"# seam: ...\" marks where each later one begins. A file that is not such a table, a shard given twice,\n"
    "a missing or an interrupted shard ends with a message and exit 1; nothing is written then.\n";

// A row of a series table: the frame's name, the twelve numbers of oreval.dat's columns, then (tables of
// today) the stop reason, chi-square, the iterations and the status.
bool IsResultRow(const std::string& line) {
  std::vector<std::string> fields;
  std::istringstream in(line);
  for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
  constexpr std::size_t kNumbers = 12, kEnding = 4;
  const auto isNumber = [](const std::string& f) {
    return f == "nan" || f == "-nan" || f == "inf" || f == "-inf" || ParseNumber(f).has_value();
  };
  const bool ending = fields.size() >= kNumbers + kEnding + 1 && !isNumber(fields.back());
  if (ending && (!isNumber(fields[fields.size() - 3]) || !ParseInt(fields[fields.size() - 2]))) return false;
  const std::size_t numbersEnd = fields.size() - (ending ? kEnding : 0);
  if (numbersEnd < kNumbers + 1) return false;
  for (std::size_t i = numbersEnd - kNumbers; i < numbersEnd; ++i)
    if (!isNumber(fields[i])) return false;
  return true;
}

constexpr const char* kInterruptedStart = "# oreval-batch series interrupted";

// File is kept for the messages alone; Rows holds whole lines, each with its newline.
struct TShardTable {
  TShardHeader Header;
  std::string Rows;
  std::string File;
};

// Reads the shard tables of one file (a file written with -o twice holds two); false after a message.
bool ReadShardTables(const std::string& path, std::vector<TShardTable>& tables, std::ostream& err) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    err << path << ": cannot be read\n";
    return false;
  }
  const std::size_t before = tables.size();
  std::size_t lineNumber = 0;
  for (std::string line; std::getline(in, line);) {
    ++lineNumber;
    if (auto header = ReadShardHeader(line)) {
      tables.push_back({*header, {}, path});
    } else if (line.rfind(kInterruptedStart, 0) == 0) {
      err << path << ": line " << lineNumber << ": the series was interrupted there; fit that shard again\n";
      return false;
    } else if (tables.size() > before && IsResultRow(line)) {
      tables.back().Rows += line + '\n';
    } else {
      err << path << ": line " << lineNumber << " is not part of a table of oreval-batch series --shard\n";
      return false;
    }
  }
  if (tables.size() == before) {
    err << path << ": not a table of oreval-batch series --shard\n";
    return false;
  }
  return true;
}

}  // namespace

int RunMerge(const std::vector<std::string>& args, TStreams io) {
  TOptions options({{"-o", 1}}, {"--help"});
  if (!options.Parse(args, io.Err)) return kExitUsage;
  if (options.Has("--help")) {
    io.Out << kMergeHelp;
    return kExitOk;
  }
  if (options.Positional().empty()) {
    io.Err << kMergeHelp;
    return kExitUsage;
  }
  std::vector<TShardTable> tables;
  for (const std::string& path : options.Positional())
    if (!ReadShardTables(path, tables, io.Err)) return kExitFailure;

  // Every shard of one split exactly once, then their rows in shard order.
  const TShardHeader& first = tables.front().Header;
  std::map<int, const TShardTable*> byShard;
  for (const TShardTable& t : tables) {
    if (t.Header.Shard.N != first.Shard.N || t.Header.Total != first.Total) {
      io.Err << t.File << ": " << ShardHeaderLine(t.Header).substr(2) << " belongs to another series than "
             << tables.front().File << " (" << ShardHeaderLine(first).substr(2) << ")\n";
      return kExitFailure;
    }
    if (!byShard.emplace(t.Header.Shard.K, &t).second) {
      io.Err << t.File << ": shard " << t.Header.Shard.K << "/" << t.Header.Shard.N << " is given twice (also in "
             << byShard[t.Header.Shard.K]->File << ")\n";
      return kExitFailure;
    }
  }
  std::string merged;
  for (int k = 1; k <= first.Shard.N; ++k) {
    const auto it = byShard.find(k);
    if (it == byShard.end()) {
      io.Err << "oreval-batch merge: shard " << k << "/" << first.Shard.N << " is missing\n";
      return kExitFailure;
    }
    // A sequential shard's chain starts again from the starting fit, not from the previous shard's last frame.
    if (k > 1 && it->second->Header.Sequential && !it->second->Rows.empty())
      merged += "# seam: shard " + std::to_string(k) + "/" + std::to_string(first.Shard.N) +
                " starts again from the starting fit\n";
    merged += it->second->Rows;
  }
  if (auto o = options.Value("-o")) {
    if (!WriteFileAtomically(*o, merged)) {
      io.Err << *o << ": cannot be written\n";
      return kExitFailure;
    }
  } else {
    io.Out << merged;
  }
  return kExitOk;
}

}  // namespace oreval::batch
