/*
 * Builds metafiles byte by byte for the tests and turns playback results into text and rectangles
 * that are easy to compare. Little-endian words and halves are joined into EMF+ or GDI records,
 * EMF+ records are wrapped in a comment record, and emf_metafile puts a header before the list and
 * an end record after it. The builders check nothing, so a test can also make malformed records
 * with them. The raster helpers at the end share one convention: a pixel equal to
 * kEmfUntouchedPixel counts as not painted.
 */
#include "schematic/painters/source_image_native/emf_test_support.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

namespace norvex::schematic::testing {

// The text starts with the error kind, so a test that compares it checks both kind and reason. The
// `requires` branch picks up any other kind that has a reason, and kinds without one still compile
// through the last branch.
std::string emf_outcome(const SourceRenderError& error) {
  return std::visit(
      [](const auto& kind) -> std::string {
        using T = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<T, SourceRenderError::UnsupportedAppearance>) {
          // Only this reason is shortened to the slot; other unsupported appearances keep their
          // own text.
          if (kind.reason == kEmfPlaybackReason) return "refused at slot " + std::to_string(kind.slot);
          return "UnsupportedAppearance: " + std::string(kind.reason);
        } else if constexpr (std::is_same_v<T, SourceRenderError::Limit>) {
          return "Limit: " + std::string(kind.reason);
        } else if constexpr (std::is_same_v<T, SourceRenderError::ResourceInvalidSource>) {
          return "ResourceInvalidSource: " + kind.reason;
        } else if constexpr (std::is_same_v<T, SourceRenderError::ResourceBackend>) {
          return "ResourceBackend: " + kind.reason;
        } else if constexpr (requires { kind.reason; }) {
          return "other: " + std::string(kind.reason);
        } else {
          return "other";
        }
      },
      error.kind);
}

// Lowest byte first: 0x2B464D45 becomes the characters "EMF+". The braced list keeps zero bytes,
// which a C string would cut off.
std::string emf_word(std::uint32_t v) {
  return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF), static_cast<char>((v >> 16) & 0xFF),
          static_cast<char>((v >> 24) & 0xFF)};
}
std::string emf_half(std::uint16_t v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }
std::string emf_float(float v) { return emf_word(std::bit_cast<std::uint32_t>(v)); }

std::string emf_words(std::initializer_list<std::uint32_t> words) {
  std::string out;
  for (const auto w : words) out += emf_word(w);
  return out;
}

// The record size counts the 12 header bytes and the padding, the data size only the real data: 5
// bytes of data give a size of 20 and a data size of 5.
std::string emf_plus_record(std::uint16_t type, std::uint16_t flags, std::string_view data) {
  std::string padded(data);
  padded.resize((padded.size() + 3) / 4 * 4, '\0');
  return emf_half(type) + emf_half(flags) + emf_word(static_cast<std::uint32_t>(12 + padded.size())) +
         emf_word(static_cast<std::uint32_t>(data.size())) + padded;
}

std::string emf_plus_header() { return emf_plus_record(0x4001, 1, emf_words({0xDBC01002, 1, 96, 96})); }
std::string emf_plus_get_dc() { return emf_plus_record(0x4004, 0, {}); }
// The high byte of the flags holds the object type, 4 for a region, and the low byte the table ID,
// so ID 3 gives 0x403.
std::string emf_plus_infinite_region(std::uint8_t id) {
  return emf_plus_record(0x4008, static_cast<std::uint16_t>(0x400 | id), emf_words({0xDBC01002, 0, 0x10000003}));
}
// The combine mode sits above the ID: mode 1 with region 3 gives 0x103, and mode 0 replaces the
// clip.
std::string emf_plus_set_clip_region(std::uint8_t id, std::uint8_t combine) {
  return emf_plus_record(0x4034, static_cast<std::uint16_t>((combine << 8) | id), {});
}
std::string emf_plus_world_transform(float m11, float m12, float m21, float m22, float dx, float dy) {
  return emf_plus_record(0x402A, 0,
                         emf_float(m11) + emf_float(m12) + emf_float(m21) + emf_float(m22) + emf_float(dx) +
                             emf_float(dy));
}

// The size counts the type and size words but adds no padding, so `fields` should be a multiple of
// 4 bytes long unless a test wants otherwise.
std::string emf_record(std::uint32_t type, std::string_view fields) {
  return emf_word(type) + emf_word(static_cast<std::uint32_t>(8 + fields.size())) + std::string(fields);
}

// The data size includes the 4-byte signature: a single GetDC record of 12 bytes gives 16 and a
// whole record of 28.
std::string emf_plus_comment(const std::vector<std::string>& records) {
  std::string data = emf_word(0x2B464D45);
  for (const auto& r : records) data += r;
  return emf_record(70, emf_word(static_cast<std::uint32_t>(data.size())) + data);
}

std::string emr_save_dc() { return emf_record(33, {}); }
std::string emr_restore_dc(std::int32_t which) { return emf_record(34, emf_word(static_cast<std::uint32_t>(which))); }
// The fields are not in parameter order: style comes before width, and the 0 is the unused y of
// the width point.
std::string emr_create_pen(std::uint32_t handle, std::uint32_t colour, std::uint32_t width, std::uint32_t style) {
  return emf_record(38, emf_words({handle, style, width, 0, colour}));
}
std::string emr_create_brush(std::uint32_t handle, std::uint32_t colour) {
  return emf_record(39, emf_words({handle, 0, colour, 0}));
}
std::string emr_select_object(std::uint32_t handle) { return emf_record(37, emf_word(handle)); }
std::string emr_delete_object(std::uint32_t handle) { return emf_record(40, emf_word(handle)); }
std::string emr_move_to(std::int32_t x, std::int32_t y) {
  return emf_record(27, emf_words({static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)}));
}
std::string emr_line_to(std::int32_t x, std::int32_t y) {
  return emf_record(54, emf_words({static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)}));
}
std::string emr_intersect_clip(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
  return emf_record(30, emf_words({static_cast<std::uint32_t>(left), static_cast<std::uint32_t>(top),
                                   static_cast<std::uint32_t>(right), static_cast<std::uint32_t>(bottom)}));
}
// Zero bytes of region data with copy mode 5 removes the clip instead of setting one.
std::string emr_clip_reset() { return emf_record(75, emf_words({0, 5})); }
std::string emr_patcopy(std::int32_t x, std::int32_t y, std::int32_t cx, std::int32_t cy) {
  std::string fields = emf_words({0, 0, 0, 0});  // Bounds
  fields += emf_words({static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), static_cast<std::uint32_t>(cx),
                       static_cast<std::uint32_t>(cy), 0x00F00021});
  // 92 bytes of fields and the 8-byte record head make the 100 bytes of a BITBLT record without a
  // bitmap.
  fields.resize(92, '\0');  // source fields: none
  return emf_record(76, fields);
}
std::string emr_set_bk_mode(std::uint32_t mode) { return emf_record(18, emf_word(mode)); }

std::string emr_font(std::uint32_t handle, std::u16string_view face) {
  std::string fields = emf_word(handle);
  std::string logfont(92, '\0');
  // The face name starts at byte 28 of the 92-byte LOGFONTW and has room for 32 units, so longer
  // names are cut; a name of 32 units leaves no terminator.
  for (std::size_t i = 0; i < face.size() && i < 32; ++i) logfont.replace(28 + 2 * i, 2, emf_half(face[i]));
  fields += logfont;
  fields.resize(352, '\0');                       // full name, style and script
  fields += emf_words({0x08007664, 0});           // a design vector without axes
  return emf_record(82, fields);
}

std::string emr_text(std::u16string_view text) {
  const auto n = static_cast<std::uint32_t>(text.size());
  // Rounded up to whole words so that the spacing array is aligned: 3 units take 6 bytes, stored
  // as 8, which puts the array at 76 + 8 = 84.
  const std::uint32_t string_bytes = (2 * n + 3) / 4 * 4;
  const std::uint32_t off_dx = 76 + string_bytes;
  std::string fields = emf_words({0, 0, 0, 0, 2, 0, 0});  // Bounds, iGraphicsMode, exScale, eyScale
  // Offsets count from the start of the record: 8 bytes of head and 68 of fixed fields put the
  // string at 76. Empty text gets zero offsets, as it has neither string nor spacing.
  fields += emf_words({10, 10, n, n == 0 ? 0 : 76, 0, 0, 0, 0, 0, n == 0 ? 0 : off_dx});
  std::string string;
  for (const char16_t unit : text) string += emf_half(static_cast<std::uint16_t>(unit));
  string.resize(string_bytes, '\0');
  fields += string;
  for (std::uint32_t i = 0; i < n; ++i) fields += emf_word(5);
  return emf_record(84, fields);
}

std::string emf_metafile(const std::vector<std::string>& records, const EmfShape& shape) {
  std::string header = emf_words({1, 88, 0, 0, 0, 0});
  header += emf_words({static_cast<std::uint32_t>(shape.frame_left), static_cast<std::uint32_t>(shape.frame_top),
                       static_cast<std::uint32_t>(shape.frame_right), static_cast<std::uint32_t>(shape.frame_bottom)});
  header += emf_words({0x464D4520, 0x10000, 0, 0});  // signature, version, Bytes and Records below
  header += emf_half(shape.handles) + emf_half(0) + emf_words({0, 0, 0});
  header += emf_words({shape.device_cx, shape.device_cy, shape.mm_cx, shape.mm_cy});
  std::string out = header;
  for (const auto& r : records) out += r;
  out += emf_record(14, emf_words({0, 0, 20}));
  // Total bytes and record count sit at offsets 48 and 52 of the 88-byte header and are known only
  // once everything is appended. The count adds 2 for the header and the end record.
  out.replace(48, 4, emf_word(static_cast<std::uint32_t>(out.size())));
  out.replace(52, 4, emf_word(static_cast<std::uint32_t>(records.size() + 2)));
  return out;
}

std::vector<std::string> emf_plus_prologue() { return {emf_plus_comment({emf_plus_header()}), emf_plus_comment({emf_plus_get_dc()})}; }

std::string bmp_preview(std::int32_t width, std::int32_t height, std::uint16_t bits) {
  // Rows are padded to 4 bytes at 3 bytes a pixel: width 5 gives 15, stored as 16. `bits` reaches
  // only the header.
  const auto row = static_cast<std::uint32_t>((3 * width + 3) / 4 * 4);
  // A negative height marks a top-down bitmap, so the image size uses its magnitude.
  const std::uint32_t image = row * static_cast<std::uint32_t>(height < 0 ? -height : height);
  std::string out = "BM" + emf_word(image + 54) + emf_word(0) + emf_word(54);
  out += emf_words({40, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)});
  out += emf_half(1) + emf_half(bits) + emf_words({0, image, 2835, 2835, 0, 0});
  out += std::string(image, '\x7F');
  return out;
}

std::string emf_picture_payload(std::string_view emf, std::int32_t width, std::int32_t height) {
  // The 9 is the length prefix of the class name that follows it.
  return bmp_preview(width, height) + static_cast<char>(9) + "TMetafile" + std::string(emf);
}

std::string untouched_raster(std::uint32_t width, std::uint32_t height) {
  std::string out;
  for (std::uint64_t i = 0; i < std::uint64_t{width} * height; ++i) out.append(kEmfUntouchedPixel, 4);
  return out;
}

EmfPixelRect painted_rect(std::string_view raster, std::uint32_t width, std::uint32_t height) {
  // Starts inside out, so the first painted pixel sets all four sides. With nothing painted it
  // comes back unchanged, (16, 8, 0, 0) for a 16 × 8 raster.
  EmfPixelRect box{static_cast<std::int32_t>(width), static_cast<std::int32_t>(height), 0, 0};
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      if (std::memcmp(raster.data() + 4 * (std::uint64_t{y} * width + x), kEmfUntouchedPixel, 4) == 0) continue;
      box.left = std::min(box.left, static_cast<std::int32_t>(x));
      box.top = std::min(box.top, static_cast<std::int32_t>(y));
      // Right and bottom are exclusive: a single pixel at (2, 3) gives (2, 3, 3, 4).
      box.right = std::max(box.right, static_cast<std::int32_t>(x + 1));
      box.bottom = std::max(box.bottom, static_cast<std::int32_t>(y + 1));
    }
  }
  return box;
}

std::string describe(const EmfPixelRect& r) {
  return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
         std::to_string(r.bottom) + ")";
}

}  // namespace norvex::schematic::testing
