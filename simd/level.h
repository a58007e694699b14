// The vector level of the run: which vector instructions the fast paths
// use, chosen once at start-up.
//
// Every fast path keeps its plain byte loop; the vector forms in front of it
// are taken only at their level. Release builds take the best level the
// processor has: avx2 or sse2 on x86-64, neon on 64-bit ARM (where every
// processor has it), plain elsewhere. Test builds (ZEV_VECTOR_SEAM) can
// force another one the processor has with the environment variable
// ZEV_VECTORS=plain|sse2|avx2 (x86) or plain|neon (ARM), so a machine with
// the widest vectors still runs every other path.
//
// The levels are this folder's business: the code above it takes a routine
// from a table of routines per level (simd/dispatch.h) and never asks which
// level runs. A new level is a new enumerator and name here, its vector
// type in simd/vectors.h, its namespace in simd/per_level.inc and its column
// in simd/dispatch.h.
#ifndef ZEV_SIMD_LEVEL_H_
#define ZEV_SIMD_LEVEL_H_

// The levels this build has code for, besides the plain one.
#if defined(__SSE2__)
#define ZEV_SIMD_SSE2 1
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#define ZEV_SIMD_AVX2 1
#endif
#if defined(__aarch64__) && defined(__ARM_NEON)
#define ZEV_SIMD_NEON 1
#endif
// Whether the build has a level with 16-byte vectors (Vec16).
#if defined(ZEV_SIMD_SSE2) || defined(ZEV_SIMD_NEON)
#define ZEV_SIMD_VEC16 1
#endif

namespace zev {

enum class Vectors {
  kPlain = 0,  // byte and word loops only
  kSse2,       // 16-byte vectors
  kAvx2,       // 32-byte vectors
  kNeon,       // 16-byte vectors of 64-bit ARM
};
inline constexpr int kVectorLevels = 4;

// The names of the levels for ZEV_VECTORS, in the order of the enumerators.
inline constexpr const char* kVectorLevelNames[kVectorLevels] = {"plain", "sse2", "avx2", "neon"};

// Decides the level (the environment is read in test builds only).
Vectors ChooseVectorLevel();

namespace internal {
// Set once, before main, by ChooseVectorLevel(); until then it reads as
// kPlain, which every path accepts.
extern const Vectors vector_level;
}  // namespace internal

// The level of this run: one load.
inline Vectors VectorLevel() { return internal::vector_level; }

}  // namespace zev

#endif  // ZEV_SIMD_LEVEL_H_
