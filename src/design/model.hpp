#pragma once

// The front door of the compiled design model: the rows a compile publishes and its netlist, for
// the libraries above design and for the stages inside design that build or read them. The types
// are defined here, and this door includes nothing of design's stages but the options and the
// annotation it records.
//
// Takes: nothing; types only. Gives:
// - the `CompiledDesign` and its rows: documents, sheet symbols, components, nets with their
//   terminals, endpoints, items and hierarchy links, and the links between nets;
// - what a physical document and a placed sheet symbol are in the hierarchy and the compiled
//   design alike, and the shared texts its rows hold (model_parts.hpp, included);
// - how the compile went (`CompileStatistics` and its groups), as the model writes it;
// - the netlist of a compiled design (`CompiledDesignNetlist`), with its pin types.
// The products written from these rows are products.hpp; the compile that makes them, compile.hpp.

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/heap_optional.hpp"
#include "core/indexed_iterator.hpp"
#include "core/json.hpp"
#include "core/json_rows/row_fields.hpp"
#include "core/shared_list.hpp"
#include "core/sorted_name_map.hpp"
#include "core/special_members.hpp"
#include "design/errors.hpp"
#include "design/model_parts.hpp"
#include "design/project_file.hpp"

// How a compile went, as the compiled design model writes it under "compile": the generator and
// implementation, the hierarchy mode, the top-level documents, and the counters of the local
// connectivity, the inter-sheet linking and the net flattening with the policies they ran under.
// The record stands in name order; each of its groups in its own order.

namespace norvex::design::internal::compiled_design {

struct LocalConnectivityStatistics {
  std::uint64_t harness_entry_candidate_count = 0;
  std::uint64_t harness_entry_matched_count = 0;
  // No harness entry is named by a nearby label: always 0.
  std::uint64_t harness_entry_nearby_label_fallback_count = 0;
  std::uint64_t effective_scope_bridge_document_count = 0;
  std::uint64_t harness_wire_synthetic_net_count = 0;
  std::uint64_t typed_harness_member_synthetic_net_count = 0;
  std::uint64_t sheet_entry_wire_synthetic_net_count = 0;
  std::uint64_t isolated_power_port_synthetic_net_count = 0;
  bool operator==(const LocalConnectivityStatistics&) const = default;
};

constexpr auto describe(core::json_rows::RowOf<LocalConnectivityStatistics>) {
  using R = LocalConnectivityStatistics;
  using namespace core::json_rows;
  return row_fields("LocalConnectivityStatistics", field("harness_entry_candidate_count", &R::harness_entry_candidate_count),
                    field("harness_entry_matched_count", &R::harness_entry_matched_count),
                    field("harness_entry_nearby_label_fallback_count", &R::harness_entry_nearby_label_fallback_count),
                    field("effective_scope_bridge_document_count", &R::effective_scope_bridge_document_count),
                    field("harness_wire_synthetic_net_count", &R::harness_wire_synthetic_net_count),
                    field("typed_harness_member_synthetic_net_count", &R::typed_harness_member_synthetic_net_count),
                    field("sheet_entry_wire_synthetic_net_count", &R::sheet_entry_wire_synthetic_net_count),
                    field("isolated_power_port_synthetic_net_count", &R::isolated_power_port_synthetic_net_count));
}

struct InterSheetLinkingStatistics {
  std::uint64_t candidate_count = 0;
  std::uint64_t matched_count = 0;
  std::uint64_t unmatched_candidate_count = 0;
  std::uint64_t harness_candidate_count = 0;
  std::uint64_t harness_matched_count = 0;
  std::uint64_t harness_endpoint_only_count = 0;
  bool operator==(const InterSheetLinkingStatistics&) const = default;
};

constexpr auto describe(core::json_rows::RowOf<InterSheetLinkingStatistics>) {
  using R = InterSheetLinkingStatistics;
  using namespace core::json_rows;
  return row_fields("InterSheetLinkingStatistics", field("candidate_count", &R::candidate_count),
                    field("matched_count", &R::matched_count),
                    field("unmatched_candidate_count", &R::unmatched_candidate_count),
                    field("harness_candidate_count", &R::harness_candidate_count),
                    field("harness_matched_count", &R::harness_matched_count),
                    field("harness_endpoint_only_count", &R::harness_endpoint_only_count),
                    constant("mode", "physical_tree_bridge_candidates"),
                    constant("unmatched_candidate_policy", "hierarchical_logical_interface_validation"));
}

struct NetFlatteningStatistics {
  std::string hierarchy_mode;
  std::uint64_t physical_net_count = 0;
  std::uint64_t inter_sheet_link_count = 0;
  std::uint64_t flattened_net_count = 0;
  std::uint64_t hierarchy_link_merge_count = 0;
  std::uint64_t port_merge_count = 0;
  std::uint64_t harness_entry_merge_count = 0;
  std::uint64_t power_merge_count = 0;
  std::uint64_t same_name_merge_count = 0;
  bool operator==(const NetFlatteningStatistics&) const = default;
};

constexpr auto describe(core::json_rows::RowOf<NetFlatteningStatistics>) {
  using R = NetFlatteningStatistics;
  using namespace core::json_rows;
  return row_fields("NetFlatteningStatistics", constant("mode", "transitive_physical_net_closure"),
                    field("hierarchy_mode", &R::hierarchy_mode), field("physical_net_count", &R::physical_net_count),
                    field("inter_sheet_link_count", &R::inter_sheet_link_count),
                    field("flattened_net_count", &R::flattened_net_count),
                    field("hierarchy_link_merge_count", &R::hierarchy_link_merge_count),
                    field("port_merge_count", &R::port_merge_count),
                    field("harness_entry_merge_count", &R::harness_entry_merge_count),
                    field("power_merge_count", &R::power_merge_count),
                    field("same_name_merge_count", &R::same_name_merge_count));
}

// The policies every compile runs under.
struct CompileDiagnosticPolicy {
  bool operator==(const CompileDiagnosticPolicy&) const = default;
};

constexpr auto describe(core::json_rows::RowOf<CompileDiagnosticPolicy>) {
  using namespace core::json_rows;
  return row_fields("CompileDiagnosticPolicy", constant("unresolved_child_links", "error"),
                    constant("physical_tree_phase", "logical_hierarchy"));
}

struct CompileStatistics {
  std::string hierarchy_mode;
  std::optional<std::string> top_level_logical_document_id;
  std::optional<std::string> top_level_physical_document_id;
  LocalConnectivityStatistics local_connectivity;
  InterSheetLinkingStatistics inter_sheet_linking;
  NetFlatteningStatistics net_flattening;
  std::uint64_t physical_sheet_symbol_count = 0;
  CompileDiagnosticPolicy diagnostic_policy;
  bool operator==(const CompileStatistics&) const = default;
};

constexpr auto describe(core::json_rows::RowOf<CompileStatistics>) {
  using R = CompileStatistics;
  using namespace core::json_rows;
  return row_fields("CompileStatistics", constant("generator", "norvex_tembly"),
                    constant("implementation", "norvex_skelder"), constant("status", "complete"),
                    field("hierarchy_mode", &R::hierarchy_mode),
                    nullable("top_level_logical_document_id", &R::top_level_logical_document_id),
                    nullable("top_level_physical_document_id", &R::top_level_physical_document_id),
                    field("local_connectivity", &R::local_connectivity),
                    field("inter_sheet_linking", &R::inter_sheet_linking), field("net_flattening", &R::net_flattening),
                    field("physical_sheet_symbol_count", &R::physical_sheet_symbol_count),
                    field("diagnostic_policy", &R::diagnostic_policy));
}

// A design no compile finished records no statistics: an empty object.
struct NoCompileStatistics {
  bool operator==(const NoCompileStatistics&) const = default;
};

constexpr auto describe(core::json_rows::RowOf<NoCompileStatistics>) {
  return core::json_rows::row_fields("NoCompileStatistics");
}

using RecordedCompileStatistics = std::variant<NoCompileStatistics, core::json_rows::InNameOrder<CompileStatistics>>;

// The statistics a finished compile recorded, or null.
inline const CompileStatistics* recorded_statistics(const RecordedCompileStatistics& recorded) {
  const auto* held = std::get_if<core::json_rows::InNameOrder<CompileStatistics>>(&recorded);
  return held ? &held->row : nullptr;
}

}  // namespace norvex::design::internal::compiled_design

namespace norvex::design::internal::compiled_design {

// The published result of a compile: every document, sheet symbol, component and net of the
// design as the products list them. Each row is a plain value, copied and compared whole; the
// texts of a net's terminals, endpoints and items are shared between the rows that hold the same
// text (SharedText), every other text is the row's own. Besides what the compiled design
// model writes, the rows hold what the compile learnt about ports, harness bundles, sheet
// entries, channel instances and hierarchy links (the internal records), which the hierarchy,
// netlist and refactor products read.

inline constexpr std::string_view kCompiledDesignModelSchema = "norvex_tembly.sch.compiled_design_model.b0";

// The options the compile ran with, as the compiled design model writes them.
using CompiledDesignOptions = project::ProjectOptions;

// A map from member name to JSON value, kept in ascending byte order of the names (the debug
// map: values of any shape a caller adds).
using CompileSummaryMap = core::SortedNameMap<core::JsonValue>;

// A location in the design files' own integer coordinates.
struct ConnectionPoint {
  std::int64_t x = 0;
  std::int64_t y = 0;
  bool operator==(const ConnectionPoint&) const = default;
};

// A port of a logical document.
struct CompiledPort {
  std::string name;
  bool matchable = false;
  bool operator==(const CompiledPort&) const = default;
};

// One harness bundle end of a logical document; only flagged ends take part in bundle links.
struct HarnessBundleEndpoint {
  std::string name;
  std::vector<std::string> object_ids;
  std::vector<std::string> signal_harness_ids;
  std::vector<std::string> harness_connector_ids;
  std::vector<std::string> member_names;
  bool is_bundle_endpoint = false;
  bool operator==(const HarnessBundleEndpoint&) const = default;
};

struct CompiledLogicalDocumentRow {
  std::string id;
  std::string source_path;
  std::string file_name;
  std::int64_t ordinal = 0;
  bool is_top_level_candidate = false;
  std::vector<std::string> sheet_symbol_ids;
  std::vector<std::string> parent_sheet_symbol_ids;
  std::int64_t component_source_count = 0;
  std::int64_t local_net_count = 0;
  std::vector<DesignDiagnostic> diagnostics;
  // Not written by the compiled design model.
  std::vector<CompiledPort> ports;
  std::vector<HarnessBundleEndpoint> harness_bundles;
  bool operator==(const CompiledLogicalDocumentRow&) const = default;
};

// A physical document: the members it has in the physical hierarchy too, and these.
struct CompiledPhysicalDocumentRow : PhysicalDocumentCommon {
  std::int64_t ordinal = 0;
  std::string physical_instance_path;
  std::string physical_instance_unique_id;
  std::string room_name;  // the room name the physical hierarchy took its value from
  std::string physical_room_name;
  std::vector<DesignDiagnostic> diagnostics;
  // Not written by the compiled design model: the repeat value of a channel instance (the
  // physical hierarchy's channel key), the position the document sorts at among the instances
  // of its logical document, and the index of the last level of its occurrence's path when not
  // negative. The assembly builds this row once and hands it on whole.
  std::optional<std::int64_t> repeat_value;
  std::optional<std::int64_t> sort_order;
  std::optional<std::int64_t> last_level_index;
  bool operator==(const CompiledPhysicalDocumentRow&) const = default;
};

// A sheet entry of a sheet symbol.
struct CompiledSheetEntry {
  std::string id;
  std::string name;
  std::string harness_type;
  bool matchable = false;
  bool operator==(const CompiledSheetEntry&) const = default;
};

struct CompiledSheetSymbolRow {
  std::string id;
  std::string logical_document_id;
  std::string source_object_id;
  std::string designator;
  std::string child_filename;
  std::optional<std::string> child_logical_document_id;
  std::optional<std::string> child_source_path;
  std::string child_match_kind;
  std::vector<std::string> child_candidate_logical_document_ids;
  std::vector<std::string> child_physical_document_ids;
  bool is_repeat = false;
  std::optional<std::string> repeat_prefix;
  std::optional<std::int64_t> repeat_start;
  std::optional<std::int64_t> repeat_end;
  std::int64_t entry_count = 0;
  std::vector<DesignDiagnostic> diagnostics;
  // Not written by the compiled design model.
  std::vector<CompiledSheetEntry> entries;
  bool operator==(const CompiledSheetSymbolRow&) const = default;
};

struct CompiledComponentRow {
  std::string id;
  std::string logical_document_id;
  std::string physical_document_id;
  std::string source_object_id;
  std::string source_unique_id_path;
  std::string logical_designator;
  std::string physical_designator;
  std::string display_designator;
  std::string lib_reference;
  std::string design_item_id;
  std::string footprint;
  std::string component_kind;
  std::int64_t component_kind_value = 0;
  bool include_in_netlist = true;
  bool exclude_from_bom = false;
  std::string value;
  std::string description;
  std::vector<ComponentParameter> parameters;
  std::int64_t pin_count = 0;
  std::int64_t all_pin_count = 0;
  std::int64_t part_count = 0;
  std::int64_t current_part_id = 0;
  std::string annotation_state;
  bool annotation_locked = false;
  std::vector<DesignDiagnostic> diagnostics;
  bool operator==(const CompiledComponentRow&) const = default;
};

// A component pin on a net.
struct CompiledNetTerminal {
  core::SharedText id;
  core::SharedText designator;
  core::SharedText pin;
  core::SharedText pin_name;
  core::SharedText pin_type;  // the electrical type by name ("INPUT" ... "UNKNOWN")
  // Not written by the compiled design model.
  core::SharedText component_uid;
  core::SharedText pin_uid;
  // The display designator the component rows give the terminal's component; empty when
  // unknown. Where it is known it decides the terminal's designator in the netlist.
  core::SharedText legacy_display_designator;
  // The component's position among its document's sources; 0 when absent.
  std::uint64_t occurrence_key = 0;
  std::uint64_t carried_first = 0;
  std::uint64_t carried_second = 0;
  // The ordinal under which the compile's evidence records the terminal's pin record, in the
  // sheet of the terminal's document.
  std::uint64_t pin_source_ordinal = 0;
  bool operator==(const CompiledNetTerminal&) const = default;
};

struct CompiledNetEndpoint {
  core::SharedText id;
  core::SharedText role;
  core::SharedText element_id;
  core::SharedText object_id;
  core::SharedText name;
  core::SharedText parent_id;
  core::SharedText designator;
  core::SharedText pin;
  core::SharedText pin_name;
  std::optional<ConnectionPoint> connection_point;
  bool operator==(const CompiledNetEndpoint&) const = default;
};

// Which of the compiled net's item lists the compile published an item from.
enum class NetItemList : std::uint8_t { ActiveItems, RemovedItems, RemovedHarnessEntries, Lines, GraphicalArtifacts };

struct CompiledNetItem {
  core::SharedText id;
  core::SharedText kind;
  core::SharedText name;
  core::SharedText parent_id;
  core::SharedText element_id;
  core::SharedText object_id;
  core::SharedText designator;
  core::SharedText pin;
  core::SharedText pin_name;
  core::SharedText physical_document_id;
  std::optional<ConnectionPoint> connection_point;
  bool removed = false;
  bool inferred_from_harness = false;
  // Not written by the compiled design model.
  NetItemList source_list = NetItemList::ActiveItems;
  bool operator==(const CompiledNetItem&) const = default;
};

// The hierarchy link a net of scope "inter_sheet_link" stands for.
struct CompiledNetHierarchyLink {
  std::string parent_entry;
  std::string link_name;
  std::string child_name;
  std::vector<std::string> child_ids;
  std::string match_kind;  // "name" or "harness_name"
  bool operator==(const CompiledNetHierarchyLink&) const = default;
};

// The ids of a net's terminals, endpoints or items, in the order the row lists them. The compile
// lists exactly its members' own ids in the members' order, so such a list holds no second copy
// of them: it only says so (`of_members`) and is read beside the members (NetIds). A list made id
// by id holds its own texts, which need not be any member's.
class NetIdList {
 public:
  NetIdList() = default;
  static NetIdList of_members() {
    NetIdList list;
    list.of_members_ = true;
    return list;
  }
  // Adds an id of the list's own; a list of the members' ids is given whole and never added to.
  void push_back(std::string id);

  bool lists_members() const { return of_members_; }
  const std::vector<std::string>& own_ids() const;

 private:
  bool of_members_ = false;
  // Every net row holds three lists and the compile's name their members, so the ids of a list's
  // own are held apart: a list without any keeps only a pointer's room.
  core::HeapOptional<std::vector<std::string>> own_;
};

// The texts a NetIdList stands for, read beside the members it may name.
template <class Member>
class NetIds {
 public:
  using value_type = std::string;
  using iterator = core::IndexedIterator<NetIds>;

  NetIds(const NetIdList& list, const std::vector<Member>& members) : list_(&list), members_(&members) {}
  std::size_t size() const { return list_->lists_members() ? members_->size() : list_->own_ids().size(); }
  bool empty() const { return size() == 0; }
  const std::string& operator[](std::size_t at) const {
    if (list_->lists_members()) return (*members_)[at].id.text();
    return list_->own_ids()[at];
  }
  iterator begin() const { return {this, 0}; }
  iterator end() const { return {this, size()}; }

 private:
  const NetIdList* list_;
  const std::vector<Member>* members_;
};

struct CompiledNetRow {
  std::string id;
  std::string name;
  std::optional<std::string> original_name;
  std::optional<std::string> override_name;
  std::string scope;  // "logical_local", "physical_local", "inter_sheet_link", "compiled_flat", ...
  std::optional<std::string> logical_document_id;
  std::vector<std::string> physical_document_ids;
  bool auto_named = false;
  bool single_pin = false;
  std::vector<std::string> aliases;
  // A net published in more than one scope lists the same members in each, and its rows then
  // hold the one list.
  NetIdList terminal_ids;
  core::SharedList<CompiledNetTerminal> terminals;
  NetIdList endpoint_ids;
  core::SharedList<CompiledNetEndpoint> endpoints;
  NetIdList item_ids;
  core::SharedList<CompiledNetItem> items;
  std::vector<std::string> source_net_ids;
  std::string parent_net_id;
  std::string child_net_id;
  std::vector<std::string> link_ids;
  std::vector<DesignDiagnostic> diagnostics;
  // Not written by the compiled design model. Only links joined across sheets have one, so it is
  // held apart.
  core::HeapOptional<CompiledNetHierarchyLink> hierarchy_link;
  // Defined once in compiled_design.cpp: the row is destroyed, copied and moved in many sources.
  CompiledNetRow() = default;
  NORVEX_DECLARE_COPY_MOVE(CompiledNetRow);

  NetIds<CompiledNetTerminal> listed_terminal_ids() const { return {terminal_ids, terminals}; }
  NetIds<CompiledNetEndpoint> listed_endpoint_ids() const { return {endpoint_ids, endpoints}; }
  NetIds<CompiledNetItem> listed_item_ids() const { return {item_ids, items}; }

  // Every member, the id lists by the ids they list (however they hold them).
  bool operator==(const CompiledNetRow& other) const;
};

// What one net row adds to the counts of the compiled design: the lengths of its terminals,
// endpoints and items, its cross references (its pages, the ids it lists of its members, its
// source nets and its links) and the child ids of its hierarchy link, an internal record. A
// row's lists are held in memory, so the sums within one row cannot wrap.
struct NetRowCounts {
  std::uint64_t terminals = 0;
  std::uint64_t endpoints = 0;
  std::uint64_t items = 0;
  std::uint64_t references = 0;
  std::uint64_t link_children = 0;

  static NetRowCounts of(const CompiledNetRow& net);
  // Adds `row` to these sums; false, with the sums as they were, when one would wrap.
  bool add(const NetRowCounts& row);
  bool operator==(const NetRowCounts&) const = default;
};

// The bytes of the net rows' texts as the builder of the rows charged them, one figure a row in
// the rows' order: the texts the compiled design model writes of the row (its diagnostics apart),
// and the sum over all rows of those of their internal records (the terminals' component and pin
// uids and legacy designators, the hierarchy link). Each text passed `text_limit`, the ceiling on
// one text, when it was charged, so a check under that ceiling or a wider one may charge these
// sums for the texts without reading them again.
//
// Beside them `counts` sums what every row adds to the compiled design's counts, taken by the
// builder with each row in hand, so that the count of the references and the check of the
// lists' lengths need not walk the rows again. Like the bytes, the sums stand for the rows only
// when there is one figure a row; none when a sum would not fit.
struct NetRowTextBytes {
  std::vector<std::uint64_t> written;
  std::uint64_t internal = 0;
  std::uint64_t text_limit = 0;
  std::optional<NetRowCounts> counts;
};

// Lets go of the id of every item of the nets of the given scopes, for a caller that keeps the
// nets for readers that match items by their kinds, object and element ids, pages, names and
// removal alone. An item's id is the longest text it holds (its net's id and more), and a copy
// of its terminal's or endpoint's, which stand through the same steps. A list that several nets
// share is changed once and stays shared between them. Fails, with the ids of some lists gone,
// only when the room for a changed copy is refused.
bool drop_item_ids(std::vector<CompiledNetRow>& nets, std::initializer_list<std::string_view> scopes);

// Lets go of the terminals and endpoints of the nets of one scope (of every net: none), their
// ids with them and the room of each list, for a caller whose later readers ask the nets for
// neither. A list that several nets share goes with the last of them.
void drop_terminals_and_endpoints(std::vector<CompiledNetRow>& nets, std::optional<std::string_view> scope);

// One link of a group that joined nets across sheets.
struct CompiledLinkRow {
  std::string child_net_id;
  std::string parent_net_id;
  std::string link_id;
  std::string net_label_name;
  std::string label_detail;
  std::string harness_entry_name;
  std::string sheet_entry_name;
  std::string trailing_text;
  std::vector<std::string> first_list;
  std::vector<std::string> second_list;
  std::uint64_t trailing_number = 0;
  bool operator==(const CompiledLinkRow&) const = default;
};

// The links that joined one net's sources.
struct CompiledLinkGroup {
  std::string net_id;
  std::string parent_net_id;
  std::vector<std::string> source_net_ids;
  std::vector<CompiledLinkRow> rows;
  bool operator==(const CompiledLinkGroup&) const = default;
};

struct CompiledDesign {
  std::string schema{kCompiledDesignModelSchema};
  CompiledDesignOptions options;
  annotation::AnnotationState annotation;
  std::vector<CompiledLogicalDocumentRow> logical_documents;
  std::vector<CompiledPhysicalDocumentRow> physical_documents;
  std::vector<CompiledSheetSymbolRow> sheet_symbols;
  std::vector<CompiledPhysicalSheetSymbolRow> physical_sheet_symbols;
  std::vector<CompiledComponentRow> components;
  std::vector<CompiledNetRow> nets;
  std::vector<DesignDiagnostic> diagnostics;
  std::optional<std::string> source_path;
  RecordedCompileStatistics compile;
  CompileSummaryMap debug;
  // Not written by the compiled design model.
  std::vector<CompiledLinkGroup> link_groups;
  // Defined once in compiled_design.cpp: the design is destroyed, copied and moved in many sources.
  CompiledDesign() = default;
  NORVEX_DECLARE_COPY_MOVE(CompiledDesign);

  bool operator==(const CompiledDesign&) const = default;
};

}  // namespace norvex::design::internal::compiled_design

namespace norvex::design::internal::compiled_design {

// The netlist of a compiled design: its components with their parameters, and its nets with
// their terminals folded to one per designator and pin, endpoints, aliases, graphical evidence
// and source pages. Both lists keep the compiled design's order.

// The electrical type of a pin; the code is the position in this list.
enum class NetlistPinType : std::uint8_t {
  Input,
  Io,
  Output,
  OpenCollector,
  Passive,
  Tristate,
  OpenEmitter,
  Power,
  Unknown,
};
// "INPUT", "IO", ... "UNKNOWN".
std::string_view netlist_pin_type_name(NetlistPinType type);
// The type a compiled terminal's electrical type text names (exact upper-case names); any other
// text, the empty one included, is a passive pin.
NetlistPinType parse_netlist_pin_type(std::string_view text);

// A page the netlist points at: the physical document and the file of its source sheet.
struct NetlistSourcePage {
  std::optional<std::string> physical_document_id;
  std::optional<std::string> source_sheet_file;
  bool operator==(const NetlistSourcePage&) const = default;
};

// A coordinate is held as an integer or, where a producer has no number, as a truth value.
using NetlistCoordinate = std::variant<std::int64_t, bool>;
struct NetlistConnectionPoint {
  NetlistCoordinate x = std::int64_t{0};
  NetlistCoordinate y = std::int64_t{0};
  bool operator==(const NetlistConnectionPoint&) const = default;
};

struct NetlistTerminal {
  std::string component_id;
  std::string designator;
  std::string pin;
  std::string pin_name;
  std::string source_uid;
  std::string pin_uid;
  // Carried unchanged from the compiled terminal.
  std::uint64_t occurrence_key = 0;
  std::uint64_t carried_first = 0;
  std::uint64_t carried_second = 0;
  NetlistPinType pin_type = NetlistPinType::Passive;
};

// What names an endpoint in a netlist: the texts the compiled design's netlist and the netlist
// b0 document's row (`json_output::NetlistEndpoint`) hold alike, always present.
struct NetlistEndpointIdentity {
  std::string endpoint_id;
  std::string role;
  std::string element_id;
  std::string object_id;
  std::string name;
  bool operator==(const NetlistEndpointIdentity&) const = default;
};

// An endpoint of the compiled design's netlist: its identity and the pin, place and page facts
// the netlist documents are made from.
struct NetlistEndpoint : NetlistEndpointIdentity {
  std::string designator;
  std::string component_id;
  std::string pin;
  std::string pin_name;
  NetlistPinType pin_type = NetlistPinType::Passive;
  std::optional<NetlistConnectionPoint> connection_point;
  std::optional<NetlistSourcePage> source_page;
  std::string source_sheet;
  std::optional<std::int64_t> sheet_index;
  std::optional<std::int64_t> compiled_sheet_index;
};

struct NetlistGraphicalPin {
  std::string component_id;
  std::string designator;
  std::string pin;
  std::string svg_id;
};

// The drawing objects that carry a net, by kind.
struct NetlistGraphical {
  std::vector<std::string> wires;
  std::vector<std::string> junctions;
  std::vector<std::string> labels;
  std::vector<std::string> power_ports;
  std::vector<std::string> ports;
  std::vector<std::string> sheet_entries;
  std::vector<NetlistGraphicalPin> pins;
};

// The ids of the six kinds of drawing object, in the order the netlist writes them; the pins
// stand apart.
std::array<const std::vector<std::string>*, 6> graphical_id_lists(const NetlistGraphical& graphical);
// The graphical artifact links of a net, its drawing objects and pins together, or
// ArithmeticOverflow {phase, "graphical_artifact_links"} when the count would wrap.
DesignResult<std::uint64_t> count_graphical_links(const NetlistGraphical& graphical, std::string_view phase);

// One sheet symbol on a path through which a net is reached.
struct NetlistHierarchyLevel {
  std::string sheet_symbol_uid;
  std::string child_filename;
  std::string designator;
  std::string channel_name;
  std::int64_t channel_index = -1;  // -1: no channel
  std::optional<std::int64_t> repeat_value;
};
using NetlistHierarchyPath = std::vector<NetlistHierarchyLevel>;

struct NetlistModelNet {
  std::string uid;
  std::string name;
  bool auto_named = false;
  std::vector<std::string> source_sheets;
  std::vector<NetlistSourcePage> source_pages;
  std::vector<NetlistTerminal> terminals;
  std::vector<NetlistEndpoint> endpoints;
  std::vector<std::string> aliases;
  NetlistGraphical graphical;
  std::vector<NetlistHierarchyPath> hierarchy_paths;
};

using NetlistParameterMap = core::SortedNameMap<core::JsonValue>;

struct NetlistComponent {
  std::string component_id;
  std::string designator;
  std::optional<std::string> logical_designator;
  std::optional<std::string> physical_designator;
  std::optional<NetlistSourcePage> source_page;
  std::string value;
  std::string footprint;
  std::string library_ref;
  std::string description;
  NetlistParameterMap parameters;
  // Carried for the products that read them; the netlist document writes neither.
  std::int64_t component_kind_value = 0;
  bool exclude_from_bom = false;
  // A text no product writes; counted as written.
  std::string reserved_text;
};

struct CompiledDesignNetlist {
  std::vector<NetlistModelNet> nets;
  std::vector<NetlistComponent> components;
  core::SortedNameMap<core::JsonValue> extensions;
};

}  // namespace norvex::design::internal::compiled_design

// Which compiled components the products that list components by designator list (the netlist,
// the bill of materials, the design document), and the warnings of those they leave out for want
// of a designator: a logo or a mounting hole drawn as a part has no row in them, and a product
// that lacks them is never to be taken for the whole design.

namespace norvex::design::internal::compiled_design {

// The designator a component is listed by where either will do: its display designator, else
// its physical one; none when both are empty.
std::optional<std::string_view> listing_designator(const CompiledComponentRow& component);

// A row of the netlist: a component in the netlist with a designator to show.
bool netlist_lists(const CompiledComponentRow& component);
// A row of the bill of materials, unless excluded from it: a component with either designator.
bool bom_lists(const CompiledComponentRow& component);

enum class ListingRule {
  Netlist,           // netlist_lists; a part kept out of the netlist is not missed
  Bom,               // bom_lists; a part excluded from the bill of materials is not missed
  EitherDesignator,  // a listing designator
};

// A component the rule would list but for its designator, and what says so: "component {lib
// reference} on {sheet} (unique id {path}) has no designator and is left out of {product}", the
// parts that are not known left out of the text.
struct UnlistedComponent {
  const CompiledComponentRow* component = nullptr;
  std::string text;
};
// Each of them, in the design's order.
std::vector<UnlistedComponent> unlisted_components(const CompiledDesign& design, ListingRule rule,
                                                   std::string_view product);
// One warning per component the rule would list but for its designator, in the design's order:
// "warning: " and the text of `unlisted_components`.
std::vector<std::string> unlisted_component_warnings(const CompiledDesign& design, ListingRule rule,
                                                     std::string_view product);

// A designator that the netlist or the bill of materials lists for more than one component: the
// netlist joins their pins, pin by pin, as the pins of one part.
inline constexpr std::string_view kSharedComponentDesignator = "shared_component_designator";

// One warning of code shared_component_designator per source document that holds a component
// sharing its designator with another (the components a product lists, by their listing
// designators compared byte for byte), in the order the documents' components first come in the
// design: "design source gives {n} designator(s) to more than one component each: {designator}
// ({the components' unique id paths}) and ..., in {source}", the first few of each named, the
// source its source id. Only a refused allocation is an error.
DesignResult<std::vector<DesignDiagnostic>> shared_designator_diagnostics(const CompiledDesign& design);

}  // namespace norvex::design::internal::compiled_design

namespace norvex::design::internal::compiled_design {

// The headline counts of a compiled design, as the compiled design model's "summary" object,
// the summary line of semantic-compile and the other products give them.
struct CompiledDesignSummary {
  std::int64_t logical_document_count = 0;
  std::int64_t physical_document_count = 0;
  std::int64_t sheet_symbol_count = 0;
  std::int64_t physical_sheet_symbol_count = 0;
  std::int64_t component_count = 0;
  std::int64_t net_count = 0;
  // The compile's own count ("flattened_net_count" of its "net_flattening" summary) when it
  // recorded one, else the nets of scope "compiled_flat".
  std::int64_t flattened_net_count = 0;
  std::int64_t diagnostic_count = 0;
  bool has_errors = false;
  bool has_warnings = false;
  bool operator==(const CompiledDesignSummary&) const = default;
};

// The summary's members in the order every form of it lists them: the compiled design model's
// writer and reader and the design document's summary value.
constexpr auto describe(core::json_rows::RowOf<CompiledDesignSummary>) {
  using R = CompiledDesignSummary;
  using core::json_rows::field;
  return core::json_rows::row_fields(
      "CompiledDesignSummary", field("logical_document_count", &R::logical_document_count),
      field("physical_document_count", &R::physical_document_count),
      field("sheet_symbol_count", &R::sheet_symbol_count),
      field("physical_sheet_symbol_count", &R::physical_sheet_symbol_count),
      field("component_count", &R::component_count), field("net_count", &R::net_count),
      field("flattened_net_count", &R::flattened_net_count), field("diagnostic_count", &R::diagnostic_count),
      field("has_errors", &R::has_errors), field("has_warnings", &R::has_warnings));
}

}  // namespace norvex::design::internal::compiled_design

namespace norvex::design {

using internal::compiled_design::CompiledDesign;
using internal::compiled_design::CompiledDesignSummary;
using internal::compiled_design::CompiledNetItem;
using internal::compiled_design::ListingRule;
using internal::compiled_design::unlisted_component_warnings;

}  // namespace norvex::design
