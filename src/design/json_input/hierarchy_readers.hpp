#pragma once

// How the rows of the schematic hierarchy a1 are read back from the document value the compiler
// builds: objects only, the members a row does not name kept as its additional properties, and
// failures without a place.

#include <optional>
#include <string>
#include <vector>

#include "core/json_read/row_reader.hpp"
#include "design/json_output/hierarchy_row_types.hpp"

namespace norvex::core::json_read {

namespace hierarchy_readers_detail {
// A nullable index that is present: an integer of 64 signed bits or null.
template <class In>
bool nullable_index(In& in, design::json_output::NullableIndex& out, ReadContext& ctx) {
  return read_nullable(in, out.emplace(), "NullableInt64", ctx,
                       [](auto& value, std::int64_t& n, ReadContext& c) { return read_i64(value, n, c); });
}
}  // namespace hierarchy_readers_detail

template <>
struct JsonRow<design::json_output::HierarchyDocument> {
  static constexpr RowShape shape{"HierarchyDocument", design::json_output::HierarchyDocument::kKnown};
  template <class In>
  static bool member(In& in, std::size_t i, design::json_output::HierarchyDocument& r, ReadContext& ctx) {
    switch (i) {
      case 0: return read_value(in, r.sheet_index, ctx);
      case 1: return read_value(in, r.filename, ctx);
      case 2: return read_value(in, r.path, ctx);
      case 3: return read_value(in, r.is_top_level, ctx);
      default: return read_value(in, r.metadata, ctx);
    }
  }
};

template <>
struct JsonRow<design::json_output::HierarchySheetSymbol> {
  static constexpr RowShape shape{"HierarchySheetSymbol", design::json_output::HierarchySheetSymbol::kKnown,
                                  optional_members({5})};
  template <class In>
  static bool member(In& in, std::size_t i, design::json_output::HierarchySheetSymbol& r, ReadContext& ctx) {
    switch (i) {
      case 0: return read_value(in, r.id, ctx);
      case 1: return read_value(in, r.parent_sheet_index, ctx);
      case 2: return read_value(in, r.designator, ctx);
      case 3: return read_value(in, r.child_filename, ctx);
      case 4: return read_value(in, r.child_sheet_indices, ctx);
      case 5: return read_present(in, r.repeat, ctx);
      case 6: return read_value(in, r.entries, ctx);
      default: return read_value(in, r.metadata, ctx);
    }
  }
};

template <>
struct JsonRow<design::json_output::HierarchyPathRecord> {
  static constexpr RowShape shape{"HierarchyPathRecord", design::json_output::HierarchyPathRecord::kKnown,
                                  optional_members({1, 2})};
  template <class In>
  static bool member(In& in, std::size_t i, design::json_output::HierarchyPathRecord& r, ReadContext& ctx) {
    switch (i) {
      case 0: return read_value(in, r.id, ctx);
      case 1: return hierarchy_readers_detail::nullable_index(in, r.source_sheet_index, ctx);
      case 2: return hierarchy_readers_detail::nullable_index(in, r.compiled_sheet_index, ctx);
      default: return read_value(in, r.levels, ctx);
    }
  }
};

template <>
struct JsonRow<design::json_output::HierarchyChannel> {
  static constexpr RowShape shape{"HierarchyChannel", design::json_output::HierarchyChannel::kKnown,
                                  optional_members({4, 6})};
  template <class In>
  static bool member(In& in, std::size_t i, design::json_output::HierarchyChannel& r, ReadContext& ctx) {
    switch (i) {
      case 0: return read_value(in, r.id, ctx);
      case 1: return read_value(in, r.sheet_symbol_id, ctx);
      case 2: return read_value(in, r.parent_sheet_index, ctx);
      case 3: return read_value(in, r.child_sheet_index, ctx);
      case 4: return hierarchy_readers_detail::nullable_index(in, r.compiled_child_sheet_index, ctx);
      case 5: return read_value(in, r.instance_index, ctx);
      case 6: return read_present(in, r.channel_name, ctx);
      default: return read_value(in, r.hierarchy_path_id, ctx);
    }
  }
};

template <>
struct JsonRow<design::json_output::HierarchyLink> {
  static constexpr RowShape shape{"HierarchyLink", design::json_output::HierarchyLink::kKnown};
  template <class In>
  static bool member(In& in, std::size_t i, design::json_output::HierarchyLink& r, ReadContext& ctx) {
    switch (i) {
      case 0: return read_value(in, r.id, ctx);
      case 1: return read_value(in, r.kind, ctx);
      case 2: return read_value(in, r.parent, ctx);
      case 3: return read_value(in, r.child, ctx);
      case 4: return read_value(in, r.match_kind, ctx);
      case 5: return read_value(in, r.hierarchy_path_id, ctx);
      default: return read_value(in, r.metadata, ctx);
    }
  }
};

template <>
struct JsonRow<design::json_output::HarnessBundleLink> {
  static constexpr RowShape shape{"HarnessBundleLink", design::json_output::HarnessBundleLink::kKnown};
  template <class In>
  static bool member(In& in, std::size_t i, design::json_output::HarnessBundleLink& r, ReadContext& ctx) {
    switch (i) {
      case 0: return read_value(in, r.id, ctx);
      case 1: return read_constant_tag(in, "harness_bundle", ctx);
      case 2: return read_value(in, r.topology, ctx);
      case 3: return read_value(in, r.name, ctx);
      case 4: return read_value(in, r.parent, ctx);
      case 5: return read_value(in, r.child, ctx);
      case 6: return read_value(in, r.bundle, ctx);
      case 7: return read_value(in, r.match_kind, ctx);
      default: return read_value(in, r.metadata, ctx);
    }
  }
};

}  // namespace norvex::core::json_read

namespace norvex::design::json_input {

// The "schema" member of the hierarchy: only "norvex_tembly.schematic_hierarchy.a1", as a text or
// as an object of that one member whose value is null.
bool read_hierarchy_schema_tag(core::JsonValue& in, core::json_read::ReadContext& ctx);

}  // namespace norvex::design::json_input
