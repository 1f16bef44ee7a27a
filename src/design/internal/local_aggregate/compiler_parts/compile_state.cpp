/*
 * Holds the state that one aggregate compile shares: the running counts against the limits, the
 * index over nets and endpoints, the endpoint id allocators and lookups into the project model.
 * Nets and endpoints are added through push_net and append_endpoint, which bring the index up to
 * date in the same call, and begin must come first to take in the nets already present. The model
 * index is built on first demand and then reused. Outside a project the model lookups answer with
 * empty lists, so callers need no separate case.
 */
#include "design/internal/local_aggregate/compiler_parts/compile_state.hpp"

#include <algorithm>
#include <limits>

#include "design/internal/allocation_site.hpp"
#include "design/internal/local_aggregate/extract/aggregate_source.hpp"
#include "design/internal/naming/name_order.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::local_aggregate {
namespace {

// The running counts of the stage overflow as one resource.
RunningCount counted(std::string_view resource, std::uint64_t limit) {
  // Each count has its own resource name for its limit, but all share one name for arithmetic
  // overflow.
  return RunningCount{.rule = {.phase = kLocalAggregatePhase,
                               .resource = resource,
                               .overflow_resource = "aggregate_expansion",
                               .limit = limit}};
}

// A net with this many endpoints keeps its identity allocator between appends; a smaller one
// is looked at afresh, which costs less than keeping an allocator for every net of a sheet.
constexpr std::size_t kLargeNetEndpoints = 32;

}  // namespace

// Gives the endpoint role text of a carrier kind. Other code compares roles as text, for instance
// against "net_label" and "sheet_entry", so these spellings must not change on their own.
std::string_view item_kind_role(AggregateItemKind kind) {
  switch (kind) {
    case AggregateItemKind::NetLabel: return "net_label";
    case AggregateItemKind::PowerPort: return "power_port";
    case AggregateItemKind::Port: return "port";
    case AggregateItemKind::SheetEntry: return "sheet_entry";
  }
  return "net_label";
}

bool names_match(std::string_view a, std::string_view b) { return naming::compare_ignore_case(a, b) == 0; }

// Inside the initialisers `limits` means the parameter, not the member of that name, so the
// counters do not depend on the order in which the members are declared.
AggregateCompileState::AggregateCompileState(const project::DesignLimits& limits)
    : limits(limits),
      total_cross_references(counted("total_cross_references", limits.total_cross_references)),
      name_resolution_candidate_tests(counted("name_resolution_candidate_tests", limits.name_resolution_candidate_tests)),
      total_generated_string_bytes(counted("total_generated_string_bytes", limits.total_generated_string_bytes)),
      total_bus_member_expansions(counted("total_bus_member_expansions", limits.total_bus_member_expansions)),
      total_harness_member_expansions(counted("total_harness_member_expansions", limits.total_harness_member_expansions)),
      compiled_nets(counted("compiled_nets", limits.compiled_nets)),
      endpoints(counted("endpoints", limits.endpoints)) {}

// Tests before adding because an unsigned count would wrap to 0 without notice, and a sequence
// would then repeat its numbers. On failure the count keeps its value.
DesignResult<void> AggregateCompileState::raise(std::uint64_t& count) {
  if (count == std::numeric_limits<std::uint64_t>::max()) {
    return std::unexpected(arithmetic_overflow(kLocalAggregatePhase, "aggregate_expansion", kCheckedAdd));
  }
  ++count;
  return {};
}

DesignResult<void> AggregateCompileState::begin(const std::vector<LocalNet>& nets) {
  std::uint64_t endpoint_count = 0;
  for (const LocalNet& net : nets) {
    auto sum = add_checked(endpoint_count, net.endpoints.size(), kLocalAggregatePhase, "aggregate_expansion");
    if (!sum) return platform::forward_error(sum);
  }
  // The count is set, not added to, so nets present at the start use up the limit as well: with 10
  // nets and a limit of 12, two more can be charged. Calling this later would overwrite what had
  // been charged since.
  compiled_nets.used = nets.size();
  endpoints.used = endpoint_count;
  return index_.take_new_nets(nets);
}

DesignResult<std::uint64_t> AggregateCompileState::push_net(std::vector<LocalNet>& nets, LocalNet net) {
  // Room is reserved first, so running out of it comes back as an error before the list has
  // changed.
  if (auto room = reserve_more(nets, 1, kLocalAggregatePhase, "compiled_nets"); !room) {
    return platform::forward_error(room);
  }
  nets.push_back(std::move(net));
  // The index must learn of the net at once, because the next find-or-create looks names up there
  // and would otherwise create a second net of the same name.
  if (auto taken = index_.take_new_nets(nets); !taken) return platform::forward_error(taken);
  return nets.size() - 1;
}

DesignResult<EndpointIdAllocator*> AggregateCompileState::allocator(const std::vector<LocalNet>& nets,
                                                                     std::uint64_t net) {
  const LocalNet& row = nets[net];
  // A kept allocator may be behind the net, since endpoints can be added without it. It follows
  // the row before it is handed out, so that it knows the ids now in use.
  if (const auto kept = large_allocators_.find(net); kept != large_allocators_.end()) {
    if (auto followed = kept->second->follow(row); !followed) return platform::forward_error(followed);
    return kept->second.get();
  }
  auto made = EndpointIdAllocator::for_net(row);
  if (!made) return platform::forward_error(made);
  return with_allocation_site(kLocalAggregatePhase, [&](AllocationSite& site) -> DesignResult<EndpointIdAllocator*> {
    site.mark("endpoint_id_allocators", 1);
    auto owned = std::make_unique<EndpointIdAllocator>(std::move(*made));
    // A net with 31 endpoints uses the single shared slot, one with 32 gets an entry of its own.
    // The next small net replaces the slot's allocator, so a returned pointer must be used before
    // allocator is called again.
    if (row.endpoints.size() < kLargeNetEndpoints) {
      small_allocator_ = std::move(owned);
      return small_allocator_.get();
    }
    // Allocators are kept by net position, so nets must not be reordered or removed while this
    // state is in use.
    auto& kept = large_allocators_[net];
    kept = std::move(owned);
    return kept.get();
  });
}

DesignResult<void> AggregateCompileState::append_endpoint(std::vector<LocalNet>& nets, std::uint64_t net,
                                                          const AggregateItem& item,
                                                          const AggregateEndpointRequest& request) {
  // The allocator is fetched anew for each append, because a pointer from an earlier call may have
  // been replaced and the net may have grown past the threshold.
  auto ids = allocator(nets, net);
  if (!ids) return platform::forward_error(ids);
  if (auto appended = append_aggregate_endpoint(nets[net], **ids, item, request, endpoints); !appended) {
    return appended;
  }
  // Runs only after a successful append, so the index never lists an endpoint that was refused.
  return index_.take_new_endpoints(nets, net);
}

// Brings the index up to date with endpoints that were put on a net without append_endpoint. The
// allocators are not touched; a kept one catches up when it is next used.
DesignResult<void> AggregateCompileState::follow(const std::vector<LocalNet>& nets, std::uint64_t net) {
  return index_.take_new_endpoints(nets, net);
}

DesignResult<void> AggregateCompileState::occupy(const std::vector<LocalNet>& nets, std::uint64_t net,
                                                 std::string_view id) {
  // A small net's allocator is made from what the net holds, so only a kept one must be told.
  if (const auto kept = large_allocators_.find(net); kept != large_allocators_.end()) {
    // The allocator first takes in the endpoints it has not seen and only then marks the extra id
    // as used.
    if (auto followed = kept->second->follow(nets[net]); !followed) return followed;
    return kept->second->occupy(id);
  }
  return {};
}

// Groups the model's records by document, then by port or sheet entry, so a lookup does not walk
// the whole project. The lists hold positions in the model's own vectors, not copies, so the index
// is valid only for this model and only while those vectors stay unchanged. Positions are appended
// in ascending order, which keeps records in model order.
DesignResult<AggregateModelIndex> AggregateModelIndex::build(
    const inter_sheet_aggregate::builder_parts::InterSheetAggregateModel& model) {
  return with_allocation_site(kLocalAggregatePhase, [&](AllocationSite& site) -> DesignResult<AggregateModelIndex> {
    AggregateModelIndex index;
    site.mark("typed_port_types", model.inferred_port_harness_types.size());
    for (std::uint64_t r = 0; r < model.inferred_port_harness_types.size(); ++r) {
      const auto& record = model.inferred_port_harness_types[r];
      index.documents_[record.document].inferred[record.port].push_back(r);
    }
    site.mark("matching_typed_interfaces", model.traced_typed_port_occurrences.size());
    for (std::uint64_t r = 0; r < model.traced_typed_port_occurrences.size(); ++r) {
      const auto& record = model.traced_typed_port_occurrences[r];
      index.documents_[record.document].traced[record.port].push_back(r);
    }
    for (std::uint64_t r = 0; r < model.fallback_sheet_entry_definitions.size(); ++r) {
      const auto& record = model.fallback_sheet_entry_definitions[r];
      index.documents_[record.document_id].fallbacks[record.entry_source_occurrence_id].push_back(r);
    }
    const auto& definitions = model.project_harness_definitions;
    site.mark("project_harness_definition_index", definitions.size());
    for (std::uint64_t d = 0; d < definitions.size(); ++d) index.definitions_by_type_.push_back(d);
    // The sort must be stable: type names equal apart from case keep the order of the definition
    // list, and project_definition takes the first of them. For definitions "B", "a", "b" the
    // result is 1, 0, 2.
    std::stable_sort(index.definitions_by_type_.begin(), index.definitions_by_type_.end(),
                     [&](std::uint64_t a, std::uint64_t b) {
                       return naming::compare_ignore_case(definitions[a].type_name, definitions[b].type_name) < 0;
                     });
    return index;
  });
}

const AggregateModelIndex::DocumentRecords& AggregateModelIndex::of(std::string_view document) const {
  // A document without records gets this shared empty value, so the returned reference is valid
  // either way and lookups in it find nothing.
  static const DocumentRecords kNone;
  const auto found = documents_.find(document);
  return found == documents_.end() ? kNone : found->second;
}

DesignResult<const AggregateModelIndex::DocumentRecords*> AggregateCompileState::document_records() {
  static const AggregateModelIndex::DocumentRecords kNone;
  // The model and the document identity are dereferenced only past this test.
  if (!in_project()) return &kNone;
  // An index that is already set is used as it is, without a check that it was built from the
  // current model.
  if (!model_index) {
    auto built = AggregateModelIndex::build(*model);
    if (!built) return platform::forward_error(built);
    auto owned = with_allocation_site(
        kLocalAggregatePhase, [&](AllocationSite& site) -> DesignResult<std::shared_ptr<const AggregateModelIndex>> {
          site.mark("aggregate_model_index", 1);
          return std::make_shared<const AggregateModelIndex>(std::move(*built));
        });
    if (!owned) return platform::forward_error(owned);
    model_index = std::move(*owned);
  }
  return &model_index->of(*document_identity);
}

namespace {

const std::vector<std::uint64_t>* listed_under(const std::map<std::string, std::vector<std::uint64_t>, std::less<>>& map,
                                               std::string_view key) {
  // An unknown key gives the address of a shared empty list, so the pointer is never null. Keys
  // must match byte for byte here, unlike type names, which ignore case.
  static const std::vector<std::uint64_t> kNone;
  const auto found = map.find(key);
  return found == map.end() ? &kNone : &found->second;
}

}  // namespace

DesignResult<bool> AggregateCompileState::model_types_document() {
  auto records = document_records();
  if (!records) return platform::forward_error(records);
  // Traced ports are not considered: a document that has only those gives false.
  return !(*records)->inferred.empty() || !(*records)->fallbacks.empty();
}

DesignResult<const std::vector<std::uint64_t>*> AggregateCompileState::inferred_port_types(std::string_view port) {
  auto records = document_records();
  if (!records) return platform::forward_error(records);
  return listed_under((*records)->inferred, port);
}

DesignResult<const std::vector<std::uint64_t>*> AggregateCompileState::traced_typed_ports(std::string_view port) {
  auto records = document_records();
  if (!records) return platform::forward_error(records);
  return listed_under((*records)->traced, port);
}

DesignResult<const std::vector<std::uint64_t>*> AggregateCompileState::fallback_definitions(
    std::string_view sheet_entry) {
  auto records = document_records();
  if (!records) return platform::forward_error(records);
  return listed_under((*records)->fallbacks, sheet_entry);
}

// Returns the first definition of that type name, ignoring case, and how many share it, so a
// caller can tell none, one and several apart. With "B", "a", "b", looking up "b" gives "B" and a
// count of 2. The definition pointer is null exactly when the count is 0, and it points into the
// model.
DesignResult<std::pair<const ResolvedHarnessDefinition*, std::uint64_t>> AggregateCompileState::project_definition(
    std::string_view type) {
  if (!in_project()) return std::pair<const ResolvedHarnessDefinition*, std::uint64_t>{nullptr, 0};
  // Called only to make sure model_index exists; the records themselves are not needed here.
  if (auto records = document_records(); !records) return platform::forward_error(records);
  const auto& sorted = model_index->definitions_by_type();
  if (sorted.empty()) return std::pair<const ResolvedHarnessDefinition*, std::uint64_t>{nullptr, 0};
  const auto& definitions = model->project_harness_definitions;
  // The comparison has to be the one the index was sorted with, otherwise the binary search could
  // miss entries.
  const auto low = std::lower_bound(sorted.begin(), sorted.end(), type, [&](std::uint64_t d, std::string_view t) {
    return naming::compare_ignore_case(definitions[d].type_name, t) < 0;
  });
  // Equal names lie next to each other after the sort, so stepping forward from the first match
  // counts them all.
  auto high = low;
  while (high != sorted.end() && names_match(definitions[*high].type_name, type)) ++high;
  // Equal types keep their order: the first is the first of the list.
  const ResolvedHarnessDefinition* first = low == high ? nullptr : &definitions[*low];
  return std::pair{first, static_cast<std::uint64_t>(high - low)};
}

}  // namespace norvex::design::internal::local_aggregate
