// The fuzz targets' assertion: names the failed condition and its line
// before aborting, so that a finding says which rule broke.
#ifndef ZEV_FUZZ_CHECK_H_
#define ZEV_FUZZ_CHECK_H_

#include <cstdio>
#include <cstdlib>

#define ZEV_CHECK(condition)                                                             \
  do {                                                                                   \
    if (!(condition)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                      \
    }                                                                                    \
  } while (0)

#endif  // ZEV_FUZZ_CHECK_H_
