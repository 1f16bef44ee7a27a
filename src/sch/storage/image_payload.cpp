/*
 * Recognises image formats by their leading bytes, reads pixel sizes out of raw headers, and
 * splits an embedded payload into a leading bitmap, a class name and a native image.
 * decode_embedded_image_payload validates the bitmap header, takes its declared size as the place
 * where the class name starts, and accepts the native part only if its bytes agree with that
 * class. make_embedded_image wraps the outcome in a shared object and keeps the payload even when
 * decoding fails. sniff_image_format is a separate path that yields just width and height.
 */
#include "sch/storage/image_payload.hpp"

#include <pugixml.hpp>

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "core/bytes.hpp"
#include "core/checked_arithmetic.hpp"
#include "platform/forward_error.hpp"

namespace norvex::sch {
namespace {

// Goes through uint8_t because char may be signed: 0xFF would otherwise turn into -1 and miss
// comparisons such as marker == 0xFF. The caller must keep i inside the view.
std::uint8_t byte_at(std::string_view b, std::size_t i) { return static_cast<std::uint8_t>(b[i]); }

// Numbers at offsets the caller has checked.
template <class T>
T le(std::string_view b, std::size_t i) {
  return core::load_le<T>(b.data() + i);
}
template <class T>
T be(std::string_view b, std::size_t i) {
  return core::load_be<T>(b.data() + i);
}
// Cutting the view to three bytes keeps the byte that follows out of the 32-bit result.
std::uint32_t le24(std::string_view b, std::size_t i) { return core::read_le_zero_padded<std::uint32_t>(b.substr(i, 3), 0); }

// The size is compared before the subtraction, so b.size() - at cannot wrap. Any offset may be
// passed; past the end the answer is false.
bool starts_with_bytes(std::string_view b, std::size_t at, std::string_view prefix) {
  return b.size() >= at && b.size() - at >= prefix.size() && b.substr(at, prefix.size()) == prefix;
}

bool is_svg_blank(std::uint8_t c) { return c == 0x09 || c == 0x0A || c == 0x0C || c == 0x0D || c == 0x20; }

// Strict check: besides bad continuation bytes it rejects overlong forms, surrogates and values
// above 0x10FFFF. The bytes C0 80, for example, decode to 0, below the two-byte minimum of 0x80,
// and are refused. An empty string is valid.
bool is_valid_utf8(std::string_view text) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    std::uint8_t c = byte_at(text, i);
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t length = 0;
    std::uint32_t low = 0;
    std::uint32_t value = 0;
    if ((c & 0xE0) == 0xC0) {
      length = 2, low = 0x80, value = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      length = 3, low = 0x800, value = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      length = 4, low = 0x10000, value = c & 0x07;
    } else {
      return false;
    }
    if (n - i < length) return false;
    for (std::size_t k = 1; k < length; ++k) {
      std::uint8_t d = byte_at(text, i + k);
      if ((d & 0xC0) != 0x80) return false;
      value = (value << 6) | (d & 0x3F);
    }
    if (value < low || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

// An SVG document as the image code accepts it: UTF-8, well-formed XML without a document
// type declaration (a DTD could declare entities that expand without bound), root "svg".
bool parse_svg_document(std::string_view bytes, pugi::xml_document& doc) {
  if (!is_valid_utf8(bytes)) return false;
  // parse_default leaves a document type declaration out of the tree without an error, so
  // parse_doctype is added to make it visible to the loop below.
  pugi::xml_parse_result result =
      doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default | pugi::parse_doctype, pugi::encoding_utf8);
  if (!result) return false;
  for (pugi::xml_node node : doc.children()) {
    if (node.type() == pugi::node_doctype) return false;
  }
  // The name is compared as written, so a prefixed root such as svg:svg is refused.
  return std::strcmp(doc.document_element().name(), "svg") == 0;
}

constexpr double kMaxPixelExtent = 4294967295.0;

// The range is checked before the cast, because converting a double that does not fit the integer
// type is undefined. The fraction is dropped: 12.9 gives 12, and 0.5 gives 0, which still counts
// as a valid extent.
std::optional<std::uint32_t> truncate_extent(double value) {
  if (!std::isfinite(value) || value < 0.0 || value > kMaxPixelExtent) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

// "210mm", " 12.5px": digits, optionally a point and more digits; any unit after is ignored.
std::optional<std::uint32_t> parse_svg_length(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && is_svg_blank(byte_at(text, i))) ++i;
  std::size_t start = i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  if (i == start) return std::nullopt;
  // A point counts only with a digit behind it, so "12.px" is read as 12. A leading point or sign
  // has already failed the digit test above.
  if (i + 1 < text.size() && text[i] == '.' && text[i + 1] >= '0' && text[i + 1] <= '9') {
    ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  }
  double value = 0;
  // Parsing stops where the scan stopped, so an exponent is not taken in: "1e3" gives 1.
  auto [end, ec] = std::from_chars(text.data() + start, text.data() + i, value);
  if (ec != std::errc{} || end != text.data() + i) return std::nullopt;
  return truncate_extent(value);
}

// A decimal number as a viewBox writes it, an explicit "+" sign included.
std::optional<double> parse_decimal(std::string_view text) {
  // from_chars accepts no leading plus, so one is removed here. "+-5" keeps its plus and fails in
  // from_chars; stripping it would let the text pass as -5.
  if (text.size() > 1 && text[0] == '+' && text[1] != '-' && text[1] != '+') text.remove_prefix(1);
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  // The end test refuses trailing text such as "10px", and isfinite refuses "inf" and "nan", which
  // from_chars accepts.
  if (ec != std::errc{} || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// Splits at blanks and commas, where a run of them counts as one separator, and needs exactly four
// numbers: "0 0 24.9,16" gives 24 by 16. The first two are parsed only to refuse a malformed box
// and may be negative; width and height may not.
std::optional<std::pair<std::uint32_t, std::uint32_t>> svg_view_box_size(std::string_view text) {
  std::vector<std::string_view> pieces;
  std::size_t i = 0;
  while (i < text.size()) {
    auto is_separator = [](char c) { return is_svg_blank(static_cast<std::uint8_t>(c)) || c == ','; };
    while (i < text.size() && is_separator(text[i])) ++i;
    std::size_t start = i;
    while (i < text.size() && !is_separator(text[i])) ++i;
    if (i > start) pieces.push_back(text.substr(start, i - start));
  }
  if (pieces.size() != 4) return std::nullopt;
  if (!parse_decimal(pieces[0]) || !parse_decimal(pieces[1])) return std::nullopt;
  auto width = parse_decimal(pieces[2]);
  auto height = parse_decimal(pieces[3]);
  if (!width || !height) return std::nullopt;
  auto w = truncate_extent(*width);
  auto h = truncate_extent(*height);
  if (!w || !h) return std::nullopt;
  return std::pair{*w, *h};
}

std::optional<std::pair<std::uint32_t, std::uint32_t>> svg_size(std::string_view bytes) {
  pugi::xml_document doc;
  if (!parse_svg_document(bytes, doc)) return std::nullopt;
  pugi::xml_node root = doc.document_element();
  pugi::xml_attribute width = root.attribute("width");
  pugi::xml_attribute height = root.attribute("height");
  // The two attributes count only as a pair. If either is absent or unreadable, such as "auto",
  // both sizes come from the viewBox.
  if (width && height) {
    auto w = parse_svg_length(width.value());
    auto h = parse_svg_length(height.value());
    if (w && h) return std::pair{*w, *h};
  }
  pugi::xml_attribute view_box = root.attribute("viewBox");
  if (!view_box) return std::nullopt;
  return svg_view_box_size(view_box.value());
}

// Searches the first directory of a TIFF for tags 256 (width) and 257 (height). The view must not
// be empty, since the first byte is read for the byte order before the length check;
// sniff_image_format has matched four bytes by then.
std::optional<std::pair<std::uint32_t, std::uint32_t>> tiff_size(std::string_view b) {
  const std::size_t n = b.size();
  const bool little = byte_at(b, 0) == 0x49;
  auto u16 = [&](std::uint64_t at) { return little ? le<std::uint16_t>(b, at) : be<std::uint16_t>(b, at); };
  auto u32 = [&](std::uint64_t at) { return little ? le<std::uint32_t>(b, at) : be<std::uint32_t>(b, at); };
  if (n < 8) return std::nullopt;
  // Held in 64 bits so that an offset near 0xFFFFFFFF cannot wrap past the bounds checks. Five
  // entries at offset 8 need 8 + 2 + 12 * 5 = 70 bytes.
  const std::uint64_t directory = u32(4);
  if (directory + 2 > n) return std::nullopt;
  const std::uint64_t count = u16(directory);
  if (count == 0 || directory + 2 + 12 * count > n) return std::nullopt;
  std::optional<std::uint32_t> width;
  std::optional<std::uint32_t> height;
  // If a tag occurs twice, the later entry wins.
  for (std::uint64_t k = 0; k < count; ++k) {
    const std::uint64_t entry = directory + 2 + 12 * k;
    const std::uint16_t tag = u16(entry);
    if (tag != 256 && tag != 257) continue;
    const std::uint16_t type = u16(entry + 2);
    if (u32(entry + 4) != 1) return std::nullopt;
    std::uint32_t value = 0;
    // Type 3 is a 16-bit value and type 4 a 32-bit one, both at the start of the value field. The
    // width matters in big-endian files: a 16-bit 800 read as 32 bits would come out as 800 *
    // 65536.
    if (type == 3) {
      value = u16(entry + 8);
    } else if (type == 4) {
      value = u32(entry + 8);
    } else {
      return std::nullopt;
    }
    (tag == 256 ? width : height) = value;
  }
  if (!width || !height || *width == 0 || *height == 0) return std::nullopt;
  return std::pair{*width, *height};
}

// Accepts C0 to CF except C4, C8 and CC, which lie in the same range but do not open a frame
// header.
bool is_start_of_frame(std::uint8_t marker) {
  switch (marker) {
    case 0xC0: case 0xC1: case 0xC2: case 0xC3: case 0xC5: case 0xC6: case 0xC7:
    case 0xC9: case 0xCA: case 0xCB: case 0xCD: case 0xCE: case 0xCF:
      return true;
    default:
      return false;
  }
}

// Starts behind the two-byte start-of-image marker and hops from segment to segment until a frame
// header turns up. End of image or start of scan ends the search without a size.
std::optional<std::pair<std::uint32_t, std::uint32_t>> jpeg_size(std::string_view b) {
  const std::size_t n = b.size();
  std::size_t i = 2;
  while (i < n) {
    const std::uint8_t marker = byte_at(b, i);
    // 0xFF introduces a marker and may be repeated as fill, so it is stepped over until the marker
    // code itself is reached.
    if (marker == 0xFF) {
      ++i;
      continue;
    }
    if (marker == 0xD9 || marker == 0xDA) return std::nullopt;
    // These markers stand alone without a length field; reading one would take the bytes of the
    // next marker for a length.
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
      ++i;
      continue;
    }
    if (i + 3 > n) return std::nullopt;
    // The length counts its own two bytes but not the marker code. With the code at 20 and a
    // length of 17, the next segment starts at 20 + 1 + 17 = 38.
    const std::size_t length = be<std::uint16_t>(b, i + 1);
    if (length < 2 || i + 1 + length > n) return std::nullopt;
    if (is_start_of_frame(marker)) {
      // Seven bytes cover length, precision, height and width, so the reads up to i + 7 stay
      // inside the segment checked above. Height is stored before width.
      if (length < 7) return std::nullopt;
      const std::uint32_t width = be<std::uint16_t>(b, i + 6);
      const std::uint32_t height = be<std::uint16_t>(b, i + 4);
      if (width == 0 || height == 0) return std::nullopt;
      return std::pair{width, height};
    }
    i += 1 + length;
  }
  return std::nullopt;
}

std::optional<std::pair<std::uint32_t, std::uint32_t>> webp_size(std::string_view b) {
  const std::size_t n = b.size();
  if (n < 20 || !starts_with_bytes(b, 0, "RIFF") || !starts_with_bytes(b, 8, "WEBP")) return std::nullopt;
  // The RIFF size counts from byte 8, hence the + 8 below, done in 64 bits so that it cannot wrap.
  const std::uint64_t riff = le<std::uint32_t>(b, 4);
  if (riff + 8 > n || !starts_with_bytes(b, 12, "VP8")) return std::nullopt;
  const std::uint32_t chunk = le<std::uint32_t>(b, 16);
  switch (b[15]) {
    case ' ': {
      // A RIFF size of 22 means at least 30 bytes in all, just enough for the height at 28 and 29.
      if (riff < 22 || chunk < 10 || !starts_with_bytes(b, 23, "\x9D\x01\x2A")) return std::nullopt;
      // The upper two bits of each field hold a scaling hint, so only the lower 14 are taken.
      const std::uint32_t width = le<std::uint16_t>(b, 26) & 0x3FFF;
      const std::uint32_t height = le<std::uint16_t>(b, 28) & 0x3FFF;
      if (width == 0 || height == 0) return std::nullopt;
      return std::pair{width, height};
    }
    case 'L': {
      if (riff < 17 || chunk < 5 || byte_at(b, 20) != 0x2F) return std::nullopt;
      const std::uint32_t v = le<std::uint32_t>(b, 21);
      // Both sizes are stored less one, 14 bits each: 640 by 480 is 639 in the low bits and 479
      // above them. A zero size therefore cannot occur here.
      return std::pair{(v & 0x3FFF) + 1, ((v >> 14) & 0x3FFF) + 1};
    }
    case 'X':
      if (riff < 22 || chunk < 10) return std::nullopt;
      return std::pair{le24(b, 24) + 1, le24(b, 27) + 1};
    default:
      return std::nullopt;
  }
}

// 33 bytes are the 8-byte signature and a complete IHDR chunk: length, type, 13 data bytes and
// CRC. The literal needs its explicit length because it begins with zero bytes. The signature
// itself is left to detect_image_format, which the caller runs first.
bool png_header_ok(std::string_view n) {
  return n.size() >= 33 && starts_with_bytes(n, 8, std::string_view("\x00\x00\x00\x0DIHDR", 8)) &&
         be<std::uint32_t>(n, 16) != 0 && be<std::uint32_t>(n, 20) != 0;
}

// Tests whether native bytes are what the class name promises, by detected format first and then
// by a shallow check for that format. TMetafile is handled ahead of the comparison because its
// class format is Emf, yet Wmf is accepted too and would be refused there.
bool native_matches_class(std::string_view native, std::string_view class_name, ImageFormat class_format) {
  const std::optional<ImageFormat> format = detect_image_format(native);
  if (class_name == "TMetafile") {
    if (format == ImageFormat::Emf) {
      if (native.size() < 88 || !starts_with_bytes(native, 40, " EMF")) return false;
      const std::uint32_t announced = le<std::uint32_t>(native, 48);
      // The announced size may be smaller than the data, so bytes after the metafile are
      // tolerated.
      return announced >= 88 && announced <= native.size();
    }
    return format == ImageFormat::Wmf && native.size() >= 22;
  }
  if (format != class_format) return false;
  switch (class_format) {
    case ImageFormat::Bmp: {
      auto header = validate_embedded_bmp(native);
      // Both layers count: the outer one fails on a bad header, the inner one is empty when there
      // is no BM signature.
      return header && header->has_value();
    }
    case ImageFormat::Png:
      return png_header_ok(native);
    case ImageFormat::Jpeg:
      // The end-of-image marker must be the very last two bytes, so padding after it makes the
      // match fail.
      return native.size() >= 4 && native.substr(native.size() - 2) == "\xFF\xD9";
    case ImageFormat::Gif:
      return native.size() >= 10 && le<std::uint16_t>(native, 6) != 0 && le<std::uint16_t>(native, 8) != 0;
    case ImageFormat::Svg: {
      pugi::xml_document doc;
      return parse_svg_document(native, doc);
    }
    default:
      return false;
  }
}

}  // namespace

std::string_view image_format_name(ImageFormat format) {
  // Indexed by the enum's value, so the order here must follow ImageFormat, and a new format needs
  // its name at the matching place.
  static constexpr std::array<std::string_view, 8> kNames{"Bmp", "Png", "Jpeg", "Gif", "Svg", "WebP", "Emf", "Wmf"};
  return kNames[static_cast<std::size_t>(format)];
}

// Looks at signatures only, so a match says nothing about the rest of the data. Binary formats are
// tried before the text search for SVG, and unknown or too short input gives no format.
std::optional<ImageFormat> detect_image_format(std::string_view b) {
  const std::size_t n = b.size();
  if (n >= 8 && starts_with_bytes(b, 0, "\x89PNG\r\n\x1A\n")) return ImageFormat::Png;
  if (n >= 2 && starts_with_bytes(b, 0, "BM")) return ImageFormat::Bmp;
  if (n >= 3 && starts_with_bytes(b, 0, "\xFF\xD8\xFF")) return ImageFormat::Jpeg;
  if (n >= 6 && (starts_with_bytes(b, 0, "GIF87a") || starts_with_bytes(b, 0, "GIF89a"))) return ImageFormat::Gif;
  if (n >= 4) {
    const std::uint32_t first = le<std::uint32_t>(b, 0);
    // These four bytes alone are a weak sign of a metafile; native_matches_class also looks for "
    // EMF" at offset 40.
    if (first == 1) return ImageFormat::Emf;
    if (first == 0x9AC6CDD7u) return ImageFormat::Wmf;
    if (n >= 12 && starts_with_bytes(b, 0, "RIFF") && starts_with_bytes(b, 8, "WEBP")) return ImageFormat::WebP;
  }
  // SVG: an "<svg" root after leading blanks, or after an XML declaration near the start.
  std::string_view head = b.substr(0, std::min<std::size_t>(n, 512));
  std::size_t start = 0;
  while (start < head.size() && is_svg_blank(byte_at(head, start))) ++start;
  std::string_view rest = head.substr(start);
  if (rest.size() < 4) return std::nullopt;
  if (rest.starts_with("<svg")) return ImageFormat::Svg;
  if (rest.size() >= 5 && rest.starts_with("<?xml")) {
    const std::size_t window = std::min<std::size_t>(rest.size(), 256);
    // The tag must end within 256 bytes of the XML declaration's start, so 252 is the last offset
    // tried. A long comment ahead of the root leaves the document unrecognised.
    for (std::size_t offset = 1; offset + 4 <= window; ++offset) {
      if (rest.substr(offset, 4) == "<svg") return ImageFormat::Svg;
    }
  }
  return std::nullopt;
}

std::optional<ImageFormat> image_class_format(std::string_view class_name) {
  if (class_name == "TBitmap") return ImageFormat::Bmp;
  if (class_name == "TdxPNGImage" || class_name == "TdxPNGRotatableImage") return ImageFormat::Png;
  if (class_name == "TJPEGImage") return ImageFormat::Jpeg;
  if (class_name == "TGifImage") return ImageFormat::Gif;
  if (class_name == "TSVGImage") return ImageFormat::Svg;
  if (class_name == "TMetafile") return ImageFormat::Emf;
  return std::nullopt;
}

// Has three outcomes: an empty optional for data that does not start with BM, an error for a BM
// header that breaks a rule, and the parsed header otherwise. Data may continue after bfSize,
// which is what lets the decoder find the class name behind the bitmap.
std::expected<std::optional<BmpHeaderInfo>, SchError> validate_embedded_bmp(std::string_view b) {
  if (b.size() < 2 || !b.starts_with("BM")) return std::optional<BmpHeaderInfo>{};
  if (b.size() < 54) return std::unexpected(storage_error("embedded BMP header is truncated"));
  BmpHeaderInfo h;
  h.bf_size = le<std::uint32_t>(b, 2);
  h.bf_off_bits = le<std::uint32_t>(b, 10);
  h.bi_size = le<std::uint32_t>(b, 14);
  h.bi_width = static_cast<std::int32_t>(le<std::uint32_t>(b, 18));
  h.bi_height = static_cast<std::int32_t>(le<std::uint32_t>(b, 22));
  h.bi_planes = le<std::uint16_t>(b, 26);
  h.bi_bit_count = le<std::uint16_t>(b, 28);
  h.bi_compression = le<std::uint32_t>(b, 30);
  h.bi_size_image = le<std::uint32_t>(b, 34);

  // Establishes 14 + biSize <= bfOffBits <= bfSize <= b.size(), so the subtraction in the pixel
  // span check cannot wrap. The sum is widened first because biSize may be close to the 32-bit
  // limit.
  if (h.bi_size < 40 || h.bf_size < 54 || h.bf_size > b.size() ||
      std::uint64_t{h.bi_size} + 14 > h.bf_off_bits || h.bf_off_bits > h.bf_size) {
    return std::unexpected(storage_error("invalid embedded BMP header extent"));
  }
  // A negative height marks a top-down bitmap and is allowed. The minimum value is refused because
  // it has no positive 32-bit counterpart.
  if (h.bi_width <= 0 || h.bi_height == 0 || h.bi_height == std::numeric_limits<std::int32_t>::min() ||
      h.bi_planes != 1) {
    return std::unexpected(storage_error("invalid embedded BMP dimensions or plane count"));
  }
  const std::uint16_t bits = h.bi_bit_count;
  const bool known_depth = bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
  bool depth_suits = false;
  switch (h.bi_compression) {
    case 0: depth_suits = known_depth; break;
    case 1: depth_suits = bits == 8; break;
    case 2: depth_suits = bits == 4; break;
    case 3: case 6: depth_suits = bits == 16 || bits == 32; break;
    case 4: case 5: depth_suits = bits == 24; break;
    default: depth_suits = false;
  }
  if (!known_depth || !depth_suits) {
    return std::unexpected(storage_error("invalid embedded BMP bit depth or compression"));
  }
  std::uint64_t span = 0;
  if (h.bi_compression == 0) {
    // Rows are padded to four bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 gives 4
    // words, so 16 bytes.
    const std::uint64_t row_bytes = (std::uint64_t{bits} * static_cast<std::uint64_t>(h.bi_width) + 31) / 32 * 4;
    const std::uint64_t rows = static_cast<std::uint64_t>(h.bi_height < 0 ? -std::int64_t{h.bi_height} : h.bi_height);
    if (core::mul_wraps(row_bytes, rows, &span)) {
      return std::unexpected(storage_error("embedded BMP pixel span overflows"));
    }
  } else {
    // A compressed size cannot be worked out from the dimensions, so the header has to state it.
    if (h.bi_size_image == 0) return std::unexpected(storage_error("compressed embedded BMP has zero image size"));
    span = h.bi_size_image;
  }
  if (span > std::uint64_t{h.bf_size} - h.bf_off_bits) {
    return std::unexpected(storage_error("embedded BMP pixel span exceeds bfSize"));
  }
  return std::optional<BmpHeaderInfo>{h};
}

// Expects a bitmap of bfSize bytes, one byte with the class name's length, the name, and native
// data to the end. With bfSize 1000 and "TSVGImage" (9 bytes), the name starts at 1001 and the
// native part at 1010. Data without BM, recognised or not, and a bitmap that fills the payload are
// passed through whole.
std::expected<DecodedImagePayload, SchError> decode_embedded_image_payload(std::string_view payload) {
  DecodedImagePayload decoded;
  decoded.payload = payload;
  decoded.payload_format = detect_image_format(payload);
  auto bmp = validate_embedded_bmp(payload);
  if (!bmp) return platform::forward_error(bmp);
  if (!bmp->has_value() || (*bmp)->bf_size == payload.size()) {
    decoded.image = payload;
    decoded.image_format = decoded.payload_format;
    return decoded;
  }
  const std::size_t bitmap_size = (*bmp)->bf_size;
  // This byte exists: validation ensured bfSize <= payload.size(), and the early return above took
  // the equal case.
  const std::size_t class_length = byte_at(payload, bitmap_size);
  if (class_length == 0 || bitmap_size + 1 + class_length > payload.size()) {
    return std::unexpected(storage_error("invalid embedded image class length"));
  }
  const std::string_view class_name = payload.substr(bitmap_size + 1, class_length);
  if (!is_valid_utf8(class_name)) return std::unexpected(storage_error("embedded image class is not valid UTF-8"));
  const std::optional<ImageFormat> class_format = image_class_format(class_name);
  if (!class_format) return std::unexpected(storage_error("unknown embedded image class"));
  const std::string_view native = payload.substr(bitmap_size + 1 + class_length);
  if (native.empty()) return std::unexpected(storage_error("embedded image native payload is empty"));
  if (!native_matches_class(native, class_name, *class_format)) {
    return std::unexpected(storage_error("native payload does not match embedded image class"));
  }
  decoded.leading_bitmap = payload.substr(0, bitmap_size);
  decoded.class_name = class_name;
  decoded.native = native;
  decoded.image = native;
  // Detected from the bytes, not copied from class_format, because a TMetafile may hold Wmf while
  // its class maps to Emf.
  decoded.image_format = detect_image_format(native);
  return decoded;
}

// The pointer must not be null, as it is dereferenced at once. A payload that fails to decode
// still gives an image, with the raw payload assigned and the error dropped.
std::shared_ptr<const EmbeddedImage> make_embedded_image(std::shared_ptr<const std::string> payload) {
  auto image = std::make_shared<EmbeddedImage>();
  auto decoded = decode_embedded_image_payload(*payload);
  if (decoded) {
    if (decoded->leading_bitmap) image->leading_bitmap = std::string(*decoded->leading_bitmap);
    if (decoded->class_name) image->class_name = std::string(*decoded->class_name);
    if (decoded->native) {
      image->native = std::string(*decoded->native);
      image->native_format = decoded->image_format;
    }
    image->payload_format = decoded->payload_format;
  }
  // Moved last, since decoding reads through this pointer and the move leaves it empty.
  image->payload = std::move(payload);
  return image;
}

// Returns width and height, not a format. TIFF is tested first because detect_image_format does
// not know it. Both signatures contain a zero byte, so their lengths are given; otherwise the
// literals would end early.
std::optional<std::pair<std::uint32_t, std::uint32_t>> sniff_image_format(std::string_view b) {
  const std::size_t n = b.size();
  if (n >= 4 && (starts_with_bytes(b, 0, std::string_view("II*\0", 4)) ||
                 starts_with_bytes(b, 0, std::string_view("MM\0*", 4)))) {
    return tiff_size(b);
  }
  const std::optional<ImageFormat> format = detect_image_format(b);
  if (!format) return std::nullopt;
  switch (*format) {
    case ImageFormat::Bmp: {
      auto header = validate_embedded_bmp(b);
      if (!header || !header->has_value()) return std::nullopt;
      // Widened to 64 bits before the sign is dropped, so a top-down height of -480 comes out as
      // 480.
      const std::int64_t height = (*header)->bi_height;
      return std::pair{static_cast<std::uint32_t>((*header)->bi_width),
                       static_cast<std::uint32_t>(height < 0 ? -height : height)};
    }
    case ImageFormat::Png:
      // Width and height sit at 16 and 20, so 24 bytes are enough here; zeros are passed on as
      // read.
      if (n < 24) return std::nullopt;
      return std::pair{be<std::uint32_t>(b, 16), be<std::uint32_t>(b, 20)};
    case ImageFormat::Jpeg:
      return jpeg_size(b);
    case ImageFormat::Gif:
      if (n < 10) return std::nullopt;
      return std::pair{std::uint32_t{le<std::uint16_t>(b, 6)}, std::uint32_t{le<std::uint16_t>(b, 8)}};
    case ImageFormat::Svg:
      return svg_size(b);
    case ImageFormat::WebP:
      return webp_size(b);
    // Metafiles are recognised but give no pixel size.
    default:
      return std::nullopt;
  }
}

}  // namespace norvex::sch
