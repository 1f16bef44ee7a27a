/*
 * Gives each row type a constexpr describe overload that pairs JSON member names with pointers to
 * members, and the generic write_json follows that list in order. An overload is chosen by its
 * RowOf tag, so adding a member to a row struct changes nothing in the JSON until it is listed
 * here too. The same description serves a sink that collects bytes and one that counts them, which
 * keeps size and text in step. Values not stored in their written form go through derived, which
 * calls a function on the row. The using declarations at the end make the overloads reachable from
 * the described types' namespaces.
 */
#pragma once

// The rows of the compiled design model b0: documents, sheet symbols, components (parameters one
// per name), nets with their terminals, endpoints and items, diagnostics, and the "compile" and
// "debug" maps. Every member is always written; an absent value is null.

#include <expected>
#include <span>
#include <string_view>
#include <vector>

#include "design/internal/compiled_design/component_parameters.hpp"
#include "design/json_documents.hpp"
#include "design/json_rows.hpp"
#include "design/model.hpp"
#include "design/internal/netlist/netlist_b0_rows.hpp"

namespace norvex::design::internal::compiled_design {

// A shared text of a net's members is written as the text it is; found through the type by the
// described rows' writer.
template <class Sink>
bool write_json(Sink& sink, const core::SharedText& text) {
  // Hands on the sink's answer: false, as from a counter that has passed its limit, has to reach
  // the caller so that the write is reported as failed.
  return json_output::write_string(sink, text.view());
}

}  // namespace norvex::design::internal::compiled_design

namespace norvex::design::internal::json_output {

using compiled_design::CompiledComponentRow;
using compiled_design::CompiledLogicalDocumentRow;
using compiled_design::CompiledNetEndpoint;
using compiled_design::CompiledNetItem;
using compiled_design::CompiledNetRow;
using compiled_design::CompiledNetTerminal;
using compiled_design::CompiledPhysicalDocumentRow;
using compiled_design::CompiledPhysicalSheetSymbolRow;
using compiled_design::CompiledSheetSymbolRow;
using compiled_design::ComponentParameter;

// A component's "parameters": one member per name, at its first place with its last value. The
// de-duplication is done in each pass, before the key, and released at once; its failure fails
// the pass.
inline std::expected<NamedPairs<std::vector<compiled_design::ParameterPair>>, std::string_view> distinct_parameters(
    const CompiledComponentRow& row) {
  // Names compare with regard to case. Value=1k, Tolerance=5 %, Value=2k, value=v becomes
  // Value=2k, Tolerance=5 %, value=v: the second Value replaces the text of the first but not its
  // place, while value stays a name of its own.
  auto pairs = compiled_design::dedupe_component_parameters(row.parameters);
  // The error is passed on as the text it came with, in place of an empty list, so a failed
  // de-duplication can't be taken for a component without parameters.
  if (!pairs) return std::unexpected(pairs.error());
  // NamedPairs makes the list come out as one JSON object with the parameter names as keys, {}
  // when there are none. The pairs are moved in, so the result owns its list and doesn't depend on
  // the local one.
  return NamedPairs<std::vector<compiled_design::ParameterPair>>{std::move(*pairs)};
}

// ---- The members of each row in their JSON order; members a row holds for the stages and the
// compiled design model does not write are not listed.

constexpr auto describe(RowOf<CompiledLogicalDocumentRow>) {
  using R = CompiledLogicalDocumentRow;
  // The order of the arguments is the order in the JSON, so moving a line changes the output. This
  // row has no nullable member: an empty list or text is written as such and doesn't turn into
  // null.
  return row_fields("CompiledLogicalDocumentRow", field("id", &R::id), field("source_path", &R::source_path),
                    field("file_name", &R::file_name), field("ordinal", &R::ordinal),
                    field("is_top_level_candidate", &R::is_top_level_candidate),
                    field("sheet_symbol_ids", &R::sheet_symbol_ids),
                    field("parent_sheet_symbol_ids", &R::parent_sheet_symbol_ids),
                    field("component_source_count", &R::component_source_count),
                    field("local_net_count", &R::local_net_count), field("diagnostics", &R::diagnostics));
}

// The choice between field and nullable shows in the output. A default row writes channel_prefix
// and channel_alpha as null but room_name as "", so a reader can tell an absent value from an
// empty one. The numbers are signed and written as they stand: an ordinal of -1 comes out as -1.
constexpr auto describe(RowOf<CompiledPhysicalDocumentRow>) {
  using R = CompiledPhysicalDocumentRow;
  return row_fields("CompiledPhysicalDocumentRow", field("id", &R::id),
                    field("logical_document_id", &R::logical_document_id), field("source_path", &R::source_path),
                    field("file_name", &R::file_name), field("ordinal", &R::ordinal),
                    field("physical_instance_path", &R::physical_instance_path),
                    field("physical_instance_unique_id", &R::physical_instance_unique_id),
                    field("channel_index", &R::channel_index), nullable("channel_prefix", &R::channel_prefix),
                    nullable("channel_alpha", &R::channel_alpha), field("room_name", &R::room_name),
                    nullable("parent_id", &R::parent_id),
                    nullable("parent_sheet_symbol_id", &R::parent_sheet_symbol_id),
                    field("child_ids", &R::child_ids), field("component_ids", &R::component_ids),
                    nullable("sheet_number", &R::sheet_number), nullable("document_number", &R::document_number),
                    field("physical_room_name", &R::physical_room_name), field("diagnostics", &R::diagnostics));
}

constexpr auto describe(RowOf<CompiledSheetSymbolRow>) {
  using R = CompiledSheetSymbolRow;
  // child_filename is written whether or not child_logical_document_id has a value, so a symbol
  // without a child document still shows the file it names, next to its match kind and its list of
  // candidates. A default symbol writes the three repeat members as null and entry_count as 0.
  return row_fields("CompiledSheetSymbolRow", field("id", &R::id),
                    field("logical_document_id", &R::logical_document_id),
                    field("source_object_id", &R::source_object_id), field("designator", &R::designator),
                    field("child_filename", &R::child_filename),
                    nullable("child_logical_document_id", &R::child_logical_document_id),
                    nullable("child_source_path", &R::child_source_path),
                    field("child_match_kind", &R::child_match_kind),
                    field("child_candidate_logical_document_ids", &R::child_candidate_logical_document_ids),
                    field("child_physical_document_ids", &R::child_physical_document_ids),
                    field("is_repeat", &R::is_repeat), nullable("repeat_prefix", &R::repeat_prefix),
                    nullable("repeat_start", &R::repeat_start), nullable("repeat_end", &R::repeat_end),
                    field("entry_count", &R::entry_count), field("diagnostics", &R::diagnostics));
}

// Unlike the logical sheet symbol, this row writes no diagnostics member, and the tests hold it to
// that. The child's logical id and source path may be null, while its physical id, instance path
// and unique id are plain fields and are written as texts even when empty.
constexpr auto describe(RowOf<CompiledPhysicalSheetSymbolRow>) {
  using R = CompiledPhysicalSheetSymbolRow;
  return row_fields("CompiledPhysicalSheetSymbolRow", field("id", &R::id),
                    field("logical_sheet_symbol_id", &R::logical_sheet_symbol_id),
                    field("owner_logical_document_id", &R::owner_logical_document_id),
                    field("owner_physical_document_id", &R::owner_physical_document_id),
                    field("source_object_id", &R::source_object_id),
                    field("logical_designator", &R::logical_designator),
                    field("physical_designator", &R::physical_designator),
                    field("sheet_symbol_file_name", &R::sheet_symbol_file_name),
                    nullable("child_logical_document_id", &R::child_logical_document_id),
                    nullable("child_source_path", &R::child_source_path),
                    field("child_physical_document_id", &R::child_physical_document_id),
                    field("child_physical_instance_path", &R::child_physical_instance_path),
                    field("child_physical_instance_unique_id", &R::child_physical_instance_unique_id),
                    field("child_channel_index", &R::child_channel_index), field("entry_count", &R::entry_count));
}

// The parameters are the one derived member here: the row keeps its list with repeated names, and
// distinct_parameters thins it out while the row is being written. A direct field would let the
// same key appear twice in one JSON object. The row itself isn't changed, so later stages still
// see the full list.
constexpr auto describe(RowOf<CompiledComponentRow>) {
  using R = CompiledComponentRow;
  return row_fields("CompiledComponentRow", field("id", &R::id), field("logical_document_id", &R::logical_document_id),
                    field("physical_document_id", &R::physical_document_id),
                    field("source_object_id", &R::source_object_id),
                    field("source_unique_id_path", &R::source_unique_id_path),
                    field("logical_designator", &R::logical_designator),
                    field("physical_designator", &R::physical_designator),
                    field("display_designator", &R::display_designator), field("lib_reference", &R::lib_reference),
                    field("design_item_id", &R::design_item_id), field("footprint", &R::footprint),
                    field("component_kind", &R::component_kind),
                    field("component_kind_value", &R::component_kind_value),
                    field("include_in_netlist", &R::include_in_netlist),
                    field("exclude_from_bom", &R::exclude_from_bom), field("value", &R::value),
                    field("description", &R::description), derived<R>("parameters", distinct_parameters),
                    field("pin_count", &R::pin_count), field("all_pin_count", &R::all_pin_count),
                    field("part_count", &R::part_count), field("current_part_id", &R::current_part_id),
                    field("annotation_state", &R::annotation_state),
                    field("annotation_locked", &R::annotation_locked), field("diagnostics", &R::diagnostics));
}

// Five members are written, though the row holds more, such as pin_uid. Two terminals that differ
// just in pin_uid therefore give the same JSON and still compare unequal, so equal text doesn't
// prove equal rows.
constexpr auto describe(RowOf<CompiledNetTerminal>) {
  using R = CompiledNetTerminal;
  return row_fields("CompiledNetTerminal", field("id", &R::id), field("designator", &R::designator),
                    field("pin", &R::pin), field("pin_name", &R::pin_name), field("pin_type", &R::pin_type));
}

constexpr auto describe(RowOf<CompiledNetEndpoint>) {
  using R = CompiledNetEndpoint;
  // connection_point is null or an object of its own: the point (-2540, 0) is written as
  // {"x":-2540,"y":0,"units":"norvex_coord"}. Negative coordinates keep their sign.
  return row_fields("CompiledNetEndpoint", field("id", &R::id), field("role", &R::role),
                    field("element_id", &R::element_id), field("object_id", &R::object_id), field("name", &R::name),
                    field("parent_id", &R::parent_id), field("designator", &R::designator), field("pin", &R::pin),
                    field("pin_name", &R::pin_name), nullable("connection_point", &R::connection_point));
}

constexpr auto describe(RowOf<CompiledNetItem>) {
  using R = CompiledNetItem;
  // removed is written as a flag and leaves nothing out: an item that has it set is still listed
  // with its other members, and a reader who wants the remaining items has to look at it.
  return row_fields("CompiledNetItem", field("id", &R::id), field("kind", &R::kind), field("name", &R::name),
                    field("parent_id", &R::parent_id), field("element_id", &R::element_id),
                    field("object_id", &R::object_id), field("designator", &R::designator), field("pin", &R::pin),
                    field("pin_name", &R::pin_name), field("physical_document_id", &R::physical_document_id),
                    nullable("connection_point", &R::connection_point), field("removed", &R::removed),
                    field("inferred_from_harness", &R::inferred_from_harness));
}

// A net's id lists are the ids they list, however the row holds them.
constexpr auto describe(RowOf<CompiledNetRow>) {
  using R = CompiledNetRow;
  // These lambdas capture nothing and are constexpr, so that they can be part of a description
  // built at compile time. Each asks the row for its listed ids at the moment of writing. A row
  // whose list is marked as that of its members thus gives the members' present ids: drop an item,
  // and its id is gone from item_ids with no further step.
  constexpr auto terminal_ids = [](const R& r) { return r.listed_terminal_ids(); };
  constexpr auto endpoint_ids = [](const R& r) { return r.listed_endpoint_ids(); };
  constexpr auto item_ids = [](const R& r) { return r.listed_item_ids(); };
  // Each id list stands directly before the members it belongs to, and the tests look for that
  // neighbourhood. hierarchy_link isn't listed: it takes part in the comparison of rows but adds
  // nothing to the JSON.
  return row_fields("CompiledNetRow", field("id", &R::id), field("name", &R::name),
                    nullable("original_name", &R::original_name), nullable("override_name", &R::override_name),
                    field("scope", &R::scope), nullable("logical_document_id", &R::logical_document_id),
                    field("physical_document_ids", &R::physical_document_ids), field("auto_named", &R::auto_named),
                    field("single_pin", &R::single_pin), field("aliases", &R::aliases),
                    derived<R>("terminal_ids", terminal_ids), field("terminals", &R::terminals),
                    derived<R>("endpoint_ids", endpoint_ids), field("endpoints", &R::endpoints),
                    derived<R>("item_ids", item_ids), field("items", &R::items),
                    field("source_net_ids", &R::source_net_ids), field("parent_net_id", &R::parent_net_id),
                    field("child_net_id", &R::child_net_id), field("link_ids", &R::link_ids),
                    field("diagnostics", &R::diagnostics));
}

// The options a compile ran with: the compile-option members, where each came from, and the
// options it deferred.
constexpr auto describe(RowOf<compiled_design::CompiledDesignOptions>) {
  using R = compiled_design::CompiledDesignOptions;
  // compile_option_fields is instantiated for this type, so its pointers refer to this type's own
  // members. An option added to that shared list appears here without an edit, while
  // option_sources and deferred_options have to be named because they are given apart from it.
  return row_fields_from("CompiledDesignOptions", compile_option_fields<R>(),
                         field_list(field("option_sources", &R::option_sources),
                                    field("deferred_options", &R::deferred_options)));
}
template <class Sink>
bool write_project_options_object(Sink& sink, const compiled_design::CompiledDesignOptions& options) {
  // Adds nothing to the described form, so what this writes and what write_json gives for the
  // options elsewhere can't drift apart.
  return write_json(sink, options);
}

// The annotation state as its description gives it, in its declared order.
template <class Sink>
bool write_annotation_state_object(Sink& sink, const annotation::AnnotationState& a) {
  // No description of AnnotationState stands among those above, so this call relies on one
  // declared with or before that type.
  return write_json(sink, a);
}

}  // namespace norvex::design::internal::json_output

// The compiled design model's rows are described here; lookup by argument finds their
// descriptions in their own namespaces.
namespace norvex::design::internal::compiled_design {
using json_output::describe;
}  // namespace norvex::design::internal::compiled_design
namespace norvex::design::internal::project {
using json_output::describe;
}  // namespace norvex::design::internal::project
