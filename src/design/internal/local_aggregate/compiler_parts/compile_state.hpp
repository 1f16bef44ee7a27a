#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "design/internal/budget.hpp"
#include "design/internal/connectivity/index.hpp"
#include "design/internal/local_aggregate/aggregate_model.hpp"
#include "design/internal/local_aggregate/compiler_parts/aggregate_endpoints.hpp"
#include "design/internal/local_aggregate/compiler_parts/net_index.hpp"
#include "design/internal/local_aggregate/harness_definition/resolution.hpp"
#include "design/internal/local_aggregate/range/bus_range.hpp"
#include "design/budgets.hpp"

namespace norvex::design::internal::local_aggregate {

struct AggregateSource;
enum class AggregateItemKind : std::uint8_t;

// Whether two names are one ignoring case, as the stages compare the names of items, entries
// and harness types.
bool names_match(std::string_view a, std::string_view b);

// The endpoint role of an item's own kind: "net_label", "power_port", "port" or "sheet_entry".
std::string_view item_kind_role(AggregateItemKind kind);

// The position of each local net of the scalar compile by a union-find root of the wires it
// carries, the first given for a point counting: one list sorted by point rather than a tree node
// per vertex.
class RootNets {
 public:
  using Entry = std::pair<ConnectivityPoint, std::uint64_t>;
  using const_iterator = std::vector<Entry>::const_iterator;

  RootNets() = default;
  // The entries in the order they were given.
  explicit RootNets(std::vector<Entry> entries) : entries_(std::move(entries)) {
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const Entry& a, const Entry& b) { return a.first < b.first; });
    entries_.erase(std::unique(entries_.begin(), entries_.end(),
                               [](const Entry& a, const Entry& b) { return a.first == b.first; }),
                   entries_.end());
  }
  const_iterator find(const ConnectivityPoint& point) const {
    const auto at = std::lower_bound(entries_.begin(), entries_.end(), point,
                                     [](const Entry& e, const ConnectivityPoint& p) { return e.first < p; });
    return at != entries_.end() && at->first == point ? at : entries_.end();
  }
  const_iterator end() const { return entries_.end(); }
  bool contains(const ConnectivityPoint& point) const { return find(point) != end(); }
  std::size_t size() const { return entries_.size(); }

 private:
  std::vector<Entry> entries_;
};

// What names a net made for a harness member shared by the carriers of one fallback interface:
// the name keys of the interface, of the path (last step first) and of the member's own name,
// and the member index.
struct FallbackMemberKey {
  std::string interface_key;
  std::vector<std::string> path_keys;
  std::optional<std::uint64_t> member_index;
  std::string member_name_key;
  friend auto operator<=>(const FallbackMemberKey&, const FallbackMemberKey&) = default;
};

// The records of a project's aggregate model by the document they belong to, made once for
// the project so that each document finds its own without a walk over the records of all:
// the harness types imposed on a port, the typed port occurrences traced to a port and the
// fallback definitions of a sheet entry, each by the item's source occurrence and in record
// order; and the project definitions ordered by type ignoring case, equal types in list order.
class AggregateModelIndex {
 public:
  struct DocumentRecords {
    std::map<std::string, std::vector<std::uint64_t>, std::less<>> inferred;
    std::map<std::string, std::vector<std::uint64_t>, std::less<>> traced;
    std::map<std::string, std::vector<std::uint64_t>, std::less<>> fallbacks;
  };

  // AllocationFailed {"local_aggregate", resource, count} when a table cannot be made.
  static DesignResult<AggregateModelIndex> build(const inter_sheet_aggregate::builder_parts::InterSheetAggregateModel& model);

  // The records of one document; none when the model has none for it.
  const DocumentRecords& of(std::string_view document) const;
  const std::vector<std::uint64_t>& definitions_by_type() const { return definitions_by_type_; }

 private:
  std::map<std::string, DocumentRecords, std::less<>> documents_;
  std::vector<std::uint64_t> definitions_by_type_;
};

// The state of the bus and harness compile of one document, made by the compile driver and
// handed, mutable, to every aggregate stage: the ceilings, the document's geometry and compile
// options, the running totals and the net budget, the counters that number the nets and
// entries the stages create, what one stage leaves for the next, and the index of the
// document's nets through which every stage appends nets and endpoints.
struct AggregateCompileState {
  // Every running total starts at 0 under its ceiling of `limits`; the net budget's counts are
  // set by the driver to what the scalar compile left (see `begin`).
  explicit AggregateCompileState(const project::DesignLimits& limits);

  project::DesignLimits limits;
  // Fraction units: 20000 on a sheet whose unit class is 1, 3, 5 or 7, else 0.
  std::int64_t tolerance = 0;
  std::int64_t cell_size = 100;
  bool power_port_names_take_priority = false;
  bool allow_port_net_names = false;
  bool allow_sheet_entry_net_names = false;

  RunningCount total_cross_references;
  RunningCount name_resolution_candidate_tests;
  RunningCount total_generated_string_bytes;
  RunningCount total_bus_member_expansions;
  RunningCount total_harness_member_expansions;
  // The net budget: the nets of the document (first the scalar ones) and their endpoints.
  RunningCount compiled_nets;
  RunningCount endpoints;

  // The four counts whose sum numbers the identity of every net the stages create.
  std::uint64_t bus_carrier_sequence = 0;
  std::uint64_t bus_member_sequence = 0;
  std::uint64_t harness_entry_sequence = 0;
  std::uint64_t harness_member_sequence = 0;
  // The synthetic nets made so far; each adds to the number of the identity of the next synthetic
  // net of its kind, so that no two nets of the document share an identity.
  std::uint64_t synthetic_sheet_entry_nets = 0;
  std::uint64_t synthetic_harness_wire_nets = 0;
  std::uint64_t power_port_bus_carriers = 0;
  std::uint64_t harness_power_connections = 0;

  std::uint64_t harness_entry_visits = 0;
  std::uint64_t harness_member_nets_created = 0;
  std::uint64_t harness_stage_net_count = 0;

  const AggregateSource* source = nullptr;
  // In a project compile, the document's logical identity and the project's aggregate model
  // (its harness definitions, the port harness types and the fallback definitions).
  std::optional<std::string> document_identity;
  const inter_sheet_aggregate::builder_parts::InterSheetAggregateModel* model = nullptr;
  // The index of `model`, when the driver made it once for all the documents of the project;
  // without one, the state makes its own when a stage first asks.
  std::shared_ptr<const AggregateModelIndex> model_index;

  // The dominant label of each bus by its root, and the net of each member position of a bus
  // whose members another label or a bus entry has placed (kNoNet where none has).
  static constexpr std::uint64_t kNoNet = ~std::uint64_t{0};
  std::map<ConnectivityPoint, std::uint64_t> dominant_bus_labels;
  std::map<ConnectivityPoint, std::vector<std::uint64_t>> physical_bus_member_contexts;
  // The nets made for the members of fallback interfaces, shared by every carrier of one.
  std::map<FallbackMemberKey, std::uint64_t> fallback_members;

  // How one generated text is charged: generated_string_bytes on its own, then the running
  // total_generated_string_bytes.
  TextCharge generated_text() const {
    return {limits.generated_string_bytes, "generated_string_bytes", "generated_string_bytes"};
  }
  // One step of a running total.
  DesignResult<void> cross_reference(std::uint64_t n = 1) { return total_cross_references.charge(n); }
  DesignResult<void> name_test(std::uint64_t n = 1) { return name_resolution_candidate_tests.charge(n); }
  // A count with no ceiling of its own.
  static DesignResult<void> raise(std::uint64_t& count);

  // Whether the document compiles within a project that has an aggregate model.
  bool in_project() const { return document_identity && !document_identity->empty() && model; }
  const std::vector<ResolvedHarnessDefinition>* project_definitions() const {
    return model ? &model->project_harness_definitions : nullptr;
  }

  // The sheet's wires as the connectivity index takes them, made when a stage first asks: every
  // stage that indexes the wires indexes these. A refused copy reports `resource`.
  DesignResult<std::span<const connectivity::ConnectivityWire>> wire_lines(std::string_view resource);
  std::optional<std::vector<connectivity::ConnectivityWire>> made_wire_lines;
  // The index of those wires with the scalar compile's port segments, which the bus and harness
  // stages both ask of (see wire_index_with_ports); kept between them with the port list it was
  // built from and its candidate count as built.
  struct WirePortIndex {
    connectivity::ConnectivityIndexBuild build;
    const local_scalar::PortSegment* ports = nullptr;
    std::size_t port_count = 0;
    std::uint64_t built_tests = 0;
  };
  std::optional<WirePortIndex> wire_port_index;
  // Whether the scalar compile of the document indexed these wires with every port segment the
  // stages pass (none lay under a compile mask) and got through. Then the index of the wires
  // with the ports refuses nothing, and a stage makes it only when it first asks of it (see
  // StageWireIndex): most sheets have no bus entry and no harness connector, and never ask.
  //
  // Why it refuses nothing: the scalar index was built from the same wire points, then the same
  // port segments in the same order, then the sheet's junctions, with the same tolerance, cell
  // size and ceilings. Its rows are this index's rows, so both count and check the same points,
  // segments and grid cells and meet the same union-find keys; the scalar index then tested the
  // candidates around each junction and, as this one does, those around each wire end, against
  // one candidate ceiling per index. This index asks the same ceilings for the same amounts or
  // less, each of which the scalar index got through. Its candidate count as built, where each
  // stage starts, does not depend on when it is made, so no charge moves either. Only a refused
  // allocation, which no ceiling decides, could still stop it.
  bool ports_indexed_by_scalar_compile = false;

  // Takes the document's scalar nets: the net budget starts at their nets and endpoints, and the
  // index takes them in. Called once, before the first stage.
  DesignResult<void> begin(const std::vector<LocalNet>& nets);

  // Appends a net (its endpoints indexed with it) and returns its position; the caller has
  // charged it. AllocationFailed {"local_aggregate", "compiled_nets", 1}.
  DesignResult<std::uint64_t> push_net(std::vector<LocalNet>& nets, LocalNet net);
  // append_aggregate_endpoint on one net of the document, counted against the endpoint budget.
  DesignResult<void> append_endpoint(std::vector<LocalNet>& nets, std::uint64_t net, const AggregateItem& item,
                                     const AggregateEndpointRequest& request);
  // The identity allocator of one net, following what the net holds now.
  DesignResult<EndpointIdAllocator*> allocator(const std::vector<LocalNet>& nets, std::uint64_t net);
  // Takes in what was appended to a net outside append_endpoint.
  DesignResult<void> follow(const std::vector<LocalNet>& nets, std::uint64_t net);
  // An endpoint identity written over outside the allocator: it is occupied from now on.
  DesignResult<void> occupy(const std::vector<LocalNet>& nets, std::uint64_t net, std::string_view id);

  const LocalNetIndex& index() const { return index_; }

  // The model's records for this document, looked up instead of walked (in a project compile;
  // empty otherwise): the harness types imposed on a port, the typed port occurrences traced to a
  // port, the fallback definitions of a sheet entry, all by the item's source occurrence and in
  // record order; and the first project definition of a type (ignoring case), with the count of
  // definitions of that type.
  DesignResult<const std::vector<std::uint64_t>*> inferred_port_types(std::string_view port);
  DesignResult<const std::vector<std::uint64_t>*> traced_typed_ports(std::string_view port);
  DesignResult<const std::vector<std::uint64_t>*> fallback_definitions(std::string_view sheet_entry);
  DesignResult<std::pair<const ResolvedHarnessDefinition*, std::uint64_t>> project_definition(std::string_view type);
  // Whether the model imposes a harness type on a port of this document or gives one of its
  // sheet entries a fallback definition.
  DesignResult<bool> model_types_document();

 private:
  // The records of this document, from the index (made here when the driver gave none).
  DesignResult<const AggregateModelIndex::DocumentRecords*> document_records();

  LocalNetIndex index_;
  // The allocators of nets that have grown large; a small net's is made afresh when asked for.
  std::unordered_map<std::uint64_t, std::unique_ptr<EndpointIdAllocator>> large_allocators_;
  std::unique_ptr<EndpointIdAllocator> small_allocator_;
};

}  // namespace norvex::design::internal::local_aggregate
