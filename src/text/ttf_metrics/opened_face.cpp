/*
 * Opens one face of a font file and answers queries about it, partly from the table bytes and
 * partly through HarfBuzz, reached by way of shaper(). open finds the face, reads its table
 * directory, creates the HarfBuzz objects and starts every axis at its default. set_axis then
 * changes one stored value and hands the whole set to the HarfBuzz font, which later advances,
 * outlines, metric deltas and normalized coordinates are taken from.
 */
#include "text/ttf_metrics/opened_face.hpp"

#include <cmath>

#include "core/unicode_text.hpp"
#include "text/font_resolver/face_names.hpp"
#include "text/sfnt/big_endian_reader.hpp"
#include "text/ttf_metrics/shaper_library.hpp"

namespace norvex::text::ttf_metrics {

// Owns one reference to each HarfBuzz object and releases them in reverse order of creation. The
// null tests matter when open gives up before the font exists.
struct OpenedFace::Parser {
  hb_blob_t* blob = nullptr;
  hb_face_t* face = nullptr;
  hb_font_t* font = nullptr;
  ~Parser() {
    if (font != nullptr) shaper().font_destroy(font);
    if (face != nullptr) shaper().face_destroy(face);
    if (blob != nullptr) shaper().blob_destroy(blob);
  }
};

namespace {

std::vector<VariationAxis> read_axes(std::optional<std::string_view> fvar) {
  std::vector<VariationAxis> axes;
  if (!fvar || fvar->size() < 16) return axes;
  const sfnt::BigEndianReader reader(*fvar);
  const std::uint16_t array_offset = *reader.u16(4, "");
  const std::uint16_t axis_count = *reader.u16(8, "");
  const std::uint16_t axis_size = *reader.u16(10, "");
  // Twenty bytes cover every field read below. The table's own record size is the stride, so
  // longer records are stepped over correctly.
  if (axis_size < 20) return axes;
  for (std::uint32_t k = 0; k < axis_count; ++k) {
    const std::uint64_t at = array_offset + std::uint64_t{k} * axis_size;
    // One record outside the table discards the axes already read, so callers see a full list or
    // none.
    if (!reader.holds(at, 20)) return {};
    VariationAxis axis;
    axis.tag = *reader.u32(at, "");
    axis.min_fixed = *reader.i32(at + 4, "");
    axis.default_fixed = *reader.i32(at + 8, "");
    axis.max_fixed = *reader.i32(at + 12, "");
    // The fixed fields are 16.16, so 26214400 becomes 400.
    axis.min_value = axis.min_fixed / 65536.0;
    axis.default_value = axis.default_fixed / 65536.0;
    axis.max_value = axis.max_fixed / 65536.0;
    axes.push_back(axis);
  }
  return axes;
}

struct DrawTarget {
  OutlineSink* sink;
  bool any = false;
};

hb_draw_funcs_t* outline_funcs() {
  // Built on first use and shared by all faces for the life of the process. The callbacks capture
  // nothing, as C function pointers require, and reach their sink through the data argument.
  static hb_draw_funcs_t* funcs = [] {
    hb_draw_funcs_t* f = shaper().draw_funcs_create();
    shaper().draw_funcs_set_move_to_func(
        f, [](hb_draw_funcs_t*, void* data, hb_draw_state_t*, float x, float y, void*) {
          auto* t = static_cast<DrawTarget*>(data);
          t->any = true;
          t->sink->move_to(x, y);
        },
        nullptr, nullptr);
    shaper().draw_funcs_set_line_to_func(
        f, [](hb_draw_funcs_t*, void* data, hb_draw_state_t*, float x, float y, void*) {
          static_cast<DrawTarget*>(data)->sink->line_to(x, y);
        },
        nullptr, nullptr);
    shaper().draw_funcs_set_quadratic_to_func(
        f, [](hb_draw_funcs_t*, void* data, hb_draw_state_t*, float cx, float cy, float x, float y, void*) {
          static_cast<DrawTarget*>(data)->sink->quadratic_to(cx, cy, x, y);
        },
        nullptr, nullptr);
    shaper().draw_funcs_set_cubic_to_func(
        f, [](hb_draw_funcs_t*, void* data, hb_draw_state_t*, float c1x, float c1y, float c2x, float c2y, float x,
              float y, void*) { static_cast<DrawTarget*>(data)->sink->cubic_to(c1x, c1y, c2x, c2y, x, y); },
        nullptr, nullptr);
    shaper().draw_funcs_set_close_path_func(
        f, [](hb_draw_funcs_t*, void* data, hb_draw_state_t*, void*) {
          static_cast<DrawTarget*>(data)->sink->close_path();
        },
        nullptr, nullptr);
    shaper().draw_funcs_make_immutable(f);
    return f;
  }();
  return funcs;
}

}  // namespace

std::optional<OpenedFace> OpenedFace::open(std::string_view file, std::uint32_t index) {
  const std::vector<std::uint32_t> offsets = font_resolver::collection_face_offsets(file);
  if (index >= offsets.size()) return std::nullopt;
  auto directory = read_table_directory(file, offsets[index], "");
  if (!directory) return std::nullopt;
  // This must come before the first call through shaper(), which everything below depends on.
  if (shaper_library() == nullptr) return std::nullopt;
  OpenedFace face;
  face.file_ = file;
  face.index_ = index;
  face.directory_ = std::move(*directory);
  face.parser_ = std::make_unique<Parser>();
  // Read-only mode makes HarfBuzz refer to the caller's bytes without copying them, so the file
  // must stay in memory, unchanged, for as long as the face is used.
  face.parser_->blob = shaper().blob_create(file.data(), static_cast<unsigned>(file.size()),
                                            HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  face.parser_->face = shaper().face_create(face.parser_->blob, index);
  // HarfBuzz hands back an empty face, not null, when it can't read one, so a glyph count of 0
  // serves as the sign of failure. A face with no maxp table is let through.
  if (shaper().face_get_glyph_count(face.parser_->face) == 0 && face.has_table("maxp")) {
    // The parser could not read the face it was asked for.
    return std::nullopt;
  }
  face.parser_->font = shaper().font_create(face.parser_->face);
  const int upem = static_cast<int>(shaper().face_get_upem(face.parser_->face));
  // With the scale equal to the units per em, HarfBuzz results are in font units: an advance of
  // 1024 in a 2048-unit face stays 1024.
  shaper().font_set_scale(face.parser_->font, upem, upem);
  face.axes_ = read_axes(face.table("fvar"));
  // user_values_ runs parallel to axes_; set_axis uses one index for both.
  for (const VariationAxis& axis : face.axes_) face.user_values_.push_back(static_cast<float>(axis.default_value));
  return face;
}

// Defaulted here, below the definition of Parser, because deleting one through a unique_ptr needs
// the complete type.
OpenedFace::OpenedFace(OpenedFace&&) noexcept = default;
OpenedFace& OpenedFace::operator=(OpenedFace&&) noexcept = default;
OpenedFace::~OpenedFace() = default;

std::optional<std::string_view> OpenedFace::table(std::string_view tag) const {
  auto found = find_table(directory_, file_, tag);
  if (!found) return std::nullopt;
  return *found;
}

bool OpenedFace::has_table(std::string_view tag) const { return ttf_metrics::has_table(directory_, tag); }

std::uint16_t OpenedFace::units_per_em() const {
  const auto head = table("head");
  if (!head || head->size() < 20) return 0;
  return *sfnt::BigEndianReader(*head).u16(18, "");
}

std::uint32_t OpenedFace::glyph_count() const { return shaper().face_get_glyph_count(parser_->face); }

std::vector<NameRecord> name_records(std::string_view name_table) {
  std::vector<NameRecord> records;
  const sfnt::BigEndianReader reader(name_table);
  const auto count = reader.u16(2, "");
  const auto storage = reader.u16(4, "");
  if (!count || !storage) return records;
  for (std::uint32_t j = 0; j < *count; ++j) {
    const std::uint64_t record = 6 + std::uint64_t{j} * 12;
    if (!reader.holds(record, 12)) break;
    const std::uint16_t platform = *reader.u16(record, "");
    const std::uint16_t length = *reader.u16(record + 8, "");
    const std::uint16_t offset = *reader.u16(record + 10, "");
    // The first bad record ends the list, and the records before it are kept. String offsets count
    // from the storage area, not from the start of the table.
    if (platform > 4 || !reader.holds(std::uint64_t{*storage} + offset, length)) break;
    records.push_back(NameRecord{platform, *reader.u16(record + 2, ""), *reader.u16(record + 4, ""),
                                 *reader.u16(record + 6, ""),
                                 name_table.substr(std::size_t{*storage} + offset, length)});
  }
  return records;
}

std::optional<std::string> OpenedFace::name(std::uint16_t name_id) const {
  const auto table_bytes = table("name");
  if (!table_bytes) return std::nullopt;
  for (const NameRecord& record : name_records(*table_bytes)) {
    // Only Unicode records and Windows records with encoding 0 or 1 qualify, as their strings are
    // UTF-16BE. The first match settles the answer; no later record is tried if it fails to
    // decode.
    if (record.name_id != name_id || !(record.platform == 0 || (record.platform == 3 && record.encoding <= 1))) continue;
    return font_resolver::decode_strict_utf16_be(record.bytes);
  }
  return std::nullopt;
}

// Returns false and changes nothing when no axis has the tag. The value is stored without being
// limited to the axis range here.
bool OpenedFace::set_axis(std::uint32_t tag, float value) {
  for (std::size_t k = 0; k < axes_.size(); ++k) {
    if (axes_[k].tag != tag) continue;
    user_values_[k] = value;
    apply_user_values();
    return true;
  }
  return false;
}

void OpenedFace::apply_user_values() {
  // The whole array is sent each time because this call replaces the earlier coordinates; sending
  // one axis alone would reset the others.
  shaper().font_set_var_coords_design(parser_->font, user_values_.data(),
                                      static_cast<unsigned>(user_values_.size()));
}

std::vector<int> OpenedFace::normalized_coordinates() const {
  unsigned length = 0;
  const int* coords = shaper().font_get_var_coords_normalized(parser_->font, &length);
  // Copied because the array belongs to the font and a later set_axis can replace it. The values
  // are F2Dot14, where 16384 is 1.0, and at most 64 are returned.
  std::vector<int> out(coords, coords + std::min(length, 64u));
  return out;
}

std::optional<std::int32_t> OpenedFace::h_advance(std::uint32_t glyph) const {
  // Keeps an id outside the face apart from a glyph whose advance is 0.
  if (glyph >= glyph_count()) return std::nullopt;
  return shaper().font_get_glyph_h_advance(parser_->font, glyph);
}

bool OpenedFace::draw_outline(std::uint32_t glyph, OutlineSink& sink) const {
  DrawTarget target{&sink};
  shaper().font_get_glyph_shape(parser_->font, glyph, outline_funcs(), &target);
  // Only a move_to sets the flag, so a blank glyph such as a space gives false.
  return target.any;
}

std::optional<float> OpenedFace::mvar_delta(std::uint32_t tag) const {
  // Tells a face without the table from one whose delta is 0.
  if (!has_table("MVAR")) return std::nullopt;
  return shaper().ot_metrics_get_variation(parser_->font, static_cast<hb_ot_metrics_tag_t>(tag));
}

bool OpenedFace::glyph_is_svg_or_image(std::uint32_t glyph) const {
  // HarfBuzz returns a reference the caller must release, even when the blob is empty; a length of
  // 0 means the glyph has no such document or image.
  hb_blob_t* svg = shaper().ot_color_glyph_reference_svg(parser_->face, glyph);
  const bool document = shaper().blob_get_length(svg) > 0;
  shaper().blob_destroy(svg);
  if (document) return true;
  hb_blob_t* png = shaper().ot_color_glyph_reference_png(parser_->font, glyph);
  const bool image = shaper().blob_get_length(png) > 0;
  shaper().blob_destroy(png);
  return image;
}

// The pointer is borrowed: parser_ keeps ownership and destroys the font along with the face.
void* OpenedFace::shaper_font() const { return parser_->font; }

}  // namespace norvex::text::ttf_metrics
