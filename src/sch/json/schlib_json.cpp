#include "sch/json/schlib_json.hpp"

#include <limits>

#include "core/base64.hpp"
#include "core/checked_reserve.hpp"
#include "core/json_writer.hpp"
#include "core/unicode_text.hpp"
#include "sch/kind_fields/font_table.hpp"
#include "sch/json/interop_render.hpp"
#include "sch/json/interop_values.hpp"
#include "sch/json/interop_writer.hpp"
#include "sch/json/json_output.hpp"
#include "sch/typed_record/record_json_fields.hpp"
#include "sch/pins/pins_kinds.hpp"
#include "sch/typed_record/record_collection.hpp"
#include "sch/storage/blob.hpp"
#include "platform/forward_error.hpp"

namespace norvex::sch::json {

namespace {

using core::json_rows::JsonArrayOut;
using core::json_rows::JsonObjectOut;
using core::json_rows::PrettyPlace;

// The value of one member of a SchLib record object: a converted field text (or a text of the
// export itself), or one of the export's unsigned numbers.
struct SchLibMemberValue {
  InteropFieldScalar scalar;
  bool is_unsigned = false;
  std::uint64_t number = 0;

  static SchLibMemberValue text(std::string_view text) {
    return {.scalar = {.kind = InteropFieldScalar::Kind::Text, .text = text}};
  }
  static SchLibMemberValue unsigned_number(std::uint64_t number) { return {.is_unsigned = true, .number = number}; }
};
// A member value in a row, the same at every place.
template <class Sink, class Place>
bool write_json(Sink& out, const SchLibMemberValue& value, Place) {
  return value.is_unsigned ? write_interop_integer(out, value.number) : write_interop_scalar(out, value.scalar);
}

// A record object of a symbol: a pin's binary form ("BinaryData" and "_binary_record_type"), or
// the fields of any other record and, except for the first record, its normalized owner.
struct SchLibRecordObject : InteropRecordObject<SchLibMemberValue> {
  std::optional<std::string_view> binary_data;
  std::optional<std::uint64_t> binary_record_type;
  std::optional<std::uint64_t> owner_index;
};
constexpr auto describe(RowOf<SchLibRecordObject>) {
  using R = SchLibRecordObject;
  using core::json_rows::omitted;
  return core::json_rows::row_fields_from(
      "SchLibRecordObject", interop_record_members<SchLibMemberValue>(),
      core::json_rows::field_list(omitted("BinaryData", &R::binary_data),
                                  omitted("_binary_record_type", &R::binary_record_type),
                                  omitted("OwnerIndex", &R::owner_index)));
}

// The members of one record object of a symbol, read once and then written out. Texts view the
// record, or what was written back or compressed for it, until the next read.
class SchLibRecordMembers {
 public:
  // The object of a record of a symbol: a pin's binary form, or the fields of any other record.
  SchResult<void> read(const SchRecord& record, std::size_t position, std::optional<std::uint64_t> owner_index) {
    start(record, position);
    return record.variant() == SchRecordVariant::Pin ? read_pin(record, owner_index) : read_fields(record, owner_index);
  }

  // The object of the record last read as the next element of `objects`.
  template <class Sink>
  bool write(JsonArrayOut<Sink>& objects) const {
    return objects.next() && core::json_rows::write_row(objects.sink(), object_, PrettyPlace<>{objects.inner_level()});
  }

 private:
  void start(const SchRecord& record, std::size_t position) {
    object_.start(SchLibMemberValue::text(interop_record_kind_name(record.record_number())),
                  SchLibMemberValue::unsigned_number(position));
    object_.binary_data.reset();
    object_.binary_record_type.reset();
    object_.owner_index.reset();
  }

  // Every pin, however it was stored, as its compact binary record, compressed and in Base64,
  // with the normalized owner in place of the one the pin holds.
  SchResult<void> read_pin(const SchRecord& record, std::optional<std::uint64_t> owner_index) {
    auto bytes = encode_binary_pin(*record.get_if<SchRecordVariant::Pin>());
    if (!bytes) return platform::forward_error(bytes);
    if (owner_index) {
      if (*owner_index > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
        return std::unexpected(invariant_error("serialize SchLib JSON", "normalized pin owner exceeds signed i32"));
      }
      for (int i = 0; i < 4; ++i) (*bytes)[1 + i] = static_cast<char>((*owner_index >> (8 * i)) & 0xFF);
    }
    auto compressed = compress_blob(*bytes);
    if (!compressed) {
      // The compressor's own failure is reported as an output failure of this export.
      const auto* cause = std::get_if<SchError::Decompression>(&compressed.error().kind);
      return std::unexpected(SchError{SchError::Io{
          "compress schematic JSON binary record", std::nullopt,
          cause != nullptr ? cause->source : platform::IoError::simple(platform::IoErrorKind::Other, "compression failed")}});
    }
    binary_data_ = core::encode_base64(*compressed);
    object_.binary_data = binary_data_;
    object_.binary_record_type = record.record_number();
    return {};
  }

  // Every field but RECORD and OwnerIndex (in any letter case): text keys as strings, other
  // texts converted with floats inferred. The normalized owner comes last.
  SchResult<void> read_fields(const SchRecord& record, std::optional<std::uint64_t> owner_index) {
    if (auto read = fields_.read(record, UnkeptRecordFields::AsWritten); !read) return read;
    for (const auto& [key, text] : fields_.fields()) {
      if (core::ascii_equal_ignore_case(key, "RECORD") || core::ascii_equal_ignore_case(key, "OwnerIndex")) continue;
      SchLibMemberValue value = SchLibMemberValue::text(text);
      if (!is_schlib_text_key(key)) {
        auto converted = interop_field(text, true);
        if (!converted) return platform::forward_error(converted);
        value.scalar = *converted;
      }
      object_.add(key, value);
    }
    object_.owner_index = owner_index;
    return {};
  }

  SchLibRecordObject object_;
  RecordJsonFieldTexts fields_;
  std::string binary_data_;
};

// The normalized owner of the record at `position` of a symbol; the first record has none.
std::optional<std::uint64_t> symbol_record_owner(const schlib::SchLibSymbol& symbol, std::size_t position) {
  if (position == 0) return std::nullopt;
  return position < symbol.owner_indices.size() ? symbol.owner_indices[position] : 0;
}

std::int64_t symbol_part_count(const schlib::SchLibSymbol& symbol) {
  return std::max<std::int64_t>(symbol.part_count, 2) - 1;
}

// The header: Filename, SymbolCount, the logical FontCount and, when it is not 0, the Fonts of
// the table.
struct SchLibHeader {
  std::string_view filename;
  std::uint64_t symbol_count = 0;
  std::uint64_t font_count = 0;
  std::optional<std::vector<InteropFont>> fonts;
};
constexpr auto describe(RowOf<SchLibHeader>) {
  using R = SchLibHeader;
  using core::json_rows::field;
  return core::json_rows::row_fields("SchLibHeader", field("Filename", &R::filename),
                                     field("SymbolCount", &R::symbol_count), field("FontCount", &R::font_count),
                                     core::json_rows::omitted("Fonts", &R::fonts));
}

// The header, or the refusal of a font table that no longer matches the logical font count.
SchResult<SchLibHeader> library_header(const schlib::SchLibrary& library) {
  SchLibHeader header{.filename = library.file_name,
                      .symbol_count = library.symbols.size(),
                      .font_count = library.font_count_as_read};
  if (header.font_count != 0) {
    // The logical count and the table can part only through edits that bypass the library's
    // own font binding; a partial font list would then be printed as if it were whole.
    if (header.font_count != library.fonts.fonts.size()) {
      return std::unexpected(
          invariant_error("serialize SchLib JSON", "logical JSON font count differs from the dense font table"));
    }
    header.fonts = interop_fonts(library.fonts.fonts, true);
  }
  return header;
}

// The symbols of a library, each record written as soon as it is read, and the refusal of the
// first record that cannot be shown (which stops the writing, whether or not the output has
// passed its limit): the rows' writer only knows whether it wrote.
class LibrarySymbols {
 public:
  static constexpr std::string_view kName = "Symbols";
  static constexpr std::string_view kSchema = kSchLibInteropSchema;

  LibrarySymbols(BoundedJsonOutput& out, const schlib::SchLibrary& library) : out_(out), library_(library) {}

  bool write(JsonObjectOut<BoundedJsonOutput>& document, core::JsonKey name);
  bool write_objects(JsonObjectOut<BoundedJsonOutput>& entry, core::JsonKey name, const schlib::SchLibSymbol& symbol);
  const SchResult<void>& outcome() const { return outcome_; }

 private:
  BoundedJsonOutput& out_;
  const schlib::SchLibrary& library_;
  SchLibRecordMembers members_;
  SchResult<void> outcome_{};
};

// One entry of "Symbols": Name, Description, PartCount (stored count minus one, at least 1) and
// Objects.
struct SchLibSymbolEntry {
  std::string_view name;
  std::string_view description;
  std::int64_t part_count = 0;
  const schlib::SchLibSymbol* symbol = nullptr;
  LibrarySymbols* symbols = nullptr;
};
constexpr auto describe(RowOf<SchLibSymbolEntry>) {
  using R = SchLibSymbolEntry;
  using core::json_rows::field;
  return core::json_rows::row_fields(
      "SchLibSymbolEntry", field("Name", &R::name), field("Description", &R::description),
      field("PartCount", &R::part_count),
      core::json_rows::computed<R>("Objects", [](auto& entry, core::JsonKey name, const R& row) {
        return row.symbols->write_objects(entry, name, *row.symbol);
      }));
}

bool LibrarySymbols::write(JsonObjectOut<BoundedJsonOutput>& document, core::JsonKey name) {
  JsonArrayOut<BoundedJsonOutput> entries(out_, kInteropLayout, document.inner_level());
  if (!document.key(name) || !entries.open()) return false;
  for (const auto& symbol : library_.symbols) {
    const SchLibSymbolEntry entry{.name = symbol.storage_name,
                                  .description = symbol.description,
                                  .part_count = symbol_part_count(symbol),
                                  .symbol = &symbol,
                                  .symbols = this};
    if (!entries.next() || !core::json_rows::write_row(out_, entry, PrettyPlace<>{entries.inner_level()})) return false;
  }
  return entries.close();
}

bool LibrarySymbols::write_objects(JsonObjectOut<BoundedJsonOutput>& entry, core::JsonKey name,
                                   const schlib::SchLibSymbol& symbol) {
  JsonArrayOut<BoundedJsonOutput> objects(out_, kInteropLayout, entry.inner_level());
  if (!entry.key(name) || !objects.open()) return false;
  const auto& records = symbol.records.records();
  for (std::size_t i = 0; i < records.size(); ++i) {
    outcome_ = members_.read(records[i], i, symbol_record_owner(symbol, i));
    if (!outcome_) return false;
    if (!out_.counter().exceeded()) members_.write(objects);
  }
  return objects.close();
}

// Renders the library, tagged or not, under its limits. Refusals come in this order: a header
// whose fonts do not match, a record that cannot be shown, limits out of range, the output past
// json_output_bytes, text that is not UTF-8.
SchResult<std::string> render_library(const schlib::SchLibrary& library, bool tagged, std::string_view operation) {
  auto header = library_header(library);
  if (!header) return platform::forward_error(header);
  LimitedInteropText text(library.limits);
  LibrarySymbols symbols(text.out(), library);
  write_interop_document(text.out(), InteropDocument<SchLibHeader, LibrarySymbols>{std::move(*header), &symbols},
                         tagged);
  if (!symbols.outcome()) return platform::forward_error(symbols.outcome());
  return text.take(operation);
}

}  // namespace

SchResult<std::string> serialize_schlib_json(const schlib::SchLibrary& library) {
  return render_library(library, false, "serialize SchLib JSON");
}

SchResult<std::string> serialize_schlib_json_tagged(const schlib::SchLibrary& library) {
  return render_library(library, true, "serialize tagged SchLib JSON");
}

}  // namespace norvex::sch::json
