#pragma once

// The published result of a compile: logical and physical documents, sheet symbols, components
// with their parameters, compiled net rows with their terminals, endpoints and items, and the
// diagnostics, with the options, the annotation state and the compile and debug maps. Every row
// is a plain value (copied and compared whole); rows keep the order in which the compile made
// them. Besides what the compiled design model b0 writes, the rows carry the internal facts the
// later products read (ports and harness bundle ends of a document, a sheet symbol's entries, a
// net's hierarchy link, a terminal's source identities).

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json.hpp"
#include "core/sorted_name_map.hpp"
#include "design/annotation/annotation_file.hpp"
#include "design/design_diagnostic.hpp"
#include "design/physical_hierarchy/physical_records.hpp"
#include "design/project/project_options.hpp"

namespace norvex::design::compiled_design {

inline constexpr std::string_view kCompiledDesignModelSchema = "norvex_tembly.sch.compiled_design_model.b0";

// The compile's options with where each came from.
using CompiledDesignOptions = project::ProjectOptions;
// A name-sorted map of JSON values built by the compile stages ("compile" and "debug").
using CompileSummaryMap = core::SortedNameMap<core::JsonValue>;

// A location in the source's own units.
struct CompiledConnectionPoint {
  std::int64_t x = 0;
  std::int64_t y = 0;
  bool operator==(const CompiledConnectionPoint&) const = default;
};

// ---- Documents

struct CompiledPortRow {
  std::string name;
  bool matchable = false;
  bool operator==(const CompiledPortRow&) const = default;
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
  // Not written.
  std::vector<CompiledPortRow> ports;
  std::vector<HarnessBundleEndpoint> harness_bundles;
  bool operator==(const CompiledLogicalDocumentRow&) const = default;
};

struct CompiledPhysicalDocumentRow {
  std::string id;
  std::string logical_document_id;
  std::string source_path;
  std::string file_name;
  std::int64_t ordinal = 0;
  std::string physical_instance_path;
  std::string physical_instance_unique_id;
  std::int64_t channel_index = 0;
  std::optional<std::string> channel_prefix;
  std::optional<std::string> channel_alpha;
  std::string room_name;
  std::optional<std::string> parent_id;
  std::optional<std::string> parent_sheet_symbol_id;
  std::vector<std::string> child_ids;
  std::vector<std::string> component_ids;
  std::optional<std::string> sheet_number;
  std::optional<std::string> document_number;
  std::string physical_room_name;
  std::vector<DesignDiagnostic> diagnostics;
  // Not written.
  std::optional<std::int64_t> repeat_value;
  std::optional<std::int64_t> sort_order;
  std::optional<std::uint64_t> instance_index;
  bool operator==(const CompiledPhysicalDocumentRow&) const = default;
};

struct CompiledSheetEntryRow {
  std::string id;
  std::string name;
  std::string harness_type;
  bool matchable = false;
  bool operator==(const CompiledSheetEntryRow&) const = default;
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
  // Not written.
  std::vector<CompiledSheetEntryRow> entries;
  bool operator==(const CompiledSheetSymbolRow&) const = default;
};

// The physical sheet symbols are the physical hierarchy's rows as they are.
using CompiledPhysicalSheetSymbolRow = physical_hierarchy::PhysicalSheetSymbol;

// ---- Components

// A component parameter as compiled; a name may occur more than once.
using ComponentParameter = std::pair<std::string, std::string>;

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

// ---- Nets

struct CompiledNetTerminal {
  std::string id;
  std::string designator;
  std::string pin;
  std::string pin_name;
  std::string pin_type;  // the electrical type by name
  // Not written.
  std::string explicit_designator;  // may be empty
  std::string component_uid;        // the owning component's source UID; may be empty
  std::string pin_uid;              // the pin's own source UID; may be empty
  std::uint64_t occurrence_key = 0;  // 0 when absent
  std::uint64_t pin_source_ordinal = 0;
  bool operator==(const CompiledNetTerminal&) const = default;
};

struct CompiledNetEndpoint {
  std::string id;
  std::string role;
  std::string element_id;
  std::string object_id;
  std::string name;
  std::string parent_id;
  std::string designator;
  std::string pin;
  std::string pin_name;
  std::optional<CompiledConnectionPoint> connection_point;
  bool operator==(const CompiledNetEndpoint&) const = default;
};

struct CompiledNetItem {
  std::string id;
  std::string kind;
  std::string name;
  std::string parent_id;
  std::string element_id;
  std::string object_id;
  std::string designator;
  std::string pin;
  std::string pin_name;
  std::string physical_document_id;
  std::optional<CompiledConnectionPoint> connection_point;
  bool removed = false;
  bool inferred_from_harness = false;
  // Not written: which of the net's internal item lists the compile published the item from.
  std::uint8_t item_origin = 0;
  bool operator==(const CompiledNetItem&) const = default;
};

// The hierarchy link a net stands for, attached by the inter-sheet stages.
struct CompiledNetHierarchy {
  std::string parent_entry;
  std::string link_name;
  std::string child_name;
  std::string match_kind;  // "name" or "harness_name"
  std::vector<std::string> child_ids;
  bool operator==(const CompiledNetHierarchy&) const = default;
};

struct CompiledNetRow {
  std::string id;
  std::string name;
  std::optional<std::string> original_name;
  std::optional<std::string> override_name;
  std::string scope;  // "compiled_flat", "physical_local", "inter_sheet_link", ...
  std::optional<std::string> logical_document_id;
  std::vector<std::string> physical_document_ids;
  bool auto_named = false;
  bool single_pin = false;
  std::vector<std::string> aliases;
  std::vector<std::string> terminal_ids;
  std::vector<CompiledNetTerminal> terminals;
  std::vector<std::string> endpoint_ids;
  std::vector<CompiledNetEndpoint> endpoints;
  std::vector<std::string> item_ids;
  std::vector<CompiledNetItem> items;
  std::vector<std::string> source_net_ids;
  std::string parent_net_id;
  std::string child_net_id;
  std::vector<std::string> link_ids;
  std::vector<DesignDiagnostic> diagnostics;
  // Not written.
  std::optional<CompiledNetHierarchy> hierarchy;
  bool operator==(const CompiledNetRow&) const = default;
};

// ---- Links across sheets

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

// ---- The design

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
  CompileSummaryMap compile;
  CompileSummaryMap debug;
  // Not written.
  std::vector<CompiledLinkGroup> link_groups;
  bool operator==(const CompiledDesign&) const = default;
};

// A component's parameters with one pair per name, in the order in which each name first
// occurs and with the value of its last occurrence; names compare byte for byte. The pairs
// refer into the component. Fails with "failed to allocate component parameter index" or
// "failed to allocate component parameters" when it cannot get room.
using ParameterRef = std::pair<std::string_view, std::string_view>;
std::expected<std::vector<ParameterRef>, std::string_view> dedupe_component_parameters(
    const std::vector<ComponentParameter>& parameters);

}  // namespace norvex::design::compiled_design
