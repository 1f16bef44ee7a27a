/*
 * Reads the stored text fields of a record again and checks that they give the values held in the
 * record's typed members. Small readers turn a field into an integer, byte, coordinate or distance
 * with fixed wrapping rules, and the typed side is brought to the same units before the two are
 * compared. Each check stops at its first problem, so the order of reads decides which error a
 * caller sees. Sheet records are read through a folded view, in which UTF-8 twins replace plain
 * fields or values are trimmed; the other families read the fields directly.
 */
#include "schematic/source/native_sheet_param_witness/stored_field_witness.hpp"

#include <algorithm>
#include <span>
#include <string>
#include <unordered_set>

#include "core/checked_reserve.hpp"
#include "core/unicode_text.hpp"
#include "core/windows_1252.hpp"
#include "sch/components/harness_connector.hpp"
#include "sch/components/harness_entry.hpp"
#include "sch/components/sheet_entry_record.hpp"
#include "sch/components/sheet_symbol_record.hpp"
#include "sch/components/signal_harness.hpp"
#include "sch/components/text_item_record.hpp"
#include "sch/primitives/text_frame_records.hpp"
#include "sch/primitives/wire_records.hpp"
#include "sch/record/record_common.hpp"
#include "schematic/source/native_shape_frame/native_coordinates.hpp"
#include "schematic/source/native_fields/original_integer.hpp"
#include "platform/forward_error.hpp"

namespace norvex::schematic::native_sheet_param_witness {

namespace {

using source_document::NativeImportError;
using V = sch::SchRecordVariant;

// These reasons are for a stored number outside 0 to 255, one per record family.
constexpr std::string_view kConnectionByte = "native connection original scalar exceeds Byte";
constexpr std::string_view kSheetByte = "native Param checked Byte import fault";
constexpr std::string_view kNoteByte = "native Note original scalar exceeds Byte";
constexpr std::string_view kHarnessByte = "native Harness source scalar exceeds Byte";
constexpr std::string_view kUtf8Prefix = "%UTF8%";

std::unexpected<NativeImportError> unsupported(std::uint64_t slot, std::string_view reason) {
  return std::unexpected(NativeImportError::unsupported(slot, reason));
}

// whole * factor + fraction in 32-bit two's complement, never signed overflow.
constexpr std::int32_t combine(std::int64_t whole, std::int64_t factor, std::int64_t fraction) {
  // The casts keep the low 32 bits and unsigned arithmetic wraps, so 30000 * 100000 = 3000000000
  // becomes -1294967296 instead of overflowing.
  return wrap_i32(static_cast<std::uint32_t>(static_cast<std::uint32_t>(whole) * static_cast<std::uint32_t>(factor)) +
              static_cast<std::uint32_t>(fraction));
}

// A field looked up in the folded view when there is one.
struct FieldSource {
  // Borrowed, as is the folded view: both must outlive this object and the text it hands out.
  const sch::RawFields& fields;
  // Null means that no folding was tried. A view that was tried and came out empty is passed on,
  // and original_field_text then falls back to the plain fields.
  const std::optional<std::vector<FoldedField>>* folded = nullptr;
  std::optional<std::string_view> get(std::string_view key) const {
    return folded != nullptr ? original_field_text(fields, *folded, key) : fields.get(key);
  }
};

NativeImportResult<std::int32_t> read_int(std::uint64_t slot, const FieldSource& src, std::string_view key) {
  return original_integer(slot, src.get(key));
}
NativeImportResult<std::uint8_t> read_byte(std::uint64_t slot, const FieldSource& src, std::string_view key,
                                           std::string_view reason) {
  // A refused spelling keeps its own error; the caller's reason is used only for a number that was
  // read but does not fit.
  auto v = read_int(slot, src, key);
  if (!v) return platform::forward_error(v);
  // Out-of-range values fail instead of being cut, so 256 is an error and not 0.
  if (*v < 0 || *v > 255) return std::unexpected(NativeImportError::invalid_source(reason));
  return static_cast<std::uint8_t>(*v);
}
// Reads a whole part and its "_Frac" partner into units of 1/100000: 12 with a fraction of 50000
// gives 1250000.
NativeImportResult<std::int32_t> read_scaled(std::uint64_t slot, const FieldSource& src, std::string_view key) {
  auto whole = read_int(slot, src, key);
  if (!whole) return whole;
  auto fraction = read_int(slot, src, std::string(key) + "_Frac");
  if (!fraction) return fraction;
  // The whole part is cut to 16 signed bits before it is scaled, so a stored 65537 counts as 1 and
  // gives 100000.
  return combine(static_cast<std::int16_t>(static_cast<std::uint16_t>(*whole)), 100000, *fraction);
}
NativeImportResult<OriginalPoint> read_point(std::uint64_t slot, const FieldSource& src, std::string_view kx,
                                             std::string_view ky) {
  // X is read completely before Y, so when both are bad the error is the one for X.
  auto x = read_scaled(slot, src, kx);
  if (!x) return platform::forward_error(x);
  auto y = read_scaled(slot, src, ky);
  if (!y) return platform::forward_error(y);
  return OriginalPoint{*x, *y};
}
// Gives a distance in units of 1/1000000 from one of two spellings of the fraction. A nonzero
// "_Frac" counts in 1/100000 and takes precedence; otherwise "_Frac1" counts in 1/1000000.
NativeImportResult<std::int32_t> read_distance(std::uint64_t slot, const FieldSource& src) {
  auto whole = read_int(slot, src, "DistanceFromTop");
  if (!whole) return whole;
  auto fraction = read_int(slot, src, "DistanceFromTop_Frac");
  if (!fraction) return fraction;
  const std::int16_t w = static_cast<std::int16_t>(static_cast<std::uint16_t>(*whole));
  // Whole 3 with fraction 50000 is 350000, times ten 3500000. The product is formed in 64 bits, so
  // it cannot overflow before it is wrapped. "_Frac1" is not read on this path, so its spelling is
  // not checked either.
  if (*fraction != 0) return wrap_i32(static_cast<std::int64_t>(combine(w, 100000, *fraction)) * 10);
  auto millionths = read_int(slot, src, "DistanceFromTop_Frac1");
  if (!millionths) return millionths;
  // Whole 3 with 250000 millionths gives 3250000, in the same units as the branch above.
  return combine(w, 1000000, *millionths);
}
// Reads an unsigned value in which a negative number counts as 0: a stored -1 gives 0, not
// 4294967295.
NativeImportResult<std::uint32_t> read_or_zero(std::uint64_t slot, const FieldSource& src, std::string_view key) {
  auto v = read_int(slot, src, key);
  if (!v) return platform::forward_error(v);
  // A spelled value past 32 bits reads 0 through the strict reader already.
  return *v < 0 ? 0u : static_cast<std::uint32_t>(*v);
}
// Reads a 16-bit number whose default is 1. A missing or empty field gives 1, a stored 0 stays 0,
// and a number too large for 32 bits gives 1 again.
NativeImportResult<std::int16_t> read_or_one(std::uint64_t slot, const FieldSource& src, std::string_view key) {
  const auto text = src.get(key);
  auto v = original_integer(slot, text);
  // A refused spelling is reported before any default applies.
  if (!v) return platform::forward_error(v);
  if (!text || text->empty()) return std::int16_t{1};
  // The strict reader gives 0 for a value past 32 bits; tell it from a stored 0.
  if (*v == 0) {
    // Skips one leading sign, so that "-0" and "+000" still count as a stored 0.
    const std::string_view digits = (*text)[0] == '+' || (*text)[0] == '-' ? text->substr(1) : *text;
    // A digit other than 0 means that the value was too large and not zero: "99999999999" gives 1.
    if (std::any_of(digits.begin(), digits.end(), [](char c) { return c != '0'; })) return std::int16_t{1};
  }
  // The low 16 bits are kept, so 65537 gives 1 and 65536 gives 0.
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(*v));
}
// Uses the factor 1000000 to match the units of read_distance; the two are compared directly.
std::int32_t typed_distance(const sch::DistanceFromTop& d) { return combine(d.whole, 1000000, d.fraction); }

}  // namespace

NativeImportResult<std::int32_t> original_integer(std::uint64_t slot, std::optional<std::string_view> text) {
  // Turns the strict reader's render error into an import error, so that callers here deal with
  // one error type.
  auto value = parse_original_integer(slot, text);
  if (value) return *value;
  // The strict reader's one failure is a refused spelling at the slot.
  const auto* refused = std::get_if<SourceRenderError::UnsupportedAppearance>(&value.error().kind);
  // The slot in the error wins over the argument; the argument serves only when the error is of
  // another kind.
  return unsupported(refused != nullptr ? refused->slot : slot, kUnqualifiedOriginalSpelling);
}

NativeImportResult<std::uint8_t> original_byte(std::uint64_t slot, const sch::RawFields& fields, std::string_view key,
                                               std::string_view byte_reason) {
  // With no folded view given, the key is looked up directly in the raw fields. The other public
  // readers below work in the same way.
  return read_byte(slot, FieldSource{fields}, key, byte_reason);
}
NativeImportResult<std::uint32_t> parse_original_integer_or_zero(std::uint64_t slot, const sch::RawFields& fields,
                                                                 std::string_view key) {
  return read_or_zero(slot, FieldSource{fields}, key);
}
NativeImportResult<std::int16_t> parse_original_integer_or_one(std::uint64_t slot, const sch::RawFields& fields,
                                                               std::string_view key) {
  return read_or_one(slot, FieldSource{fields}, key);
}
NativeImportResult<std::int32_t> read_original_scaled_field(std::uint64_t slot, const sch::RawFields& fields,
                                                            std::string_view key) {
  return read_scaled(slot, FieldSource{fields}, key);
}
NativeImportResult<OriginalPoint> read_original_point(std::uint64_t slot, const sch::RawFields& fields,
                                                      std::string_view key_x, std::string_view key_y) {
  return read_point(slot, FieldSource{fields}, key_x, key_y);
}
NativeImportResult<std::int32_t> read_original_distance(std::uint64_t slot, const sch::RawFields& fields) {
  // The key names are fixed inside read_distance, so this works only for records that store their
  // distance under "DistanceFromTop".
  return read_distance(slot, FieldSource{fields});
}
// Must use the same factor as read_scaled, since stored and typed coordinates are compared as
// plain integers.
std::int32_t typed_coordinate(const sch::SchCoord& coord) { return combine(coord.whole, 100000, coord.fraction); }
OriginalPoint typed_point(const sch::SchPoint& point) { return {typed_coordinate(point.x), typed_coordinate(point.y)}; }

// ---- Connections

NativeImportResult<> witness_connection_header(std::uint64_t slot, const sch::RawFields& fields,
                                               std::string_view record_text) {
  // The comparison is on text, not on number, so "026" does not pass for "26", and a missing field
  // fails as well.
  if (fields.get("RECORD") != std::optional<std::string_view>(record_text)) {
    return unsupported(slot, "unqualified_native_connection_import_witness");
  }
  const FieldSource src{fields};
  // The value is not used; the field only has to be readable. The two byte fields below must also
  // fit a byte.
  if (auto v = read_int(slot, src, "OwnerPartId"); !v) return platform::forward_error(v);
  for (const std::string_view key : {"OwnerPartDisplayMode", "SelectionMemory"}) {
    if (auto v = read_byte(slot, src, key, kConnectionByte); !v) return platform::forward_error(v);
  }
  return {};
}

// Reads width and vertices from the stored text and compares them with the typed ones. Vertices
// past LocationCount use keys with an "E" in front but go on counting: with counts 2 and 1 the X
// keys are X1, X2 and EX3.
NativeImportResult<> witness_connection_vertices(std::uint64_t slot, const sch::RawFields& fields,
                                                 std::int64_t expected_width, const sch::VertexList& vertices) {
  const FieldSource src{fields};
  auto width = read_byte(slot, src, "LineWidth", kConnectionByte);
  if (!width) return platform::forward_error(width);
  auto located = read_int(slot, src, "LocationCount");
  if (!located) return platform::forward_error(located);
  auto extra = read_int(slot, src, "ExtraLocationCount");
  if (!extra) return platform::forward_error(extra);
  // Counts are cut to 16 signed bits, so 65536 counts as 0 and 32768 becomes negative and is
  // refused below.
  const auto count16 = [](std::int32_t v) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(v)); };
  const std::int16_t lc = count16(*located);
  const std::int16_t ec = count16(*extra);
  if (lc < 0 || ec < 0) return unsupported(slot, "unqualified_native_connection_negative_vertex_counts");
  // Two nonnegative 16-bit counts add up to 65534 at most, which fits an int.
  const int total = lc + ec;
  const auto key = [&](char axis, int i) {
    return std::string(i <= lc ? "" : "E") + axis + std::to_string(i);
  };
  std::vector<OriginalPoint> points;
  core::reserve_bounded(points, static_cast<std::size_t>(total));
  // All points are read before the counts are compared, so an unreadable vertex is reported ahead
  // of a wrong number of vertices.
  for (int i = 1; i <= total; ++i) {
    auto p = read_point(slot, src, key('X', i), key('Y', i));
    if (!p) return platform::forward_error(p);
    points.push_back(*p);
  }
  // This has to come before the loop below, which indexes the typed vertices by the number of
  // stored points.
  if (*width != expected_width || static_cast<std::size_t>(total) != vertices.size()) {
    return unsupported(slot, "unqualified_current_connection_import_getters");
  }
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (points[i] != typed_point(vertices[i])) return unsupported(slot, "unqualified_current_connection_import_vertices");
  }
  return {};
}

// Picks the check by the typed kind and then demands the matching RECORD text, so a record whose
// stored kind differs from its typed kind is refused.
NativeImportResult<> witness_connection_family(std::uint64_t slot, const sch::SchRecord& record) {
  const sch::RawFields& fields = record.common().kept_fields;
  if (const auto* bus = record.get_if<V::Bus>()) {
    if (auto ok = witness_connection_header(slot, fields, "26"); !ok) return ok;
    return witness_connection_vertices(slot, fields, bus->line_width, bus->vertices);
  }
  if (const auto* harness = record.get_if<V::SignalHarness>()) {
    if (auto ok = witness_connection_header(slot, fields, "218"); !ok) return ok;
    // A typed width above 3 is compared as 3, while the stored byte is not capped.
    return witness_connection_vertices(slot, fields, std::min<std::int64_t>(harness->line_width.value, 3),
                                       harness->vertices);
  }
  // A bus entry has two fixed points instead of a vertex list; all its fields are read before any
  // is compared.
  if (const auto* entry = record.get_if<V::BusEntry>()) {
    if (auto ok = witness_connection_header(slot, fields, "37"); !ok) return ok;
    const FieldSource src{fields};
    auto location = read_point(slot, src, "Location.X", "Location.Y");
    if (!location) return platform::forward_error(location);
    auto corner = read_point(slot, src, "Corner.X", "Corner.Y");
    if (!corner) return platform::forward_error(corner);
    auto width = read_byte(slot, src, "LineWidth", kConnectionByte);
    if (!width) return platform::forward_error(width);
    if (*location != typed_point(entry->graphical.location) || *corner != typed_point(entry->corner) ||
        *width != entry->line_width) {
      return unsupported(slot, "unqualified_current_bus_entry_import_getters");
    }
    return {};
  }
  return std::unexpected(NativeImportError::invalid_source("native Bus import family differs"));
}

// ---- Sheet records

NativeImportResult<> witness_sheet_fields(std::uint64_t slot, const sch::SchRecord& record) {
  const V kind = record.variant();
  // Only these four kinds go on, and the choices further down rely on it.
  if (kind != V::SheetSymbol && kind != V::SheetEntry && kind != V::SheetName && kind != V::FileName) {
    return std::unexpected(NativeImportError::invalid_source("native sheet import witness family differs"));
  }
  const sch::RawFields& fields = record.common().kept_fields;
  // The view must stay alive as long as src, which holds its address.
  const auto folded = fold_utf8_twin_fields(fields);
  const FieldSource src{fields, &folded};
  static constexpr std::string_view kSymbolBytes[] = {"OwnerPartDisplayMode", "SelectionMemory", "LineWidth"};
  static constexpr std::string_view kEntryBytes[] = {"OwnerPartDisplayMode", "SelectionMemory", "Side", "IOType",
                                                     "Style"};
  static constexpr std::string_view kFieldBytes[] = {"OwnerPartDisplayMode", "SelectionMemory", "Orientation",
                                                     "Justification", "TextHorzAnchor", "TextVertAnchor"};
  // The arrays differ in length, so each is turned into a span to give the conditional one common
  // type. The last list serves both sheet names and file names.
  const std::span<const std::string_view> bytes = kind == V::SheetSymbol  ? std::span<const std::string_view>(kSymbolBytes)
                                                  : kind == V::SheetEntry ? std::span<const std::string_view>(kEntryBytes)
                                                                          : std::span<const std::string_view>(kFieldBytes);
  for (const std::string_view key : bytes) {
    if (auto v = read_byte(slot, src, key, kSheetByte); !v) return platform::forward_error(v);
  }
  // Symbols and entries need a stored identifier that is not empty and equals the typed one
  // exactly. Names and file names are not asked for one.
  if (kind == V::SheetSymbol || kind == V::SheetEntry) {
    const auto stored = src.get("UniqueID");
    if (!stored || stored->empty()) return unsupported(slot, "unqualified_native_sheet_factory_uid_context");
    const auto& typed = record.common().unique_id;
    if (!typed || typed.view() != *stored) return unsupported(slot, "unqualified_native_sheet_current_uid_witness");
  }
  if (auto v = read_int(slot, src, "OwnerPartId"); !v) return platform::forward_error(v);
  constexpr std::string_view kMismatch = "unqualified_native_sheet_current_integer_import_witness";
  // An entry has no location of its own to compare; its place is the distance from the top, and
  // its font is stored under another key.
  if (const auto* entry = record.get_if<V::SheetEntry>()) {
    if (auto v = read_int(slot, src, "TextFontID"); !v) return platform::forward_error(v);
    auto distance = read_distance(slot, src);
    if (!distance) return platform::forward_error(distance);
    if (*distance != typed_distance(entry->distance_from_top)) return unsupported(slot, kMismatch);
    return {};
  }
  if (auto v = read_int(slot, src, "FontID"); !v) return platform::forward_error(v);
  auto location = read_point(slot, src, "Location.X", "Location.Y");
  if (!location) return platform::forward_error(location);
  if (const auto* symbol = record.get_if<V::SheetSymbol>()) {
    auto size = read_point(slot, src, "XSize", "YSize");
    if (!size) return platform::forward_error(size);
    // The typed size keeps whole and fraction in separate members, so they are combined here with
    // the factor read_point uses.
    const OriginalPoint typed_size{combine(symbol->x_size.value, 100000, symbol->x_size_frac.value),
                                   combine(symbol->y_size.value, 100000, symbol->y_size_frac.value)};
    if (*size != typed_size || *location != typed_point(symbol->location)) return unsupported(slot, kMismatch);
    return {};
  }
  // Symbols and entries have returned by now, so the record is a sheet name or a file name and one
  // of the two lookups applies.
  const auto* field = kind == V::SheetName ? record.get_if<V::SheetName>() : record.get_if<V::FileName>();
  if (*location != typed_point(field->location)) return unsupported(slot, kMismatch);
  return {};
}

// ---- Note

NativeImportResult<> witness_note_fields(std::uint64_t slot, const sch::SchRecord& record) {
  const sch::RawFields& fields = record.common().kept_fields;
  // The RECORD text is checked first; the typed kind is looked at only at the end, after the
  // stored fields have been read.
  if (fields.get("RECORD") != std::optional<std::string_view>("209")) {
    return unsupported(slot, "unqualified_native_note_original_import_witness");
  }
  const FieldSource src{fields};
  if (auto v = read_int(slot, src, "OwnerPartId"); !v) return platform::forward_error(v);
  for (const std::string_view key : {"OwnerPartDisplayMode", "SelectionMemory"}) {
    if (auto v = read_byte(slot, src, key, kNoteByte); !v) return platform::forward_error(v);
  }
  // Coordinates are read for their spelling alone, whole parts and fractions apart, and are not
  // compared with the typed note.
  for (const std::string_view key : {"Location.X", "Location.X_Frac", "Location.Y", "Location.Y_Frac", "Corner.X",
                                     "Corner.X_Frac", "Corner.Y", "Corner.Y_Frac"}) {
    if (auto v = read_int(slot, src, key); !v) return platform::forward_error(v);
  }
  if (auto v = read_byte(slot, src, "LineWidth", kNoteByte); !v) return platform::forward_error(v);
  if (auto v = read_int(slot, src, "FontID"); !v) return platform::forward_error(v);
  auto alignment = read_byte(slot, src, "Alignment", kNoteByte);
  if (!alignment) return platform::forward_error(alignment);
  for (const std::string_view key : {"TextMargin", "TextMargin_Frac"}) {
    if (auto v = read_int(slot, src, key); !v) return platform::forward_error(v);
  }
  const auto* note = record.get_if<V::Note>();
  // Alignment is the one value compared with the typed note. A record that is not a note fails
  // here with the same reason.
  if (note == nullptr || note->alignment.value != *alignment) {
    return unsupported(slot, "unqualified_native_note_current_alignment_import_context");
  }
  return {};
}

// ---- Harness records

namespace {

// Common start of the three harness checks. Beyond the RECORD text it also demands that the record
// was loaded, and it uses the reason for harness bytes.
NativeImportResult<> witness_harness_header(std::uint64_t slot, const sch::SchRecord& record,
                                            std::string_view record_text) {
  const sch::RawFields& fields = record.common().kept_fields;
  if (!record.common().loaded || fields.get("RECORD") != std::optional<std::string_view>(record_text)) {
    return unsupported(slot, "unqualified_harness_original_import_witness");
  }
  const FieldSource src{fields};
  if (auto v = read_int(slot, src, "OwnerPartId"); !v) return platform::forward_error(v);
  for (const std::string_view key : {"OwnerPartDisplayMode", "SelectionMemory"}) {
    if (auto v = read_byte(slot, src, key, kHarnessByte); !v) return platform::forward_error(v);
  }
  return {};
}

}  // namespace

NativeImportResult<> witness_harness_type_fields(std::uint64_t slot, const sch::SchRecord& record) {
  if (auto ok = witness_harness_header(slot, record, "217"); !ok) return ok;
  // This may be null; the stored fields are still read first, and the null test comes at the start
  // of the final comparison.
  const auto* type = record.get_if<V::HarnessType>();
  const FieldSource src{record.common().kept_fields};
  auto location = read_point(slot, src, "Location.X", "Location.Y");
  if (!location) return platform::forward_error(location);
  auto orientation = read_byte(slot, src, "Orientation", kHarnessByte);
  if (!orientation) return platform::forward_error(orientation);
  auto justification = read_byte(slot, src, "Justification", kHarnessByte);
  if (!justification) return platform::forward_error(justification);
  // A negative stored colour is compared as 0.
  auto color = read_or_zero(slot, src, "Color");
  if (!color) return platform::forward_error(color);
  // A missing or empty font is compared as 1, so the typed font must be 1 for such a record to
  // pass.
  auto font = read_or_one(slot, src, "FontID");
  if (!font) return platform::forward_error(font);
  auto horz = read_byte(slot, src, "TextHorzAnchor", kHarnessByte);
  if (!horz) return platform::forward_error(horz);
  auto vert = read_byte(slot, src, "TextVertAnchor", kHarnessByte);
  if (!vert) return platform::forward_error(vert);
  // The null test must stay first, since the other operands use the pointer.
  if (type == nullptr || *location != typed_point(type->location) || *orientation != type->orientation.value ||
      *justification != type->justification.value || *color != type->color.value || *font != type->font_id.value ||
      *horz != type->text_horz_anchor.value || *vert != type->text_vert_anchor.value) {
    return unsupported(slot, "unqualified_harness_type_current_import_getters");
  }
  return {};
}

NativeImportResult<> witness_harness_entry_fields(std::uint64_t slot, const sch::SchRecord& record) {
  if (auto ok = witness_harness_header(slot, record, "216"); !ok) return ok;
  const auto* entry = record.get_if<V::HarnessEntry>();
  const FieldSource src{record.common().kept_fields};
  auto side = read_byte(slot, src, "Side", kHarnessByte);
  if (!side) return platform::forward_error(side);
  auto distance = read_distance(slot, src);
  if (!distance) return platform::forward_error(distance);
  std::uint32_t colors[3] = {};
  int i = 0;
  // The order of the keys fixes the indexes used in the comparison: 0 is the colour, 1 the area
  // colour and 2 the text colour.
  for (const std::string_view key : {"Color", "AreaColor", "TextColor"}) {
    auto c = read_or_zero(slot, src, key);
    if (!c) return platform::forward_error(c);
    colors[i++] = *c;
  }
  auto font = read_or_one(slot, src, "TextFontID");
  if (!font) return platform::forward_error(font);
  if (entry == nullptr) return unsupported(slot, "unqualified_harness_entry_current_import_getters");
  // Font 0 is refused on either side, even when both agree. The test comes before the general
  // comparison so that it gets its own reason; a stored 65536 also ends here, because it is cut to
  // 0.
  if (*font == 0 || entry->text_font_id.value == 0) {
    return unsupported(slot, "unqualified_harness_entry_import_font0_namespace");
  }
  if (*distance != typed_distance(entry->distance_from_top) || *side != entry->side.value ||
      *font != entry->text_font_id.value || colors[0] != entry->color.value || colors[1] != entry->area_color.value ||
      colors[2] != entry->text_color.value) {
    return unsupported(slot, "unqualified_harness_entry_current_import_getters");
  }
  return {};
}

NativeImportResult<> witness_harness_connector_fields(std::uint64_t slot, const sch::SchRecord& record) {
  if (auto ok = witness_harness_header(slot, record, "215"); !ok) return ok;
  const auto* connector = record.get_if<V::HarnessConnector>();
  const FieldSource src{record.common().kept_fields};
  auto location = read_point(slot, src, "Location.X", "Location.Y");
  if (!location) return platform::forward_error(location);
  auto size = read_point(slot, src, "XSize", "YSize");
  if (!size) return platform::forward_error(size);
  auto width = read_byte(slot, src, "LineWidth", kHarnessByte);
  if (!width) return platform::forward_error(width);
  auto color = read_or_zero(slot, src, "Color");
  if (!color) return platform::forward_error(color);
  auto area = read_or_zero(slot, src, "AreaColor");
  if (!area) return platform::forward_error(area);
  // The position is stored like a coordinate, a whole part and a "_Frac", not like the distance of
  // an entry.
  auto primary = read_scaled(slot, src, "PrimaryConnectionPosition");
  if (!primary) return platform::forward_error(primary);
  auto side = read_byte(slot, src, "HarnessConnectorSide", kHarnessByte);
  if (!side) return platform::forward_error(side);
  if (connector == nullptr) return unsupported(slot, "unqualified_harness_connector_current_import_getters");
  // Brings a typed whole and fraction to the units of read_scaled.
  const auto pair = [](const sch::TrackedFracPair& p) { return combine(p.whole, 100000, p.fraction); };
  const auto& g = connector->graphical;
  // A typed colour without a value counts as 0, matching a stored negative one. The typed width is
  // capped at 3 as for signal harnesses, and the side comes from a function, not from a member.
  if (*location != typed_point(g.location) || *size != OriginalPoint{pair(connector->x_size), pair(connector->y_size)} ||
      *width != std::min<std::int64_t>(connector->line_width.value, 3) || *color != g.color.value.value_or(0) ||
      *area != g.area_color.value.value_or(0) || *primary != pair(connector->primary_connection_position) ||
      *side != static_cast<std::int64_t>(sch::harness_connector_side(*connector))) {
    return unsupported(slot, "unqualified_harness_connector_current_import_getters");
  }
  return {};
}

// ---- Folded field view

namespace {

// Changes only a to z, so the bytes of multi-byte UTF-8 characters stay as they are and the locale
// has no say.
std::string ascii_upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// A field whose key began with the UTF-8 prefix, split into its name and value. The views point
// into the raw fields; only the upper-case name is owned.
struct Twin {
  std::string upper_name;
  std::string_view name;
  std::string_view value;
};

std::optional<std::variant<std::string_view, std::string>> find_twin(const std::vector<Twin>& twins,
                                                                     std::string_view key) {
  const std::string upper = ascii_upper(key);
  // Searched from the back, so the last of several twins with the same name wins.
  for (auto it = twins.rbegin(); it != twins.rend(); ++it) {
    if (it->upper_name != upper) continue;
    // A value without escapes is returned as a view and not copied; only an unescaped one needs a
    // string of its own.
    if (!core::has_pipe_escapes(it->value)) return std::variant<std::string_view, std::string>(it->value);
    return std::variant<std::string_view, std::string>(core::unescape_pipe_characters(std::string(it->value)));
  }
  return std::nullopt;
}

}  // namespace

// Builds the field list the sheet checks read from, or returns nothing when the raw fields can be
// used as they are. If there are twins, they replace the plain values and nothing is trimmed; if
// there are none, white space around values is trimmed.
std::optional<std::vector<FoldedField>> fold_utf8_twin_fields(const sch::RawFields& fields) {
  if (fields.empty()) return std::nullopt;
  std::vector<Twin> twins;
  for (const auto& f : fields.fields()) {
    // The prefix must match in exact case, while the name after it is compared without regard to
    // ASCII case.
    if (f.key.starts_with(kUtf8Prefix)) {
      const std::string_view name = f.key.substr(kUtf8Prefix.size());
      twins.push_back(Twin{ascii_upper(name), name, f.value});
    }
  }
  std::vector<FoldedField> out;
  if (!twins.empty()) {
    // Upper-case names already given a twin's value, so that the second loop adds only what is
    // still lacking.
    std::unordered_set<std::string> matched;
    // Keeps the field order and puts the twin's value under the plain key. Name=a, %UTF8%Name=b,
    // %UTF8%Extra=c becomes Name=b, the two prefixed fields unchanged, then Extra=c.
    for (const auto& f : fields.fields()) {
      if (!f.key.starts_with(kUtf8Prefix)) {
        if (auto twin = find_twin(twins, f.key)) {
          matched.insert(ascii_upper(f.key));
          out.push_back(FoldedField{f.key, std::move(*twin)});
          continue;
        }
      }
      out.push_back(FoldedField{f.key, f.value});
    }
    for (const Twin& t : twins) {
      // The insert fails for a name that has been handled, which also keeps repeated twins from
      // being added twice.
      if (!matched.insert(t.upper_name).second) continue;
      // The lookup cannot come back empty, since t itself is in the list; with repeated twins it
      // gives the last value.
      out.push_back(FoldedField{t.name, std::move(*find_twin(twins, t.name))});
    }
    return out;
  }
  // A value whose end bytes are both ASCII other than white space keeps its ends.
  const auto settled = [](char c) {
    return static_cast<unsigned char>(c) < 0x80 && c != ' ' && !(c >= 0x09 && c <= 0x0D);
  };
  bool surrounded = false;
  for (const auto& f : fields.fields()) {
    // The prefix inside a key or anywhere in a value turns trimming off for the whole record, even
    // if another field has white space around it.
    if (f.key.find(kUtf8Prefix) != std::string_view::npos || f.value.find(kUtf8Prefix) != std::string_view::npos) {
      return std::nullopt;
    }
    // The test of the two end bytes is a cheap filter: the Unicode test runs only when an end is
    // white space or not ASCII.
    surrounded = surrounded || (!f.value.empty() && !(settled(f.value.front()) && settled(f.value.back())) &&
                                core::has_surrounding_white_space(f.value));
  }
  // With nothing to trim, no list is built and callers read the raw fields.
  if (!surrounded) return std::nullopt;
  for (const auto& f : fields.fields()) out.push_back(FoldedField{f.key, core::trim_unicode_white_space(f.value)});
  return out;
}

std::optional<std::string_view> original_field_text(const sch::RawFields& fields,
                                                    const std::optional<std::vector<FoldedField>>& folded,
                                                    std::string_view key) {
  // Without a view the raw lookup applies its own key rules. With one, keys match without regard
  // to ASCII case and the first match wins.
  if (!folded) return fields.get(key);
  const std::string upper = ascii_upper(key);
  for (const FoldedField& f : *folded) {
    // The text may belong to the folded entry, so it must not be used after the view is gone.
    if (ascii_upper(f.key) == upper) return f.text();
  }
  return std::nullopt;
}

}  // namespace norvex::schematic::native_sheet_param_witness
