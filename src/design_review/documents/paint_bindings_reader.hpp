#pragma once

// The strict read-back of a drawn page's paint bindings. Every member of the document, of its
// scope and of a binding is required, except the scope's "page_member" and an issue's
// "source_key", which may be left out and are never null; "page_ref" must be present and may be
// null.

#include <expected>
#include <string_view>

#include "core/json_read/row_reader.hpp"
#include "design/json_input/source_key_readers.hpp"
#include "design/json_output/paint_binding_types.hpp"

namespace norvex::core::json_read {

template <>
struct JsonRow<design::json_output::PaintBindingScope> {
  static constexpr std::string_view kMembers[] = {"instance_path", "document_path", "page_ref", "page_member"};
  static constexpr RowShape shape{"PaintBindingScope", kMembers, optional_members({3})};
  template <class In>
  static bool member(In& in, std::size_t i, design::json_output::PaintBindingScope& row, ReadContext& ctx) {
    switch (i) {
      case 0: return read_value(in, row.instance_path, ctx);
      case 1: return read_value(in, row.document_path, ctx);
      case 2: return read_nullable_text(in, row.page_ref, "NullableIdentity", ctx);
      default: return read_present(in, row.page_member, ctx);
    }
  }
};

template <>
struct JsonRow<design::json_output::PaintOccurrenceBinding> {
  static constexpr std::string_view kMembers[] = {"occurrence_id", "source_binding_status", "source_keys", "issues"};
  static constexpr RowShape shape{"PaintOccurrenceBinding", kMembers};
  template <class In>
  static bool member(In& in, std::size_t i, design::json_output::PaintOccurrenceBinding& row, ReadContext& ctx) {
    switch (i) {
      case 0: return read_value(in, row.occurrence_id, ctx);
      case 1: return read_value(in, row.source_binding_status, ctx);
      case 2: return read_value(in, row.source_keys, ctx);
      default: return read_value(in, row.issues, ctx);
    }
  }
};

template <>
struct JsonRow<design::json_output::PaintBindingsC0> {
  static constexpr std::string_view kMembers[] = {"schema", "paint_sha256", "scope", "bindings", "issues"};
  static constexpr RowShape shape{"PaintBindingsC0", kMembers};
  template <class In>
  static bool member(In& in, std::size_t i, design::json_output::PaintBindingsC0& row, ReadContext& ctx) {
    switch (i) {
      case 0: return read_constant_tag(in, design::json_output::kPaintBindingsSchema, ctx);
      case 1: return read_value(in, row.paint_sha256, ctx);
      case 2: return read_value(in, row.scope, ctx);
      case 3: return read_value(in, row.bindings, ctx);
      default: return read_value(in, row.issues, ctx);
    }
  }
};

}  // namespace norvex::core::json_read

namespace norvex::design_review::documents {

// A whole bindings text; only white space may follow it.
std::expected<design::json_output::PaintBindingsC0, core::json_read::JsonReadError> read_paint_bindings(
    std::string_view text);

}  // namespace norvex::design_review::documents
