/*
 * Decodes GIF bytes held in memory by running giflib over a read callback. `read_gif_size` takes
 * the screen size straight from the header, and `decode_gif_into` gives that size to the target
 * before giflib is opened. It then walks the records up to the first image and writes that image's
 * visible pixels into the target's rows. `decode_gif_rgba8` is the same decode into a
 * whole-picture target. Failures return as text, and a scope guard closes the giflib handle.
 */
#include "core/image/gif_decoder.hpp"

#include <gif_lib.h>

#include <cstring>
#include <vector>

#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::core {
namespace {

// Borrows the file's bytes, which must outlive the giflib handle; `offset` never passes `size`, so
// the subtraction in the callback cannot wrap.
struct GifReader {
  const unsigned char* data;
  std::size_t size;
  std::size_t offset;
};

int read_gif_bytes(GifFileType* file, GifByteType* out, int count) {
  GifReader* reader = static_cast<GifReader*>(file->UserData);
  const std::size_t left = reader->size - reader->offset;
  // Near the end the count shrinks to what is left: asked for 100 with 30 remaining, it copies 30,
  // and giflib takes the short count as a failed read.
  const std::size_t n = count < 0 ? 0 : (static_cast<std::size_t>(count) < left ? static_cast<std::size_t>(count) : left);
  std::memcpy(out, reader->data + reader->offset, n);
  reader->offset += n;
  return static_cast<int>(n);
}

std::string gif_error(int code) {
  // giflib gives null for a code it does not know, and a string cannot be built from null.
  const char* text = GifErrorString(code);
  return text != nullptr ? std::string(text) : std::string("GIF data unreadable");
}

// A returned error text is built before this destructor runs, so `file->Error` is still readable
// in the return statements.
struct GifCloser {
  GifFileType* file;
  ~GifCloser() {
    if (file != nullptr) {
      int ignored = 0;
      DGifCloseFile(file, &ignored);
    }
  }
};

}  // namespace

std::expected<GifSize, std::string> read_gif_size(std::string_view file) {
  if (file.size() < 10 || (file.substr(0, 6) != "GIF87a" && file.substr(0, 6) != "GIF89a")) {
    return std::unexpected("GIF header missing");
  }
  const auto le16 = [&](std::size_t at) {
    // The unsigned cast keeps bytes from 0x80 up from sign-extending; 0x40 0x01 gives 0x40 | 0x100
    // = 320.
    return static_cast<std::uint32_t>(static_cast<unsigned char>(file[at])) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(file[at + 1])) << 8);
  };
  return GifSize{le16(6), le16(8)};
}

std::expected<void, std::string> decode_gif_into(std::string_view bytes, RasterTarget& target) {
  auto size = read_gif_size(bytes);
  if (!size) return platform::forward_error(size);
  if (auto begun = target.begin("GIF", size->width, size->height); !begun) {
    return std::unexpected(std::move(begun.error().reason));
  }

  GifReader reader{reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), 0};
  int error = 0;
  GifCloser gif{DGifOpen(&reader, read_gif_bytes, &error)};
  if (gif.file == nullptr) return std::unexpected(gif_error(error));

  int transparent = -1;
  GifRecordType type = UNDEFINED_RECORD_TYPE;
  do {
    if (DGifGetRecordType(gif.file, &type) == GIF_ERROR) return std::unexpected(gif_error(gif.file->Error));
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif.file, &code, &block) == GIF_ERROR) return std::unexpected(gif_error(gif.file->Error));
      // The graphic control block ahead of the first frame names its transparent colour.
      if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4 && (block[1] & 1) != 0) {
        transparent = block[4];
      }
      // The remaining sub-blocks must be read through to null, or the next record type would be
      // taken from the middle of the extension.
      while (block != nullptr) {
        if (DGifGetExtensionNext(gif.file, &block) == GIF_ERROR) return std::unexpected(gif_error(gif.file->Error));
      }
    } else if (type == TERMINATE_RECORD_TYPE) {
      return std::unexpected("GIF holds no frame");
    }
  } while (type != IMAGE_DESC_RECORD_TYPE);

  if (DGifGetImageDesc(gif.file) == GIF_ERROR) return std::unexpected(gif_error(gif.file->Error));
  const GifImageDesc& frame = gif.file->Image;
  // A frame's own table wins over the screen's; giflib owns both, so the pointer holds only while
  // the handle is open.
  const ColorMapObject* colours = frame.ColorMap != nullptr ? frame.ColorMap : gif.file->SColorMap;
  if (colours == nullptr) return std::unexpected("GIF frame has no colour table");
  if (frame.Width <= 0 || frame.Height <= 0 || frame.Left < 0 || frame.Top < 0) {
    return std::unexpected("GIF frame size invalid");
  }
  if (frame.Interlace && target.needs_rows_in_order()) return std::unexpected("GIF interlaced frame cannot be read in row order");

  std::vector<GifPixelType> line;
  if (!platform::try_reserve(line, static_cast<std::uint64_t>(frame.Width))) {
    return std::unexpected("GIF line buffer could not be allocated");
  }
  line.resize(static_cast<std::size_t>(frame.Width));

  // Interlaced frames store rows in four passes.
  static constexpr int kStart[4] = {0, 4, 2, 1};
  static constexpr int kStep[4] = {8, 8, 4, 2};
  const int passes = frame.Interlace ? 4 : 1;
  for (int pass = 0; pass < passes; ++pass) {
    const int first = frame.Interlace ? kStart[pass] : 0;
    const int step = frame.Interlace ? kStep[pass] : 1;
    // For ten interlaced rows the order is 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9.
    for (int row = first; row < frame.Height; row += step) {
      if (DGifGetLine(gif.file, line.data(), frame.Width) == GIF_ERROR) {
        return std::unexpected(gif_error(gif.file->Error));
      }
      const std::int64_t y = std::int64_t{frame.Top} + row;
      // The line is read before this test because the compressed data is sequential, and a later
      // interlace pass can return to rows on the screen.
      if (y >= size->height) continue;  // a frame reaching past the screen is clipped
      unsigned char* out = target.row(static_cast<std::uint32_t>(y));
      for (int col = 0; col < frame.Width; ++col) {
        const std::int64_t x = std::int64_t{frame.Left} + col;
        if (x >= size->width) break;
        const int index = line[static_cast<std::size_t>(col)];
        // Skipped pixels keep what the target's row already held, which is why `decode_gif_rgba8`
        // asks for a cleared buffer.
        if (index == transparent || index >= colours->ColorCount) continue;
        const GifColorType& c = colours->Colors[index];
        unsigned char* at = out + static_cast<std::size_t>(x) * 4;
        at[0] = c.Red;
        at[1] = c.Green;
        at[2] = c.Blue;
        at[3] = 255;
      }
      target.row_done(static_cast<std::uint32_t>(y));
    }
  }
  return {};
}

std::expected<Rgba8Image, std::string> decode_gif_rgba8(std::string_view bytes, std::uint64_t max_decoded_bytes) {
  WholeRasterTarget target(max_decoded_bytes, true);
  if (auto done = decode_gif_into(bytes, target); !done) return platform::forward_error(done);
  return std::move(target).take();
}

}  // namespace norvex::core
