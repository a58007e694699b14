// One routine per vector level, and the one of the run's level.
//
// A kernel written against `V` is compiled once per level by
// simd/per_level.inc, into the namespaces sse2, avx2 and neon of the file
// that includes it; its plain form is written by hand in the namespace plain (or
// anywhere, under any name). ZEV_PER_LEVEL(plain_routine, name) makes the
// table of the routines `name` of every level, the plain one for a level
// this build has no code for, and calling the table calls the routine of
// the run's level:
//
//   constexpr auto kCenterLines = ZEV_PER_LEVEL(plain::CenterLines, CenterLines);
//   ... return kCenterLines(begin, end, out, written);
//
// The tables are constant data, so they are ready before any code runs.
#ifndef ZEV_SIMD_DISPATCH_H_
#define ZEV_SIMD_DISPATCH_H_

#include <utility>

#include "simd/level.h"
#include "simd/vectors.h"

namespace zev {

template <typename Routine>
class PerLevel {
 public:
  constexpr PerLevel(Routine plain, Routine sse2, Routine avx2, Routine neon)
      : routines_{plain, sse2, avx2, neon} {}
  // The routine of the run's level.
  Routine Chosen() const { return routines_[static_cast<int>(VectorLevel())]; }
  template <typename... Args>
  decltype(auto) operator()(Args&&... args) const {
    return Chosen()(std::forward<Args>(args)...);
  }

 private:
  Routine routines_[kVectorLevels];
};

#if defined(ZEV_SIMD_SSE2)
#define ZEV_SIMD_SSE2_OR(routine, otherwise) routine
#else
#define ZEV_SIMD_SSE2_OR(routine, otherwise) otherwise
#endif
#if defined(ZEV_SIMD_AVX2)
#define ZEV_SIMD_AVX2_OR(routine, otherwise) routine
#else
#define ZEV_SIMD_AVX2_OR(routine, otherwise) otherwise
#endif
#if defined(ZEV_SIMD_NEON)
#define ZEV_SIMD_NEON_OR(routine, otherwise) routine
#else
#define ZEV_SIMD_NEON_OR(routine, otherwise) otherwise
#endif

#define ZEV_PER_LEVEL(plain_routine, name)                                                 \
  ::zev::PerLevel<decltype(&plain_routine)>(&plain_routine,                                \
                                            ZEV_SIMD_SSE2_OR(&sse2::name, &plain_routine), \
                                            ZEV_SIMD_AVX2_OR(&avx2::name, &plain_routine), \
                                            ZEV_SIMD_NEON_OR(&neon::name, &plain_routine))

// Runs `kernel(Vec16())` when the run has vectors, a kernel written as a
// generic lambda over the 16-byte vectors that every level above the plain
// one has (for scans inlined where they are used, too short for a call
// through a table); returns whether it ran.
template <typename Kernel>
inline bool WithVectors16([[maybe_unused]] Kernel&& kernel) {
#if defined(ZEV_SIMD_VEC16)
  if (VectorLevel() != Vectors::kPlain) {
    kernel(Vec16());
    return true;
  }
#endif
  return false;
}

// Returns `kernel(Vec16())` when the run has vectors and `plain()` when it
// has not: the same for a scan that gives an answer (a kernel that finds
// nothing goes on with the plain loop itself).
template <typename Kernel, typename Plain>
inline auto Vectors16Or([[maybe_unused]] Kernel&& kernel, Plain&& plain) {
#if defined(ZEV_SIMD_VEC16)
  if (VectorLevel() != Vectors::kPlain) return kernel(Vec16());
#endif
  return plain();
}

}  // namespace zev

#endif  // ZEV_SIMD_DISPATCH_H_
