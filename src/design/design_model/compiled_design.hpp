#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/heap_optional.hpp"
#include "core/indexed_iterator.hpp"
#include "core/json.hpp"
#include "core/shared_list.hpp"
#include "core/sorted_name_map.hpp"
#include "core/special_members.hpp"
#include "design/errors.hpp"
#include "design/design_model/compile_statistics.hpp"
#include "design/design_model/physical_common.hpp"
#include "design/design_model/shared_text.hpp"
#include "design/project_file.hpp"

namespace norvex::design::compiled_design {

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

// One parameter of a component; a name may occur more than once in a component's list.
struct ComponentParameter {
  std::string name;
  std::string value;
  bool operator==(const ComponentParameter&) const = default;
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

}  // namespace norvex::design::compiled_design
