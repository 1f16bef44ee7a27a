/*
 * Turns a text command into one SVG path element, line by line: find the font file, open its face,
 * shape the line with HarfBuzz, draw the glyphs through GlyphPathBuilder into a line writer, then
 * add the bars. Two views of the same font bytes work together: the HarfBuzz face gives glyph ids
 * and advances, the opened face gives outlines and metrics, so both must use the same face index
 * and variation coordinates. HarfBuzz faces stay in the services' cache for later lines and
 * commands. The first failure ends the whole command and no partial element is returned.
 */
#include "text/truetype_text/outline/text_outlines.hpp"

#include "core/checked_reserve.hpp"
#include "text/truetype_text/outline/glyph_path_builder.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "core/unicode_text.hpp"
#include "text/sfnt/big_endian_reader.hpp"
#include "text/sfnt/font_file_bytes.hpp"
#include "text/ttf_metrics/glyph_extents.hpp"
#include "text/ttf_metrics/shaper_library.hpp"
#include "text/ttf_metrics/synthetic_italic.hpp"

namespace norvex::text::truetype_text::outline {

namespace fr = font_resolver;
namespace tm = ttf_metrics;

// The shaper's face of one font file and face index, prepared once per render.
struct ShapingData {
  // The blob points into these bytes without copying them, so they must outlive blob and face. The
  // pointer also tells the cache whether the file was read again.
  std::shared_ptr<const std::string> bytes;
  hb_blob_t* blob = nullptr;
  hb_face_t* face = nullptr;
  ShapingData() = default;
  // A copy would release the same two HarfBuzz handles a second time.
  ShapingData(const ShapingData&) = delete;
  ShapingData& operator=(const ShapingData&) = delete;
  // The body runs before the members are destroyed, so the bytes are still there while face and
  // blob are released. Either handle may still be null if preparation stopped early.
  ~ShapingData() {
    if (face != nullptr) tm::shaper().face_destroy(face);
    if (blob != nullptr) tm::shaper().blob_destroy(blob);
  }
};

namespace {

// The path data of one command is never larger than this, whatever the render allows.
constexpr std::uint64_t kOutlinePathLimit = 67108864;

using Kind = OutlineError::Kind;

std::unexpected<OutlineError> fail(Kind kind, std::uint64_t command) { return std::unexpected(OutlineError{kind, command}); }

// One glyph as shaped, with positions in font units, y pointing up. The id is a glyph index, not a
// character.
struct ShapedGlyph {
  std::uint32_t id = 0;
  double x_advance = 0, y_advance = 0, x_offset = 0, y_offset = 0;
};

// Shapes one line into glyphs. The HarfBuzz font is made anew for each call because the cached
// face is shared by styles that may differ in their variation coordinates; those are set on the
// font, not on the face.
std::vector<ShapedGlyph> shape_line(const ShapingData& data, const tm::OpenedFace& face, std::string_view line) {
  hb_font_t* font = tm::shaper().font_create(data.face);
  const int upem = static_cast<int>(tm::shaper().face_get_upem(data.face));
  // A scale equal to the units per em makes HarfBuzz answer in font units: in a face of 1000
  // units, an advance of half an em comes back as 500. draw_glyph_run applies the text size later.
  tm::shaper().font_set_scale(font, upem, upem);
  const std::vector<int> coords = face.normalized_coordinates();
  if (!coords.empty()) {
    tm::shaper().font_set_var_coords_normalized(font, coords.data(), static_cast<unsigned>(coords.size()));
  }
  hb_buffer_t* buffer = tm::shaper().buffer_create();
  tm::shaper().buffer_add_utf8(buffer, line.data(), static_cast<int>(line.size()), 0, static_cast<int>(line.size()));
  // Script and direction are guessed from the buffer's contents, so the text has to be added
  // first.
  tm::shaper().buffer_guess_segment_properties(buffer);
  // With no feature list the default features apply, such as ligatures and kerning, so the glyph
  // count can differ from the character count.
  tm::shaper().shape(font, buffer, nullptr, 0);
  unsigned count = 0;
  // Both arrays belong to the buffer, so they are copied out before it is destroyed.
  const hb_glyph_info_t* infos = tm::shaper().buffer_get_glyph_infos(buffer, &count);
  const hb_glyph_position_t* positions = tm::shaper().buffer_get_glyph_positions(buffer, &count);
  std::vector<ShapedGlyph> glyphs;
  core::reserve_bounded(glyphs, count);
  for (unsigned i = 0; i < count; ++i) {
    // After shaping, the codepoint field holds the glyph id.
    glyphs.push_back({infos[i].codepoint, double(positions[i].x_advance), double(positions[i].y_advance),
                      double(positions[i].x_offset), double(positions[i].y_offset)});
  }
  tm::shaper().buffer_destroy(buffer);
  tm::shaper().font_destroy(font);
  return glyphs;
}

// Tells a glyph that is blank by design, such as a space, from one that should have drawn
// something. draw_glyph_run asks only when drawing gave no commands.
bool glyph_is_empty(const tm::OpenedFace& face, std::uint32_t glyph) {
  if (face.has_table("glyf")) {
    tm::GlyphTables tables;
    tables.loca = face.table("loca").value_or("");
    tables.glyf = face.table("glyf").value_or("");
    const auto head = face.table("head");
    // The loca format is the two bytes at offset 50 of head, so 52 bytes make the read valid.
    // Without them the short format, 0, is assumed.
    tables.index_to_loc_format = head && head->size() >= 52 ? *sfnt::BigEndianReader(*head).i16(50, "") : 0;
    // Capped before the cast, as 65536 would otherwise wrap to 0.
    tables.glyph_count = static_cast<std::uint16_t>(std::min<std::uint32_t>(face.glyph_count(), 0xFFFF));
    return tm::glyph_outline_is_empty(tables, glyph) == tm::OutlineEmptiness::empty;
  }
  // Outlines without loca: a glyph that draws nothing is one without ink.
  return true;
}

// 1: a non-finite value; 2: a glyph the face cannot draw; 3: the path writer failed.
using RunResult = std::expected<double, int>;

// Draws the glyphs from x = 0 on the baseline and returns the final pen x, which becomes the
// length of the bars. With scale 0.01 and advances of 500 and 300 units, the second glyph starts
// at 5 and the result is 8. The line's own offsets are not included; the path writer adds them.
RunResult draw_glyph_run(const std::vector<ShapedGlyph>& run, const tm::OpenedFace& face, double scale,
                         double baseline, double slant, GlyphPathWriter& writer) {
  double pen_x = 0;
  double pen_y = baseline;
  GlyphPathBuilder builder(writer, scale, slant);
  for (const ShapedGlyph& glyph : run) {
    if (writer.failed()) return std::unexpected(3);
    if (glyph.id > 65535 || glyph.id >= face.glyph_count() || face.glyph_is_svg_or_image(glyph.id)) {
      return std::unexpected(2);
    }
    // Font y points up and drawing y down, so vertical offsets and advances are subtracted.
    builder.set_origin(pen_x + glyph.x_offset * scale, pen_y - glyph.y_offset * scale);
    const std::uint64_t before = builder.commands();
    face.draw_outline(glyph.id, builder);
    // The builder counts commands even when a point is not finite, so such a glyph is not mistaken
    // for one without an outline and reaches the next test.
    if (builder.commands() == before && !glyph_is_empty(face, glyph.id)) return std::unexpected(2);
    if (!builder.ok()) return std::unexpected(1);
    if (writer.failed()) return std::unexpected(3);
    pen_x += glyph.x_advance * scale;
    pen_y -= glyph.y_advance * scale;
    // Tested after the last glyph too, so a returned advance is finite.
    if (!std::isfinite(pen_x) || !std::isfinite(pen_y)) return std::unexpected(1);
  }
  return pen_x;
}

struct Decorations {
  double ascender = 0;  // font units
  // Both offsets are in drawing units from the baseline, positive downwards, and stay empty when
  // the face has no usable table for them.
  std::optional<double> underline_offset;
  std::optional<double> strikeout_offset;
};

// A face without a delta for the tag gives 0, which leaves the table's value unchanged.
double mvar(const tm::OpenedFace& face, const char (&tag)[5]) { return face.mvar_delta(tm::tag_code(tag)).value_or(0); }

// Reads the ascender and the bar offsets from the raw tables. Each dereferenced read stands behind
// a size test that covers its last byte; keep the two in step when changing an offset.
Decorations decoration_metrics(const tm::OpenedFace& face, double scale) {
  Decorations d;
  const auto os2 = face.table("OS/2");
  const auto hhea = face.table("hhea");
  const double hhea_ascender = hhea && hhea->size() >= 6 ? *sfnt::BigEndianReader(*hhea).i16(4, "") : 0;
  if (!os2) {
    d.ascender = hhea_ascender;
  } else {
    const sfnt::BigEndianReader r(*os2);
    const std::uint16_t version = r.u16(0, "").value_or(0);
    // Bit 7 of the selection flags asks for the typographic metrics; it has a meaning only from
    // OS/2 version 4 on.
    const bool typo = version >= 4 && os2->size() >= 64 && (*r.u16(62, "") & 0x80) != 0;
    const double typo_ascender = os2->size() >= 70 ? *r.i16(68, "") : 0;
    if (typo) {
      d.ascender = typo_ascender + mvar(face, "hasc");
    } else if (hhea_ascender != 0) {
      d.ascender = hhea_ascender;
    } else if (os2->size() >= 70 && typo_ascender != 0) {
      d.ascender = typo_ascender + mvar(face, "hasc");
    } else {
      // Last choice, when neither the hhea nor the typographic ascender gives a value: the Windows
      // ascent, which is unsigned.
      d.ascender = (os2->size() >= 76 ? *r.u16(74, "") : 0) + mvar(face, "hcla");
    }
    const double strikeout = (os2->size() >= 30 ? *r.i16(28, "") : 0) + mvar(face, "stro");
    // Negated for the downward y: 300 units at scale 0.01 give -3, a bar 3 above the baseline.
    d.strikeout_offset = -strikeout * scale;
  }
  if (const auto post = face.table("post"); post && post->size() >= 12) {
    const sfnt::BigEndianReader r(*post);
    const double position = *r.i16(8, "") + mvar(face, "undo");
    const auto thickness = static_cast<std::int16_t>(std::trunc(*r.i16(10, "") + mvar(face, "unds")));
    // Integer division drops the half unit, so a thickness of 51 counts as 25. With position -100
    // and scale 0.01 the offset is -(25 - 100) * 0.01 = 0.75, below the baseline.
    d.underline_offset = -(std::trunc(thickness / 2) + position) * scale;
  }
  return d;
}

}  // namespace

// Accepts a style fallback only when bold or italic was asked for and the resolved family has the
// requested name, ignoring ASCII case. Whether that file can supply the style is decided later by
// load_outline_face.
std::optional<OutlineFontFile> find_outline_font_file(const fr::FontRequest& request) {
  const fr::FontResolution resolution = fr::resolve_font_request_cached(request);
  bool accepted = resolution.kind == fr::FontResolutionKind::exact;
  if (resolution.kind == fr::FontResolutionKind::style_fallback && (request.bold || request.italic) &&
      resolution.resolved_family && resolution.resolved_family->size() == request.family.size() &&
      core::ascii_equal_ignore_case(*resolution.resolved_family, request.family)) {
    accepted = true;
  }
  if (!accepted || !resolution.path) return std::nullopt;
  return OutlineFontFile{resolution.path->native(), resolution.kind};
}

// Opens the family's face in the file and selects its variation instance; nothing is returned when
// the face cannot supply what was asked.
std::optional<OutlineFace> load_outline_face(std::string_view file, const fr::FontRequest& request,
                                             fr::FontResolutionKind kind) {
  const std::uint64_t index = fr::find_family_face(file, request.family);
  if (index > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  std::optional<tm::OpenedFace> face = tm::OpenedFace::open(file, static_cast<std::uint32_t>(index));
  // Table tags have four characters, hence the blank in "CFF ".
  if (!face || !(face->has_table("glyf") || face->has_table("CFF ") || face->has_table("CFF2"))) return std::nullopt;
  std::string style = request.family;
  if (request.bold) style += " Bold";
  if (request.italic) style += " Italic";
  // Family "Foo" with both styles looks for an instance named "Foo Bold Italic".
  std::optional<tm::SelectedCoordinates> coordinates = tm::find_named_instance(*face, style);
  // A fallback file lacks the style as a face of its own, so it is kept only if a named instance
  // supplies it or the italic can be made by slanting.
  if (kind == fr::FontResolutionKind::style_fallback && !coordinates) {
    if (!tm::needs_synthetic_italic(*face, request).needed) return std::nullopt;
  }
  // An exact file without a styled instance may still have one named after the family alone. If
  // not, the coordinates stay empty and the default instance is used.
  if (kind == fr::FontResolutionKind::exact && !coordinates) coordinates = tm::find_named_instance(*face, request.family);
  OutlineFace out{std::move(*face), static_cast<std::uint32_t>(index), coordinates.value_or(tm::SelectedCoordinates{})};
  for (const auto& [tag, value] : out.coordinates) {
    const tm::VariationAxis* axis = nullptr;
    for (const auto& a : out.face.axes()) {
      if (a.tag == tag) {
        axis = &a;
        break;
      }
    }
    // Each coordinate needs an axis of the face and a finite value in its range, which is widened
    // to include the default: with 100 to 900 and default 400, 950 is refused.
    if (axis == nullptr || !std::isfinite(value) || value < std::min(axis->min_value, axis->default_value) ||
        value > std::max(axis->max_value, axis->default_value)) {
      return std::nullopt;
    }
  }
  // Must happen before shaping and drawing, since shape_line takes its coordinates from the opened
  // face.
  if (!out.coordinates.empty() && !tm::apply_normalized_coordinates(out.face, out.coordinates)) return std::nullopt;
  return out;
}

OutlineResult<std::string> write_svg_text_outlines(OutlineServices& services, const OutlineTextCommand& command,
                                                   const LinePositions& lines, std::string_view transform,
                                                   std::uint64_t command_index) {
  const std::uint64_t limit = services.output_limit();
  ServiceResult<std::string> text = services.normalize_line_breaks(command.text, limit);
  if (!text) return fail(Kind::ServiceError, command_index);
  // A fourteenth of the size, but at least 1: size 28 gives 2, size 10 gives 1.
  const double thickness = command.size / 14 > 1 ? command.size / 14 : 1;
  const double half = thickness / 2;
  // Acted on only at the first line that is not empty, so a text of nothing but line breaks gives
  // an empty result whatever the size.
  const bool size_valid = std::isfinite(command.size) && command.size > 0;
  const std::uint64_t budget = std::min(limit, kOutlinePathLimit);

  std::string path_data;
  std::size_t line_start = 0;
  // Empty lines draw nothing but still count: in "A\n\nB", with the first top at 5 and a step of
  // 12, B's top is 29. The start passes the text's size after the last line, which ends the loop.
  for (std::uint64_t line_number = 0; line_start <= text->size(); ++line_number) {
    std::size_t line_end = text->find('\n', line_start);
    if (line_end == std::string::npos) line_end = text->size();
    const std::string_view line = std::string_view(*text).substr(line_start, line_end - line_start);
    line_start = line_end + 1;
    if (line.empty()) continue;
    const double line_top = lines.first_line_top + static_cast<double>(line_number) * lines.line_step;
    // Keeps the unsigned subtraction for the writer's remaining budget from wrapping.
    if (path_data.size() > budget) return fail(Kind::AllocationLimit, command_index);
    std::unique_ptr<GlyphPathWriter> writer =
        services.line_writer(lines.line_x, line_top, command_index, budget - path_data.size());
    if (!size_valid) return fail(Kind::InvalidGeometry, command_index);

    const fr::FontRequest request = fr::font_style_request(command.family, command.bold, command.italic);
    const std::optional<OutlineFontFile> file = find_outline_font_file(request);
    if (!file) return fail(Kind::FontUnavailable, command_index);
    auto read = sfnt::read_font_file(file->path);
    if (!read) return fail(Kind::FontUnavailable, command_index);
    // load_outline_face gets only a view of the bytes, so they are held here while the face is in
    // use.
    const std::shared_ptr<const std::string> held = std::move(*read);
    std::optional<OutlineFace> face = load_outline_face(*held, request, file->kind);
    if (!face) return fail(Kind::FontUnavailable, command_index);
    // A new key inserts an empty pointer. The entry is filled only after preparation succeeds, so
    // a failed attempt is tried again next time.
    auto& shaping = services.caches().shaping[{file->path, face->face_index}];
    // Shaping data is prepared again only when the file itself was read again.
    if (!shaping || shaping->bytes != held) {
      // The library must be present before the shaper is called; a cached entry shows that it was.
      if (tm::shaper_library() == nullptr) return fail(Kind::FontUnavailable, command_index);
      auto prepared = std::make_shared<ShapingData>();
      prepared->bytes = held;
      prepared->blob = tm::shaper().blob_create(held->data(), static_cast<unsigned>(held->size()),
                                                HB_MEMORY_MODE_READONLY, nullptr, nullptr);
      prepared->face = tm::shaper().face_create(prepared->blob, face->face_index);
      // HarfBuzz answers unusable data with an empty face, not a null pointer, so the glyph count
      // is what reveals it.
      if (tm::shaper().face_get_glyph_count(prepared->face) == 0) return fail(Kind::FontUnavailable, command_index);
      shaping = std::move(prepared);
    }

    const double scale = command.size / face->face.units_per_em();
    // Also catches a face of 0 units per em, where the division gives infinity.
    if (!std::isfinite(scale) || scale <= 0) return fail(Kind::DerivedValue, command_index);
    const Decorations decorations = decoration_metrics(face->face, scale);
    // The distance from the line's top down to its baseline, where the pen starts.
    const double ascent = decorations.ascender * scale;
    if (!std::isfinite(ascent) || (decorations.underline_offset && !std::isfinite(*decorations.underline_offset)) ||
        (decorations.strikeout_offset && !std::isfinite(*decorations.strikeout_offset))) {
      return fail(Kind::DerivedValue, command_index);
    }
    const std::vector<ShapedGlyph> run = shape_line(*shaping, face->face, line);
    const double slant = tm::needs_synthetic_italic(face->face, request).needed ? tm::kSyntheticItalicSlant : 0;
    const RunResult advance = draw_glyph_run(run, face->face, scale, ascent, slant, *writer);
    if (!advance) {
      return fail(advance.error() == 1 ? Kind::DerivedValue : advance.error() == 2 ? Kind::FontUnavailable
                                                                                     : Kind::InvalidGeometry,
                  command_index);
    }
    if (writer->failed()) return fail(Kind::ServiceError, command_index);
    if (!services.append_within_limit(path_data, writer->path_data(), budget)) return fail(Kind::ServiceError, command_index);

    const std::pair<bool, const std::optional<double>*> bars[] = {{command.underline, &decorations.underline_offset},
                                                                  {command.strikeout, &decorations.strikeout_offset}};
    for (const auto& [wanted, offset] : bars) {
      if (!wanted) continue;
      // A missing offset matters only when that bar is wanted.
      if (!*offset) return fail(Kind::FontUnavailable, command_index);
      // Bars bypass the path writer, so the line's position is added here. The bar is centred on
      // its offset: with size 28, line top 10, ascent 20 and offset 3, it runs from 32 to 34.
      const double top = **offset + line_top + ascent - half;
      const double numbers[] = {lines.line_x, top, lines.line_x + *advance, top + thickness, lines.line_x};
      std::string texts[5];
      for (int i = 0; i < 5; ++i) {
        ServiceResult<std::string> number = services.format_number(numbers[i]);
        if (!number) return fail(Kind::ServiceError, command_index);
        texts[i] = std::move(*number);
      }
      const std::string bar = "M " + texts[0] + " " + texts[1] + " H " + texts[2] + " V " + texts[3] + " H " +
                              texts[4] + " Z";
      if (!services.append_within_limit(path_data, bar, budget)) return fail(Kind::ServiceError, command_index);
    }
    if (path_data.size() > budget) return fail(Kind::AllocationLimit, command_index);
  }
  // Happens when there were only empty lines, or glyphs without ink and no bars; the brush is then
  // not asked for.
  if (path_data.empty()) return std::string();
  ServiceResult<std::string> attributes = services.paint_attributes(command_index);
  if (!attributes) return fail(Kind::ServiceError, command_index);
  std::string element;
  for (std::string_view piece : {std::string_view("<path d=\""), std::string_view(path_data), std::string_view("\""),
                                 std::string_view(*attributes), std::string_view(" transform=\""), transform,
                                 std::string_view("\"/>")}) {
    // The whole element is held to the render's limit, while the path data alone had the possibly
    // smaller budget.
    if (!services.append_within_limit(element, piece, limit)) return fail(Kind::AllocationLimit, command_index);
  }
  return element;
}

}  // namespace norvex::text::truetype_text::outline
