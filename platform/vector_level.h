// The vector instructions that the fast paths may use, chosen once per run.
//
// Every fast path keeps its plain byte loop; the vector forms in front of it
// are taken only at or above their level. Release builds take the best level
// the processor has. Test builds (ZEV_VECTOR_SEAM) can force a lower one with
// the environment variable ZEV_VECTORS=plain|sse2|avx2, so a machine with
// the widest vectors still runs every other path.
#ifndef ZEV_PLATFORM_VECTOR_LEVEL_H_
#define ZEV_PLATFORM_VECTOR_LEVEL_H_

namespace zev {

enum class Vectors {
  kPlain = 0,  // byte and word loops only
  kSse2,       // 16-byte vectors
  kAvx2,       // 32-byte vectors
};

// Decides the level (the environment is read in test builds only).
Vectors ChooseVectorLevel();

namespace internal {
// Set once, before main, by ChooseVectorLevel(); until then it reads as
// kPlain, which every path accepts.
extern const Vectors vector_level;
}  // namespace internal

// The level of this run: one load, so that the fast paths can ask per line.
inline Vectors VectorLevel() { return internal::vector_level; }

}  // namespace zev

#endif  // ZEV_PLATFORM_VECTOR_LEVEL_H_
