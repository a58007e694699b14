// The byte-order helpers against numbers written out from their bytes.
#include "toolkit/byte_order.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace zev {
namespace {

constexpr unsigned char kBytes[8] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};

TEST(ByteOrder, LoadsReadTheOrderTheySay) {
  EXPECT_EQ(LoadLittle16(kBytes), 0x2301u);
  EXPECT_EQ(LoadLittle32(kBytes), 0x67452301u);
  EXPECT_EQ(LoadLittle64(kBytes), 0xEFCDAB8967452301u);
  EXPECT_EQ(LoadBig16(kBytes), 0x0123u);
  EXPECT_EQ(LoadBig64(kBytes), 0x0123456789ABCDEFu);
  // From any address, not only aligned ones.
  EXPECT_EQ(LoadLittle16(kBytes + 1), 0x4523u);
  EXPECT_EQ(LoadBig16(kBytes + 5), 0xABCDu);
}

TEST(ByteOrder, PartialLoadsCountTheMissingBytesAsZeros) {
  const struct {
    size_t n;
    uint64_t value;
  } cases[] = {
      {0, 0}, {1, 0x01}, {2, 0x2301}, {3, 0x452301}, {7, 0xCDAB8967452301}, {8, 0xEFCDAB8967452301},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.n);
    EXPECT_EQ(LoadLittleBytes(kBytes, c.n), c.value);
  }
}

TEST(ByteOrder, StoreWritesTheLowestByteFirst) {
  unsigned char out[8] = {};
  StoreLittle64(out, 0xEFCDAB8967452301u);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(out[i], kBytes[i]) << i;
  // Read big-endian and stored little-endian, eight bytes come out reversed.
  StoreLittle64(out, LoadBig64(kBytes));
  for (int i = 0; i < 8; ++i) EXPECT_EQ(out[i], kBytes[7 - i]) << i;
}

}  // namespace
}  // namespace zev
