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

// Joins shard tables into one by checking everything first and writing last. RunMerge has
// ReadShardTables split each file into a header and its rows, with IsResultRow deciding what
// counts as a row. It then files the tables by shard number, refusing mixed series, duplicates and
// gaps. The rows are joined in memory without their headers, so an error found on the way leaves
// the output untouched.
constexpr const char* kMergeHelp =
    "usage: oreval-batch merge TABLE... [-o TABLE]\n"
    "Joins the tables written by \"oreval-batch series --shard K/N\" for every K of one N into the table a\n"
    "single series over the whole scan list writes, whatever the order of the arguments, on standard output\n"
    "or into TABLE (replaced). A file that is not such a table, a shard given twice or a missing shard ends\n"
    "with a message and exit 1; nothing is written then.\n";

// A row of a series table: the scan's stem, then the twelve numbers of oreval.dat's columns.
bool IsResultRow(const std::string& line) {
  std::vector<std::string> fields;
  std::istringstream in(line);
  for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
  constexpr std::size_t kNumbers = 12;
  if (fields.size() < kNumbers + 1) return false;
  // Just the last twelve fields must be numbers. A stem that itself contains a tab gives 14
  // fields, and the check then covers indexes 2 to 13.
  for (std::size_t i = fields.size() - kNumbers; i < fields.size(); ++i) {
    const std::string& f = fields[i];
    // Non-finite results are legitimate table entries, so their texts are accepted before
    // ParseNumber is asked.
    const bool special = f == "nan" || f == "-nan" || f == "inf" || f == "-inf";
    if (!special && !ParseNumber(f)) return false;
  }
  return true;
}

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
  // Remembers where this file's tables start, since tables already holds those of earlier files.
  // Without it, rows ahead of the first header would be added to another file's table.
  const std::size_t before = tables.size();
  std::size_t lineNumber = 0;
  for (std::string line; std::getline(in, line);) {
    ++lineNumber;
    if (auto header = ReadShardHeader(line)) {
      tables.push_back({*header, {}, path});
    } else if (tables.size() > before && IsResultRow(line)) {
      // getline drops the newline, so it is put back; this also ends a last line that had none,
      // and the next shard's rows start on a line of their own.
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
  // Points into tables, which must not grow any more once the map is being filled.
  std::map<int, const TShardTable*> byShard;
  for (const TShardTable& t : tables) {
    // The first table read sets the split that all the others must match, in both N and Total.
    if (t.Header.Shard.N != first.Shard.N || t.Header.Total != first.Total) {
      io.Err << t.File << ": " << ShardHeaderLine(t.Header).substr(2) << " belongs to another series than "
             << tables.front().File << " (" << ShardHeaderLine(first).substr(2) << ")\n";
      return kExitFailure;
    }
    // emplace leaves an existing entry in place, so the map still names the earlier file for the
    // message.
    if (!byShard.emplace(t.Header.Shard.K, &t).second) {
      io.Err << t.File << ": shard " << t.Header.Shard.K << "/" << t.Header.Shard.N << " is given twice (also in "
             << byShard[t.Header.Shard.K]->File << ")\n";
      return kExitFailure;
    }
  }
  std::string merged;
  // Walking K from 1 to N finds gaps and sets the order at once: tables given as 3, 1, 2 come out
  // as 1, 2, 3. A shard with a header and no rows is present and adds nothing.
  for (int k = 1; k <= first.Shard.N; ++k) {
    const auto it = byShard.find(k);
    if (it == byShard.end()) {
      io.Err << "oreval-batch merge: shard " << k << "/" << first.Shard.N << " is missing\n";
      return kExitFailure;
    }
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
