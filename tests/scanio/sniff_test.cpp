// Content recognition: every fixture, real file and written file is recognised as its own format and no other;
// files of other programs, random bytes and cut headers are recognised as nothing.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "scanio/format_table.h"
#include "scanio/writers.h"
#include "tests/scanio/binary_fixture.h"
#include "tests/scanio/known_scans.h"
#include "tests/support/scripted_platform.h"

namespace oreval {
namespace {

using testing::ReadBytes;
using testing::TKnownScan;

const std::vector<TKnownScan> kKnownFiles = testing::WithCollectionScans({
    {"text_20deg.dfa", false, 1},
    {"text_20deg_crlf.dfa", false, 1},
    {"text_10to20.asc", false, 13},
    {"text_10to20_crlf.asc", false, 13},
    {"text_sample.pd3", false, 4},
    {"text_sample_crlf.pd3", false, 4},
    {"text_sample.zds", false, 5},
    {"text_sample_crlf.zds", false, 5},
    {"text_four_pairs.cri", false, 6},
    {"text_four_pairs_crlf.cri", false, 6},
    {"text_four_pairs_noend.cri", false, 6},
    {"text_sample.tru", false, 7},
    {"text_sample_crlf.tru", false, 7},
    {"text_sample.mdi", false, 11},
    {"text_sample_crlf.mdi", false, 11},
    {"text_sample.dif", false, 12},
    {"text_sample_crlf.dif", false, 12},
    {"text_25_values.xda", false, 14},
    {"modern_three_points.rasx", false, 17},
    {"modern_two_routes.brml", false, 16},
    // A RASX archive's profile alone has no layout of its own.
    {"rigaku_rasx/JO_KL_16_ZF_3_60deg.rasx.Profile0.txt", true, 0},
});

std::vector<int> Expected(int code) { return code ? std::vector<int>{code} : std::vector<int>{}; }

TEST(Sniff, EveryKnownFileIsItsOwnFormatAndNoOther) {
  int tried = 0;
  for (const TKnownScan& f : kKnownFiles) {
    const std::string path = testing::KnownScanPath(f);
    if (path.empty()) continue;  // the collection's unlicensed files travel only with the collection
    ++tried;
    const std::vector<uint8_t> bytes = ReadBytes(path);
    ASSERT_FALSE(bytes.empty()) << f.File;
    EXPECT_EQ(RecognisedFormats(bytes), Expected(f.Code)) << f.File;
    // What a format recognises, its reader reads.
    if (f.Code) {
      const TReadResult r = ReadScan(f.Code, bytes);
      ASSERT_TRUE(r.Scan) << f.File << ": " << r.Error;
      EXPECT_GT(r.Scan->Count(), 0) << f.File;
    }
  }
  EXPECT_GE(tried, 18) << "the fixtures at least";
}

TEST(Sniff, WrittenFilesAreRecognisedAsTheFormatThatReadsThemBack) {
  TScanData scan;
  for (int i = 0; i < 25; ++i) scan.Add(static_cast<float>(10 + 0.02 * i), static_cast<float>(100 + 10 * i));
  scan.FirstAngle = 10;
  scan.LastAngle = 10.48f;
  scan.Step = 0.02f;
  const TSettings settings;
  for (const TScanWriter& writer : ScanWriters())
    EXPECT_EQ(RecognisedFormats(writer.Encode(scan, settings)), Expected(writer.ReadBackFormat)) << writer.Name;
}

TEST(Sniff, CutHeadersAndRandomBytesAreNothing) {
  for (const TKnownScan& f : kKnownFiles) {
    const std::string path = testing::KnownScanPath(f);
    if (path.empty()) continue;
    const std::vector<uint8_t> bytes = ReadBytes(path);
    // Binary headers are longer than a hundred bytes; a text file cut after a few lines may still be one.
    const bool binary = f.Code && FindScanFormat(f.Code)->Binary;
    for (const std::size_t length : {0, 1, 3, 8, 12, 100}) {
      if (length >= bytes.size() || (length > 12 && !binary)) continue;
      const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
      EXPECT_EQ(RecognisedFormats(cut), std::vector<int>{}) << f.File << " cut to " << length;
    }
  }
  std::mt19937 random(14);
  for (int n = 0; n < 500; ++n) {
    std::vector<uint8_t> bytes(random() % 4096);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
    EXPECT_EQ(RecognisedFormats(bytes), std::vector<int>{}) << "input " << n;
  }
}

}  // namespace
}  // namespace oreval
