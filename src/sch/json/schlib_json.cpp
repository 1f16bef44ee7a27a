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
#include "sch/schdoc/schdoc_document.hpp"
#include "sch/storage/blob.hpp"
#include "platform/forward_error.hpp"

namespace norvex::sch::json {

namespace {

using LibraryJsonContainer = core::JsonContainerWriter<BoundedJsonOutput>;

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

  core::JsonValue json() const {
    if (is_unsigned) return json_unsigned(number);
    switch (scalar.kind) {
      case InteropFieldScalar::Kind::Boolean: return core::JsonValue::boolean(scalar.boolean);
      case InteropFieldScalar::Kind::Integer: return json_signed(scalar.integer);
      case InteropFieldScalar::Kind::Double: return json_double(scalar.real);
      case InteropFieldScalar::Kind::Text: break;
    }
    return core::JsonValue::string(std::string(scalar.text));
  }

  template <class Sink>
  void write(Sink& out) const {
    if (is_unsigned) {
      write_interop_integer(out, number);
    } else {
      write_interop_scalar(out, scalar);
    }
  }
};

// The members of one record object of a symbol, in order, read once and then either built into
// a value or written out. Texts view the record, or what was written back or compressed for it,
// until the next read.
class SchLibRecordMembers {
 public:
  // The object of a record of a symbol: a pin's binary form, or the fields of any other record.
  SchResult<void> read(const SchRecord& record, std::size_t position, std::optional<std::uint64_t> owner_index) {
    start(record, position);
    return record.variant() == SchRecordVariant::Pin ? read_pin(record, owner_index) : read_fields(record, owner_index);
  }
  // The object of a record shown by its fields, whatever its kind.
  SchResult<void> read_text_record(const SchRecord& record, std::size_t position,
                                   std::optional<std::uint64_t> owner_index) {
    start(record, position);
    return read_fields(record, owner_index);
  }

  core::JsonValue json() const {
    core::JsonValue object = core::JsonValue::object();
    core::reserve_bounded(object.as_object(), members_.size());
    for (const auto& [name, value] : members_) object.as_object().emplace_back(std::string(name), value.json());
    return object;
  }

  template <class Sink>
  void write(Sink& out, core::JsonContainerWriter<Sink>& objects) const {
    write_record_object(out, objects, members_, [&](const SchLibMemberValue& value) { value.write(out); });
  }

 private:
  void start(const SchRecord& record, std::size_t position) {
    members_.clear();
    members_.push_back({"ObjectType", SchLibMemberValue::text(interop_record_kind_name(record.record_number()))});
    members_.push_back({"ObjectIndex", SchLibMemberValue::unsigned_number(position)});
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
    members_.push_back({"BinaryData", SchLibMemberValue::text(binary_data_)});
    members_.push_back({"_binary_record_type", SchLibMemberValue::unsigned_number(record.record_number())});
    return {};
  }

  // Every field but RECORD and OwnerIndex (in any letter case): text keys as strings, other
  // texts converted with floats inferred; a field named exactly like one of the first two
  // members gives that member its value in place. The normalized owner comes last.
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
      set_record_object_member(members_, key, value);
    }
    if (owner_index) members_.push_back({"OwnerIndex", SchLibMemberValue::unsigned_number(*owner_index)});
    return {};
  }

  std::vector<std::pair<std::string_view, SchLibMemberValue>> members_;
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

// The header, or the refusal of a font table that no longer matches the logical font count.
SchResult<core::JsonValue> library_header_json(const schlib::SchLibrary& library) {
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
  return header;
}

// The untagged library `level` levels in, each record written as soon as it is read. A record
// that cannot be shown stops the writing, whether or not the output has passed its limit.
SchResult<void> write_library(BoundedJsonOutput& out, const schlib::SchLibrary& library, const core::JsonValue& header,
                              std::size_t level) {
  LibraryJsonContainer summary(out, LibraryJsonContainer::Kind::Object, kInteropLayout, level);
  summary.open();
  summary.next_member("Header");
  core::write_json_value(out, header, kInteropLayout, summary.inner_level());
  summary.next_member("Symbols");
  LibraryJsonContainer symbols(out, LibraryJsonContainer::Kind::Array, kInteropLayout, summary.inner_level());
  symbols.open();
  SchLibRecordMembers members;
  for (const auto& symbol : library.symbols) {
    symbols.next_item();
    LibraryJsonContainer entry(out, LibraryJsonContainer::Kind::Object, kInteropLayout, symbols.inner_level());
    entry.open();
    entry.next_member("Name");
    core::write_json_string(out, symbol.storage_name);
    entry.next_member("Description");
    core::write_json_string(out, symbol.description);
    entry.next_member("PartCount");
    write_interop_integer(out, symbol_part_count(symbol));
    entry.next_member("Objects");
    LibraryJsonContainer objects(out, LibraryJsonContainer::Kind::Array, kInteropLayout, entry.inner_level());
    objects.open();
    const auto& records = symbol.records.records();
    for (std::size_t i = 0; i < records.size(); ++i) {
      if (auto read = members.read(records[i], i, symbol_record_owner(symbol, i)); !read) return read;
      if (!out.counter().exceeded()) members.write(out, objects);
    }
    objects.close();
    entry.close();
  }
  symbols.close();
  summary.close();
  return {};
}

// Renders the library, tagged or not, under its limits. Refusals come in this order: a header
// whose fonts do not match, a record that cannot be shown, limits out of range, the output past
// json_output_bytes, text that is not UTF-8.
SchResult<std::string> render_library(const schlib::SchLibrary& library, bool tagged, std::string_view operation) {
  auto header = library_header_json(library);
  if (!header) return platform::forward_error(header);
  const SchDocumentLimits& limits = library.limits;
  auto valid = schdoc::validate_sch_document_limits(limits);
  std::string text;
  // Nothing is kept under limits that are out of range.
  BoundedJsonOutput out(text, valid ? limits.json_output_bytes : 0);
  if (tagged) {
    LibraryJsonContainer root(out, LibraryJsonContainer::Kind::Object, kInteropLayout, 0);
    root.open();
    root.next_member("schema");
    core::write_json_string(out, kSchLibInteropSchema);
    root.next_member("document");
    if (auto written = write_library(out, library, *header, root.inner_level()); !written) {
      return platform::forward_error(written);
    }
    root.close();
  } else if (auto written = write_library(out, library, *header, 0); !written) {
    return platform::forward_error(written);
  }
  if (!valid) return platform::forward_error(valid);
  if (out.counter().exceeded()) {
    return std::unexpected(
        limit_exceeded_error("json_output_bytes", out.counter().attempted(), limits.json_output_bytes));
  }
  if (auto problem = utf8_problem(text)) return std::unexpected(invariant_error(operation, *problem));
  return text;
}

}  // namespace

SchResult<core::JsonValue> schlib_text_record_json(const SchRecord& record, std::size_t position,
                                                   std::optional<std::uint64_t> owner_index) {
  SchLibRecordMembers members;
  if (auto read = members.read_text_record(record, position, owner_index); !read) {
    return platform::forward_error(read);
  }
  return members.json();
}

SchResult<core::JsonValue> schlib_record_objects_json(const schlib::SchLibSymbol& symbol) {
  const auto& records = symbol.records.records();
  core::JsonValue::Array objects;
  if (auto room = reserve_items(objects, records.size(), "schlib_record_objects_json/objects"); !room) {
    return platform::forward_error(room);
  }
  SchLibRecordMembers members;
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (auto read = members.read(records[i], i, symbol_record_owner(symbol, i)); !read) {
      return platform::forward_error(read);
    }
    objects.push_back(members.json());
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
  m.emplace_back("PartCount", json_signed(symbol_part_count(symbol)));
  m.emplace_back("Objects", std::move(*objects));
  return object;
}

SchResult<core::JsonValue> schlib_symbol_entries_json(const std::vector<schlib::SchLibSymbol>& symbols) {
  core::JsonValue::Array entries;
  if (auto room = reserve_items(entries, symbols.size(), "schlib_symbol_entries_json/entries"); !room) {
    return platform::forward_error(room);
  }
  for (const auto& symbol : symbols) {
    auto entry = schlib_symbol_json(symbol);
    if (!entry) return entry;
    entries.push_back(std::move(*entry));
  }
  return core::JsonValue::array(std::move(entries));
}

SchResult<core::JsonValue> schlib_json_summary(const schlib::SchLibrary& library) {
  auto header = library_header_json(library);
  if (!header) return header;
  auto symbols = schlib_symbol_entries_json(library.symbols);
  if (!symbols) return symbols;
  core::JsonValue document = core::JsonValue::object();
  document.as_object().emplace_back("Header", std::move(*header));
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
  return render_library(library, false, "serialize SchLib JSON");
}

SchResult<std::string> serialize_schlib_json_tagged(const schlib::SchLibrary& library) {
  return render_library(library, true, "serialize tagged SchLib JSON");
}

}  // namespace norvex::sch::json
