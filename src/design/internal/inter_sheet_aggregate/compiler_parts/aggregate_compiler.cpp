/*
 * Links nets across the sheet hierarchy by pairing each child document with the parent symbol that
 * places it. Input sizes are checked against the limits first; then the nets are grouped by
 * document and the relations by symbol and child, and a single walk over the physical documents
 * looks both up to produce the links. One result object gathers links, counters and the generated
 * text total, so limits apply to the whole run. The indexes hold views and pointers into the
 * caller's rows, and the first error ends the run.
 */
#include "design/internal/project/design_limits.hpp"
#include "design/internal/inter_sheet_aggregate/compiler_parts/aggregate_compiler.hpp"

#include <map>
#include <new>
#include <set>
#include <tuple>

#include "design/internal/allocation_site.hpp"
#include "design/internal/budget.hpp"
#include "design/internal/id_index.hpp"
#include "design/internal/last_copy_memo.hpp"
#include "design/internal/inter_sheet_aggregate/compiler_parts/bus_links.hpp"
#include "design/internal/inter_sheet_aggregate/compiler_parts/harness_links.hpp"
#include "design/internal/inter_sheet_aggregate/compiler_parts/net_lookups.hpp"
#include "design/internal/physical_hierarchy/entry_index.hpp"
#include "design/internal/physical_hierarchy/repeat_name.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::inter_sheet_aggregate::compiler_parts {
namespace {

using compiled_net::CompiledNet;
using physical_hierarchy::PhysicalDocument;
using physical_hierarchy::PhysicalSheetSymbol;
using ParentFault = physical_hierarchy::ParentOccurrenceIndex::Fault;

DesignError aggregate_invariant(std::string_view reason) {
  return invariant_failed(kAggregatePhase, std::string(reason));
}

constexpr std::string_view kInconsistentOccurrence = "aggregate relation physical occurrence is inconsistent";

// The switch has no default, so a compiler that warns about unhandled enumerators can point out a
// new fault. Inconsistent leaves the switch and shares its text with the logical document check in
// link_child.
std::string_view parent_fault_reason(ParentFault fault) {
  switch (fault) {
    case ParentFault::NoSymbol: return "child physical document is missing its parent symbol";
    case ParentFault::UnknownDocument: return "child physical document names an unknown parent";
    case ParentFault::UnknownSymbol: return "child physical document names an unknown symbol";
    case ParentFault::Inconsistent: break;
  }
  return kInconsistentOccurrence;
}

DesignResult<void> add(std::uint64_t& total, std::uint64_t amount) {
  return add_checked(total, amount, kAggregatePhase, kAggregateCount);
}

// The limit is inclusive: a value equal to it passes.
DesignResult<void> check_size(std::uint64_t value, std::uint64_t limit, std::string_view resource) {
  if (value > limit) return std::unexpected(limit_exceeded(kAggregatePhase, resource, value, limit));
  return {};
}

// Refuses oversized input before any index is built or any net is matched. The totals are summed
// with checked additions, so an overflow is reported instead of wrapping to a small number that
// would pass.
DesignResult<void> check_sizes(const physical_hierarchy::PhysicalRows& hierarchy, const std::vector<CompiledNet>& nets,
                               const builder_parts::InterSheetAggregateModel& model,
                               const project::DesignLimits& limits) {
  std::uint64_t relations = 0;
  if (auto r = add(relations, model.bus_relations.size()); !r) return r;
  if (auto r = add(relations, model.harness_relations.size()); !r) return r;
  std::uint64_t endpoints = 0;
  std::uint64_t terminals = 0;
  std::uint64_t items = 0;
  std::uint64_t artifacts = 0;
  for (const CompiledNet& net : nets) {
    if (auto r = add(endpoints, net.endpoints.size()); !r) return r;
  }
  for (const CompiledNet& net : nets) {
    if (auto r = add(terminals, net.terminals.size()); !r) return r;
    // These five lists count against one net_items total: a net with 2 active items, 1 line and 3
    // visited objects, and nothing removed, adds 6.
    for (const std::uint64_t n : {net.active_items.size(), net.removed_items.size(), net.removed_harness_entries().size(),
                                  net.lines.size(), net.visited_objects.size()}) {
      if (auto r = add(items, n); !r) return r;
    }
    if (auto r = add(artifacts, net.graphical_artifacts().size()); !r) return r;
  }
  // Bus ports and harness occurrences share one total. It is compared with the endpoints limit
  // separately from the nets' own endpoints, so with a limit of 100, 60 of each pass.
  std::uint64_t interface_ports = 0;
  for (const auto& relation : model.bus_relations) {
    if (auto r = add(interface_ports, relation.ports.size()); !r) return r;
  }
  for (const auto& relation : model.harness_relations) {
    if (auto r = add(interface_ports, relation.occurrences.size()); !r) return r;
  }
  // The rows are tested in the order written, which decides the resource reported when several
  // limits are exceeded. The braced conversions give each tuple the same type, which the
  // initializer list needs.
  for (const auto& [value, limit, resource] :
       {std::tuple{std::uint64_t{hierarchy.documents.size()}, limits.physical_documents, "physical_documents"},
        std::tuple{std::uint64_t{hierarchy.sheet_symbols.size()}, limits.physical_sheet_symbols,
                   "physical_sheet_symbols"},
        std::tuple{relations, limits.total_cross_references, "aggregate_interface_relations"},
        std::tuple{std::uint64_t{nets.size()}, limits.compiled_nets, "compiled_nets"},
        std::tuple{endpoints, limits.endpoints, "endpoints"}, std::tuple{terminals, limits.terminals, "terminals"},
        std::tuple{items, limits.net_items, "net_items"},
        std::tuple{artifacts, limits.graphical_artifact_links, "graphical_artifact_links"},
        std::tuple{interface_ports, limits.endpoints, "aggregate_interface_ports"}}) {
    if (auto r = check_size(value, limit, resource); !r) return r;
  }
  // The path length is tested per relation, not summed: with a depth limit of 4, any number of
  // relations with 4 path entries pass and a single one with 5 fails.
  for (const auto& relation : model.harness_relations) {
    if (auto r = check_size(relation.entries_path.size(), limits.hierarchy_depth, "harness_entries_path"); !r) return r;
  }
  return {};
}

// Holds the state of one compilation. The inputs and limits are kept by reference and must outlive
// the object. run() may be called once, because it fills the indexes and moves the result out.
class AggregateCompiler {
 public:
  AggregateCompiler(const physical_hierarchy::PhysicalRows& hierarchy, const std::vector<CompiledNet>& nets,
                    const builder_parts::InterSheetAggregateModel& model, const project::DesignLimits& limits,
                    NetsChecked checked)
      : hierarchy_(hierarchy),
        nets_(nets),
        model_(model),
        limits_(limits),
        checked_(checked),
        identities_(kAggregatePhase) {}

  // Indexing must finish before the first link, since link_child reads the parent index and both
  // relation indexes. Children are handled in the order of the hierarchy's documents.
  DesignResult<InterSheetAggregateResult> run() {
    if (auto r = index(); !r) return platform::forward_error(r);
    for (const PhysicalDocument& child : hierarchy_.documents) {
      if (auto r = link_child(child); !r) return platform::forward_error(r);
    }
    return std::move(result_);
  }

 private:
  // Each net a physical-local net of one known document, no identity twice; nothing to do when
  // the caller checked so.
  DesignResult<void> check_nets() const {
    if (checked_ == NetsChecked::Yes) return {};
    std::set<std::string_view> known_documents;
    for (const PhysicalDocument& d : hierarchy_.documents) known_documents.insert(d.id);
    // Hashed rather than ordered: a net's id is only asked whether it was met before.
    FirstIdIndex seen;
    if (!platform::try_allocating([&] { seen.reserve(nets_.size()); })) {
      return std::unexpected(allocation_failed(kAggregatePhase, "physical_net_index", nets_.size()));
    }
    // The nets of a document stand together: its id is looked up once for each run.
    LastCopyMemo<bool> known;
    const auto is_known = [&](std::string_view document) { return known_documents.contains(document); };
    for (std::size_t n = 0; n < nets_.size(); ++n) {
      const CompiledNet& net = nets_[n];
      // The order of the tests matters: front() may be called only once the list is known to hold
      // exactly one document.
      if (net.scope != compiled_net::kPhysicalLocalScope || net.physical_documents.size() != 1 ||
          !known.of_bytes(net.physical_documents.front(), is_known)) {
        return std::unexpected(aggregate_invariant("aggregate input contains a non-physical-local net"));
      }
      // The hash is computed once and serves both the lookup and the insertion.
      const std::uint64_t hash = FirstIdIndex::hash_of(net.net_id);
      if (seen.find(net.net_id, hash)) {
        return std::unexpected(aggregate_invariant("aggregate input contains a duplicate net identity"));
      }
      seen.insert(net.net_id, n, hash);
    }
    return {};
  }

  // Fills the lookups that link_child uses. check_nets runs first because the grouping below calls
  // front() on each net's document list; under NetsChecked::Yes that rests on the caller having
  // made sure that each net names one document.
  DesignResult<void> index() {
    auto indexed = allocating_step(
        [&]() -> DesignResult<void> {
          if (auto r = check_nets(); !r) return r;
          if (!parents_.add_documents(hierarchy_.documents)) {
            return std::unexpected(aggregate_invariant("duplicate physical document identity"));
          }
          if (!parents_.add_sheet_symbols(hierarchy_.sheet_symbols)) {
            return std::unexpected(aggregate_invariant("ambiguous physical symbol occurrence identity"));
          }
          // The memo may hold on to DocumentNets pointers because inserting into a std::map does
          // not move its existing elements. Consecutive nets of one document can then share a map
          // lookup, and the nets keep their input order within a document.
          LastCopyMemo<DocumentNets*> document_nets;
          const auto nets_of_document = [&](std::string_view document) { return &nets_by_document_[document]; };
          for (const CompiledNet& net : nets_) {
            document_nets.of_bytes(net.physical_documents.front(), nets_of_document)->nets.push_back(&net);
          }
          // The key pairs the symbol with the child's logical document, the same pair link_child
          // builds. Relations with an equal key stay in model order.
          for (const builder_parts::BusRelation& relation : model_.bus_relations) {
            bus_relations_[{relation.symbol_id, relation.child_document_id}].push_back(&relation);
          }
          return {};
        },
        [&] { return allocation_failed(kAggregatePhase, "physical_net_index", 1); });
    if (!indexed) return platform::forward_error(indexed);
    auto harness = build_harness_relation_index(model_.harness_relations);
    if (!harness) return platform::forward_error(harness);
    harness_relations_ = std::move(*harness);
    return {};
  }

  // Adds an empty group for a document without nets, so the linking code gets a valid object in
  // that case too. References returned earlier stay valid when a later call adds another document.
  DocumentNets& nets_of(std::string_view document) { return nets_by_document_[document]; }

  // Finds the occurrence that places this child and runs the relations recorded for it, buses
  // before harnesses. A faulty parent reference is an error, whereas a document without a parent
  // has nothing to link and succeeds.
  DesignResult<void> link_child(const PhysicalDocument& child) {
    const auto found = parents_.parent_of(child);
    if (!found) return std::unexpected(aggregate_invariant(parent_fault_reason(found.error())));
    if (!*found) return {};
    const PhysicalDocument& parent = *(*found)->document;
    const PhysicalSheetSymbol& symbol = *(*found)->symbol;
    // The symbol found must place the same logical document that the child claims to be; otherwise
    // the key below would select relations meant for another sheet.
    if (child.logical_document_id != physical_hierarchy::child_logical_id(symbol)) {
      return std::unexpected(aggregate_invariant(kInconsistentOccurrence));
    }
    DocumentNets& parent_nets = nets_of(parent.id);
    DocumentNets& child_nets = nets_of(child.id);
    // The key uses logical identities, so physical copies of one sheet share relations: a logical
    // child placed three times by one symbol has its relations applied three times, each time with
    // that copy's own nets.
    const std::pair<std::string_view, std::string_view> key{symbol.logical_sheet_symbol_id, child.logical_document_id};
    if (const auto found = bus_relations_.find(key); found != bus_relations_.end()) {
      const BusLinkScope scope{&parent, &child, &symbol, &parent_nets, &child_nets, &limits_};
      for (const builder_parts::BusRelation* relation : found->second) {
        if (auto r = link_bus_relation(*relation, scope, identities_, result_); !r) return r;
      }
    }
    if (const auto found = harness_relations_.find(key); found != harness_relations_.end()) {
      for (const builder_parts::HarnessRelation* relation : found->second) {
        if (auto r = link_harness_relation(*relation, parent, child, symbol, parent_nets, child_nets); !r) return r;
      }
    }
    return {};
  }

  // Takes one relation through matching on the child side, then on the parent side, and hands on
  // only a pair with both. A missing side is counted and is not an error; errors come from limits
  // and failed steps.
  DesignResult<void> link_harness_relation(const builder_parts::HarnessRelation& relation,
                                           const PhysicalDocument& parent, const PhysicalDocument& child,
                                           const PhysicalSheetSymbol& symbol, DocumentNets& parent_nets,
                                           DocumentNets& child_nets) {
    const std::uint64_t references = limits_.total_cross_references;
    // The candidate counters are raised before any matching, so relations that end up unmatched or
    // without a parent net are included in them.
    if (auto r = raise_aggregate_count(result_.candidate_count, references, "inter_sheet_aggregate_candidates"); !r) {
      return r;
    }
    if (auto r = raise_aggregate_count(result_.harness_candidate_count, references, "inter_sheet_harness_candidates");
        !r) {
      return r;
    }
    if (auto r = raise_aggregate_count(result_.harness_member_expansion_count, limits_.total_harness_member_expansions,
                                       "total_harness_member_expansions");
        !r) {
      return r;
    }
    const auto unmatched = [&] {
      return raise_aggregate_count(result_.unmatched_candidate_count, references,
                                   "unmatched_inter_sheet_aggregate_candidates");
    };
    // A relation lacking its entry, occurrences, path or leaf name cannot be matched on both
    // sides, so it is counted as unmatched before any name test is spent on it.
    if (relation.entry_source_occurrence_id.empty() || relation.occurrences.empty() || relation.entries_path.empty() ||
        relation.leaf_name.empty()) {
      return unmatched();
    }
    // The child side is tried first, and an empty match skips the parent lookup. Both searches add
    // to the same test count in the result, so name_resolution_candidate_tests bounds their sum
    // over the whole run.
    auto matches = find_matching_harness_interfaces(child_nets, relation, limits_.name_resolution_candidate_tests,
                                                    result_.name_resolution_test_count);
    if (!matches) return platform::forward_error(matches);
    if (matches->empty()) return unmatched();
    auto parent_net =
        find_matching_harness_net(parent_nets, relation.entry_source_occurrence_id, relation.entries_path,
                                  relation.leaf_index, inter_sheet_scalar::repeat_channel_of(child),
                                  limits_.name_resolution_candidate_tests, result_.name_resolution_test_count);
    if (!parent_net) return platform::forward_error(parent_net);
    // The child has matches but no parent net answers to the entry. The counter rises by the
    // number of matches, so three matched interfaces add 3 at once.
    if (!*parent_net) {
      return raise_aggregate_count(result_.harness_endpoint_only_count, references, "inter_sheet_harness_endpoint_only",
                                   matches->size());
    }
    auto tail = join_harness_link_identity(relation.entry_name, relation.entries_path);
    if (!tail) return platform::forward_error(tail);
    // The matches are moved into the request and must not be read after this line. The other
    // arguments are locals or caller-owned rows that live until match_harness_context returns.
    HarnessMatchRequest request{std::move(*matches), &relation, *parent_net, *tail, &parent, &child, &symbol,
                                &child_nets,         &limits_};
    return match_harness_context(std::move(request), identities_, result_);
  }

  // The entry name followed by ".<entry>" for each entry of the path from the outermost in.
  DesignResult<std::string> join_harness_link_identity(std::string_view entry_name,
                                                       const std::vector<std::string>& entries_path) {
    // The length is computed exactly before any text is built, one dot plus the name for each
    // step: entry "E" with path {"in", "out"} needs 1 + 3 + 4 = 8 bytes.
    std::uint64_t length = entry_name.size();
    for (const std::string& step : entries_path) {
      if (auto r = add(length, 1 + step.size()); !r) return platform::forward_error(r);
    }
    // The charge is made on a copy of the running total and stored only once the text exists, so a
    // refused length or a failed reservation leaves the total unchanged.
    std::uint64_t after = result_.generated_string_bytes;
    if (auto r = charge_generated_length(length, limits_.generated_string_bytes, limits_.total_generated_string_bytes,
                                         after, kAggregateTexts);
        !r) {
      return platform::forward_error(r);
    }
    auto text = reserve_text(length, kAggregatePhase, "harness_link_identity_parts");
    if (!text) return text;
    text->append(entry_name);
    // The path is stored innermost first and is therefore walked backwards: "E" with {"in", "out"}
    // gives "E.out.in".
    for (auto step = entries_path.rbegin(); step != entries_path.rend(); ++step) text->append(".").append(*step);
    result_.generated_string_bytes = after;
    return text;
  }

  const physical_hierarchy::PhysicalRows& hierarchy_;
  const std::vector<CompiledNet>& nets_;
  const builder_parts::InterSheetAggregateModel& model_;
  const project::DesignLimits& limits_;
  NetsChecked checked_;
  InterSheetAggregateResult result_;
  // Passed to every bus and harness link call of the run, so the links of all children draw on the
  // same identity state.
  LinkIdentities identities_;
  physical_hierarchy::ParentOccurrenceIndex parents_;
  std::map<std::string_view, DocumentNets> nets_by_document_;
  std::map<std::pair<std::string_view, std::string_view>, std::vector<const builder_parts::BusRelation*>>
      bus_relations_;
  HarnessRelationIndex harness_relations_;
};

}  // namespace

// The limits are validated before they are used, and the validated copy lives in this frame, which
// keeps the compiler's reference to it good until run() returns. The size checks come before the
// compiler is constructed, so its indexes are built only from input within the limits.
DesignResult<InterSheetAggregateResult> compile_inter_sheet_aggregates(
    const physical_hierarchy::PhysicalRows& hierarchy, const std::vector<CompiledNet>& nets,
    const builder_parts::InterSheetAggregateModel& model, const project::DesignLimits& given, NetsChecked checked) {
  auto validated = project::validate_design_limits(given);
  if (!validated) return platform::forward_error(validated);
  const project::DesignLimits& limits = *validated;
  if (auto r = check_sizes(hierarchy, nets, model, limits); !r) return platform::forward_error(r);
  AggregateCompiler compiler(hierarchy, nets, model, limits, checked);
  return compiler.run();
}

}  // namespace norvex::design::internal::inter_sheet_aggregate::compiler_parts
