#include "simd/level.h"

#if defined(ZEV_SIMD_AVX2) && defined(__has_include)
#if __has_include(<sys/platform/x86.h>)
// glibc's view of the processor: what its loader found before the program
// started, so asking costs a load. (libgcc's own probe asks the processor
// again with cpuid, and cpuid traps to the hypervisor on a virtual machine.)
#if defined(__clang__)
// The header is written for C: clang's C++ has no _Bool.
#define _Bool bool
#include <sys/platform/x86.h>
#undef _Bool
#else
#include <sys/platform/x86.h>
#endif
#define ZEV_GLIBC_CPU_FEATURES 1
#endif
#endif

#ifdef ZEV_VECTOR_SEAM
#include <cstdio>
#include <cstdlib>
#include <cstring>
#endif

namespace zev {

namespace {

#ifdef ZEV_VECTOR_SEAM
// Whether the build has code for `level`.
constexpr bool kBuilt[kVectorLevels] = {
    true,
#if defined(ZEV_SIMD_SSE2)
    true,
#else
    false,
#endif
#if defined(ZEV_SIMD_AVX2)
    true,
#else
    false,
#endif
#if defined(ZEV_SIMD_NEON)
    true,
#else
    false,
#endif
};
#endif

Vectors ProcessorLevel() {
#if defined(ZEV_SIMD_NEON)
  return Vectors::kNeon;
#endif
#if defined(ZEV_GLIBC_CPU_FEATURES)
  // Active: the processor has it and the system saves its registers.
  if (CPU_FEATURE_ACTIVE(AVX2)) return Vectors::kAvx2;
#elif defined(ZEV_SIMD_AVX2)
  if (__builtin_cpu_supports("avx2")) return Vectors::kAvx2;
#endif
#if defined(ZEV_SIMD_SSE2)
  return Vectors::kSse2;
#else
  return Vectors::kPlain;
#endif
}

}  // namespace

Vectors ChooseVectorLevel() {
  const Vectors best = ProcessorLevel();
#ifdef ZEV_VECTOR_SEAM
  // A level that is misspelt or beyond the processor stops the run: a test
  // that asked for it would otherwise pass on another path.
  if (const char* name = std::getenv("ZEV_VECTORS")) {
    for (int level = 0; level < kVectorLevels; ++level) {
      if (std::strcmp(name, kVectorLevelNames[level]) != 0) continue;
      if (kBuilt[level] && static_cast<Vectors>(level) <= best) return static_cast<Vectors>(level);
      std::fprintf(stderr, "ZEV_VECTORS=%s: this processor does not have it\n", name);
      std::abort();
    }
    std::fprintf(stderr, "ZEV_VECTORS=%s: not plain, sse2, avx2 or neon\n", name);
    std::abort();
  }
#endif
  return best;
}

namespace internal {
const Vectors vector_level = ChooseVectorLevel();
}  // namespace internal

}  // namespace zev
