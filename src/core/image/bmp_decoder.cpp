#include "core/image/bmp_decoder.hpp"

#include <array>
#include <bit>
#include <cstring>

#include "platform/forward_error.hpp"

namespace norvex::core {
namespace {

constexpr std::uint32_t kRgb = 0;
constexpr std::uint32_t kRle8 = 1;
constexpr std::uint32_t kRle4 = 2;
constexpr std::uint32_t kBitFields = 3;
constexpr std::uint32_t kAlphaBitFields = 6;

std::uint32_t bmp_le32(std::string_view b, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24);
}
std::uint16_t bmp_le16(std::string_view b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) |
                                    (static_cast<unsigned>(static_cast<unsigned char>(b[at + 1])) << 8));
}

struct BmpHeader {
  std::uint32_t offset = 0;
  std::uint32_t info_size = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool top_down = false;
  std::uint16_t bits = 0;
  std::uint32_t compression = 0;
  std::uint32_t colours_used = 0;
  std::array<std::uint32_t, 4> masks{};  // red, green, blue, alpha
};

// The file and info header fields that give the picture's size.
std::expected<BmpHeader, std::string> read_size_fields(std::string_view file) {
  if (file.size() < 14 + 40 || file[0] != 'B' || file[1] != 'M') return std::unexpected("BMP header truncated");
  BmpHeader h;
  h.offset = bmp_le32(file, 10);
  h.info_size = bmp_le32(file, 14);
  if (h.info_size < 40 || h.info_size > file.size() - 14) return std::unexpected("BMP info header unsupported");
  const auto width = static_cast<std::int32_t>(bmp_le32(file, 18));
  const auto height = static_cast<std::int32_t>(bmp_le32(file, 22));
  if (width <= 0 || height == 0 || height == INT32_MIN) return std::unexpected("BMP dimensions invalid");
  h.width = static_cast<std::uint32_t>(width);
  h.top_down = height < 0;
  h.height = static_cast<std::uint32_t>(height < 0 ? -height : height);
  return h;
}

// The whole header: the size, then the plane count, the pixel form and the masks.
std::expected<BmpHeader, std::string> read_header(std::string_view file) {
  auto size = read_size_fields(file);
  if (!size) return size;
  BmpHeader h = *size;
  if (bmp_le16(file, 26) != 1) return std::unexpected("BMP plane count is not 1");
  h.bits = bmp_le16(file, 28);
  h.compression = bmp_le32(file, 30);
  h.colours_used = bmp_le32(file, 46);
  const bool fields = h.compression == kBitFields || h.compression == kAlphaBitFields;
  const bool known = (h.compression == kRgb && (h.bits == 1 || h.bits == 4 || h.bits == 8 || h.bits == 16 ||
                                                h.bits == 24 || h.bits == 32)) ||
                     (h.compression == kRle8 && h.bits == 8) || (h.compression == kRle4 && h.bits == 4) ||
                     (fields && (h.bits == 16 || h.bits == 32));
  if (!known) return std::unexpected("BMP compression or bit depth unsupported");
  if ((h.compression == kRle8 || h.compression == kRle4) && h.top_down) {
    return std::unexpected("BMP run-length picture stored top-down");
  }
  if (fields) {
    // The masks follow a 40-byte header, or sit inside a longer one.
    const std::size_t count = h.compression == kAlphaBitFields || h.info_size >= 56 ? 4 : 3;
    if (14 + 40 + count * 4 > file.size()) return std::unexpected("BMP bit-field masks truncated");
    for (std::size_t i = 0; i < count; ++i) h.masks[i] = bmp_le32(file, 14 + 40 + i * 4);
    if (h.info_size < 56 && h.compression != kAlphaBitFields) h.masks[3] = 0;
  } else if (h.bits == 16) {
    h.masks = {0x7C00, 0x03E0, 0x001F, 0};
  }
  return h;
}

struct BmpPalette {
  std::array<std::array<unsigned char, 4>, 256> entries{};  // R, G, B, A
  std::size_t count = 0;
};

std::expected<BmpPalette, std::string> read_palette(std::string_view file, const BmpHeader& h) {
  BmpPalette p;
  if (h.bits > 8) return p;
  const std::size_t full = std::size_t{1} << h.bits;
  const std::size_t wanted = h.colours_used == 0 || h.colours_used > full ? full : h.colours_used;
  const std::size_t start = 14 + static_cast<std::size_t>(h.info_size);
  // A palette shorter than declared keeps what the file holds before the pixels.
  const std::size_t end = h.offset > start && h.offset <= file.size() ? h.offset : file.size();
  const std::size_t available = end > start ? (end - start) / 4 : 0;
  p.count = wanted < available ? wanted : available;
  if (p.count == 0) return std::unexpected("BMP palette missing");
  for (std::size_t i = 0; i < p.count; ++i) {
    const std::size_t at = start + i * 4;
    p.entries[i] = {static_cast<unsigned char>(file[at + 2]), static_cast<unsigned char>(file[at + 1]),
                    static_cast<unsigned char>(file[at]), 255};
  }
  return p;
}

// A channel of a bit-field pixel scaled to 8 bits.
unsigned char mask_channel(std::uint32_t value, std::uint32_t mask) {
  if (mask == 0) return 0;
  const int shift = std::countr_zero(mask);
  const int width = std::popcount(mask >> shift);
  const std::uint32_t v = (value & mask) >> shift;
  if (width >= 8) return static_cast<unsigned char>(v >> (width - 8));
  const std::uint32_t max = (1U << width) - 1;
  return static_cast<unsigned char>((v * 255 + max / 2) / max);
}

void put_rgba(unsigned char* at, unsigned char r, unsigned char g, unsigned char b, unsigned char a) {
  at[0] = r;
  at[1] = g;
  at[2] = b;
  at[3] = a;
}

void put_index(unsigned char* at, const BmpPalette& p, std::size_t index) {
  if (index >= p.count) index = 0;  // an index past the palette takes its first colour
  const auto& e = p.entries[index];
  put_rgba(at, e[0], e[1], e[2], e[3]);
}

// The alpha of a 32-bit pixel value as the picture's form reads it.
unsigned char alpha_of(const BmpHeader& h, std::uint32_t v) {
  if (h.compression == kRgb) return static_cast<unsigned char>(v >> 24);
  return h.masks[3] != 0 ? mask_channel(v, h.masks[3]) : 255;
}

// Whether any pixel of an uncompressed 32-bit picture has alpha; looked at before the rows are
// handed out, so that a picture without any can be made opaque row by row.
bool any_alpha(std::string_view file, const BmpHeader& h, std::uint64_t stride) {
  for (std::uint32_t row = 0; row < h.height; ++row) {
    const std::string_view line = file.substr(h.offset + row * stride, stride);
    for (std::uint32_t x = 0; x < h.width; ++x) {
      if (alpha_of(h, bmp_le32(line, std::size_t{x} * 4)) != 0) return true;
    }
  }
  return false;
}

std::expected<void, std::string> decode_plain(std::string_view file, const BmpHeader& h, const BmpPalette& palette,
                                              RasterTarget& target) {
  const std::uint64_t stride = ((std::uint64_t{h.bits} * h.width + 31) / 32) * 4;
  if (h.offset > file.size() || stride * h.height > file.size() - h.offset) {
    return std::unexpected("BMP pixel data truncated");
  }
  const bool has_alpha = h.bits == 32 && (h.compression == kRgb || h.masks[3] != 0);
  const bool opaque = has_alpha && !any_alpha(file, h, stride);
  for (std::uint32_t y = 0; y < h.height; ++y) {
    const std::uint32_t row = h.top_down ? y : h.height - 1 - y;
    const std::string_view line = file.substr(h.offset + row * stride, stride);
    unsigned char* out = target.row(y);
    for (std::uint32_t x = 0; x < h.width; ++x) {
      unsigned char* at = out + static_cast<std::size_t>(x) * 4;
      switch (h.bits) {
        case 1:
        case 4:
        case 8: {
          const std::uint64_t bit = std::uint64_t{x} * h.bits;
          const auto byte = static_cast<unsigned char>(line[bit / 8]);
          const unsigned shift = 8 - h.bits - static_cast<unsigned>(bit % 8);
          put_index(at, palette, (byte >> shift) & ((1U << h.bits) - 1));
          break;
        }
        case 16: {
          const std::uint32_t v = bmp_le16(line, std::size_t{x} * 2);
          put_rgba(at, mask_channel(v, h.masks[0]), mask_channel(v, h.masks[1]), mask_channel(v, h.masks[2]),
                   h.masks[3] != 0 ? mask_channel(v, h.masks[3]) : 255);
          break;
        }
        case 24: {
          const std::size_t i = std::size_t{x} * 3;
          put_rgba(at, static_cast<unsigned char>(line[i + 2]), static_cast<unsigned char>(line[i + 1]),
                   static_cast<unsigned char>(line[i]), 255);
          break;
        }
        default: {
          const std::uint32_t v = bmp_le32(line, std::size_t{x} * 4);
          const unsigned char a = opaque ? 255 : alpha_of(h, v);
          if (h.compression == kRgb) {
            put_rgba(at, static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 8),
                     static_cast<unsigned char>(v), a);
          } else {
            put_rgba(at, mask_channel(v, h.masks[0]), mask_channel(v, h.masks[1]), mask_channel(v, h.masks[2]), a);
          }
          break;
        }
      }
    }
    target.row_done(y);
  }
  return {};
}

// Run-length pictures are bottom-up; x and y here count from the bottom-left. Runs only ever
// move up the picture, so its rows are handed out one after another, bottom first.
std::expected<void, std::string> decode_runs(std::string_view file, const BmpHeader& h, const BmpPalette& palette,
                                             RasterTarget& target) {
  if (h.offset > file.size()) return std::unexpected("BMP pixel data truncated");
  const std::string_view data = file.substr(h.offset);
  const bool four = h.compression == kRle4;
  std::uint64_t x = 0;
  std::uint64_t y = 0;
  std::size_t i = 0;
  unsigned char* line = nullptr;  // the row of `line_y`, once one is written
  std::uint64_t line_y = 0;
  const auto finish_line = [&] {
    if (line != nullptr) target.row_done(static_cast<std::uint32_t>(h.height - 1 - line_y));
    line = nullptr;
  };
  const auto plot = [&](std::size_t index) {
    if (x < h.width && y < h.height) {
      if (line == nullptr || line_y != y) {
        finish_line();
        line = target.row(static_cast<std::uint32_t>(h.height - 1 - y));
        line_y = y;
      }
      put_index(line + x * 4, palette, index);
    }
    ++x;
  };
  while (i + 1 < data.size() && y < h.height) {
    const auto count = static_cast<unsigned char>(data[i]);
    const auto value = static_cast<unsigned char>(data[i + 1]);
    i += 2;
    if (count > 0) {
      // A run wider than the row is clipped at its end, never wrapped.
      const std::uint64_t n = x < h.width ? std::min<std::uint64_t>(count, h.width - x) : 0;
      for (std::uint64_t k = 0; k < n; ++k) plot(four ? (k % 2 == 0 ? value >> 4 : value & 0x0F) : value);
      x += count - n;
      continue;
    }
    if (value == 0) {  // end of line
      x = 0;
      ++y;
    } else if (value == 1) {  // end of picture
      break;
    } else if (value == 2) {  // delta
      if (i + 1 >= data.size()) break;
      x += static_cast<unsigned char>(data[i]);
      y += static_cast<unsigned char>(data[i + 1]);
      i += 2;
    } else {  // absolute run of `value` pixels, padded to a 16-bit boundary
      const std::size_t bytes = four ? (value + 1) / 2 : value;
      if (bytes > data.size() - i) return std::unexpected("BMP run-length data truncated");
      for (unsigned k = 0; k < value; ++k) {
        const auto b = static_cast<unsigned char>(data[i + (four ? k / 2 : k)]);
        if (x < h.width) {
          plot(four ? (k % 2 == 0 ? b >> 4 : b & 0x0F) : b);
        } else {
          ++x;
        }
      }
      i += bytes + (bytes % 2);
    }
  }
  finish_line();
  return {};
}

}  // namespace

std::expected<BmpSize, std::string> read_bmp_size(std::string_view file) {
  auto h = read_size_fields(file);
  if (!h) return platform::forward_error(h);
  return BmpSize{h->width, h->height};
}

bool bmp_rows_top_first(std::string_view file) {
  const auto h = read_header(file);
  return !h || (h->compression != kRle8 && h->compression != kRle4);
}

std::expected<void, std::string> decode_bmp_into(std::string_view file, RasterTarget& target) {
  auto h = read_header(file);
  if (!h) return platform::forward_error(h);
  if (auto begun = target.begin("BMP", h->width, h->height); !begun) return std::unexpected(std::move(begun.error().reason));
  auto palette = read_palette(file, *h);
  if (!palette) return platform::forward_error(palette);
  const bool runs = h->compression == kRle8 || h->compression == kRle4;
  return runs ? decode_runs(file, *h, *palette, target) : decode_plain(file, *h, *palette, target);
}

std::expected<Rgba8Image, std::string> decode_bmp_rgba8(std::string_view file, std::uint64_t max_decoded_bytes) {
  WholeRasterTarget target(max_decoded_bytes, true);
  if (auto done = decode_bmp_into(file, target); !done) return platform::forward_error(done);
  return std::move(target).take();
}

}  // namespace norvex::core
