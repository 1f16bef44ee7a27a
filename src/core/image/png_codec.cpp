#include "core/image/png_codec.hpp"

#include <png.h>
#include <zlib.h>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <utility>

#include "platform/fallible_alloc.hpp"
#include "core/adler32.hpp"
#include "core/bytes.hpp"
#include "core/image/checked_rgba8.hpp"
#include "core/image/fastest_deflate.hpp"
#include "core/image/png_plain_rows.hpp"
#include "core/processor_features.hpp"
#include "platform/forward_error.hpp"

namespace norvex::core {
namespace {

// libpng reports a failure by calling the error function, which must not return; it leaves by
// longjmp to the setjmp of the run. Everything between the two, the run functions below and
// the callbacks the library calls, holds only plain C data, so the jump skips no destructor and
// never crosses a frame with C++ objects in it. The buffers live in the callers' frames.

constexpr std::size_t kMessageBytes = 160;

// The library's own allocations, held to the decoder cap: a hostile file cannot make it take
// more than that in total, whatever its chunks claim.
struct CappedAllocator {
  std::size_t live;
  std::size_t cap;
};

struct DecodeRun {
  char message[kMessageBytes];
  const unsigned char* data;
  std::size_t size;
  std::size_t offset;
  CappedAllocator memory;
};

// The error pointer of a run is its message buffer, its first member.
void record_error(png_structp png, png_const_charp message) {
  char* buffer = static_cast<char*>(png_get_error_ptr(png));
  std::strncpy(buffer, message != nullptr ? message : "PNG library error", kMessageBytes - 1);
  buffer[kMessageBytes - 1] = '\0';
  png_longjmp(png, 1);
}

void ignore_warning(png_structp, png_const_charp) {}

void read_bytes(png_structp png, png_bytep out, std::size_t count) {
  DecodeRun* run = static_cast<DecodeRun*>(png_get_io_ptr(png));
  if (count > run->size - run->offset) png_error(png, "PNG data ends early");
  std::memcpy(out, run->data + run->offset, count);
  run->offset += count;
}

constexpr std::size_t kAllocationHeader = 16;

png_voidp capped_malloc(png_structp png, png_alloc_size_t size) {
  CappedAllocator* memory = static_cast<CappedAllocator*>(png_get_mem_ptr(png));
  if (size > memory->cap || memory->live > memory->cap - size) return nullptr;
  unsigned char* block = static_cast<unsigned char*>(std::malloc(size + kAllocationHeader));
  if (block == nullptr) return nullptr;
  std::memcpy(block, &size, sizeof size);
  memory->live += size;
  return block + kAllocationHeader;
}

void capped_free(png_structp png, png_voidp pointer) {
  if (pointer == nullptr) return;
  CappedAllocator* memory = static_cast<CappedAllocator*>(png_get_mem_ptr(png));
  unsigned char* block = static_cast<unsigned char*>(pointer) - kAllocationHeader;
  png_alloc_size_t size = 0;
  std::memcpy(&size, block, sizeof size);
  memory->live -= size;
  std::free(block);
}

// The library's read structures for a run, made with the run's error record and its capped
// memory; false, with nothing left made, when they could not be.
bool make_read_structs(DecodeRun* run, png_structp& png, png_infop& info) {
  png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, run->message, record_error, ignore_warning, &run->memory,
                                 capped_malloc, capped_free);
  if (png == nullptr) return false;
  info = png_create_info_struct(png);
  if (info != nullptr) return true;
  png_destroy_read_struct(&png, nullptr, nullptr);
  return false;
}

// The library's reading of everything before the image data, held to the header already
// checked: no larger image, no ancillary chunk buffer larger than the file itself, and a bounded
// number of them, with the header it read. A failure jumps to the caller's point of return, as
// every call of the library.
struct LibraryHeader {
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int depth = 0;
  int colour = 0;
  int interlace = 0;
};
LibraryHeader read_checked_info(DecodeRun* run, png_structp png, png_infop info, png_uint_32 width, png_uint_32 height) {
  png_set_read_fn(png, run, read_bytes);
  png_set_user_limits(png, width, height);
  png_set_chunk_malloc_max(png, run->size + 1);
  png_set_chunk_cache_max(png, 1000);
  png_read_info(png, info);
  LibraryHeader header;
  png_get_IHDR(png, info, &header.width, &header.height, &header.depth, &header.colour, &header.interlace, nullptr,
               nullptr);
  return header;
}

// Plain: only 8-bit RGBA without interlace, read as stored. Otherwise any colour type, depth
// and interlace, expanded to 8-bit RGBA by the library's own transformations (palette and grey
// to RGB, transparency chunks to alpha, 16 bits stripped, an opaque alpha added where the file
// has none). The rows go to `target`, which holds no C++ object of this frame. 0 on success, 1
// when the library failed (message in the run), 2 when its structures could not be made.
int run_decode(DecodeRun* run, RasterTarget* target, png_uint_32 width, png_uint_32 height, bool plain) {
  png_structp png = nullptr;
  png_infop info = nullptr;
  if (!make_read_structs(run, png, info)) return 2;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return 1;
  }
  const LibraryHeader header = read_checked_info(run, png, info, width, height);
  const int depth = header.depth;
  const int colour = header.colour;
  if (header.width != width || header.height != height) png_error(png, "PNG header differs from the checked header");
  int passes = 1;
  if (plain) {
    if (depth != 8 || colour != PNG_COLOR_TYPE_RGBA || header.interlace != PNG_INTERLACE_NONE) {
      png_error(png, "PNG header differs from the checked header");
    }
  } else {
    if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colour == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS) != 0) png_set_tRNS_to_alpha(png);
    if (depth == 16) png_set_strip_16(png);
    if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    if ((colour & PNG_COLOR_MASK_ALPHA) == 0) png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
  }
  if (png_get_rowbytes(png, info) != static_cast<std::size_t>(width) * 4) {
    png_error(png, "PNG rows do not expand to RGBA8");
  }
  for (int pass = 0; pass < passes; ++pass) {
    for (png_uint_32 y = 0; y < height; ++y) {
      png_read_row(png, target->row(y), nullptr);
      target->row_done(y);
    }
  }
  // The rest of the file up to IEND, with its checksums.
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return 0;
}

// The library's reading of everything before the image data, as `run_decode` makes it: whether
// it accepts that much of a plain RGBA8 file, with no transparency chunk to expand. 0 when it
// does, 1 when it does not, 2 when its structures could not be made.
int run_info(DecodeRun* run, png_uint_32 width, png_uint_32 height) {
  png_structp png = nullptr;
  png_infop info = nullptr;
  if (!make_read_structs(run, png, info)) return 2;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return 1;
  }
  const LibraryHeader header = read_checked_info(run, png, info, width, height);
  const bool plain = header.width == width && header.height == height && header.depth == 8 &&
                     header.colour == PNG_COLOR_TYPE_RGBA && header.interlace == PNG_INTERLACE_NONE &&
                     png_get_valid(png, info, PNG_INFO_tRNS) == 0;
  png_destroy_read_struct(&png, &info, nullptr);
  return plain ? 0 : 1;
}

// The size of a filtered byte as the filter choice weighs it: the distance from zero with bytes
// from 128 up taken as negative.
inline unsigned weight(unsigned char v) {
  const unsigned char negated = static_cast<unsigned char>(-v);
  return v < negated ? v : negated;
}

// The filter type bytes of a row.
enum RowFilter : unsigned char { kNone = 0, kSub = 1, kUp = 2, kAverage = 3, kPaeth = 4 };
// Which filters a row may take, one bit per type.
constexpr int kAllowNone = 1 << kNone, kAllowSub = 1 << kSub, kAllowUp = 1 << kUp, kAllowAverage = 1 << kAverage,
              kAllowPaeth = 1 << kPaeth;
constexpr int kAllowAll = kAllowNone | kAllowSub | kAllowUp | kAllowAverage | kAllowPaeth;

constexpr std::size_t kBpp = 4;

// The Paeth predictor of a byte from its left (a), upper (b) and upper-left (c) neighbours. Every
// sum and distance lies within -510..510, so it is worked in 16-bit lanes, twice as many to a
// vector as in int.
[[gnu::always_inline]] inline std::int16_t paeth_predictor(std::int16_t a, std::int16_t b, std::int16_t c) {
  const std::int16_t pa = static_cast<std::int16_t>(std::abs(b - c)), pb = static_cast<std::int16_t>(std::abs(a - c)),
                     pc = static_cast<std::int16_t>(std::abs(a + b - 2 * c));
  return (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
}

// What each filter's bytes of one row weigh together.
struct FilterWeights {
  std::uint32_t none = 0, sub = 0, up = 0, average = 0, paeth = 0;
};

// The weights of the row's first pixel, which has no left neighbour.
[[gnu::always_inline]] inline FilterWeights first_pixel_weights(const unsigned char* __restrict row,
                                                               const unsigned char* __restrict prior,
                                                               std::size_t length) {
  FilterWeights sums;
  for (std::size_t i = 0; i < kBpp && i < length; ++i) {
    const unsigned char x = row[i], b = prior[i];
    sums.none += weight(x);
    sums.sub += weight(x);
    sums.up += weight(static_cast<unsigned char>(x - b));
    sums.average += weight(static_cast<unsigned char>(x - (b >> 1)));
    sums.paeth += weight(static_cast<unsigned char>(x - b));
  }
  return sums;
}

// Adds the weights of the bytes from `from` (at least one pixel in) to the end of the row.
[[gnu::always_inline]] inline void add_weights(const unsigned char* __restrict row,
                                               const unsigned char* __restrict prior, std::size_t from,
                                               std::size_t length, FilterWeights& sums) {
  for (std::size_t i = from; i < length; ++i) {
    const std::int16_t x = row[i], a = row[i - kBpp], b = prior[i], c = prior[i - kBpp];
    sums.none += weight(static_cast<unsigned char>(x));
    sums.sub += weight(static_cast<unsigned char>(x - a));
    sums.up += weight(static_cast<unsigned char>(x - b));
    sums.average += weight(static_cast<unsigned char>(x - ((a + b) >> 1)));
    sums.paeth += weight(static_cast<unsigned char>(x - paeth_predictor(a, b, c)));
  }
}

// Writes the filter type byte and the filtered bytes of one row of 4-byte pixels (the row above
// is zeros above the first) to `out` (length + 1 bytes). The filter is the one whose filtered
// bytes weigh least among those `allowed`, the earlier of None, Sub, Up, Average and Paeth on a
// tie: the choice of the common PNG writers' heuristic, so the files are the ones such a writer
// makes. The loops are kept free of branches so that they run on vector lanes.
[[gnu::always_inline]] inline void write_filtered_row(const FilterWeights& sums, const unsigned char* __restrict row,
                                                      const unsigned char* __restrict prior, std::size_t length,
                                                      int allowed, unsigned char* __restrict out) {
  const std::pair<RowFilter, std::uint32_t> candidates[] = {
      {kSub, sums.sub}, {kUp, sums.up}, {kAverage, sums.average}, {kPaeth, sums.paeth}};
  RowFilter best = kNone;
  std::uint32_t least = sums.none;
  for (const auto& [filter, sum] : candidates) {
    if ((allowed & (1 << filter)) != 0 && sum < least) {
      best = filter;
      least = sum;
    }
  }
  out[0] = best;
  unsigned char* filtered = out + 1;
  const std::size_t head = length < kBpp ? length : kBpp;
  switch (best) {
    case kNone: std::memcpy(filtered, row, length); break;
    case kSub:
      for (std::size_t i = 0; i < head; ++i) filtered[i] = row[i];
      for (std::size_t i = kBpp; i < length; ++i) filtered[i] = static_cast<unsigned char>(row[i] - row[i - kBpp]);
      break;
    case kUp:
      for (std::size_t i = 0; i < length; ++i) filtered[i] = static_cast<unsigned char>(row[i] - prior[i]);
      break;
    case kAverage:
      for (std::size_t i = 0; i < head; ++i) filtered[i] = static_cast<unsigned char>(row[i] - (prior[i] >> 1));
      for (std::size_t i = kBpp; i < length; ++i) {
        filtered[i] = static_cast<unsigned char>(row[i] - ((row[i - kBpp] + prior[i]) >> 1));
      }
      break;
    case kPaeth:
      for (std::size_t i = 0; i < head; ++i) filtered[i] = static_cast<unsigned char>(row[i] - prior[i]);
      for (std::size_t i = kBpp; i < length; ++i) {
        const std::int16_t x = row[i], a = row[i - kBpp], b = prior[i], c = prior[i - kBpp];
        filtered[i] = static_cast<unsigned char>(x - paeth_predictor(a, b, c));
      }
      break;
  }
}

#if defined(__x86_64__) && defined(__GNUC__)
// The weights 32 bytes at a time, for as many whole 32-byte stretches as follow the first pixel;
// gives where it stopped. A byte's weight is its absolute value read as a signed byte (128 stays
// 128 read unsigned), summed across the stretch; the floor of the mean of two bytes is their
// rounded-up mean less the low bit of their difference; Paeth is worked in 16-bit lanes, 16 bytes
// at a time.
[[gnu::target("avx2")]] inline __m256i load_32(const unsigned char* at) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}

[[gnu::target("avx2")]] inline __m256i widen_16(const unsigned char* at) {
  return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)));
}

// The weights of 32 filtered bytes, in the low halves of the four 64-bit lanes.
[[gnu::target("avx2")]] inline __m256i weigh_32(__m256i filtered) {
  return _mm256_sad_epu8(_mm256_abs_epi8(filtered), _mm256_setzero_si256());
}

// The Paeth weights of the 16 bytes at `at`, in 32-bit lanes.
[[gnu::target("avx2")]] inline __m256i paeth_weights_16(const unsigned char* row, const unsigned char* prior,
                                                        std::size_t at) {
  const __m256i x = widen_16(row + at), a = widen_16(row + at - kBpp), b = widen_16(prior + at),
                c = widen_16(prior + at - kBpp);
  const __m256i pa = _mm256_abs_epi16(_mm256_sub_epi16(b, c));
  const __m256i pb = _mm256_abs_epi16(_mm256_sub_epi16(a, c));
  const __m256i pc = _mm256_abs_epi16(_mm256_sub_epi16(_mm256_add_epi16(a, b), _mm256_add_epi16(c, c)));
  const __m256i all = _mm256_set1_epi16(-1);
  const __m256i take_a = _mm256_andnot_si256(_mm256_or_si256(_mm256_cmpgt_epi16(pa, pb), _mm256_cmpgt_epi16(pa, pc)), all);
  const __m256i take_b = _mm256_andnot_si256(_mm256_cmpgt_epi16(pb, pc), all);
  const __m256i predicted = _mm256_blendv_epi8(_mm256_blendv_epi8(c, b, take_b), a, take_a);
  const __m256i filtered = _mm256_and_si256(_mm256_sub_epi16(x, predicted), _mm256_set1_epi16(0xFF));
  const __m256i weights = _mm256_min_epi16(filtered, _mm256_sub_epi16(_mm256_set1_epi16(256), filtered));
  return _mm256_madd_epi16(weights, _mm256_set1_epi16(1));
}

// The sum of a vector's 32-bit lanes, or of every other one (the low halves of 64-bit lanes).
[[gnu::target("avx2")]] inline std::uint32_t lane_total(__m256i lanes, int step) {
  alignas(32) std::uint32_t parts[8];
  _mm256_store_si256(reinterpret_cast<__m256i*>(parts), lanes);
  std::uint32_t sum = 0;
  for (int lane = 0; lane < 8; lane += step) sum += parts[lane];
  return sum;
}

// The weights 32 bytes at a time, for as many whole 32-byte stretches as follow `from` (at least
// one pixel in); gives where it stopped. A byte's weight is its absolute value read as a signed
// byte (128 stays 128 read unsigned); the floor of the mean of two bytes is their rounded-up mean less the low
// bit of their sum; Paeth is worked in 16-bit lanes, 16 bytes at a time.
[[gnu::target("avx2")]] std::size_t add_weights_avx2(const unsigned char* __restrict row,
                                                     const unsigned char* __restrict prior, std::size_t from,
                                                     std::size_t length, FilterWeights& sums) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i one_bits = _mm256_set1_epi8(1);
  __m256i none = zero, sub = zero, up = zero, average = zero, paeth = zero;
  std::size_t i = from;
  for (; i + 32 <= length; i += 32) {
    const __m256i x = load_32(row + i), a = load_32(row + i - kBpp), b = load_32(prior + i);
    none = _mm256_add_epi64(none, weigh_32(x));
    sub = _mm256_add_epi64(sub, weigh_32(_mm256_sub_epi8(x, a)));
    up = _mm256_add_epi64(up, weigh_32(_mm256_sub_epi8(x, b)));
    const __m256i mean = _mm256_sub_epi8(_mm256_avg_epu8(a, b), _mm256_and_si256(_mm256_xor_si256(a, b), one_bits));
    average = _mm256_add_epi64(average, weigh_32(_mm256_sub_epi8(x, mean)));
    paeth = _mm256_add_epi32(paeth, _mm256_add_epi32(paeth_weights_16(row, prior, i), paeth_weights_16(row, prior, i + 16)));
  }
  sums.none += lane_total(none, 2);
  sums.sub += lane_total(sub, 2);
  sums.up += lane_total(up, 2);
  sums.average += lane_total(average, 2);
  sums.paeth += lane_total(paeth, 1);
  return i;
}

[[gnu::target("avx2")]] void filter_row_avx2(const unsigned char* __restrict row, const unsigned char* __restrict prior,
                                             std::size_t length, int allowed, unsigned char* __restrict out) {
  FilterWeights sums = first_pixel_weights(row, prior, length);
  const std::size_t done = length > kBpp ? add_weights_avx2(row, prior, kBpp, length, sums) : kBpp;
  add_weights(row, prior, done, length, sums);
  write_filtered_row(sums, row, prior, length, allowed, out);
}

// The weights as `add_weights_avx2` takes them, 64 bytes at a time and Paeth 32 at a time; gives
// where it stopped.
[[gnu::target("avx512f,avx512bw")]] inline __m512i weigh_64(__m512i filtered) {
  return _mm512_sad_epu8(_mm512_abs_epi8(filtered), _mm512_setzero_si512());
}

[[gnu::target("avx512f,avx512bw")]] inline __m512i widen_32(const unsigned char* at) {
  return _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)));
}

// The Paeth weights of the 32 bytes at `at`, in 32-bit lanes.
[[gnu::target("avx512f,avx512bw")]] inline __m512i paeth_weights_32(const unsigned char* row,
                                                                   const unsigned char* prior, std::size_t at) {
  const __m512i x = widen_32(row + at), a = widen_32(row + at - kBpp), b = widen_32(prior + at),
                c = widen_32(prior + at - kBpp);
  const __m512i pa = _mm512_abs_epi16(_mm512_sub_epi16(b, c));
  const __m512i pb = _mm512_abs_epi16(_mm512_sub_epi16(a, c));
  const __m512i pc = _mm512_abs_epi16(_mm512_sub_epi16(_mm512_add_epi16(a, b), _mm512_add_epi16(c, c)));
  const __mmask32 take_a = ~(_mm512_cmpgt_epi16_mask(pa, pb) | _mm512_cmpgt_epi16_mask(pa, pc));
  const __mmask32 take_b = ~_mm512_cmpgt_epi16_mask(pb, pc);
  const __m512i predicted = _mm512_mask_blend_epi16(take_a, _mm512_mask_blend_epi16(take_b, c, b), a);
  const __m512i filtered = _mm512_and_si512(_mm512_sub_epi16(x, predicted), _mm512_set1_epi16(0xFF));
  const __m512i weights = _mm512_min_epi16(filtered, _mm512_sub_epi16(_mm512_set1_epi16(256), filtered));
  return _mm512_madd_epi16(weights, _mm512_set1_epi16(1));
}

[[gnu::target("avx512f,avx512bw")]] std::size_t add_weights_avx512(const unsigned char* __restrict row,
                                                                   const unsigned char* __restrict prior,
                                                                   std::size_t length, FilterWeights& sums) {
  const __m512i zero = _mm512_setzero_si512();
  const __m512i one_bits = _mm512_set1_epi8(1);
  __m512i none = zero, sub = zero, up = zero, average = zero, paeth = zero;
  std::size_t i = kBpp;
  for (; i + 64 <= length; i += 64) {
    const __m512i x = _mm512_loadu_si512(row + i), a = _mm512_loadu_si512(row + i - kBpp),
                  b = _mm512_loadu_si512(prior + i);
    none = _mm512_add_epi64(none, weigh_64(x));
    sub = _mm512_add_epi64(sub, weigh_64(_mm512_sub_epi8(x, a)));
    up = _mm512_add_epi64(up, weigh_64(_mm512_sub_epi8(x, b)));
    const __m512i mean = _mm512_sub_epi8(_mm512_avg_epu8(a, b), _mm512_and_si512(_mm512_xor_si512(a, b), one_bits));
    average = _mm512_add_epi64(average, weigh_64(_mm512_sub_epi8(x, mean)));
    paeth = _mm512_add_epi32(paeth, _mm512_add_epi32(paeth_weights_32(row, prior, i), paeth_weights_32(row, prior, i + 32)));
  }
  sums.none += static_cast<std::uint32_t>(_mm512_reduce_add_epi64(none));
  sums.sub += static_cast<std::uint32_t>(_mm512_reduce_add_epi64(sub));
  sums.up += static_cast<std::uint32_t>(_mm512_reduce_add_epi64(up));
  sums.average += static_cast<std::uint32_t>(_mm512_reduce_add_epi64(average));
  sums.paeth += static_cast<std::uint32_t>(_mm512_reduce_add_epi32(paeth));
  return i;
}

[[gnu::target("avx512f,avx512bw")]] void filter_row_avx512(const unsigned char* __restrict row,
                                                           const unsigned char* __restrict prior, std::size_t length,
                                                           int allowed, unsigned char* __restrict out) {
  FilterWeights sums = first_pixel_weights(row, prior, length);
  std::size_t done = kBpp;
  if (length > kBpp) {
    done = add_weights_avx512(row, prior, length, sums);
    done = add_weights_avx2(row, prior, done, length, sums);
  }
  add_weights(row, prior, done, length, sums);
  write_filtered_row(sums, row, prior, length, allowed, out);
}
#endif

// A row equal to the row above filters to zeros under Up and Paeth, so Up weighs nothing and wins
// unless None weighs nothing too, which it does only for a row of zeros. The sheets' pictures
// repeat a row in about one case of three (white space), and the comparison costs a fraction of
// weighing the five filters. False where the row differs, or Up is not allowed.
bool filter_repeated_row(const unsigned char* row, const unsigned char* prior, std::size_t length, int allowed,
                         unsigned char* out) {
  if ((allowed & kAllowUp) == 0 || std::memcmp(row, prior, length) != 0) return false;
  const bool zeros = length == 0 || (row[0] == 0 && std::memcmp(row, row + 1, length - 1) == 0);
  out[0] = zeros ? kNone : kUp;
  std::memset(out + 1, 0, length);
  return true;
}

void filter_row(const unsigned char* row, const unsigned char* prior, std::size_t length, int allowed,
                unsigned char* out) {
  if (filter_repeated_row(row, prior, length, allowed, out)) return;
#if defined(__x86_64__) && defined(__GNUC__)
  if (has_avx512bw()) return filter_row_avx512(row, prior, length, allowed, out);
  if (has_avx2()) return filter_row_avx2(row, prior, length, allowed, out);
#endif
  FilterWeights sums = first_pixel_weights(row, prior, length);
  add_weights(row, prior, kBpp, length, sums);
  write_filtered_row(sums, row, prior, length, allowed, out);
}

// The image data as one zlib stream is cut into IDAT chunks of this many bytes, the last one
// shorter; the other PNG writers' usual buffer size, kept so that the files stay theirs byte for
// byte.
constexpr std::size_t kIdatBytes = 8192;
// A chunk's length, type and checksum.
constexpr std::size_t kChunkOverhead = 12;
// Signature and IHDR chunk; the IEND chunk.
constexpr std::size_t kHeadBytes = 8 + kChunkOverhead + 13;
constexpr std::size_t kEndBytes = kChunkOverhead;

// The file size of a zlib stream of `stream` bytes in IDAT chunks.
std::uint64_t file_bytes_for(std::uint64_t stream) {
  return kHeadBytes + stream + kChunkOverhead * ((stream + kIdatBytes - 1) / kIdatBytes) + kEndBytes;
}

PngError zlib_error(int status, const z_stream& stream) {
  if (status == Z_MEM_ERROR) return {PngErrorKind::Memory, "out of memory for PNG compression"};
  return {PngErrorKind::Corrupt, stream.msg != nullptr ? stream.msg : "PNG compression failed"};
}

// The zlib header of a small image names the smallest window that holds all of its data, not
// merely the one the compressor was given: CINFO lowered while the data still fits half the
// window, and FCHECK made good again.
void narrow_stream_window(unsigned char* header, std::uint64_t data_bytes) {
  unsigned cmf = header[0];
  if ((cmf & 0x0F) != 8 || (cmf & 0xF0) > 0x70) return;
  unsigned cinfo = cmf >> 4;
  unsigned half_window = 1U << (cinfo + 7);
  if (data_bytes > half_window) return;
  do {
    half_window >>= 1;
    --cinfo;
  } while (cinfo > 0 && data_bytes <= half_window);
  cmf = (cmf & 0x0F) | (cinfo << 4);
  header[0] = static_cast<unsigned char>(cmf);
  unsigned flags = header[1] & 0xE0;
  flags += 0x1F - ((cmf << 8) + flags) % 0x1F;
  header[1] = static_cast<unsigned char>(flags);
}

// Appends one chunk: length, type, data and the checksum of type and data.
void append_chunk(std::string& file, const char (&type)[5], std::string_view data) {
  unsigned char length[4];
  store_be<std::uint32_t>(length, static_cast<std::uint32_t>(data.size()));
  file.append(reinterpret_cast<const char*>(length), 4);
  const std::size_t type_at = file.size();
  file.append(type, 4);
  file.append(data);
  const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(file.data() + type_at), static_cast<uInt>(4 + data.size()));
  unsigned char check[4];
  store_be<std::uint32_t>(check, static_cast<std::uint32_t>(crc));
  file.append(reinterpret_cast<const char*>(check), 4);
}

PngError library_error(int status, const char* message) {
  if (status == 2) return {PngErrorKind::Memory, "PNG library structures could not be allocated"};
  const bool memory = std::strstr(message, "memory") != nullptr || std::strstr(message, "Memory") != nullptr;
  return {memory ? PngErrorKind::Memory : PngErrorKind::Corrupt, message};
}

}  // namespace

std::expected<PngHeader, PngError> read_png_header(std::string_view file) {
  static constexpr unsigned char kSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
  // Signature, chunk length and type, 13 bytes of fields.
  if (file.size() < 8 + 8 + 13 || std::memcmp(file.data(), kSignature, 8) != 0) {
    return std::unexpected(PngError{PngErrorKind::Header, "PNG signature missing"});
  }
  if (load_be<std::uint32_t>(file.data() + 8) != 13 || file.substr(12, 4) != "IHDR") {
    return std::unexpected(PngError{PngErrorKind::Header, "PNG IHDR chunk missing or not 13 bytes"});
  }
  PngHeader header;
  header.width = load_be<std::uint32_t>(file.data() + 16);
  header.height = load_be<std::uint32_t>(file.data() + 20);
  header.bit_depth = static_cast<std::uint8_t>(file[24]);
  header.colour_type = static_cast<std::uint8_t>(file[25]);
  header.compression = static_cast<std::uint8_t>(file[26]);
  header.filter = static_cast<std::uint8_t>(file[27]);
  header.interlace = static_cast<std::uint8_t>(file[28]);
  return header;
}

bool is_plain_rgba8(const PngHeader& header) {
  return header.bit_depth == 8 && header.colour_type == 6 && header.compression == 0 && header.filter == 0 &&
         header.interlace == 0;
}

namespace {

PngError target_error(RasterTargetError error) {
  return {error.kind == RasterTargetFailure::Memory ? PngErrorKind::Memory : PngErrorKind::Budget,
          std::move(error.reason)};
}

DecodeRun decode_run(std::string_view file) {
  DecodeRun run{};
  run.data = reinterpret_cast<const unsigned char*>(file.data());
  run.size = file.size();
  run.memory.cap = static_cast<std::size_t>(kDecoderAllocationLimit);
  return run;
}

// A target that lets every row go, for the library's verdict on a file alone.
class DiscardedRows final : public RasterTarget {
 public:
  std::expected<void, RasterTargetError> begin(std::string_view, std::uint32_t width, std::uint32_t) override {
    if (!platform::try_allocating([&] { row_.assign(std::size_t{width} * 4, '\0'); })) {
      return std::unexpected(RasterTargetError{RasterTargetFailure::Memory, "PNG row could not be allocated"});
    }
    return {};
  }
  bool needs_rows_in_order() const override { return false; }
  std::optional<RasterSize> reduced_size() const override { return std::nullopt; }
  unsigned char* row(std::uint32_t) override { return reinterpret_cast<unsigned char*>(row_.data()); }
  void row_done(std::uint32_t) override {}

 private:
  std::string row_;
};

// A plain RGBA8 file whose chunks before the image data the library accepts is read by
// `read_plain_rgba8_rows`, which gives the library's pixels; where that reader cannot vouch for
// the file, the library reads it alone for its verdict and its words. None: the library's road
// is to be taken with the target, as for any other file.
std::optional<std::expected<void, PngError>> read_plain_directly(std::string_view file, const PngHeader& header,
                                                                 RasterTarget& target, bool plain_only) {
  DecodeRun check = decode_run(file);
  if (run_info(&check, header.width, header.height) != 0) return std::nullopt;
  const PlainRowsOutcome outcome = read_plain_rgba8_rows(file, header.width, header.height, target);
  if (outcome == PlainRowsOutcome::Read) return std::expected<void, PngError>{};
  if (outcome == PlainRowsOutcome::Declined) return std::nullopt;
  DiscardedRows discarded;
  if (auto begun = discarded.begin("PNG", header.width, header.height); !begun) {
    return std::unexpected(target_error(std::move(begun.error())));
  }
  DecodeRun verdict = decode_run(file);
  const int status = run_decode(&verdict, &discarded, header.width, header.height, plain_only);
  if (status != 0) return std::unexpected(library_error(status, verdict.message));
  // Every row the library gives was handed over already; a file broken off inside its rows, which
  // the library refuses as well, would be read by it again.
  if (outcome == PlainRowsOutcome::UnsoundEnd) return std::expected<void, PngError>{};
  return std::nullopt;
}

// The header checked, the target told the size, then one of the two runs.
std::expected<void, PngError> decode_checked(std::string_view file, RasterTarget& target, bool plain_only) {
  auto header = read_png_header(file);
  if (!header) return platform::forward_error(header);
  if (plain_only && !is_plain_rgba8(*header)) {
    return std::unexpected(PngError{PngErrorKind::Unsupported, "PNG is not 8-bit RGBA without interlace"});
  }
  if (header->interlace != 0 && target.needs_rows_in_order()) {
    return std::unexpected(PngError{PngErrorKind::Unsupported, "PNG interlaced picture cannot be read in row order"});
  }
  if (auto begun = target.begin("PNG", header->width, header->height); !begun) {
    return std::unexpected(target_error(std::move(begun.error())));
  }
  if (is_plain_rgba8(*header)) {
    if (auto read = read_plain_directly(file, *header, target, plain_only)) return std::move(*read);
  }
  DecodeRun run = decode_run(file);
  const int status = run_decode(&run, &target, header->width, header->height, plain_only);
  if (status != 0) return std::unexpected(library_error(status, run.message));
  return {};
}

std::expected<Rgba8Image, PngError> decode_whole(std::string_view file, std::uint64_t max_decoded_bytes,
                                                 bool plain_only) {
  // The decode writes every pixel (all passes of an interlaced file together), so the buffer is
  // not cleared first; on a failure its bytes are dropped with it.
  WholeRasterTarget target(max_decoded_bytes, false);
  if (auto done = decode_checked(file, target, plain_only); !done) return platform::forward_error(done);
  return std::move(target).take();
}

}  // namespace

std::expected<Rgba8Image, PngError> decode_png_rgba8(std::string_view file, std::uint64_t max_decoded_bytes) {
  return decode_whole(file, max_decoded_bytes, true);
}

std::expected<Rgba8Image, PngError> decode_png_to_rgba8(std::string_view file, std::uint64_t max_decoded_bytes) {
  return decode_whole(file, max_decoded_bytes, false);
}

std::expected<void, PngError> decode_png_into(std::string_view file, RasterTarget& target) {
  return decode_checked(file, target, false);
}

// The rows filtered one at a time and compressed at the fastest level as they come, each row
// handed to the compressor on its own: the stream is then the one the common writers make. The
// window is narrowed for a small image, and held to what fits into the file limit as it grows.
struct PngRowEncoder::State {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::size_t stride = 0;
  std::uint64_t max_file_bytes = 0;
  // The filtered data's size as the window choice reads it.
  std::uint64_t data_bytes = 0;
  int allowed = kAllowAll;
  int first_allowed = kAllowAll;
  std::optional<FastestDeflate> deflater;  // made by `start`
  std::string zeros;     // the row above the first
  std::string filtered;  // the filter type byte and the filtered bytes of a row
  std::string stream;    // sized to its room; `used` bytes are the stream so far
  std::size_t used = 0;
  std::uint32_t checksum = kAdler32Start;
  std::uint32_t next_row = 0;
  const unsigned char* prior = nullptr;

  State() = default;
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  // The stream given room for `size` bytes. Only the bytes the compressor writes are ever read,
  // so the room is left unwritten: a picture whose stream is a small part of its bound keeps its
  // memory untouched past what it fills.
  void make_room(std::size_t size) {
    stream.resize_and_overwrite(size, [](char*, std::size_t room) { return room; });
  }

  // Compresses the input the stream holds. The output is taken a chunk at a time, as the common
  // writers take it: until the input is all taken, or with `finish` to the stream's end.
  std::expected<void, PngError> run(bool finish) {
    for (;;) {
      if (used == stream.size() &&
          !platform::try_allocating([&] { make_room(stream.size() < kIdatBytes ? kIdatBytes : stream.size() * 2); })) {
        return std::unexpected(PngError{PngErrorKind::Memory, "out of memory for PNG output"});
      }
      const std::size_t room = std::min(stream.size() - used, kIdatBytes - used % kIdatBytes);
      deflater->next_out = reinterpret_cast<unsigned char*>(stream.data() + used);
      deflater->avail_out = room;
      const FastestDeflate::Status status = deflater->run(finish);
      used += room - deflater->avail_out;
      if (file_bytes_for(used) > max_file_bytes) {
        return std::unexpected(PngError{PngErrorKind::Budget, "PNG output byte limit exceeded"});
      }
      if (status == FastestDeflate::Status::StreamEnd && finish) return {};
      if (!finish && deflater->avail_in == 0) return {};
      if (finish && deflater->avail_out != 0) {
        return std::unexpected(PngError{PngErrorKind::Corrupt, "PNG compression stopped before its end"});
      }
    }
  }
};

PngRowEncoder::PngRowEncoder(std::unique_ptr<State> state) : state_(std::move(state)) {}
PngRowEncoder::PngRowEncoder(PngRowEncoder&&) noexcept = default;
PngRowEncoder& PngRowEncoder::operator=(PngRowEncoder&&) noexcept = default;
PngRowEncoder::~PngRowEncoder() = default;

std::expected<PngRowEncoder, PngError> PngRowEncoder::start(std::uint32_t width, std::uint32_t height,
                                                            std::uint64_t max_file_bytes) {
  const auto bytes = checked_rgba8_byte_len(width, height);
  if (!bytes) return std::unexpected(PngError{PngErrorKind::Unsupported, bytes.error()});
  std::unique_ptr<State> state;
  if (!platform::try_allocating([&] { state = std::make_unique<State>(); })) {
    return std::unexpected(PngError{PngErrorKind::Memory, "out of memory for PNG output"});
  }
  State& s = *state;
  s.width = width;
  s.height = height;
  s.stride = static_cast<std::size_t>(width) * 4;
  s.max_file_bytes = max_file_bytes;
  // Rows of 8192 pixels or more, or 32768 rows or more, count as large whatever their size.
  s.data_bytes = s.stride < 32768 && height < 32768 ? (s.stride + 1) * std::uint64_t{height} : std::uint64_t{0xFFFFFFFFU};
  int window_bits = 15;
  if (s.data_bytes <= 16384) {
    unsigned half_window = 1U << (window_bits - 1);
    while (s.data_bytes + 262 <= half_window) {
      half_window >>= 1;
      --window_bits;
    }
  }
  if (window_bits == 8) window_bits = 9;
  // A first row alone has no row above for Up, Average and Paeth to look at; a one-pixel-wide
  // image has no left neighbour for Sub, Average and Paeth.
  if (width == 1) s.allowed &= ~(kAllowSub | kAllowAverage | kAllowPaeth);
  s.first_allowed = s.allowed;
  if (height == 1) s.first_allowed &= ~(kAllowUp | kAllowAverage | kAllowPaeth);
  if (s.first_allowed == 0) s.first_allowed = kAllowNone;
  // The common writers give filtered data its own strategy, and a one-pixel image, left
  // unfiltered, the default; at the fastest level both compress alike, as `FastestDeflate` does.
  // The compressor writes the bare deflate data; the zlib header and the checksum are written
  // here, the checksum taken in lanes as the rows are filtered, as the compressor would write them.
  // The system's compressor, set up as the one it stands for, gives the bound of its output.
  std::uint64_t bound = 0;
  {
    z_stream sizing{};
    if (const int status = deflateInit2(&sizing, Z_BEST_SPEED, Z_DEFLATED, -window_bits, 8, Z_DEFAULT_STRATEGY);
        status != Z_OK) {
      return std::unexpected(zlib_error(status, sizing));
    }
    bound = deflateBound(&sizing, s.data_bytes);
    deflateEnd(&sizing);
  }
  if (!platform::try_allocating([&] { s.deflater.emplace(window_bits); })) {
    return std::unexpected(PngError{PngErrorKind::Memory, "out of memory for PNG compression"});
  }
  if (!platform::try_allocating([&] {
        s.zeros.assign(s.stride, '\0');
        s.filtered.resize(s.stride + 1);
        s.make_room(std::clamp<std::uint64_t>(bound, 64, 1 << 20));
      })) {
    return std::unexpected(PngError{PngErrorKind::Memory, "out of memory for PNG output"});
  }
  // Deflate with the window's size; the check bits make the two bytes a multiple of 31, and the
  // level bits say "fastest" as zero.
  const unsigned header = (8U + (static_cast<unsigned>(window_bits - 8) << 4)) << 8;
  const unsigned checked_header = header + 31 - header % 31;
  s.stream[0] = static_cast<char>(checked_header >> 8);
  s.stream[1] = static_cast<char>(checked_header & 0xFF);
  s.used = 2;
  s.prior = reinterpret_cast<const unsigned char*>(s.zeros.data());
  return PngRowEncoder(std::move(state));
}

std::expected<void, PngError> PngRowEncoder::add_row(const unsigned char* row) {
  State& s = *state_;
  if (s.next_row == s.height) return std::unexpected(PngError{PngErrorKind::Unsupported, "PNG rows exceed its height"});
  auto* out = reinterpret_cast<unsigned char*>(s.filtered.data());
  filter_row(row, s.prior, s.stride, s.next_row == 0 ? s.first_allowed : s.allowed, out);
  s.checksum = adler32_update(s.checksum, std::string_view(s.filtered.data(), s.stride + 1));
  s.deflater->next_in = out;
  s.deflater->avail_in = s.stride + 1;
  if (auto ran = s.run(false); !ran) return ran;
  s.prior = row;
  ++s.next_row;
  return {};
}

std::expected<std::string, PngError> PngRowEncoder::finish() {
  State& s = *state_;
  if (s.next_row != s.height) {
    return std::unexpected(PngError{PngErrorKind::Unsupported, "PNG rows fall short of its height"});
  }
  s.deflater->next_in = nullptr;
  s.deflater->avail_in = 0;
  if (auto ended = s.run(true); !ended) return platform::forward_error(ended);
  std::string& stream = s.stream;
  stream.resize(s.used);
  unsigned char trailer[4];
  store_be<std::uint32_t>(trailer, s.checksum);
  if (!platform::try_allocating([&] { stream.append(reinterpret_cast<const char*>(trailer), sizeof trailer); })) {
    return std::unexpected(PngError{PngErrorKind::Memory, "out of memory for PNG output"});
  }
  if (file_bytes_for(stream.size()) > s.max_file_bytes) {
    return std::unexpected(PngError{PngErrorKind::Budget, "PNG output byte limit exceeded"});
  }
  if (s.data_bytes <= 16384) narrow_stream_window(reinterpret_cast<unsigned char*>(stream.data()), s.data_bytes);

  std::string file;
  if (!platform::try_reserve(file, file_bytes_for(stream.size()))) {
    return std::unexpected(PngError{PngErrorKind::Memory, "PNG output could not be allocated"});
  }
  static constexpr unsigned char kSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
  file.append(reinterpret_cast<const char*>(kSignature), sizeof kSignature);
  // Width, height, depth 8, colour type 6 (RGBA), compression, filter and interlace 0.
  unsigned char fields[13] = {};
  store_be<std::uint32_t>(fields, s.width);
  store_be<std::uint32_t>(fields + 4, s.height);
  fields[8] = 8;
  fields[9] = 6;
  append_chunk(file, "IHDR", std::string_view(reinterpret_cast<const char*>(fields), sizeof fields));
  for (std::size_t at = 0; at < stream.size(); at += kIdatBytes) {
    append_chunk(file, "IDAT", std::string_view(stream).substr(at, kIdatBytes));
  }
  append_chunk(file, "IEND", {});
  return file;
}

std::expected<std::string, PngError> encode_png_rgba8(std::uint32_t width, std::uint32_t height,
                                                     std::string_view pixels, std::uint64_t max_file_bytes) {
  const auto bytes = checked_rgba8_byte_len(width, height);
  if (!bytes) return std::unexpected(PngError{PngErrorKind::Unsupported, bytes.error()});
  if (pixels.size() != *bytes) {
    return std::unexpected(PngError{PngErrorKind::Unsupported, "pixel byte count differs from width x height x 4"});
  }
  auto encoder = PngRowEncoder::start(width, height, max_file_bytes);
  if (!encoder) return platform::forward_error(encoder);
  const std::size_t stride = static_cast<std::size_t>(width) * 4;
  const auto* rows = reinterpret_cast<const unsigned char*>(pixels.data());
  for (std::uint32_t y = 0; y < height; ++y) {
    if (auto added = encoder->add_row(rows + y * stride); !added) return platform::forward_error(added);
  }
  return encoder->finish();
}

}  // namespace norvex::core
