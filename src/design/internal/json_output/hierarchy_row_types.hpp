#pragma once

// The schematic hierarchy a1 as a typed record (the copy the design b0 product carries), and its
// JSON form. Every row and every object inside one keeps the members it does not name as
// additional properties, written after its own members in ascending name order; a name equal to
// one of the row's own fails the write with "additional property collides with a known field".
// The objects inside a row list their members in ascending name order, as the document has
// always written them; the metadata objects are open maps of JSON values, written in ascending
// name order at their first level. Each row's members are described once below, for its writer
// (hierarchy_rows.hpp) and its reader (json_input/hierarchy_readers.hpp) alike. The types and
// their descriptions alone, for the stages that build and read them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.hpp"
#include "design/json_rows.hpp"

namespace norvex::design::internal::json_output {

inline constexpr std::string_view kSchematicHierarchySchema = "norvex_tembly.schematic_hierarchy.a1";

// An index with three states: absent (the member is left out), null, or a value.
using NullableIndex = std::optional<std::optional<std::int64_t>>;

struct HierarchyDocument {
  std::int64_t sheet_index = 0;
  std::string filename;
  std::string path;
  bool is_top_level = false;
  JsonMemberMap metadata;
  JsonMemberMap additional_properties;
  bool operator==(const HierarchyDocument&) const = default;
};

// A sheet entry of a sheet symbol.
struct HierarchySheetEntry {
  std::string graphical_id;
  std::string harness_type;
  std::string id;
  JsonMemberMap metadata;
  std::string name;
  JsonMemberMap additional_properties;
  bool operator==(const HierarchySheetEntry&) const = default;
};

// How a sheet symbol repeats its sheet: the values of REPEAT(name, start, end), or nothing.
struct HierarchyRepeat {
  std::string base_designator;
  bool is_repeated = false;
  std::string syntax;
  std::vector<std::int64_t> values;
  JsonMemberMap additional_properties;
  bool operator==(const HierarchyRepeat&) const = default;
};

struct HierarchySheetSymbol {
  std::string id;
  std::int64_t parent_sheet_index = 0;
  std::string designator;
  std::string child_filename;
  std::vector<std::int64_t> child_sheet_indices;
  std::optional<HierarchyRepeat> repeat;  // left out when the symbol has no repeat description
  std::vector<HierarchySheetEntry> entries;
  JsonMemberMap metadata;
  JsonMemberMap additional_properties;
  bool operator==(const HierarchySheetSymbol&) const = default;
};

// One level of a hierarchy path: the symbol that places the sheet and how the level is named.
struct HierarchyPathLevel {
  std::optional<std::int64_t> channel_index;
  std::optional<std::string> channel_name;
  std::string child_filename;
  std::optional<std::string> designator;
  std::optional<std::int64_t> repeat_value;
  std::string sheet_symbol_uid;
  JsonMemberMap additional_properties;
  bool operator==(const HierarchyPathLevel&) const = default;
};

struct HierarchyPathRecord {
  std::string id;
  NullableIndex source_sheet_index;
  NullableIndex compiled_sheet_index;
  std::vector<HierarchyPathLevel> levels;
  std::optional<std::string> path;            // the levels' names joined by " > "
  std::optional<std::string> unique_id_path;  // the placed instance's unique id path
  JsonMemberMap additional_properties;
  bool operator==(const HierarchyPathRecord&) const = default;
};

struct HierarchyChannel {
  std::string id;
  std::string sheet_symbol_id;
  std::int64_t parent_sheet_index = 0;
  std::int64_t child_sheet_index = 0;
  NullableIndex compiled_child_sheet_index;
  std::int64_t instance_index = 0;
  std::optional<std::string> channel_name;  // left out when the channel has no name
  std::string hierarchy_path_id;
  std::optional<std::string> channel_alpha;
  std::optional<std::string> channel_index;  // the index as the channel's name shows it
  std::optional<std::string> channel_prefix;
  std::optional<std::vector<core::JsonValue>> repeat_entry_ports;
  NullableIndex repeat_value;
  JsonMemberMap additional_properties;
  bool operator==(const HierarchyChannel&) const = default;
};

// One end of a link: the sheet and the object on it. An entry on a parent sheet names its
// object, symbol and entry; a port or a harness end lists its objects.
struct HierarchyLinkEnd {
  std::optional<std::int64_t> compiled_sheet_index;  // null when unknown
  std::optional<std::string> graphical_id;
  std::string name;
  std::optional<std::string> object_id;
  std::optional<std::vector<std::string>> object_ids;
  std::string object_kind;
  std::optional<std::string> sheet_entry_name;
  std::optional<std::int64_t> sheet_index;  // null when the sheet is unknown
  std::optional<std::string> sheet_symbol_id;
  JsonMemberMap additional_properties;
  bool operator==(const HierarchyLinkEnd&) const = default;
};

struct HierarchyLink {
  std::string id;
  std::string kind;
  HierarchyLinkEnd parent;
  HierarchyLinkEnd child;
  std::string match_kind;
  std::string hierarchy_path_id;
  JsonMemberMap metadata;
  NullableIndex channel_index;
  std::optional<std::string> channel_name;
  NullableIndex repeat_value;
  JsonMemberMap additional_properties;
  bool operator==(const HierarchyLink&) const = default;
};

// What a harness bundle link carries: the identities of its ends and of the whole bundle, and
// the signal members, harnesses and connectors of both ends.
struct HarnessBundle {
  std::vector<std::string> child_object_ids;
  std::vector<std::string> harness_connector_ids;
  std::vector<std::string> member_names;
  std::vector<std::string> object_ids;
  std::vector<std::string> parent_object_ids;
  std::vector<std::string> signal_harness_ids;
  JsonMemberMap additional_properties;
  bool operator==(const HarnessBundle&) const = default;
};

// Its "kind" is always "harness_bundle".
struct HarnessBundleLink {
  std::string id;
  std::string topology;
  std::string name;
  HierarchyLinkEnd parent;
  HierarchyLinkEnd child;
  HarnessBundle bundle;
  std::string match_kind;
  JsonMemberMap metadata;
  JsonMemberMap additional_properties;
  bool operator==(const HarnessBundleLink&) const = default;
};

// A sheet symbol whose sheet is missing, or an entry of one that no link or port matches.
struct HierarchyUnresolved {
  std::optional<std::int64_t> child_compiled_sheet_index;
  std::optional<std::string> child_filename;
  std::optional<std::int64_t> child_sheet_index;
  std::optional<std::string> entry_name;
  std::string kind;
  std::optional<std::int64_t> parent_compiled_sheet_index;  // null when the sheet is unknown
  std::optional<std::int64_t> parent_sheet_index;           // null when the sheet is unknown
  std::optional<std::string> port_name;
  std::string sheet_symbol_id;
  JsonMemberMap additional_properties;
  bool operator==(const HierarchyUnresolved&) const = default;
};

struct SchematicHierarchy {
  std::string requested_scope;
  std::string effective_scope;
  std::vector<HierarchyDocument> documents;
  std::vector<HierarchySheetSymbol> sheet_symbols;
  std::vector<HierarchyPathRecord> hierarchy_paths;
  std::vector<HierarchyChannel> channels;
  std::vector<HierarchyLink> links;
  std::optional<std::vector<HarnessBundleLink>> harness_bundle_links;  // left out when absent
  std::vector<HierarchyUnresolved> unresolved;
  bool operator==(const SchematicHierarchy&) const = default;
};

// A nullable index that is present is an integer or null; any other value is refused as neither.
inline constexpr std::string_view kNullableIndexForm = "NullableInt64";

constexpr auto describe(RowOf<HierarchyDocument>) {
  using R = HierarchyDocument;
  return row_fields("HierarchyDocument", field("sheet_index", &R::sheet_index), field("filename", &R::filename),
                    field("path", &R::path), field("is_top_level", &R::is_top_level), field("metadata", &R::metadata),
                    extra(&R::additional_properties));
}
constexpr auto describe(RowOf<HierarchySheetEntry>) {
  using R = HierarchySheetEntry;
  return row_fields("HierarchySheetEntry", field("graphical_id", &R::graphical_id),
                    field("harness_type", &R::harness_type), field("id", &R::id), field("metadata", &R::metadata),
                    field("name", &R::name), extra(&R::additional_properties));
}
constexpr auto describe(RowOf<HierarchyRepeat>) {
  using R = HierarchyRepeat;
  return row_fields("HierarchyRepeat", field("base_designator", &R::base_designator),
                    field("is_repeated", &R::is_repeated), field("syntax", &R::syntax), field("values", &R::values),
                    extra(&R::additional_properties));
}
constexpr auto describe(RowOf<HierarchySheetSymbol>) {
  using R = HierarchySheetSymbol;
  return row_fields("HierarchySheetSymbol", field("id", &R::id), field("parent_sheet_index", &R::parent_sheet_index),
                    field("designator", &R::designator), field("child_filename", &R::child_filename),
                    field("child_sheet_indices", &R::child_sheet_indices), omitted("repeat", &R::repeat),
                    field("entries", &R::entries), field("metadata", &R::metadata),
                    extra(&R::additional_properties));
}
constexpr auto describe(RowOf<HierarchyPathLevel>) {
  using R = HierarchyPathLevel;
  return row_fields("HierarchyPathLevel", omitted("channel_index", &R::channel_index),
                    omitted("channel_name", &R::channel_name), field("child_filename", &R::child_filename),
                    omitted("designator", &R::designator), omitted("repeat_value", &R::repeat_value),
                    field("sheet_symbol_uid", &R::sheet_symbol_uid), extra(&R::additional_properties));
}
constexpr auto describe(RowOf<HierarchyPathRecord>) {
  using R = HierarchyPathRecord;
  return row_fields("HierarchyPathRecord", field("id", &R::id),
                    omitted_nullable("source_sheet_index", &R::source_sheet_index, kNullableIndexForm),
                    omitted_nullable("compiled_sheet_index", &R::compiled_sheet_index, kNullableIndexForm),
                    field("levels", &R::levels), omitted("path", &R::path),
                    omitted("unique_id_path", &R::unique_id_path), extra(&R::additional_properties));
}
constexpr auto describe(RowOf<HierarchyChannel>) {
  using R = HierarchyChannel;
  return row_fields("HierarchyChannel", field("id", &R::id), field("sheet_symbol_id", &R::sheet_symbol_id),
                    field("parent_sheet_index", &R::parent_sheet_index),
                    field("child_sheet_index", &R::child_sheet_index),
                    omitted_nullable("compiled_child_sheet_index", &R::compiled_child_sheet_index, kNullableIndexForm),
                    field("instance_index", &R::instance_index), omitted("channel_name", &R::channel_name),
                    field("hierarchy_path_id", &R::hierarchy_path_id), omitted("channel_alpha", &R::channel_alpha),
                    omitted("channel_index", &R::channel_index), omitted("channel_prefix", &R::channel_prefix),
                    omitted("repeat_entry_ports", &R::repeat_entry_ports),
                    omitted_nullable("repeat_value", &R::repeat_value, kNullableIndexForm),
                    extra(&R::additional_properties));
}
constexpr auto describe(RowOf<HierarchyLinkEnd>) {
  using R = HierarchyLinkEnd;
  return row_fields("HierarchyLinkEnd", nullable("compiled_sheet_index", &R::compiled_sheet_index, kNullableIndexForm),
                    omitted("graphical_id", &R::graphical_id), field("name", &R::name),
                    omitted("object_id", &R::object_id), omitted("object_ids", &R::object_ids),
                    field("object_kind", &R::object_kind), omitted("sheet_entry_name", &R::sheet_entry_name),
                    nullable("sheet_index", &R::sheet_index, kNullableIndexForm),
                    omitted("sheet_symbol_id", &R::sheet_symbol_id), extra(&R::additional_properties));
}
constexpr auto describe(RowOf<HierarchyLink>) {
  using R = HierarchyLink;
  return row_fields("HierarchyLink", field("id", &R::id), field("kind", &R::kind), field("parent", &R::parent),
                    field("child", &R::child), field("match_kind", &R::match_kind),
                    field("hierarchy_path_id", &R::hierarchy_path_id), field("metadata", &R::metadata),
                    omitted_nullable("channel_index", &R::channel_index, kNullableIndexForm),
                    omitted("channel_name", &R::channel_name),
                    omitted_nullable("repeat_value", &R::repeat_value, kNullableIndexForm),
                    extra(&R::additional_properties));
}
constexpr auto describe(RowOf<HarnessBundle>) {
  using R = HarnessBundle;
  return row_fields("HarnessBundle", field("child_object_ids", &R::child_object_ids),
                    field("harness_connector_ids", &R::harness_connector_ids),
                    field("member_names", &R::member_names), field("object_ids", &R::object_ids),
                    field("parent_object_ids", &R::parent_object_ids),
                    field("signal_harness_ids", &R::signal_harness_ids), extra(&R::additional_properties));
}
constexpr auto describe(RowOf<HarnessBundleLink>) {
  using R = HarnessBundleLink;
  return row_fields("HarnessBundleLink", field("id", &R::id), constant("kind", "harness_bundle"),
                    field("topology", &R::topology), field("name", &R::name), field("parent", &R::parent),
                    field("child", &R::child), field("bundle", &R::bundle), field("match_kind", &R::match_kind),
                    field("metadata", &R::metadata), extra(&R::additional_properties));
}
constexpr auto describe(RowOf<HierarchyUnresolved>) {
  using R = HierarchyUnresolved;
  return row_fields("HierarchyUnresolved", omitted("child_compiled_sheet_index", &R::child_compiled_sheet_index),
                    omitted("child_filename", &R::child_filename),
                    omitted("child_sheet_index", &R::child_sheet_index), omitted("entry_name", &R::entry_name),
                    field("kind", &R::kind),
                    nullable("parent_compiled_sheet_index", &R::parent_compiled_sheet_index, kNullableIndexForm),
                    nullable("parent_sheet_index", &R::parent_sheet_index, kNullableIndexForm),
                    omitted("port_name", &R::port_name), field("sheet_symbol_id", &R::sheet_symbol_id),
                    extra(&R::additional_properties));
}
// The document object; the design b0 writer puts it under "schematic_hierarchy".
constexpr auto describe(RowOf<SchematicHierarchy>) {
  using R = SchematicHierarchy;
  return row_fields("SchematicHierarchy", constant("schema", kSchematicHierarchySchema),
                    field("requested_scope", &R::requested_scope), field("effective_scope", &R::effective_scope),
                    field("documents", &R::documents), field("sheet_symbols", &R::sheet_symbols),
                    field("hierarchy_paths", &R::hierarchy_paths), field("channels", &R::channels),
                    field("links", &R::links), omitted("harness_bundle_links", &R::harness_bundle_links),
                    field("unresolved", &R::unresolved));
}

}  // namespace norvex::design::internal::json_output
