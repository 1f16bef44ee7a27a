#pragma once

// The import's witnesses of stored fields. Takes one record with the fields it was read from;
// gives success when the stored texts say exactly what the typed record holds, else the fixed
// failure of the first field that does not. The readers re-read stored texts with the strict
// integer reader, so a record the painters would read differently is refused before anything
// is drawn. Also the folded view of a record's "%UTF8%" twins.

#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "sch/fields/raw_fields.hpp"
#include "sch/kind_fields/coordinates.hpp"
#include "sch/kind_fields/vertex_list.hpp"
#include "sch/typed_record/sch_record.hpp"
#include "schematic/source/source_document/native_import_error.hpp"

namespace norvex::schematic::native_sheet_param_witness {

using source_document::NativeImportResult;

// The strict reader of a stored integer text, as the import's failure.
NativeImportResult<std::int32_t> original_integer(std::uint64_t slot, std::optional<std::string_view> text);
// The value of `key` in 0 to 255, else InvalidSource `byte_reason`.
NativeImportResult<std::uint8_t> original_byte(std::uint64_t slot, const sch::RawFields& fields, std::string_view key,
                                               std::string_view byte_reason);
// The value as an unsigned 32-bit number; 0 when absent, negative or past 32 bits (colours).
NativeImportResult<std::uint32_t> parse_original_integer_or_zero(std::uint64_t slot, const sch::RawFields& fields,
                                                                 std::string_view key);
// The value's low 16 bits; 1 when absent or empty or past the signed 32-bit range (font ids).
NativeImportResult<std::int16_t> parse_original_integer_or_one(std::uint64_t slot, const sch::RawFields& fields,
                                                               std::string_view key);
// whole (its low 16 bits, signed) * 100000 + the "_Frac" companion, wrapping at 32 bits.
NativeImportResult<std::int32_t> read_original_scaled_field(std::uint64_t slot, const sch::RawFields& fields,
                                                            std::string_view key);
struct OriginalPoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend bool operator==(const OriginalPoint&, const OriginalPoint&) = default;
};
NativeImportResult<OriginalPoint> read_original_point(std::uint64_t slot, const sch::RawFields& fields,
                                                      std::string_view key_x, std::string_view key_y);
// A typed coordinate and point in the same 32-bit wrapping form.
std::int32_t typed_coordinate(const sch::SchCoord& coord);
OriginalPoint typed_point(const sch::SchPoint& point);
// DistanceFromTop in millionths of a whole unit.
NativeImportResult<std::int32_t> read_original_distance(std::uint64_t slot, const sch::RawFields& fields);

// ---- Witnesses; `slot` is the slot an UnsupportedAppearance failure names.

// Bus, BusEntry or SignalHarness; any other kind is InvalidSource.
NativeImportResult<> witness_connection_family(std::uint64_t slot, const sch::SchRecord& record);
NativeImportResult<> witness_connection_header(std::uint64_t slot, const sch::RawFields& fields,
                                               std::string_view record_text);
NativeImportResult<> witness_connection_vertices(std::uint64_t slot, const sch::RawFields& fields,
                                                 std::int64_t expected_width, const sch::VertexList& vertices);
// SheetSymbol, SheetEntry, SheetName or FileName.
NativeImportResult<> witness_sheet_fields(std::uint64_t slot, const sch::SchRecord& record);
NativeImportResult<> witness_note_fields(std::uint64_t slot, const sch::SchRecord& record);
NativeImportResult<> witness_harness_type_fields(std::uint64_t slot, const sch::SchRecord& record);
NativeImportResult<> witness_harness_entry_fields(std::uint64_t slot, const sch::SchRecord& record);
NativeImportResult<> witness_harness_connector_fields(std::uint64_t slot, const sch::SchRecord& record);

// ---- The folded field view.

// One field of the folded view: a view of the stored key and its value, viewed or owned.
struct FoldedField {
  std::string_view key;
  std::variant<std::string_view, std::string> value;
  std::string_view text() const {
    return std::holds_alternative<std::string>(value) ? std::string_view(std::get<std::string>(value))
                                                      : std::get<std::string_view>(value);
  }
};
// The fields with their "%UTF8%" twins folded in, or with every value trimmed when there is no
// twin, no "%UTF8%" anywhere and some value has surrounding white space; none when nothing
// needs folding (the stored fields read as they are).
std::optional<std::vector<FoldedField>> fold_utf8_twin_fields(const sch::RawFields& fields);
// A field of the folded view by key, ASCII case ignored; the stored field when there is no view.
std::optional<std::string_view> original_field_text(const sch::RawFields& fields,
                                                    const std::optional<std::vector<FoldedField>>& folded,
                                                    std::string_view key);

}  // namespace norvex::schematic::native_sheet_param_witness
