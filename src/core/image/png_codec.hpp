#pragma once

// PNG files of 8-bit RGBA pixels, read and written raw: no gamma, palette, depth or alpha
// transformation, so the decoded bytes are exactly the samples the file stores and a pixel
// digest taken over them is the file's own.

#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "core/image/raster_target.hpp"
#include "core/image/rgba8_image.hpp"

namespace norvex::core {

enum class PngErrorKind : std::uint8_t {
  Header,       // not a PNG signature followed by a 13-byte IHDR chunk
  Unsupported,  // a header other than 8-bit RGBA, compression 0, filter 0, no interlace
  Budget,       // the decoded pixels or the encoded file would pass the caller's byte limit
  Corrupt,      // the decoder refused the data (bad CRC, truncated or malformed stream)
  Memory,       // memory could not be had
};

struct PngError {
  PngErrorKind kind;
  std::string reason;  // the library's message where it gave one, else a fixed text
};

// The fields of the IHDR chunk.
struct PngHeader {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint8_t bit_depth = 0;
  std::uint8_t colour_type = 0;
  std::uint8_t compression = 0;
  std::uint8_t filter = 0;
  std::uint8_t interlace = 0;
};

// The signature and the IHDR chunk (length 13, type "IHDR") at the start of a PNG file, read
// without decoding anything.
std::expected<PngHeader, PngError> read_png_header(std::string_view file);

// Whether a header is the one form this codec reads: bit depth 8, colour type 6 (RGBA),
// compression 0, filter 0, interlace 0.
bool is_plain_rgba8(const PngHeader& header);


// Decodes a PNG file of plain RGBA8 pixels. The header is checked first (`read_png_header`,
// `is_plain_rgba8`, sides 1 to 16384 and width x height x 4 at most `max_decoded_bytes`), so
// the pixel buffer is reserved once at its exact size before the decoder runs, and the decoder
// itself is held to that header's size.
std::expected<Rgba8Image, PngError> decode_png_rgba8(std::string_view file, std::uint64_t max_decoded_bytes);

// Decodes a PNG file of any colour type, depth and interlace to straight-alpha RGBA8 (a file
// without alpha comes out opaque). Sides and decoded size are checked from the header before
// anything is reserved; the library is held to the header's size, its chunk buffers to the file
// size and all of its own allocations together to `kDecoderAllocationLimit`.
std::expected<Rgba8Image, PngError> decode_png_to_rgba8(std::string_view file, std::uint64_t max_decoded_bytes);
// The same conversion handed to `target` row by row, top first (an interlaced file in its
// passes, which a target that needs its rows in order refuses).
std::expected<void, PngError> decode_png_into(std::string_view file, RasterTarget& target);

// Encodes RGBA8 pixels (width x height x 4 bytes, rows top first) as a PNG file at the fastest
// compression level with every filter tried; a file that would pass `max_file_bytes` is
// refused with Budget. The rows go through a `PngRowEncoder`.
std::expected<std::string, PngError> encode_png_rgba8(std::uint32_t width, std::uint32_t height,
                                                     std::string_view pixels, std::uint64_t max_file_bytes);


// The PNG file of `encode_png_rgba8` made as the rows come, top first: each row is filtered and
// compressed as it is handed over, so the picture need not be held whole. The bytes are the same
// as those of the whole picture encoded at once, and so are the refusals, each given by the
// call where it arises (the output limit as the stream grows, and at its end).
class PngRowEncoder {
 public:
  // The sides checked as `encode_png_rgba8` checks them, the compressor made ready.
  static std::expected<PngRowEncoder, PngError> start(std::uint32_t width, std::uint32_t height,
                                                      std::uint64_t max_file_bytes);
  PngRowEncoder(PngRowEncoder&&) noexcept;
  PngRowEncoder& operator=(PngRowEncoder&&) noexcept;
  ~PngRowEncoder();

  // The next row, width x 4 bytes. The row handed before stays as it was until this call: it is
  // the row above, which the filters read.
  std::expected<void, PngError> add_row(const unsigned char* row);
  // Once every row is handed over: the whole file.
  std::expected<std::string, PngError> finish();

 private:
  struct State;
  explicit PngRowEncoder(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace norvex::core
