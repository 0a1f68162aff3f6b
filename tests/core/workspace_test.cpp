// Initial workspace values and the 86-byte peak record.
#include <gtest/gtest.h>

#include "core/little_endian.h"
#include "core/workspace.h"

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
  EXPECT_EQ(ws.Fit.BackgroundRefine, (std::array<int16_t, 4>{0, 0, 1, 1}));
}

TEST(Workspace, AnalysisArraysHoldTheirIndexInFiveOfSeven) {
  Workspace ws;
  ws.AllocateAnalysisArrays();
  for (int a = 0; a < kAnalysisArrayCount; ++a) {
    ASSERT_EQ(ws.AnalysisArrays[a].size(), 2080u);
    EXPECT_EQ(ws.AnalysisArrays[a][2079], a < 5 ? 2079.0 : 0.0) << "array " << a;
  }
  EXPECT_EQ(ws.AnalysisShort.size(), 21u);
}

TEST(PeakRecord, FieldsSitAtTheirOffsetsAndRoundTrip) {
  TPeak peak;
  peak.Position = 28.44f;
  peak.RefinePosition = 1;
  peak.Intensity = 1234.5f;
  peak.WhmLeftButtonId = 0x1234;
  peak.RefineWhmLeft = 1;
  peak.WhmRight = 0.07f;
  peak.ExpoRightButtonId = -2;
  peak.IntBreadth = 0.2f;
  peak.BetaRight = 0.11f;
  const TPeakRecord record = PeakToRecord(peak);
  EXPECT_FLOAT_EQ(GetFloatLE(&record[0]), 28.44f);
  EXPECT_EQ(GetInt16LE(&record[4]), 1);
  EXPECT_FLOAT_EQ(GetFloatLE(&record[10]), 1234.5f);
  EXPECT_EQ(record[38], 0x34);
  EXPECT_EQ(record[39], 0x12);
  EXPECT_EQ(GetInt16LE(&record[40]), 1);
  EXPECT_FLOAT_EQ(GetFloatLE(&record[42]), 0.07f);
  EXPECT_EQ(GetInt16LE(&record[70]), -2);
  EXPECT_FLOAT_EQ(GetFloatLE(&record[72]), 0.2f);
  EXPECT_FLOAT_EQ(GetFloatLE(&record[82]), 0.11f);
  EXPECT_EQ(PeakFromRecord(record.data()), peak);
}

}  // namespace
}  // namespace oreval
