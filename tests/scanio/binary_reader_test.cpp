// Positioned little-endian reads: exact values inside the file, nothing for any byte outside it.
#include "scanio/binary_reader.h"

#include <gtest/gtest.h>

#include "tests/scanio/binary_fixture.h"

namespace oreval {
namespace {

using testing::TFileImage;

// The fields fill 24 bytes without a gap: text 0 to 3, two shorts at 4 and 6, a long at 8, a float
// at 12 and a double at 16.
TEST(BinaryReader, FieldsAreReadLittleEndianAndOnlyInsideTheFile) {
  TFileImage f;
  f.Text(0, "RAW2").I16(4, -5).U16(6, 65535).I32(8, -70000).F32(12, 1.5406f).F64(16, 0.0155922);
  const auto& b = f.Bytes;  // 24 bytes
  EXPECT_EQ(ReadInt16At(b, 4), -5);
  EXPECT_EQ(ReadUInt16At(b, 6), 65535);
  EXPECT_EQ(ReadInt32At(b, 8), -70000);
  EXPECT_EQ(ReadFloatAt(b, 12), 1.5406f);
  EXPECT_EQ(ReadDoubleAt(b, 16), 0.0155922);
  EXPECT_EQ(ReadBytesAt(b, 0, 6), std::string("RAW2\xfb\xff", 6));
  // Each of these three reads would end at byte 25, one past the 24 there are: 23 + 2, 21 + 4 and
  // 17 + 8.
  EXPECT_FALSE(ReadInt16At(b, 23));
  EXPECT_FALSE(ReadFloatAt(b, 21));
  EXPECT_FALSE(ReadDoubleAt(b, 17));
  // SIZE_MAX - 1 + 4 wraps to 2, which a plain comparison of offset + size with 24 would accept.
  EXPECT_FALSE(ReadInt32At(b, SIZE_MAX - 1));  // no wrap-around of offset + size
  EXPECT_EQ(ReadBytesAt(b, 20, 10).size(), 4u);
  EXPECT_EQ(ReadBytesAt(b, 30, 10), "");
  EXPECT_EQ(ReadBytesAt({}, 0, 6), "");
}

TEST(BinaryReader, BlockReadsStopAtTheLastWholeValue) {
  // Eleven bytes hold two whole floats and three bytes over.
  const std::vector<uint8_t> b = TFileImage().F32(0, 1.0f).F32(4, 2.0f).Sized(11);
  float out[4] = {9, 9, 9, 9};
  EXPECT_EQ(ReadFloatsAt(b, 0, 4, out), 2u);
  EXPECT_EQ(out[1], 2.0f);
  EXPECT_EQ(out[2], 9.0f);
  EXPECT_EQ(ReadFloatsAt(b, 11, 4, out), 0u);
  EXPECT_EQ(ReadFloatsAt(b, 100, 4, out), 0u);
  int16_t shorts[8];
  // From offset 6 five bytes are left: two shorts and an odd byte.
  EXPECT_EQ(ReadInt16sAt(b, 6, 8, shorts), 2u);
}

}  // namespace
}  // namespace oreval
