// The vector level that a test build's ZEV_VECTORS forces is the one the
// fast paths take: ./scripts/test runs every fast-path test once per level,
// and this says that those runs are what they claim.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>

#include "simd/level.h"

namespace zev {
namespace {

TEST(VectorLevel, IsTheOneZevVectorsNames) {
  const char* name = std::getenv("ZEV_VECTORS");
  if (name == nullptr) GTEST_SKIP() << "ZEV_VECTORS is not set: the processor's best level";
  const std::string level = name;
  const std::pair<const char*, Vectors> kLevels[] = {{"plain", Vectors::kPlain},
                                                     {"sse2", Vectors::kSse2},
                                                     {"avx2", Vectors::kAvx2},
                                                     {"neon", Vectors::kNeon}};
  bool known = false;
  for (const auto& [known_name, expected] : kLevels) {
    if (level != known_name) continue;
    known = true;
    EXPECT_EQ(VectorLevel(), expected) << level;
  }
  EXPECT_TRUE(known) << level;
}

}  // namespace
}  // namespace zev
