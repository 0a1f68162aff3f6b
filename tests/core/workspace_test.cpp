// Initial workspace values and the 86-byte peak record.
#include "core/workspace.h"

#include <gtest/gtest.h>

#include "core/little_endian.h"

namespace oreval {
namespace {

TEST(Workspace, StartsWithTheDocumentedValues) {
  Workspace ws;
  EXPECT_EQ(ws.Scan.FileFormat, 2);
  EXPECT_FLOAT_EQ(ws.Scan.Lambda1, 1.540562f);
  EXPECT_FLOAT_EQ(ws.Scan.Lambda2, 1.544390f);
  EXPECT_EQ(ws.Fit.ProfileType, 1);
  EXPECT_EQ(ws.Fit.DataSpacing, 1);
  EXPECT_EQ(ws.State.NoData, 1);
  EXPECT_EQ(ws.Fit.PeakCount, 0);
  EXPECT_EQ(ws.Scan.Stem, "test");
  EXPECT_EQ(ws.State.StatusText.rfind("Load a File   <F5>", 0), 0u);
  EXPECT_GE(ws.Scan.Angles.size(), 15002u);
  for (int i = 0; i < kMaxPeaks; ++i) {
    const TPeak& p = ws.Fit.Peaks[i];
    EXPECT_EQ(p.RefinePosition + p.RefineIntensity + p.RefineWhmLeft + p.RefineWhmRight + p.RefineExpoLeft +
                  p.RefineExpoRight,
              6)
        << "peak entry " << i;
  }
  EXPECT_EQ(ws.Fit.BackgroundRefine, (std::array<bool, 4>{false, false, true, true}));
}

TEST(PeakRecord, FieldsSitAtTheirOffsetsAndRoundTrip) {
  TPeak peak;
  peak.Position = 28.44f;
  peak.RefinePosition = true;
  peak.Intensity = 1234.5f;
  peak.RefineWhmLeft = true;
  peak.WhmRight = 0.07f;
  peak.IntBreadth = 0.2f;
  peak.BetaRight = 0.11f;
  const TPeakRecord record = PeakToRecord(peak, 1);
  EXPECT_FLOAT_EQ(GetFloatLE(&record[0]), 28.44f);
  EXPECT_EQ(GetInt16LE(&record[4]), 1);
  EXPECT_FLOAT_EQ(GetFloatLE(&record[10]), 1234.5f);
  EXPECT_EQ(GetInt16LE(&record[40]), 1);
  EXPECT_FLOAT_EQ(GetFloatLE(&record[42]), 0.07f);
  EXPECT_FLOAT_EQ(GetFloatLE(&record[72]), 0.2f);
  EXPECT_FLOAT_EQ(GetFloatLE(&record[82]), 0.11f);
  EXPECT_EQ(PeakFromRecord(record.data()), peak);
}

// Entries 0..9 carry their editor row's control ids in the record; entry 10 has no row and carries zeros.
// Whatever a file holds there, a read ignores it.
TEST(PeakRecord, RowSlotsFollowTheEntryAndAreIgnoredOnRead) {
  const struct {
    int Entry;
    std::size_t Offset;
    int16_t Value;
  } cases[] = {
      {9, 6, 752}, {9, 76, 760}, {9, 8, 655},  {9, 70, 660}, {1, 36, 684}, {1, 38, 609},
      {0, 6, 671}, {0, 8, 601},  {0, 30, 674}, {10, 6, 0},   {10, 70, 0},
  };
  TPeak peak;
  peak.WhmLeft = 0.3f;
  for (const auto& c : cases)
    EXPECT_EQ(GetInt16LE(&PeakToRecord(peak, c.Entry)[c.Offset]), c.Value) << c.Entry << " @" << c.Offset;

  TPeakRecord record = PeakToRecord(peak, 10);
  for (std::size_t offset : {6u, 8u, 16u, 18u, 24u, 30u, 36u, 38u, 48u, 50u, 58u, 60u, 68u, 70u, 76u})
    PutInt16LE(&record[offset], -2);
  EXPECT_EQ(PeakFromRecord(record.data()), peak);
}

// Files from elsewhere may hold any 16-bit value in a refine flag: only 1 means refined, as the editor shows it.
TEST(PeakRecord, OnlyAStoredOneSetsARefineFlag) {
  const std::pair<int16_t, bool> cases[] = {{1, true}, {0, false}, {2, false}, {-1, false}, {257, false}};
  for (const auto& [stored, refined] : cases) {
    TPeakRecord record{};
    for (const std::size_t offset : {4, 14, 40, 46, 56, 66}) PutInt16LE(&record[offset], stored);
    const TPeak peak = PeakFromRecord(record.data());
    for (const bool flag : {peak.RefinePosition, peak.RefineIntensity, peak.RefineWhmLeft, peak.RefineWhmRight,
                            peak.RefineExpoLeft, peak.RefineExpoRight})
      EXPECT_EQ(flag, refined) << stored;
    // Written back as the 1 or 0 the program always writes.
    EXPECT_EQ(GetInt16LE(&PeakToRecord(peak, 0)[4]), refined ? 1 : 0) << stored;
  }
}

}  // namespace
}  // namespace oreval

namespace oreval {
namespace {

// The prompt after a command follows the state; messages of their own and selections in progress stay.
TEST(StatusPrompt, FollowsTheStateAfterACommand) {
  struct TCase {
    const char* Before;
    bool NoData, NoRange;
    int Peaks;
    float Fwhm;
    bool Picking;
    const char* After;
  } cases[] = {
      {kPromptUnzoom, 0, 1, 0, 0, 0, kPromptDefineRange},    // a correction after a zoom
      {kPromptUnzoom, 0, 0, 2, 0, 0, kPromptStartFit},       // peaks picked, not fitted
      {kPromptUnzoom, 0, 0, 2, 0.1f, 0, kPromptFitDone},     // a save after a fit
      {kPromptLoad, 0, 0, 1, 0.1f, 0, kPromptFitDone},       // a fit restored from its file
      {kPromptLoad, 0, 0, 0, 0, 0, kPromptSelectPeaks},      // restored range, no peaks
      {kPromptLoad, 1, 1, 0, 0, 0, kPromptLoad},             // a cancelled load
      {kPromptFitDone, 1, 1, 0, 0, 0, kPromptLoad},          // nothing loaded any more
      {kPromptStartFit, 0, 0, 3, 0.1f, 0, kPromptStartFit},  // old results, new peaks: start the fit
      {kPromptFitDone, 0, 0, 3, 0, 0, kPromptFitDone},       // stays once the fit is done
      {"Cannot open /x.raw  <F5>", 0, 0, 0, 0, 0, "Cannot open /x.raw  <F5>"},
      {"Select peak no. 3 or press right bn.", 0, 0, 2, 0, 1, "Select peak no. 3 or press right bn."},
  };
  for (const TCase& c : cases) {
    Workspace ws;
    ws.State.StatusText = PaddedStatus(c.Before);
    ws.State.NoData = c.NoData;
    ws.Fit.NoRange = c.NoRange;
    ws.Fit.PeakCount = c.Peaks;
    ws.Fit.Peaks[0].Fwhm = c.Fwhm;
    ws.State.PickingPeaks = c.Picking;
    RefreshStatusPrompt(ws);
    EXPECT_EQ(ws.State.StatusText, PaddedStatus(c.After)) << c.Before;
  }
}

}  // namespace
}  // namespace oreval
