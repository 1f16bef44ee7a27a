#include "core/adler32.hpp"

#include <zlib.h>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "core/processor_features.hpp"

namespace norvex::core {
namespace {

constexpr std::uint32_t kAdlerBase = 65521;

// zlib counts its input in 32 bits; longer input is fed in slices.
std::uint32_t adler32_scalar(std::uint32_t adler, const unsigned char* data, std::size_t length) {
  uLong value = adler;
  while (length > 0) {
    const std::size_t slice = std::min<std::size_t>(length, UINT32_MAX);
    value = ::adler32(value, data, static_cast<uInt>(slice));
    data += slice;
    length -= slice;
  }
  return static_cast<std::uint32_t>(value);
}

#if defined(__x86_64__) && defined(__GNUC__)
// The same checksum 32 bytes at a time. Over one stretch of n 32-byte blocks the second sum grows
// by 32 x n x the first sum at its start, by 32 x the first sums of the bytes before each block,
// and by each byte weighted 32..1 by its place in its block; every lane stays within 32 bits for
// the stretch's length, and the sums are reduced once per stretch.
[[gnu::target("avx2")]] std::uint32_t adler32_avx2(std::uint32_t adler, const unsigned char* data, std::size_t length) {
  constexpr std::size_t kBlocksPerStretch = 5552 / 32;
  std::uint64_t a = adler & 0xFFFF;
  std::uint64_t b = adler >> 16;
  const __m256i weights = _mm256_setr_epi8(32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14,
                                           13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1);
  const __m256i ones = _mm256_set1_epi16(1);
  const __m256i zero = _mm256_setzero_si256();
  while (length >= 32) {
    const std::size_t blocks = std::min(length / 32, kBlocksPerStretch);
    __m256i first = zero;    // byte sums, in the low half of each 64-bit lane
    __m256i earlier = zero;  // the first sums before each block, added up
    __m256i second = zero;   // the weighted bytes
    for (std::size_t i = 0; i < blocks; ++i) {
      const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i * 32));
      earlier = _mm256_add_epi32(earlier, first);
      first = _mm256_add_epi32(first, _mm256_sad_epu8(bytes, zero));
      second = _mm256_add_epi32(second, _mm256_madd_epi16(_mm256_maddubs_epi16(bytes, weights), ones));
    }
    alignas(32) std::uint32_t lanes[3][8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes[0]), first);
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes[1]), earlier);
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes[2]), second);
    std::uint64_t first_sum = 0, earlier_sum = 0, second_sum = 0;
    for (int lane = 0; lane < 8; ++lane) {
      first_sum += lanes[0][lane];
      earlier_sum += lanes[1][lane];
      second_sum += lanes[2][lane];
    }
    b = (b + 32 * blocks * a + 32 * earlier_sum + second_sum) % kAdlerBase;
    a = (a + first_sum) % kAdlerBase;
    data += blocks * 32;
    length -= blocks * 32;
  }
  return adler32_scalar(static_cast<std::uint32_t>((b << 16) | a), data, length);
}

// The same sums 64 bytes at a time, the bytes weighted 64..1 in their block; what is left of
// the input goes on 32 bytes at a time.
[[gnu::target("avx512f,avx512bw")]] std::uint32_t adler32_avx512(std::uint32_t adler, const unsigned char* data,
                                                                 std::size_t length) {
  constexpr std::size_t kBlocksPerStretch = 5552 / 64;
  std::uint64_t a = adler & 0xFFFF;
  std::uint64_t b = adler >> 16;
  const __m512i weights = _mm512_set_epi8(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22,
                                          23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42,
                                          43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62,
                                          63, 64);
  const __m512i ones = _mm512_set1_epi16(1);
  const __m512i zero = _mm512_setzero_si512();
  while (length >= 64) {
    const std::size_t blocks = std::min(length / 64, kBlocksPerStretch);
    __m512i first = zero;
    __m512i earlier = zero;
    __m512i second = zero;
    for (std::size_t i = 0; i < blocks; ++i) {
      const __m512i bytes = _mm512_loadu_si512(data + i * 64);
      earlier = _mm512_add_epi32(earlier, first);
      first = _mm512_add_epi32(first, _mm512_sad_epu8(bytes, zero));
      second = _mm512_add_epi32(second, _mm512_madd_epi16(_mm512_maddubs_epi16(bytes, weights), ones));
    }
    const auto first_sum = static_cast<std::uint32_t>(_mm512_reduce_add_epi32(first));
    const auto earlier_sum = static_cast<std::uint32_t>(_mm512_reduce_add_epi32(earlier));
    const auto second_sum = static_cast<std::uint32_t>(_mm512_reduce_add_epi32(second));
    b = (b + 64 * blocks * a + 64 * std::uint64_t{earlier_sum} + second_sum) % kAdlerBase;
    a = (a + first_sum) % kAdlerBase;
    data += blocks * 64;
    length -= blocks * 64;
  }
  return adler32_avx2(static_cast<std::uint32_t>((b << 16) | a), data, length);
}
#endif

}  // namespace

std::uint32_t adler32_update(std::uint32_t adler, std::string_view bytes) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
#if defined(__x86_64__) && defined(__GNUC__)
  if (has_avx512bw()) return adler32_avx512(adler, data, bytes.size());
  if (has_avx2()) return adler32_avx2(adler, data, bytes.size());
#endif
  return adler32_scalar(adler, data, bytes.size());
}

}  // namespace norvex::core
