// Several bytes of memory read as one number, and a number written back as
// bytes, in a byte order that the name says, whatever the processor's own:
// little-endian, the first byte the lowest; big-endian, the first byte the
// highest. Every number the program makes of several bytes of text (pair
// look-ups, byte masks, word keys and their hashes, counts by word) goes
// through these, so it is the same number on every processor; where the
// order cannot change a result (a test of every byte alike) the
// little-endian form is used all the same.
//
// On a little-endian processor the little-endian forms are one plain load
// or store, and the big-endian ones a load and a byte swap.
#ifndef ZEV_TOOLKIT_BYTE_ORDER_H_
#define ZEV_TOOLKIT_BYTE_ORDER_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace zev {

inline constexpr bool kBigEndianProcessor = std::endian::native == std::endian::big;

inline uint16_t LoadLittle16(const void* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  if constexpr (kBigEndianProcessor) v = __builtin_bswap16(v);
  return v;
}

inline uint32_t LoadLittle32(const void* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  if constexpr (kBigEndianProcessor) v = __builtin_bswap32(v);
  return v;
}

inline uint64_t LoadLittle64(const void* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  if constexpr (kBigEndianProcessor) v = __builtin_bswap64(v);
  return v;
}

// The first `n` bytes at `p` (n at most 8), little-endian: the bytes past
// them count as zeros.
inline uint64_t LoadLittleBytes(const void* p, size_t n) {
  uint64_t v = 0;
  std::memcpy(&v, p, n);
  if constexpr (kBigEndianProcessor) v = __builtin_bswap64(v);
  return v;
}

inline uint16_t LoadBig16(const void* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  if constexpr (!kBigEndianProcessor) v = __builtin_bswap16(v);
  return v;
}

inline uint64_t LoadBig64(const void* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  if constexpr (!kBigEndianProcessor) v = __builtin_bswap64(v);
  return v;
}

inline void StoreLittle64(void* p, uint64_t v) {
  if constexpr (kBigEndianProcessor) v = __builtin_bswap64(v);
  std::memcpy(p, &v, 8);
}

}  // namespace zev

#endif  // ZEV_TOOLKIT_BYTE_ORDER_H_
