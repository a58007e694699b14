#!/usr/bin/env bash
# The layer check against small trees: each row puts one include into one
# file and says whether the check must pass or fail on it.
#
#   tests/check_layers_test.sh PATH_TO_CHECK_LAYERS
set -uo pipefail
check=$1
failures=0

# file | include line | expected result
rows=(
  'operations/a.cc|#include "driver/run.h"|fail'
  'filters/a.h|#include "driver/options.h"|fail'
  'session/a.cc|#include "driver/driver.h"|fail'
  'toolkit/a.h|#include "driver/run.h"|fail'
  'platform/a.cc|#include "driver/run.h"|fail'
  'platform/a.h|#include "session/run.h"|fail'
  'platform/a.h|#include "filters/soundex.h"|fail'
  'toolkit/a.cc|#include "operations/sort_lines.h"|fail'
  'toolkit/a.cc|#include "session/screen.h"|fail'
  'session/a.h|#include "operations/sort_lines.h"|fail'
  'session/a.h|#include "filters/soundex.h"|fail'
  'filters/a.cc|#include "operations/pull_left.h"|fail'
  'operations/a.h|  #  include <driver/run.h>|fail'
  'simd/a.h|#include "platform/sys.h"|fail'
  'simd/a.cc|#include "toolkit/utf8.h"|fail'
  'driver/a.cc|#include "operations/sort_lines.h"|pass'
  'operations/a.cc|#include "session/run.h"|pass'
  'operations/a.cc|#include "filters/soundex.h"|pass'
  'filters/a.cc|#include "toolkit/words.h"|pass'
  'session/a.cc|#include "platform/console.h"|pass'
  'platform/a.h|#include "toolkit/short_string.h"|pass'
  'toolkit/a.h|#include "platform/sys.h"|fail'
  'platform/a.h|#include "toolkit/utf8.h"|pass'
  'filters/a.inc|#include "driver/options.h"|fail'
  'simd/a.inc|#include "toolkit/utf8.h"|fail'
  'operations/a.inc|#include "filters/regular_lines.h"|pass'
  'toolkit/a.cc|#include "simd/dispatch.h"|pass'
  'platform/a.h|#include "simd/level.h"|pass'
  'platform/a.cc|#include <sys/stat.h>|pass'
  'toolkit/a.cc|#include "gtest/gtest.h"|pass'
  'platform/a.h|#include "text/text_format.h"|fail'
  'toolkit/a.cc|#include "text/text_reader.h"|fail'
  'text/a.cc|#include "session/run.h"|fail'
  'text/a.inc|#include "filters/regular_lines.h"|fail'
  'text/a.h|#include "platform/files.h"|pass'
  'text/a.cc|#include "toolkit/utf8.h"|pass'
  'session/a.h|#include "text/text_reader.h"|pass'
  'filters/a.inc|#include "text/line_scan.h"|pass'
  # Vector instructions and level tests belong to simd/.
  'toolkit/a.h|#include <emmintrin.h>|fail'
  'filters/a.inc|  const __m256i zero = _mm256_setzero_si256();|fail'
  'filters/a.cc|  return _mm_movemask_epi8(v) != 0;|fail'
  'operations/a.cc|  v = _mm_shuffle_epi32(v, _MM_SHUFFLE(0, 1, 2, 3));|fail'
  'platform/a.cc|#if defined(__SSE2__)|fail'
  'text/a.cc|  const __m128i v = _mm_loadu_si128(p);|fail'
  'platform/a.h|#ifdef __AVX2__|fail'
  'driver/a.cc|#if defined(__ARM_NEON)|fail'
  'toolkit/a.cc|#if defined(ZEV_SIMD_AVX2)|fail'
  'filters/a.cc|#if defined(ZEV_HAVE_AVX2_BUILD)|fail'
  'filters/a.cc|ZEV_AVX2_BEGIN|fail'
  'filters/a.cc|  switch (VectorLevel()) {|fail'
  'session/a.cc|  if (level == Vectors::kPlain) return;|fail'
  'bench/a.cc|#include <immintrin.h>|fail'
  'fuzz/a.cc|  __m128i v;|fail'
  'tests/a_test.cc|#include <x86intrin.h>|fail'
  'tests/a_test.cc|  if (VectorLevel() == Vectors::kPlain) GTEST_SKIP();|pass'
  'simd/vectors.h|  static Reg Zero() { return _mm256_setzero_si256(); }|pass'
  'simd/level.h|#if defined(__SSE2__)|pass'
  'simd/dispatch.h|  if (VectorLevel() != Vectors::kPlain) {|pass'
  'filters/a.inc|  W::Store(out, W::Reverse(W::Load(in)));|pass'
  'filters/a.cc|// the 16-byte vectors of SSE2 and the 32-byte ones of AVX2|pass'
  'toolkit/a.cc|  const size_t comm_mm_line = summ_mm_(x);|pass'
)

for row in "${rows[@]}"; do
  IFS='|' read -r file include expected <<<"$row"
  tree=$(mktemp -d)
  mkdir -p "$tree/$(dirname "$file")"
  printf '// a file\n%s\n' "$include" >"$tree/$file"
  if "$check" "$tree" >"$tree/report" 2>&1; then got=pass; else got=fail; fi
  if [ "$got" != "$expected" ]; then
    echo "FAILED: $file with '$include': expected $expected, got $got"
    cat "$tree/report"
    failures=$((failures + 1))
  elif [ "$got" = fail ] && ! grep -q "^$file:2: " "$tree/report"; then
    echo "FAILED: $file with '$include': the report does not name $file:2"
    cat "$tree/report"
    failures=$((failures + 1))
  fi
  rm -rf "$tree"
done
[ "$failures" -eq 0 ]
