#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/special_members.hpp"
#include "design/internal/budget.hpp"
#include "design/internal/compiled_net/compiled_net.hpp"

namespace norvex::design::internal::flattened {

// The flat nets of a compile: the physical-local nets joined into groups that are electrically
// one across the whole physical hierarchy, the history of every join, the names of the groups
// and, once published, the flat nets every product reports. The record lives in the compiler
// state from the flattening on; naming fills the group names and publication the rest.

using compiled_net::CompiledEndpoint;
using compiled_net::CompiledNet;
using compiled_net::CompiledNetItem;
using compiled_net::CompiledTerminal;
using compiled_net::HarnessNameCandidate;

// Why two physical-local nets were joined.
enum class MergeKind : std::uint8_t {
  HierarchyLink = 0,        // an inter-sheet link row
  Power = 1,                // power relation of the first form
  PowerSecondForm = 2,      // power relation of the second form
  FlatPort = 3,             // a port relation of the flat modes
  HarnessEntry = 4,         // matching harness entry endpoints
  HarnessName = 5,          // matching harness name candidates
  BusMember = 6,            // a bus member named by a bus label
  SamePortMemberName = 7,   // equal port bus member names
  MultiSheetPort = 8,       // a port relation of the hierarchical modes
};

struct MergeEvent {
  std::string master_id;    // the candidate's first net
  std::string absorbed_id;  // the candidate's second net
  MergeKind kind = MergeKind::HierarchyLink;
  bool operator==(const MergeEvent&) const = default;
};

struct FlatGroup {
  std::vector<std::string> sources;  // net ids of the member nets, in the set's merge order
  std::vector<std::string> links;    // net ids of the inter-sheet link rows leading into the group
  std::string name;
  std::string original_name;
  std::optional<std::string> override_name;
  bool linked = false;
  bool auto_named = false;
  bool operator==(const FlatGroup&) const = default;
};

// The five usage counts of a list of net rows.
using NetUsageCounts = NetRowCounts;

// One harness member that a sheet consumed from its parent through a harness entry.
struct HarnessContextConsumption {
  std::optional<std::uint64_t> member_index;
  std::string physical_net_id;
  std::string parent_net_id;
  std::string link_net_id;
  std::string candidate_element_id;
  std::string candidate_source_value;
  std::string entry_occurrence_id;
  std::string entry_object_id;
  std::vector<std::string> consumed_member_path;
  std::vector<std::string> consumed_type_path;
  std::string child_entry_name;
  std::uint64_t source_ordinal = 0;
  bool operator==(const HarnessContextConsumption&) const = default;
};

// Where a typed scalar row will be found once published, and what its sheet consumed.
struct RetainedHarnessTracePlan {
  std::vector<std::string> sources;
  std::vector<HarnessContextConsumption> consumptions;
  bool operator==(const RetainedHarnessTracePlan&) const = default;
};

// A typed scalar row tied to the one published net that carries every member it consumed.
struct RepresentedHarnessTrace {
  std::string scalar_net_id;
  std::vector<std::string> sources;
  std::string represented_net_id;
  std::vector<HarnessContextConsumption> consumptions;
  bool operator==(const RepresentedHarnessTrace&) const = default;
};

// The running counts the flattening, the naming and the publication charge in turn.
struct FlatCounters {
  std::uint64_t name_resolution_candidate_tests = 0;
  std::uint64_t total_cross_references = 0;
  std::uint64_t total_generated_string_bytes = 0;
  bool operator==(const FlatCounters&) const = default;
};

struct FlatConnectivity {
  std::vector<RetainedHarnessTracePlan> retained_harness_trace_plans;
  std::vector<RepresentedHarnessTrace> represented_harness_traces;
  std::vector<CompiledNet> published_nets;
  std::vector<FlatGroup> groups;
  // The position of every group's every source among the physical-local nets the groups were
  // made of, group after group in the order of their sources, so that the publication finds its
  // sources without hashing their ids; empty when the groups came from elsewhere.
  std::vector<std::uint64_t> group_source_positions;
  // The net_id_hash of every physical-local net's id, in the nets' order, taken as the groups
  // copied the ids, so that the publication orders the nets without reading their ids again;
  // empty when the groups came from elsewhere.
  std::vector<std::uint32_t> net_id_hashes;
  std::vector<MergeEvent> merge_events;
  // Candidates after the cycle filter, per family; bus member joins are counted nowhere.
  std::uint64_t hierarchy_link_merges = 0;
  std::uint64_t power_merges = 0;
  std::uint64_t port_merges = 0;
  std::uint64_t harness_entry_merges = 0;
  std::uint64_t same_name_merges = 0;
  FlatCounters counters;
  NetUsageCounts published_totals;
  std::uint64_t publication_name_resolution_tests = 0;
  std::uint64_t publication_generated_string_bytes = 0;
  // Set by a successful publication, also one that published no net, so that the flat nets
  // are published once only.
  bool published = false;

  // Defined once in flatten.cpp: the connectivity is destroyed, copied and moved in many sources.
  FlatConnectivity() = default;
  NORVEX_DECLARE_COPY_MOVE(FlatConnectivity);
};

// The hierarchy mode of a compile as the flat stages read it: exact, case-sensitive texts.
struct FlatModes {
  bool hierarchical = false;  // HIERARCHICAL or STRICT_HIERARCHICAL
  bool strict = false;        // STRICT_HIERARCHICAL
  bool flat = false;          // FLAT or GLOBAL
  bool global = false;        // GLOBAL
};
FlatModes flat_modes(std::string_view hierarchy_mode);

inline constexpr std::string_view kInterSheetLinkScope = "inter_sheet_link";

}  // namespace norvex::design::internal::flattened
