#include "core/image/png_plain_rows.hpp"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "core/adler32.hpp"
#include "core/bytes.hpp"
#include "core/inflate.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/memory.hpp"

namespace norvex::core {
namespace {

constexpr std::size_t kSignatureBytes = 8;
constexpr std::size_t kPixelBytes = 4;
// The inflated bytes of a batch of rows, as near as whole rows come to it.
constexpr std::size_t kBatchBytes = std::size_t{1} << 18;

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Where the run of IDAT chunks lies: from the first IDAT chunk up to the chunk that follows the
// last one, which is IEND.
struct ImageData {
  std::size_t first = 0;
  std::size_t end = 0;
};

// The chunks after IHDR walked to IEND, each checked whole (in the file, a name of letters, its
// checksum), with only ancillary chunks before the image data and none between it and IEND.
std::optional<ImageData> find_image_data(std::string_view file) {
  std::size_t at = kSignatureBytes;
  bool first_chunk = true;
  std::optional<ImageData> data;
  for (;;) {
    if (file.size() - at < 12) return std::nullopt;
    const std::uint32_t length = load_be<std::uint32_t>(file.data() + at);
    if (length > 0x7FFFFFFFU || file.size() - at - 12 < length) return std::nullopt;
    const std::string_view type = file.substr(at + 4, 4);
    for (char c : type) {
      if (!is_letter(c)) return std::nullopt;
    }
    const auto* named = reinterpret_cast<const Bytef*>(file.data() + at + 4);
    if (crc32(0L, named, 4 + length) != load_be<std::uint32_t>(file.data() + at + 8 + length)) return std::nullopt;
    const bool critical = type[0] >= 'A' && type[0] <= 'Z';
    if (first_chunk) {
      if (type != "IHDR") return std::nullopt;
      first_chunk = false;
    } else if (type == "IDAT") {
      if (!data) {
        data = ImageData{at, 0};
      } else if (data->end != 0) {
        return std::nullopt;  // a second run of image data
      }
    } else if (data && data->end == 0) {
      if (type != "IEND" || length != 0) return std::nullopt;
      data->end = at;
      return data;
    } else if (critical) {
      return std::nullopt;  // IHDR again, PLTE, IEND before the data, or one not known here
    }
    at += 12 + std::size_t{length};
  }
}

// The bytes of the IDAT chunks in turn, as the inflater asks for them.
class ImageDataBytes {
 public:
  ImageDataBytes(std::string_view file, ImageData data) : file_(file), at_(data.first), end_(data.end) {}

  // The data of the next chunk, empty when none is left (an IDAT chunk may be empty as well).
  std::optional<std::string_view> next() {
    if (at_ >= end_) return std::nullopt;
    const std::uint32_t length = load_be<std::uint32_t>(file_.data() + at_);
    const std::string_view data = file_.substr(at_ + 8, length);
    at_ += 12 + std::size_t{length};
    return data;
  }

 private:
  std::string_view file_;
  std::size_t at_;
  std::size_t end_;
};

struct Inflater {
  z_stream stream{};
  bool open = false;
  Inflater() = default;
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;
  ~Inflater() {
    if (open) inflateEnd(&stream);
  }
};

// The outcome of filling an output span from the stream.
enum class Filled : std::uint8_t { Full, Ended, Bad };

// Fills `out` completely from the stream, taking input chunk by chunk. Ended: the stream's final
// block ended first (or with the last byte); Bad: bad data, or no data left.
Filled fill_from_stream(Inflater& inflater, ImageDataBytes& bytes, unsigned char* out, std::size_t size, bool& ended) {
  z_stream& z = inflater.stream;
  z.next_out = out;
  z.avail_out = static_cast<uInt>(size);
  while (z.avail_out != 0) {
    if (z.avail_in == 0) {
      const auto chunk = bytes.next();
      if (!chunk) return Filled::Bad;
      z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(chunk->data()));
      z.avail_in = static_cast<uInt>(chunk->size());
      if (z.avail_in == 0) continue;
    }
    const int status = inflate(&z, Z_NO_FLUSH);
    if (status == Z_STREAM_END) {
      ended = true;
      return z.avail_out == 0 ? Filled::Full : Filled::Ended;
    }
    if (status != Z_OK && status != Z_BUF_ERROR) return Filled::Bad;
  }
  return Filled::Full;
}

// Bytes added lane by lane, carries kept inside each byte.
inline std::uint32_t add_bytes(std::uint32_t x, std::uint32_t y) {
  return ((x & 0x7F7F7F7FU) + (y & 0x7F7F7F7FU)) ^ ((x ^ y) & 0x80808080U);
}
// The floor of the mean of two bytes, lane by lane.
inline std::uint32_t mean_bytes(std::uint32_t x, std::uint32_t y) { return (x & y) + (((x ^ y) & 0xFEFEFEFEU) >> 1); }

inline std::uint32_t load_pixel(const unsigned char* at) {
  std::uint32_t v;
  std::memcpy(&v, at, 4);
  return v;
}
inline void store_pixel(unsigned char* at, std::uint32_t v) { std::memcpy(at, &v, 4); }

inline unsigned char paeth(unsigned char x, int a, int b, int c) {
  const int pa = b > c ? b - c : c - b;
  const int pb = a > c ? a - c : c - a;
  const int sum = a + b - 2 * c;
  const int pc = sum < 0 ? -sum : sum;
  const int predicted = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
  return static_cast<unsigned char>(x + predicted);
}

// Undoes the row's filter (0 to 4) in place; `prior` is the unfiltered row above (zeros above the
// first).
void unfilter_row(unsigned char filter, unsigned char* row, const unsigned char* prior, std::size_t length) {
  switch (filter) {
    case 1: {
      std::uint32_t left = 0;
      for (std::size_t i = 0; i < length; i += kPixelBytes) {
        left = add_bytes(load_pixel(row + i), left);
        store_pixel(row + i, left);
      }
      break;
    }
    case 2:
      for (std::size_t i = 0; i < length; ++i) row[i] = static_cast<unsigned char>(row[i] + prior[i]);
      break;
    case 3: {
      std::uint32_t left = 0;
      for (std::size_t i = 0; i < length; i += kPixelBytes) {
        left = add_bytes(load_pixel(row + i), mean_bytes(left, load_pixel(prior + i)));
        store_pixel(row + i, left);
      }
      break;
    }
    case 4:
      for (std::size_t i = 0; i < kPixelBytes; ++i) row[i] = static_cast<unsigned char>(row[i] + prior[i]);
      for (std::size_t i = kPixelBytes; i < length; ++i) {
        row[i] = paeth(row[i], row[i - kPixelBytes], prior[i], prior[i - kPixelBytes]);
      }
      break;
    default: break;  // None
  }
}

// A picture's rows inflated in one call into room of their whole size, for a stream that names
// the largest window: the whole-buffer inflater copies the repeats in a picture's rows many bytes
// at a time, where the streaming one copies them byte by byte. It vouches for a stream only when
// the stream holds exactly the rows, its checksum right and in the last bytes of the image data,
// and every row's filter type is known; the rows are then handed over as the streaming read hands
// them. For anything else it hands over nothing and the caller reads the stream as before, so
// that what is refused, cut short or told stays as it was.
bool read_whole_stream(std::string_view file, ImageData data, std::uint32_t width, std::uint32_t height,
                       RasterTarget& target) {
  std::size_t chunks = 0;
  std::size_t compressed = 0;
  std::string_view stream;
  ImageDataBytes counting(file, data);
  while (const auto chunk = counting.next()) {
    if (chunk->empty()) continue;
    ++chunks;
    compressed += chunk->size();
    stream = *chunk;
  }
  // The stream lies across chunks: joined once, as the inflater takes it whole.
  std::unique_ptr<char[]> joined;
  if (chunks > 1) {
    if (!platform::try_allocating([&] { joined = std::make_unique_for_overwrite<char[]>(compressed); })) return false;
    ImageDataBytes joining(file, data);
    std::size_t at = 0;
    while (const auto chunk = joining.next()) {
      std::memcpy(joined.get() + at, chunk->data(), chunk->size());
      at += chunk->size();
    }
    stream = std::string_view(joined.get(), compressed);
  }
  const std::size_t stride = std::size_t{width} * kPixelBytes;
  const std::size_t line = stride + 1;
  // The rows and the zeros above the first, given back to the system when the picture is read.
  auto rows = platform::SystemPages::take(line * height + stride);
  if (!rows) return false;
  unsigned char* const first = rows->data() + stride;
  const std::size_t wanted = line * height;
  const auto inflated = inflate_zlib_whole(stream, first, wanted);
  if (!inflated || inflated->made != wanted || inflated->taken != stream.size()) return false;
  for (std::size_t at = 0; at < wanted; at += line) {
    if (first[at] > 4) return false;
  }
  const unsigned char* above = rows->data();
  unsigned char* at = first;
  for (std::uint32_t y = 0; y < height; ++y, at += line) {
    unsigned char* row = at + 1;
    unfilter_row(at[0], row, above, stride);
    target.put_row(y, row, stride);
    above = row;
  }
  return true;
}

}  // namespace

PlainRowsOutcome read_plain_rgba8_rows(std::string_view file, std::uint32_t width, std::uint32_t height,
                                       RasterTarget& target, std::uint64_t whole_stream_bytes) {
  const auto data = find_image_data(file);
  if (!data) return PlainRowsOutcome::Declined;
  ImageDataBytes bytes(file, *data);

  // The zlib header, which may lie across chunks: deflate with a window of at most 32 KiB, no
  // preset dictionary. The stream is inflated raw with the window it names, as it would be read
  // whole, and its checksum taken here.
  unsigned char header[2];
  std::size_t have = 0;
  std::string_view chunk;
  while (have < 2) {
    if (chunk.empty()) {
      const auto next = bytes.next();
      if (!next) return PlainRowsOutcome::Declined;
      chunk = *next;
      continue;
    }
    header[have++] = static_cast<unsigned char>(chunk[0]);
    chunk.remove_prefix(1);
  }
  if ((header[0] & 0x0F) != 8 || (header[0] >> 4) > 7 || (header[0] * 256U + header[1]) % 31 != 0 ||
      (header[1] & 0x20) != 0) {
    return PlainRowsOutcome::Declined;
  }
  if ((header[0] >> 4) == 7 && !target.reduced_size() &&
      std::uint64_t{width} * kPixelBytes * height <= whole_stream_bytes &&
      read_whole_stream(file, *data, width, height, target)) {
    return PlainRowsOutcome::Read;
  }
  Inflater inflater;
  if (inflateInit2(&inflater.stream, -((header[0] >> 4) + 8)) != Z_OK) return PlainRowsOutcome::Declined;
  inflater.open = true;
  inflater.stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(chunk.data()));
  inflater.stream.avail_in = static_cast<uInt>(chunk.size());

  // The rows are inflated many at a time, each with its filter type byte before it, into two
  // batches taken in turn: the inflater then seldom leaves its fast loop at the end of its output
  // and keeps a copy of only the last part of each batch as its window. A row is unfiltered in
  // place and handed over where it lies; the row above the first of a batch is the last of the
  // other, which is kept until that first row is taken.
  //
  // The inflater holds a match to the window only where it reaches back past what the same call
  // has written. No match reaches past a window of the largest size, so there the batches read
  // what rows a row at a time would; a stream that names a narrower window is read as before, a
  // row at a time and its filter type byte alone, so that one whose matches reach past it is
  // still found out.
  const bool narrow_window = (header[0] >> 4) < 7;
  const std::size_t stride = std::size_t{width} * kPixelBytes;
  const std::size_t line = stride + 1;
  const std::size_t batch_rows =
      narrow_window ? 1 : std::min<std::size_t>(std::max<std::size_t>(kBatchBytes / line, 1), height);
  std::unique_ptr<unsigned char[]> batches[2];
  std::unique_ptr<unsigned char[]> zeros;
  if (!platform::try_allocating([&] {
        for (auto& batch : batches) batch.reset(new unsigned char[batch_rows * line]);
        zeros.reset(new unsigned char[stride]());
      })) {
    return PlainRowsOutcome::Declined;
  }
  const unsigned char* above = zeros.get();

  std::uint32_t checksum = kAdler32Start;
  bool ended = false;
  z_stream& z = inflater.stream;
  // Fills `size` bytes at `out`, adding the bytes it filled to `got`.
  const auto fill = [&](unsigned char* out, std::size_t size, std::size_t& got) {
    if (ended) return Filled::Ended;
    const Filled filled = fill_from_stream(inflater, bytes, out, size, ended);
    got += size - z.avail_out;
    return filled;
  };
  for (std::uint32_t y = 0, batch = 0; y < height; batch ^= 1) {
    const std::size_t rows = std::min<std::size_t>(batch_rows, height - y);
    unsigned char* at = batches[batch].get();
    const std::size_t wanted = rows * line;
    std::size_t got = 0;
    Filled filled = Filled::Full;
    if (narrow_window) {
      filled = fill(at, 1, got);
      if (filled == Filled::Full) filled = fill(at + 1, stride, got);
    } else {
      filled = fill(at, wanted, got);
    }
    // Not even the first row's filter type byte, or a stream of no more than that.
    if (y == 0 && (got == 0 || (ended && got <= 1))) return PlainRowsOutcome::Declined;
    if (filled != Filled::Full || (ended && y + rows < height)) return PlainRowsOutcome::CutShort;
    checksum = adler32_update(checksum, std::string_view(reinterpret_cast<const char*>(at), wanted));
    for (std::size_t r = 0; r < rows; ++r, ++y, at += line) {
      const unsigned char filter = at[0];
      if (filter > 4) return PlainRowsOutcome::CutShort;
      unsigned char* row = at + 1;
      unfilter_row(filter, row, above, stride);
      target.put_row(y, row, stride);
      above = row;
    }
  }

  // The stream ends with the last row, and its checksum follows as the last bytes of the data.
  if (!ended) {
    unsigned char beyond = 0;
    if (fill_from_stream(inflater, bytes, &beyond, 1, ended) != Filled::Ended) return PlainRowsOutcome::UnsoundEnd;
  }
  unsigned char trailer[4];
  std::size_t trailer_have = 0;
  for (;;) {
    while (z.avail_in != 0) {
      if (trailer_have == 4) return PlainRowsOutcome::UnsoundEnd;
      trailer[trailer_have++] = *z.next_in++;
      --z.avail_in;
    }
    const auto next = bytes.next();
    if (!next) break;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(next->data()));
    z.avail_in = static_cast<uInt>(next->size());
  }
  if (trailer_have != 4 || load_be<std::uint32_t>(trailer) != checksum) return PlainRowsOutcome::UnsoundEnd;
  return PlainRowsOutcome::Read;
}

}  // namespace norvex::core
