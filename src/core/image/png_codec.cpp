#include "core/image/png_codec.hpp"

#include <png.h>
#include <zlib.h>

#if defined(__x86_64__) && defined(__GNUC__)
#include <cpuid.h>
#endif

#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "platform/fallible_alloc.hpp"
#include "core/image/checked_rgba8.hpp"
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

struct EncodeRun {
  char message[kMessageBytes];
  unsigned char* data;  // malloc'd; the caller frees it
  std::size_t size;
  std::size_t capacity;
  std::size_t limit;
  bool over_limit;
};

// The error pointer of both runs is their message buffer, their first member.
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

void write_bytes(png_structp png, png_bytep bytes, std::size_t count) {
  EncodeRun* run = static_cast<EncodeRun*>(png_get_io_ptr(png));
  if (count > run->limit - run->size) {
    run->over_limit = true;
    png_error(png, "PNG output byte limit exceeded");
  }
  if (count > run->capacity - run->size) {
    std::size_t capacity = run->capacity * 2;
    if (capacity < run->size + count) capacity = run->size + count;
    if (capacity < 4096) capacity = 4096;
    if (capacity > run->limit) capacity = run->limit;
    void* grown = std::realloc(run->data, capacity);
    if (grown == nullptr) png_error(png, "out of memory for PNG output");
    run->data = static_cast<unsigned char*>(grown);
    run->capacity = capacity;
  }
  std::memcpy(run->data + run->size, bytes, count);
  run->size += count;
}

void flush_nothing(png_structp) {}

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

// Plain: only 8-bit RGBA without interlace, read as stored. Otherwise any colour type, depth
// and interlace, expanded to 8-bit RGBA by the library's own transformations (palette and grey
// to RGB, transparency chunks to alpha, 16 bits stripped, an opaque alpha added where the file
// has none). 0 on success, 1 when the library failed (message in the run), 2 when its
// structures could not be made.
int run_decode(DecodeRun* run, unsigned char* pixels, png_uint_32 width, png_uint_32 height, bool plain) {
  png_structp png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, run->message, record_error, ignore_warning,
                                             &run->memory, capped_malloc, capped_free);
  if (png == nullptr) return 2;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return 2;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return 1;
  }
  png_set_read_fn(png, run, read_bytes);
  // Held to the header already checked: no larger image, no ancillary chunk buffer larger than
  // the file itself, and a bounded number of them.
  png_set_user_limits(png, width, height);
  png_set_chunk_malloc_max(png, run->size + 1);
  png_set_chunk_cache_max(png, 1000);
  png_read_info(png, info);
  png_uint_32 read_width = 0;
  png_uint_32 read_height = 0;
  int depth = 0;
  int colour = 0;
  int interlace = 0;
  png_get_IHDR(png, info, &read_width, &read_height, &depth, &colour, &interlace, nullptr, nullptr);
  if (read_width != width || read_height != height) png_error(png, "PNG header differs from the checked header");
  int passes = 1;
  if (plain) {
    if (depth != 8 || colour != PNG_COLOR_TYPE_RGBA || interlace != PNG_INTERLACE_NONE) {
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
  const std::size_t stride = static_cast<std::size_t>(width) * 4;
  for (int pass = 0; pass < passes; ++pass) {
    for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, pixels + y * stride, nullptr);
  }
  // The rest of the file up to IEND, with its checksums.
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return 0;
}

// The size of a filtered byte as the library's filter choice weighs it: the distance from zero
// with bytes from 128 up taken as negative.
inline unsigned weight(unsigned char v) {
  const unsigned char negated = static_cast<unsigned char>(-v);
  return v < negated ? v : negated;
}

// The filter the library would pick for one row of 4-byte pixels with every filter allowed
// (`allowed` as the PNG_FILTER_ flags it keeps for the image's size): the one whose filtered
// bytes weigh least, the earlier of None, Sub, Up, Average and Paeth on a tie. Choosing here in
// one pass and handing the library that single filter writes the same bytes as its own
// search, which filters each row five times over. The loop is kept free of branches so that it
// runs on vector lanes; where the processor has 256-bit integer lanes a second build of it uses
// them. Both builds work the same integers.
[[gnu::always_inline]] inline int choose_row_filter_in_lanes(const unsigned char* __restrict row,
                                                             const unsigned char* __restrict prior, std::size_t length,
                                                             int allowed) {
  constexpr std::size_t kBpp = 4;
  std::uint32_t none = 0, sub = 0, up = 0, average = 0, paeth = 0;
  for (std::size_t i = 0; i < kBpp && i < length; ++i) {
    const unsigned char x = row[i], b = prior[i];
    none += weight(x);
    sub += weight(x);
    up += weight(static_cast<unsigned char>(x - b));
    average += weight(static_cast<unsigned char>(x - (b >> 1)));
    paeth += weight(static_cast<unsigned char>(x - b));
  }
  // Every sum and distance of the predictors lies within -510..510, so they are worked in 16-bit
  // lanes, twice as many to a vector as in int.
  for (std::size_t i = kBpp; i < length; ++i) {
    const std::int16_t x = row[i], a = row[i - kBpp], b = prior[i], c = prior[i - kBpp];
    const std::int16_t pa = static_cast<std::int16_t>(std::abs(b - c)), pb = static_cast<std::int16_t>(std::abs(a - c)),
                       pc = static_cast<std::int16_t>(std::abs(a + b - 2 * c));
    const std::int16_t predicted = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
    none += weight(static_cast<unsigned char>(x));
    sub += weight(static_cast<unsigned char>(x - a));
    up += weight(static_cast<unsigned char>(x - b));
    average += weight(static_cast<unsigned char>(x - ((a + b) >> 1)));
    paeth += weight(static_cast<unsigned char>(x - predicted));
  }
  const std::pair<int, std::uint32_t> candidates[] = {
      {PNG_FILTER_SUB, sub}, {PNG_FILTER_UP, up}, {PNG_FILTER_AVG, average}, {PNG_FILTER_PAETH, paeth}};
  int best = PNG_FILTER_NONE;
  std::uint32_t least = none;
  for (const auto& [filter, sum] : candidates) {
    if ((allowed & filter) != 0 && sum < least) {
      best = filter;
      least = sum;
    }
  }
  return best;
}

#if defined(__x86_64__) && defined(__GNUC__)
[[gnu::target("avx2")]] int choose_row_filter_avx2(const unsigned char* __restrict row,
                                                   const unsigned char* __restrict prior, std::size_t length,
                                                   int allowed) {
  return choose_row_filter_in_lanes(row, prior, length, allowed);
}

// Whether the processor has AVX2 and the system keeps its registers: asked at the first encode
// rather than as every run of the program loads, since each question costs a trap where the
// program runs under a hypervisor.
bool has_avx2() {
  static const bool available = [] {
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid(1, &a, &b, &c, &d) == 0 || (c & bit_OSXSAVE) == 0 || (c & bit_AVX) == 0) return false;
    unsigned low = 0, high = 0;
    __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    if ((low & 0x6) != 0x6) return false;  // the SSE and AVX register states
    if (__get_cpuid_count(7, 0, &a, &b, &c, &d) == 0) return false;
    return (b & bit_AVX2) != 0;
  }();
  return available;
}
#endif

int choose_row_filter(const unsigned char* row, const unsigned char* prior, std::size_t length, int allowed) {
#if defined(__x86_64__) && defined(__GNUC__)
  if (has_avx2()) return choose_row_filter_avx2(row, prior, length, allowed);
#endif
  return choose_row_filter_in_lanes(row, prior, length, allowed);
}

int run_encode(EncodeRun* run, const unsigned char* pixels, png_uint_32 width, png_uint_32 height) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, run->message, record_error, ignore_warning);
  if (png == nullptr) return 2;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return 2;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return 1;
  }
  png_set_write_fn(png, run, write_bytes, flush_nothing);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, Z_BEST_SPEED);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
  png_write_info(png, info);
  const std::size_t stride = static_cast<std::size_t>(width) * 4;
  // The library searches the first row itself: its buffers for the filters that look at the row
  // above are made as that row is written, and a filter set before then would drop them. A
  // one-pixel-wide image keeps None and Up only (one row high: nothing follows the first).
  const int allowed = width == 1 ? (PNG_FILTER_NONE | PNG_FILTER_UP) : PNG_ALL_FILTERS;
  for (png_uint_32 y = 0; y < height; ++y) {
    const unsigned char* row = pixels + y * stride;
    if (y > 0) png_set_filter(png, PNG_FILTER_TYPE_BASE, choose_row_filter(row, row - stride, stride, allowed));
    png_write_row(png, row);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return 0;
}

std::uint32_t big_endian_32(std::string_view bytes, std::size_t at) {
  return (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) << 24) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 16) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 8) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3]));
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
  if (big_endian_32(file, 8) != 13 || file.substr(12, 4) != "IHDR") {
    return std::unexpected(PngError{PngErrorKind::Header, "PNG IHDR chunk missing or not 13 bytes"});
  }
  PngHeader header;
  header.width = big_endian_32(file, 16);
  header.height = big_endian_32(file, 20);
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
// The header checked, the pixels reserved once at their exact size, then one of the two runs.
std::expected<Rgba8Image, PngError> decode_checked(std::string_view file, std::uint64_t max_decoded_bytes,
                                                   bool plain_only) {
  auto header = read_png_header(file);
  if (!header) return platform::forward_error(header);
  if (plain_only && !is_plain_rgba8(*header)) {
    return std::unexpected(PngError{PngErrorKind::Unsupported, "PNG is not 8-bit RGBA without interlace"});
  }
  const auto bytes = checked_rgba8_byte_len(header->width, header->height);
  if (!bytes) return std::unexpected(PngError{PngErrorKind::Budget, bytes.error()});
  if (*bytes > max_decoded_bytes) {
    return std::unexpected(PngError{PngErrorKind::Budget, "PNG pixels exceed the decoded byte limit"});
  }
  Rgba8Image image;
  image.width = header->width;
  image.height = header->height;
  if (!platform::try_reserve(image.pixels, *bytes)) {
    return std::unexpected(PngError{PngErrorKind::Memory, "PNG pixel buffer could not be allocated"});
  }
  DecodeRun run{};
  run.data = reinterpret_cast<const unsigned char*>(file.data());
  run.size = file.size();
  run.memory.cap = static_cast<std::size_t>(kDecoderAllocationLimit);
  int status = 0;
  // The decode writes every pixel (all passes of an interlaced file together), so the buffer is
  // not cleared first; on a failure its bytes are dropped with it.
  image.pixels.resize_and_overwrite(static_cast<std::size_t>(*bytes), [&](char* pixels, std::size_t size) {
    status = run_decode(&run, reinterpret_cast<unsigned char*>(pixels), image.width, image.height, plain_only);
    return size;
  });
  if (status != 0) return std::unexpected(library_error(status, run.message));
  return image;
}

}  // namespace

std::expected<Rgba8Image, PngError> decode_png_rgba8(std::string_view file, std::uint64_t max_decoded_bytes) {
  return decode_checked(file, max_decoded_bytes, true);
}

std::expected<Rgba8Image, PngError> decode_png_to_rgba8(std::string_view file, std::uint64_t max_decoded_bytes) {
  return decode_checked(file, max_decoded_bytes, false);
}

std::expected<std::string, PngError> encode_png_rgba8(std::uint32_t width, std::uint32_t height,
                                                     std::string_view pixels, std::uint64_t max_file_bytes) {
  const auto bytes = checked_rgba8_byte_len(width, height);
  if (!bytes) return std::unexpected(PngError{PngErrorKind::Unsupported, bytes.error()});
  if (pixels.size() != *bytes) {
    return std::unexpected(PngError{PngErrorKind::Unsupported, "pixel byte count differs from width x height x 4"});
  }
  EncodeRun run{};
  run.limit = static_cast<std::size_t>(max_file_bytes < SIZE_MAX ? max_file_bytes : SIZE_MAX);
  const int status = run_encode(&run, reinterpret_cast<const unsigned char*>(pixels.data()), width, height);
  struct Release {
    unsigned char* data;
    ~Release() { std::free(data); }
  } release{run.data};
  if (status != 0) {
    if (run.over_limit) return std::unexpected(PngError{PngErrorKind::Budget, run.message});
    return std::unexpected(library_error(status, run.message));
  }
  std::string file;
  if (!platform::try_reserve(file, run.size)) {
    return std::unexpected(PngError{PngErrorKind::Memory, "PNG output could not be allocated"});
  }
  file.assign(reinterpret_cast<const char*>(run.data), run.size);
  return file;
}

}  // namespace norvex::core
