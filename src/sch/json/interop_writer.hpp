#pragma once

// The rows of the interop documents and the writing of their values to a JSON sink; only the
// sources that stream those documents include this header.

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json_rows/row_fields.hpp"
#include "core/json_rows/row_writer.hpp"
#include "core/json_writer.hpp"
#include "sch/json/interop_values.hpp"
#include "sch/json/json_output.hpp"
#include "sch/kind_fields/font_table.hpp"

namespace norvex::sch::json {

using core::json_rows::RowOf;

inline constexpr core::JsonLayout kInteropLayout = core::JsonLayout::Pretty;
// The place of a document's root, every container it nests one level further in.
inline constexpr core::json_rows::PrettyPlace<> kInteropRoot{};

// A number as one piece, as json_unsigned and json_signed carry it.
template <class Sink, class Integer>
bool write_interop_integer(Sink& out, Integer value) {
  return out.write(core::json_integer_text(value).view());
}

// A converted field value, written as its tree value (interop_field_text_value) would be.
template <class Sink>
bool write_interop_scalar(Sink& out, const InteropFieldScalar& value) {
  switch (value.kind) {
    case InteropFieldScalar::Kind::Boolean: return out.write(value.boolean ? "true" : "false");
    case InteropFieldScalar::Kind::Integer:
      return value.text.empty() ? write_interop_integer(out, value.integer) : out.write(value.text);
    case InteropFieldScalar::Kind::Double: return out.write(core::json_double_text(value.real).view());
    case InteropFieldScalar::Kind::Text: return core::write_json_string(out, value.text);
  }
  return false;
}
// A field value in a row, the same at every place.
template <class Sink, class Place>
bool write_json(Sink& out, const InteropFieldScalar& value, Place) {
  return write_interop_scalar(out, value);
}

// A font of a document's table: FontID (position + 1), FontName, FontSize, Bold and Italic when
// set, and in a library's full form Underline, Strikeout when set and Rotation when not 0.
struct InteropFont {
  std::uint64_t id = 0;
  std::string_view name;
  std::int64_t size = 0;
  std::optional<bool> bold;
  std::optional<bool> italic;
  std::optional<bool> underline;
  std::optional<bool> strikeout;
  std::optional<std::int64_t> rotation;
};
constexpr auto describe(RowOf<InteropFont>) {
  using R = InteropFont;
  using core::json_rows::field;
  using core::json_rows::omitted;
  return core::json_rows::row_fields("InteropFont", field("FontID", &R::id), field("FontName", &R::name),
                                     field("FontSize", &R::size), omitted("Bold", &R::bold),
                                     omitted("Italic", &R::italic), omitted("Underline", &R::underline),
                                     omitted("Strikeout", &R::strikeout), omitted("Rotation", &R::rotation));
}
// The fonts of a table, viewing it; `full_form` for a library's.
std::vector<InteropFont> interop_fonts(const std::vector<FontEntry>& fonts, bool full_form);

// A record object: "ObjectType" and "ObjectIndex", then the record's fields in order, whose
// names are the record's own. A field named exactly like one of the first two gives it its
// value in place; a record's fields have distinct names, so no other member is searched for.
template <class Value>
struct InteropRecordObject {
  Value object_type;
  Value object_index;
  std::vector<std::pair<std::string_view, Value>> fields;

  void start(const Value& type, const Value& index) {
    object_type = type;
    object_index = index;
    fields.clear();
  }
  void add(std::string_view name, const Value& value) {
    if (name == "ObjectType") {
      object_type = value;
    } else if (name == "ObjectIndex") {
      object_index = value;
    } else {
      fields.emplace_back(name, value);
    }
  }
};
template <class Value>
constexpr auto interop_record_members() {
  using R = InteropRecordObject<Value>;
  using core::json_rows::field;
  return core::json_rows::field_list(field("ObjectType", &R::object_type), field("ObjectIndex", &R::object_index),
                                     core::json_rows::named_members(&R::fields));
}
template <class Value>
constexpr auto describe(RowOf<InteropRecordObject<Value>>) {
  return core::json_rows::row_fields_from("InteropRecordObject", interop_record_members<Value>());
}

// An untagged document: "Header", then the member whose writer streams it (the record objects
// of a sheet, the symbols of a library), which names it, the document's schema and what the
// streaming gave (the rows' writer only knows whether it wrote).
template <class Header, class Streamed>
struct InteropDocument {
  static constexpr std::string_view kSchema = Streamed::kSchema;
  Header header;
  Streamed* streamed = nullptr;
};
template <class Header, class Streamed>
constexpr auto describe(RowOf<InteropDocument<Header, Streamed>>) {
  using R = InteropDocument<Header, Streamed>;
  return core::json_rows::row_fields(
      "InteropDocument", core::json_rows::field("Header", &R::header),
      core::json_rows::computed<R>(Streamed::kName, [](auto& document, core::JsonKey name, const R& row) {
        return row.streamed->write(document, name);
      }));
}

// A document as the tagged form holds it: {"schema": its schema, "document": it}. The rows of a
// document view what they show, so that it is held here as a copy.
template <class Document>
struct TaggedInteropDocument {
  Document document;
};
template <class Document>
constexpr auto describe(RowOf<TaggedInteropDocument<Document>>) {
  using R = TaggedInteropDocument<Document>;
  return core::json_rows::row_fields("TaggedInteropDocument", core::json_rows::constant("schema", Document::kSchema),
                                     core::json_rows::field("document", &R::document));
}

// The document at its root, tagged or not.
template <class Sink, class Document>
bool write_interop_document(Sink& out, const Document& document, bool tagged) {
  return tagged ? core::json_rows::write_row(out, TaggedInteropDocument<Document>{document}, kInteropRoot)
                : core::json_rows::write_row(out, document, kInteropRoot);
}

}  // namespace norvex::sch::json
