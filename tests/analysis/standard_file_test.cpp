// The standard file: which entry the search selects, how it ends, and merging fitted peaks into the file.
#include "analysis/standard_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace oreval {
namespace {

constexpr const char* kTwoEntries = "28.5 0.052 0.058 1.8 1.6\n47.5 0.061 0.069 1.9 1.7\n0 0 0 0 0\n";

TEST(FindStandardLine, SelectsTheNearestEntryAndTheLaterOfEqualDistances) {
  struct TCase {
    const char* Text;
    double Angle;
    double Selected;  // 0: none
    double LastRead;
  };
  const TCase cases[] = {
      {kTwoEntries, 30.0, 28.5, 47.5},  // the farther entry ends the search
      {kTwoEntries, 40.0, 47.5, 0},     // the terminating entry ends it
      {kTwoEntries, 38.0, 47.5, 0},     // equal distance: the later entry
      {"35 0.05 0.05 1.5 1.5\n0\n", 10.0, 35, 0},
      {"35 0.05 0.05 1.5 1.5\n0\n", 120.0, 35, 0},
      {"0 0 0 0 0\n28.5 0.052 0.058 1.8 1.6\n", 28.5, 0, 0},  // nothing before the terminator
      {"2000 0.05 0.05 1.5 1.5\n0\n", 28.5, 0, 2000},         // farther than 1000°
      {"", 28.5, 0, 0},
  };
  for (const TCase& c : cases) {
    const TStandardSearch s = FindStandardLine(c.Text, c.Angle);
    EXPECT_EQ(s.Selected ? s.Selected->Angle : 0, c.Selected) << c.Text << " at " << c.Angle;
    EXPECT_EQ(s.LastRead.Angle, c.LastRead) << c.Text << " at " << c.Angle;
  }
  const TStandardSearch s = FindStandardLine(kTwoEntries, 30.0);
  EXPECT_EQ(*s.Selected, (TStandardLine{28.5, 0.052, 0.058, 1.8, 1.6}));
}

TEST(FindStandardLine, EndsAtTheEndOfTheTextOrAnUnreadableNumber) {
  // No terminator: the search stops at the end instead of seeing the last entry again for ever.
  EXPECT_EQ(FindStandardLine("28.5 0.052 0.058 1.8 1.6\n47.5 0.061 0.069 1.9 1.7", 46).Selected->Angle, 47.5);
  // An unreadable word ends the list; an entry cut short by it is never selected.
  EXPECT_EQ(FindStandardLine("28.5 0.052 0.058 1.8 1.6\nCu 47.5 0.061 0.069 1.9 1.7\n0\n", 46).Selected->Angle, 28.5);
  EXPECT_EQ(FindStandardLine("28.5 0.052 0.058 1.8 1.6\n47.5 0.061 n/a 1.9 1.7\n0\n", 46).Selected->Angle, 28.5);
  EXPECT_FALSE(FindStandardLine("28.5 0.052", 28.5).Selected);
  // Any white space separates, CR LF included; a plus sign is part of a number.
  EXPECT_EQ(FindStandardLine("28.5\t0.052 0.058\r\n+1.8 1.6\r\n0\r\n", 28).Selected->ExponentLeft, 1.8);
}

TEST(ChooseStandardLine, InterpolatesBetweenBracketingEntriesOnlyBeyondHalfADegree) {
  struct TCase {
    const char* Text;
    double Angle;
    std::vector<double> Used;  // the entries' angles
    TStandardLine Line;
  };
  const double w = (40.0 - 28.5) / (47.5 - 28.5);
  const TCase cases[] = {
      // Within 0.5° of an entry: that entry as it stands.
      {kTwoEntries, 28.9, {28.5}, {28.5, 0.052, 0.058, 1.8, 1.6}},
      // Farther: the two that bracket the peak, each number linear in angle.
      {kTwoEntries, 40, {28.5, 47.5}, {40, 0.052 + w * 0.009, 0.058 + w * 0.011, 1.8 + w * 0.1, 1.6 + w * 0.1}},
      // Nothing on the far side: the nearest entry, however far (the analysis warns beyond 2°).
      {kTwoEntries, 82, {47.5}, {47.5, 0.061, 0.069, 1.9, 1.7}},
      {kTwoEntries, 20, {28.5}, {28.5, 0.052, 0.058, 1.8, 1.6}},
      // Entries after the terminator are not read.
      {"28.5 0.052 0.058 1.8 1.6\n0\n47.5 0.061 0.069 1.9 1.7\n", 40, {28.5}, {28.5, 0.052, 0.058, 1.8, 1.6}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Angle);
    const auto choice = ChooseStandardLine(c.Text, c.Angle);
    ASSERT_TRUE(choice);
    std::vector<double> used;
    for (const auto& l : choice->Used) used.push_back(l.Angle);
    EXPECT_EQ(used, c.Used);
    EXPECT_NEAR(choice->Line.Angle, c.Line.Angle, 1e-12);
    EXPECT_NEAR(choice->Line.HalfWidthLeft, c.Line.HalfWidthLeft, 1e-12);
    EXPECT_NEAR(choice->Line.HalfWidthRight, c.Line.HalfWidthRight, 1e-12);
    EXPECT_NEAR(choice->Line.ExponentLeft, c.Line.ExponentLeft, 1e-12);
    EXPECT_NEAR(choice->Line.ExponentRight, c.Line.ExponentRight, 1e-12);
    EXPECT_NEAR(choice->Distance,
                std::fabs(c.Angle - c.Used[0]) < std::fabs(c.Angle - c.Used.back())
                    ? std::fabs(c.Angle - c.Used[0])
                    : std::fabs(c.Angle - c.Used.back()),
                1e-12);
  }
  EXPECT_FALSE(ChooseStandardLine("0 0 0 0 0\n", 40));
}

TEST(StandardFile, TextListsEntriesByAngleWithOneTerminatorAndReadsBack) {
  const TStandardLine lines[] = {{47.5, 0.061, 0.069, 1.9, 1.7}, {28.5, 0.052, 0.058, 1.8, 1.6}};
  const std::string text = StandardFileText(lines);
  EXPECT_EQ(text, kTwoEntries);
  const TStandardContent back = ReadStandardFile(text);
  EXPECT_TRUE(back.Terminated);
  ASSERT_EQ(back.Lines.size(), 2u);
  EXPECT_EQ(back.Lines[0], lines[1]);
  EXPECT_FALSE(ReadStandardFile("28.5 0.052 0.058 1.8 1.6\n").Terminated);
  // Values of a fitted peak are floats: they are written as those floats, and read back to them.
  TPeak peak;
  peak.Position = 38.472534f;
  peak.WhmLeft = 0.030778252f;
  peak.WhmRight = 0.030777793f;
  peak.ExpoLeft = 1.0000045f;
  peak.ExpoRight = 0.9999967f;
  const TStandardLine fitted[] = {StandardLineFromPeak(peak)};
  EXPECT_EQ(StandardFileText(fitted), "38.472534 0.030778252 0.030777793 1.0000045 0.9999967\n0 0 0 0 0\n");
  EXPECT_EQ(static_cast<float>(ReadStandardLines(StandardFileText(fitted))[0].HalfWidthLeft), peak.WhmLeft);
}

TEST(StandardFile, RewriteKeepsWhatFollowsTheEndEntry) {
  const TStandardLine lines[] = {{28.5, 0.052, 0.058, 1.8, 1.6}};
  struct TCase {
    const char* Text;
    const char* Tail;
  };
  const TCase cases[] = {
      {"28.5 0.052 0.058 1.8 1.6\n0 0 0 0 0\n", "\n"},
      {"28.5 0.052 0.058 1.8 1.6\n0\n", "\n"},
      {"28.5 0.052 0.058 1.8 1.6\n0", ""},
      {"28.5 0.052 0.058 1.8 1.6\n0 0 0 0 0\r\nSi 640f\r\n47.5 0.06 0.07 1.9 1.7\r\n",
       "\r\nSi 640f\r\n47.5 0.06 0.07 1.9 1.7\r\n"},
      {"28.5 0.052 0.058 1.8 1.6\n0 0 0 0 0 end of list\nnotes\n", " end of list\nnotes\n"},
      {"28.5 0.052 0.058 1.8 1.6\n0 0\n99 1 1 1 1\n", "\n99 1 1 1 1\n"},  // a short end entry
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    const TStandardContent content = ReadStandardFile(c.Text);
    EXPECT_EQ(content.Tail, c.Tail);
    const std::string text = StandardFileText(lines, content.Tail);
    EXPECT_EQ(text, "28.5 0.052 0.058 1.8 1.6\n0 0 0 0 0" + std::string(*c.Tail ? c.Tail : "\n"));
    EXPECT_EQ(ReadStandardFile(text).Tail, content.Tail.empty() ? "\n" : content.Tail) << "stable over rewrites";
  }
}

TEST(MergeStandardLines, ReplacesNearEntriesOnlyWhenAllowedAndKeepsAngleOrder) {
  const TStandardLine existing[] = {{28.5, 0.052, 0.058, 1.8, 1.6}, {47.5, 0.061, 0.069, 1.9, 1.7}};
  const TStandardLine added[] = {{38.0, 0.05, 0.05, 1.5, 1.5}, {47.509, 0.07, 0.07, 2, 2}, {0, 1, 1, 1, 1}};
  int asked = 0;
  const TStandardMerge yes = MergeStandardLines(existing, added, [&](const auto& old, const auto& replacement) {
    ++asked;
    EXPECT_EQ(old.Angle, 47.5);
    EXPECT_EQ(replacement.Angle, 47.509);
    return true;
  });
  EXPECT_EQ(asked, 1) << "only the entry within 0.01° is asked about";
  ASSERT_EQ(yes.Lines.size(), 3u);
  EXPECT_EQ(yes.Lines[0].Angle, 28.5);
  EXPECT_EQ(yes.Lines[1].Angle, 38.0);
  EXPECT_EQ(yes.Lines[2], added[1]);
  EXPECT_EQ(yes.Added.size(), 2u) << "an angle of 0 would end the list and is never added";
  ASSERT_EQ(yes.Replaced.size(), 1u);
  EXPECT_EQ(yes.Replaced[0], existing[1]);

  const TStandardMerge no = MergeStandardLines(existing, added, [](const auto&, const auto&) { return false; });
  ASSERT_EQ(no.Lines.size(), 3u);
  EXPECT_EQ(no.Lines[2], existing[1]);
  ASSERT_EQ(no.Kept.size(), 1u);
  EXPECT_EQ(no.Kept[0], added[1]);

  const TStandardLine far[] = {{47.52, 0.07, 0.07, 2, 2}};
  EXPECT_EQ(MergeStandardLines(existing, far, [](const auto&, const auto&) { return false; }).Lines.size(), 3u)
      << "0.02° away is another reflection";
}

}  // namespace
}  // namespace oreval
