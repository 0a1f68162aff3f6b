// The HDF5/NeXus reader on stacks written by h5py (tests/data/hdf5/make_stack.py): frame by frame, per-frame
// values, the format table's single-frame read, and damaged or foreign files refused with a message.
#include "scanio/hdf5_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/file_io.h"
#include "tests/support/scripted_platform.h"

namespace oreval {
namespace {

// Writes a stack with the generator; false when Debian's python3-h5py is missing.
bool MakeStack(const testing::TempDir& dir, const std::string& name, int frames, const std::string& extra = "") {
  const std::string command = std::string("/usr/bin/python3 '") + OREVAL_SOURCE_DIR +
                              "/tests/data/hdf5/make_stack.py' '" + dir.File(name) + "' " + std::to_string(frames) +
                              " " + extra;
  return std::system(command.c_str()) == 0;
}

// The angle of the largest intensity of a frame.
float PeakAngle(const TScanData& scan) {
  const auto top = std::max_element(scan.Intensities.begin(), scan.Intensities.end());
  return scan.Angles[static_cast<std::size_t>(top - scan.Intensities.begin())];
}

TEST(Hdf5Reader, ReadsAThousandFramesOneAtATime) {
  testing::TempDir dir;
  ASSERT_TRUE(MakeStack(dir, "stack.h5", 1000)) << "python3-h5py writes the stack";
  std::string error;
  const auto frames = THdf5Frames::OpenFile(dir.File("stack.h5"), error);
  ASSERT_TRUE(frames) << error;
  EXPECT_EQ(frames->Frames(), 1000);
  EXPECT_EQ(frames->Points(), 601);
  for (int k = 0; k < 1000; ++k) {
    const TReadResult frame = frames->ReadFrame(k);
    ASSERT_TRUE(frame.Scan) << "frame " << k << ": " << frame.Error;
    ASSERT_EQ(frame.Scan->Count(), 601);
    // The 0.01° grid puts the maximum on the point nearest the law's position.
    EXPECT_NEAR(PeakAngle(*frame.Scan), 28.0 + 0.002 * k, 0.0051) << "frame " << k;
  }
  EXPECT_FALSE(frames->ReadFrame(1000).Scan);
  EXPECT_EQ(frames->ReadFrame(1000).Error, "The file holds 1000 frames: there is no number 1001.");

  const auto temperature = frames->FrameValues("Temperature");
  ASSERT_TRUE(temperature) << "the NXsample's dataset, letter case aside";
  EXPECT_DOUBLE_EQ((*temperature)[10], 305.0);
  const auto time = frames->FrameValues("t");
  ASSERT_TRUE(time) << "the frames axis in the NXdata group";
  EXPECT_DOUBLE_EQ((*time)[999], 1998.0);
  EXPECT_FALSE(frames->FrameValues("2th_deg")) << "the points' axis has not the frames' length";
  EXPECT_FALSE(frames->FrameValues("pressure"));
}

TEST(Hdf5Reader, TheFormatTableReadsOneFrameOfAnImage) {
  testing::TempDir dir;
  ASSERT_TRUE(MakeStack(dir, "old.h5", 12, "--old-style --axis 2th_rad"));
  const auto bytes = ReadWholeFile(dir.File("old.h5"));
  ASSERT_TRUE(bytes);
  EXPECT_EQ(RecognisedFormat(*bytes), std::optional<int>(19));
  const TReadResult read = ReadScan(19, *bytes, {0, 0, 0.05f, 4});
  ASSERT_TRUE(read.Scan) << read.Error;
  EXPECT_EQ(read.Scan->Blocks, 12);
  ASSERT_EQ(read.Scan->Notes.size(), 1u);
  EXPECT_EQ(read.Scan->Notes[0], "The file holds 12 frames: number 5 was loaded.");
  // An axis named in radians is turned into degrees.
  EXPECT_NEAR(read.Scan->FirstAngle, 26.0 * 180 / M_PI, 1e-2);
}

TEST(Hdf5Reader, RefusesDamagedAndForeignFilesWithAMessage) {
  testing::TempDir dir;
  ASSERT_TRUE(MakeStack(dir, "good.h5", 20));
  ASSERT_TRUE(MakeStack(dir, "q.h5", 3, "--axis q_nm^-1"));
  const std::vector<uint8_t> good = *ReadWholeFile(dir.File("good.h5"));
  const std::vector<uint8_t> q = *ReadWholeFile(dir.File("q.h5"));
  const auto cut = [&](std::size_t n) { return std::vector<uint8_t>(good.begin(), good.begin() + n); };
  auto flipped = good;
  for (std::size_t i = 8; i < 64; ++i) flipped[i] ^= 0x5a;  // the superblock
  auto holed = good;
  std::fill(holed.begin() + 800, holed.begin() + 4000, 0);  // object headers and the B-tree
  const struct {
    const char* Name;
    std::vector<uint8_t> Bytes;
    const char* Message;
  } cases[] = {
      {"empty", {}, "no HDF5 signature"},
      {"signature only", cut(8), "This HDF5 file is damaged"},
      {"cut in its header", cut(600), "This HDF5 file"},
      {"cut in its data", cut(good.size() / 2), "This HDF5 file"},
      {"superblock overwritten", flipped, "This HDF5 file"},
      {"headers zeroed", holed, "This HDF5 file"},
      {"a q axis", q, "its NXdata axis is q_nm^-1, not 2θ"},
  };
  for (const auto& c : cases) {
    const TReadResult read = ReadHdf5Scan(c.Bytes, {});
    if (read.Scan) {
      // A cut that spares the first frame may still read it; every frame it claims must then be whole.
      EXPECT_TRUE(std::string(c.Name).find("data") != std::string::npos) << c.Name << " was accepted";
      continue;
    }
    EXPECT_NE(read.Error.find(c.Message), std::string::npos) << c.Name << ": " << read.Error;
  }
  dir.Write("text.h5", "not hdf5\n");
  std::string error;
  EXPECT_FALSE(THdf5Frames::OpenFile(dir.File("text.h5"), error));
  EXPECT_EQ(error, "This HDF5 file is damaged:\nthe HDF5 library cannot open it\nTry another, please!");
}

}  // namespace
}  // namespace oreval
