#include "sch/json/schlib_json.hpp"

#include <limits>

#include "core/unicode_text.hpp"
#include "sch/fields/font_table.hpp"
#include "sch/json/interop_render.hpp"
#include "sch/json/interop_values.hpp"
#include "sch/json/json_output.hpp"
#include "sch/pins/pins_kinds.hpp"
#include "sch/record/record_collection.hpp"
#include "sch/storage/blob.hpp"

namespace norvex::sch::json {

namespace {

core::JsonValue kind_name(const SchRecord& record) {
  return core::JsonValue::string(std::string(interop_record_kind_name(record.record_number())));
}

SchResult<core::JsonValue> pin_record_json(const SchRecord& record, std::size_t position,
                                           std::optional<std::uint64_t> owner_index) {
  const Pin* pin = record.get_if<SchRecordVariant::Pin>();
  auto bytes = encode_binary_pin(*pin);
  if (!bytes) return std::unexpected(std::move(bytes.error()));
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
  core::JsonValue object = core::JsonValue::object();
  auto& m = object.as_object();
  m.emplace_back("ObjectType", kind_name(record));
  m.emplace_back("ObjectIndex", json_unsigned(position));
  m.emplace_back("BinaryData", core::JsonValue::string(encode_base64(*compressed)));
  m.emplace_back("_binary_record_type", json_unsigned(record.record_number()));
  return object;
}

SchResult<std::string> checked_text(SchResult<std::string> text, std::string_view operation) {
  if (!text) return text;
  if (auto problem = utf8_problem(*text)) return std::unexpected(invariant_error(operation, *problem));
  return text;
}

}  // namespace

SchResult<core::JsonValue> schlib_text_record_json(const SchRecord& record, std::size_t position,
                                                   std::optional<std::uint64_t> owner_index) {
  auto fields = record_json_fields(record);
  if (!fields) return std::unexpected(std::move(fields.error()));
  core::JsonValue object = core::JsonValue::object();
  object.as_object().reserve(fields->size() + 3);
  object.as_object().emplace_back("ObjectType", kind_name(record));
  object.as_object().emplace_back("ObjectIndex", json_unsigned(position));
  for (const auto& [key, text] : fields->fields()) {
    if (core::ascii_equal_ignore_case(key, "RECORD") || core::ascii_equal_ignore_case(key, "OwnerIndex")) continue;
    core::JsonValue value;
    if (is_schlib_text_key(key)) {
      value = core::JsonValue::string(std::string(text));
    } else {
      auto converted = interop_field_value(text, true);
      if (!converted) return std::unexpected(std::move(converted.error()));
      value = std::move(*converted);
    }
    add_record_field_member(object, key, std::move(value));
  }
  // Fields named OwnerIndex in any letter case were left out above.
  if (owner_index) object.as_object().emplace_back("OwnerIndex", json_unsigned(*owner_index));
  return object;
}

SchResult<core::JsonValue> schlib_record_objects_json(const schlib::SchLibSymbol& symbol) {
  const auto& records = symbol.records.records();
  core::JsonValue::Array objects;
  objects.reserve(records.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    std::optional<std::uint64_t> owner;
    if (i != 0) owner = i < symbol.owner_indices.size() ? symbol.owner_indices[i] : 0;
    auto object = records[i].variant() == SchRecordVariant::Pin ? pin_record_json(records[i], i, owner)
                                                                : schlib_text_record_json(records[i], i, owner);
    if (!object) return object;
    objects.push_back(std::move(*object));
  }
  return core::JsonValue::array(std::move(objects));
}

SchResult<core::JsonValue> schlib_symbol_json(const schlib::SchLibSymbol& symbol) {
  auto objects = schlib_record_objects_json(symbol);
  if (!objects) return objects;
  core::JsonValue object = core::JsonValue::object();
  auto& m = object.as_object();
  m.emplace_back("Name", core::JsonValue::string(symbol.storage_name));
  m.emplace_back("Description", core::JsonValue::string(symbol.description));
  m.emplace_back("PartCount", json_signed(std::max<std::int64_t>(symbol.part_count, 2) - 1));
  m.emplace_back("Objects", std::move(*objects));
  return object;
}

SchResult<core::JsonValue> schlib_symbol_entries_json(const std::vector<schlib::SchLibSymbol>& symbols) {
  core::JsonValue::Array entries;
  entries.reserve(symbols.size());
  for (const auto& symbol : symbols) {
    auto entry = schlib_symbol_json(symbol);
    if (!entry) return entry;
    entries.push_back(std::move(*entry));
  }
  return core::JsonValue::array(std::move(entries));
}

SchResult<core::JsonValue> schlib_json_summary(const schlib::SchLibrary& library) {
  const std::uint64_t font_count = library.font_count_as_read;
  core::JsonValue header = core::JsonValue::object();
  auto& h = header.as_object();
  h.emplace_back("Filename", core::JsonValue::string(library.file_name));
  h.emplace_back("SymbolCount", json_unsigned(library.symbols.size()));
  h.emplace_back("FontCount", json_unsigned(font_count));
  if (font_count != 0) {
    // The logical count and the table can part only through edits that bypass the library's
    // own font binding; a partial font list would then be printed as if it were whole.
    if (font_count != library.fonts.fonts.size()) {
      return std::unexpected(
          invariant_error("serialize SchLib JSON", "logical JSON font count differs from the dense font table"));
    }
    h.emplace_back("Fonts", schlib_font_entries_json(library.fonts.fonts));
  }
  auto symbols = schlib_symbol_entries_json(library.symbols);
  if (!symbols) return symbols;
  core::JsonValue document = core::JsonValue::object();
  document.as_object().emplace_back("Header", std::move(header));
  document.as_object().emplace_back("Symbols", std::move(*symbols));
  return document;
}

SchResult<core::JsonValue> schlib_interop_document(const schlib::SchLibrary& library) {
  auto document = schlib_json_summary(library);
  if (!document) return document;
  core::JsonValue tagged = core::JsonValue::object();
  tagged.as_object().emplace_back("schema", core::JsonValue::string(std::string(kSchLibInteropSchema)));
  tagged.as_object().emplace_back("document", std::move(*document));
  return tagged;
}

SchResult<std::string> serialize_schlib_json(const schlib::SchLibrary& library) {
  auto tree = schlib_json_summary(library);
  if (!tree) return std::unexpected(std::move(tree.error()));
  return checked_text(render_interop_json(*tree, library.limits), "serialize SchLib JSON");
}

SchResult<std::string> serialize_schlib_json_tagged(const schlib::SchLibrary& library) {
  auto tree = schlib_interop_document(library);
  if (!tree) return std::unexpected(std::move(tree.error()));
  return checked_text(render_interop_json(*tree, library.limits), "serialize tagged SchLib JSON");
}

}  // namespace norvex::sch::json
