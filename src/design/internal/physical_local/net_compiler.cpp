/*
 * Compiles one logical net into the net of one physical occurrence. The name comes first, in the
 * order source, formatted name, annotations, bus prefix; the harness name candidates go through
 * the same steps, and then the rows and the remaining members are filled in. One local budget runs
 * through all of it, starting from the caller's counters, and its end values are returned for the
 * next call. Rarely used members are gathered apart and attached last.
 */
#include "design/internal/physical_local/net_compiler.hpp"

#include <tuple>

#include "design/internal/budget.hpp"
#include "design/internal/physical_local/designator_format.hpp"
#include "design/internal/physical_local/net_names.hpp"
#include "design/internal/physical_local/net_rows.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::physical_local {

namespace {

// Replaces the prefix copied from the logical source when it is marked as derived; a prefix given
// directly stays as copied. It needs a source already projected into the occurrence, because the
// prefix is formatted from that source's parts.
DesignResult<void> derive_bus_prefix(const compiled_net::CompiledNet& net, compiled_net::CompiledNameSource& source,
                                     const PhysicalOccurrenceContext& context, bool keep_name,
                                     CompiledNetBudget& budget) {
  if (!source.derived_bus_prefix) return {};
  auto prefix = physical_bus_prefix_name(net.visited_objects, source, context, keep_name, budget);
  if (!prefix) return platform::forward_error(prefix);
  source.name_source_bus_prefix = std::move(*prefix);
  return {};
}

// A list of one text, reserved as a list and then as a text, both under one resource.
DesignResult<std::vector<std::string>> single_text_list(std::string_view text, std::string_view resource) {
  std::vector<std::string> list;
  if (auto room = reserve_items(list, 1, kPhysicalLocalPhase, resource); !room) {
    return platform::forward_error(room);
  }
  auto copy = try_copy_string(text, kPhysicalLocalPhase, resource);
  if (!copy) return platform::forward_error(copy);
  list.push_back(std::move(*copy));
  return list;
}

}  // namespace

DesignResult<PhysicalLocalNet> compile_physical_local_nets(const compiled_net::CompiledNet& net,
                                                           const PhysicalOccurrenceContext& context,
                                                           const NameSourceHierarchy& hierarchy,
                                                           const HarnessRepeatIndex& repeats,
                                                           const PhysicalLocalCounters& counters) {
  // Built in the place it is returned from, so that the net is never moved on the way.
  DesignResult<PhysicalLocalNet> built(std::in_place);
  // On failure the error takes the place of the whole result, so a partly filled net does not
  // reach the caller.
  if (auto after = compile_physical_local_net_into(built->net, net, context, hierarchy, repeats, counters); !after) {
    built = platform::forward_error(after);
  } else {
    built->counters = *after;
  }
  return built;
}

// The target has to be a fresh net. Optional members are written only when the logical net has
// them, and several lists are appended to, so old content would remain. After a failure the target
// may be partly filled and is not to be used; the caller's counters are unchanged, since only the
// returned ones move on.
DesignResult<PhysicalLocalCounters> compile_physical_local_net_into(compiled_net::CompiledNet& out,
                                                                    const compiled_net::CompiledNet& net,
                                                                    const PhysicalOccurrenceContext& context,
                                                                    const NameSourceHierarchy& hierarchy,
                                                                    const HarnessRepeatIndex& repeats,
                                                                    const PhysicalLocalCounters& counters) {
  const project::DesignLimits& limits = context.limits;
  // A caller may come in exactly at the ceiling: nets can still be compiled as long as they add no
  // bytes. One byte more fails here, before any work is done.
  if (counters.total_generated_string_bytes_used > limits.total_generated_string_bytes) {
    return std::unexpected(limit_exceeded(kPhysicalLocalPhase, "total_generated_string_bytes",
                                          counters.total_generated_string_bytes_used,
                                          limits.total_generated_string_bytes));
  }
  // The budget continues the caller's counts, so the ceilings hold across nets only if each result
  // is passed to the next call.
  CompiledNetBudget budget{limits, counters.total_generated_string_bytes_used,
                           counters.name_resolution_candidate_tests_used};
  const bool keep_name = counters.keep_name;
  out.scope = compiled_net::kPhysicalLocalScope;

  // For document "D2" and net "N1" this gives "D2:physical_net:N1", 18 bytes charged to the total.
  // The id is made early because the rows below are built with it.
  auto net_id = join_generated_string(budget, {context.physical_document_id(), ":physical_net:", net.net_id});
  if (!net_id) return platform::forward_error(net_id);
  out.net_id = std::move(*net_id);

  // The projection has to come before the naming, which puts the channel or sheet number between
  // the freshly split base and suffix. Annotations come after it because they match the formatted
  // name.
  auto source = project_physical_name_source(net.name_source ? &*net.name_source : nullptr, context, hierarchy, budget);
  if (!source) return platform::forward_error(source);
  auto name = physical_net_name(net, net.net_name, *source ? &**source : nullptr, context, keep_name, budget);
  if (!name) return platform::forward_error(name);
  auto naming = apply_net_name_annotations(net, std::move(*name), context, budget);
  if (!naming) return platform::forward_error(naming);
  out.net_name = std::move(naming->net_name);
  out.original_name = std::move(naming->original_name);
  // The members few nets have are gathered apart and handed to the net at the end.
  compiled_net::CompiledNetRareMembers rare;
  rare.override_name = std::move(naming->override_name);
  // The prefix is derived while the source is still held here, since the next step moves it into
  // the net.
  if (*source) {
    if (auto derived = derive_bus_prefix(net, **source, context, keep_name, budget); !derived) {
      return platform::forward_error(derived);
    }
  }
  // Placing the source in the net may allocate, and running out of memory there is turned into an
  // error result.
  if (*source && !platform::try_allocating([&] { out.name_source = std::move(**source); })) {
    return std::unexpected(allocation_failed(kPhysicalLocalPhase, "physical_name_source", 1));
  }

  if (auto room = reserve_items(rare.harness_name_candidates, net.harness_name_candidates().size(), kPhysicalLocalPhase,
                                "physical_signal_harness_name_candidates");
      !room) {
    return platform::forward_error(room);
  }
  // Each candidate is projected, named and annotated like the net itself, on the same budget, so
  // many candidates can use up the total before the rows are built.
  for (const compiled_net::HarnessNameCandidate& logical : net.harness_name_candidates()) {
    // The pointer is never null here, so a successful projection has a value and can be unwrapped
    // without a test.
    auto candidate_source = project_physical_name_source(&logical.name_source, context, hierarchy, budget);
    if (!candidate_source) return platform::forward_error(candidate_source);
    compiled_net::HarnessNameCandidate candidate;
    candidate.bus_member_index = logical.bus_member_index;
    candidate.carried_value = logical.carried_value;
    candidate.name_source = std::move(**candidate_source);
    // The naming reads the source from its new place in the candidate, because the projected one
    // has just been moved from.
    auto full_name = physical_net_name(net, logical.harness_candidate_value, &candidate.name_source, context,
                                       keep_name, budget);
    if (!full_name) return platform::forward_error(full_name);
    auto annotated = apply_net_name_annotations(net, std::move(*full_name), context, budget);
    if (!annotated) return platform::forward_error(annotated);
    // Only the resulting name is kept; the original and override names of the annotation belong to
    // the net and are not recorded for a candidate.
    candidate.harness_candidate_full_name = std::move(annotated->net_name);
    if (auto derived = derive_bus_prefix(net, candidate.name_source, context, keep_name, budget); !derived) {
      return platform::forward_error(derived);
    }
    // A join of one piece is a copy that is charged to the total. The value, source value and path
    // below are copied without the budget and do not count towards it.
    auto actual_type = join_generated_string(budget, {logical.harness_candidate_actual_type});
    if (!actual_type) return platform::forward_error(actual_type);
    candidate.harness_candidate_actual_type = std::move(*actual_type);
    FieldCopier copy(kPhysicalLocalPhase);
    copy(candidate.harness_candidate_value, logical.harness_candidate_value, "physical_harness_candidate_value");
    copy(candidate.harness_candidate_source_value, logical.harness_candidate_source_value,
         "physical_harness_candidate_source_value");
    if (!copy.result()) return platform::forward_error(copy.result());
    auto path = try_copy_strings(logical.harness_candidate_path, kPhysicalLocalPhase,
                                 "physical_harness_candidate_path");
    if (!path) return platform::forward_error(path);
    candidate.harness_candidate_path = std::move(*path);
    rare.harness_name_candidates.push_back(std::move(candidate));
  }

  // The rows refer to the new net id, so it has to be in place by now. They are built from the
  // logical net as a whole and then moved over list by list.
  auto rows = build_physical_net_rows(net, out.net_id, context, repeats, budget);
  if (!rows) return platform::forward_error(rows);
  out.terminals = std::move(rows->terminals);
  out.endpoints = std::move(rows->endpoints);
  out.active_items = std::move(rows->active_items);
  out.removed_items = std::move(rows->removed_items);
  rare.removed_harness_entries = std::move(rows->removed_harness_entries);
  out.lines = std::move(rows->lines);
  rare.graphical_artifacts = std::move(rows->graphical_artifacts);

  if (auto room = reserve_items(out.scalar_merge_name_sources, net.scalar_merge_name_sources.size(),
                                kPhysicalLocalPhase, "physical_scalar_merge_name_sources");
      !room) {
    return platform::forward_error(room);
  }
  // The merge names are charged like the other generated texts, although they are taken over
  // unchanged.
  for (const compiled_net::ScalarMergeNameSource& merge : net.scalar_merge_name_sources) {
    auto merge_name = join_generated_string(budget, {merge.scalar_merge_name});
    if (!merge_name) return platform::forward_error(merge_name);
    out.scalar_merge_name_sources.push_back({std::move(*merge_name), merge.merge_source_kind});
  }

  FieldCopier copy(kPhysicalLocalPhase);
  copy(out.source_local_net_uid, net.source_local_net_uid, "physical_source_local_net_uid");
  // An absent document id stays absent and does not become an empty text.
  if (net.logical_document_id) {
    copy(out.logical_document_id.emplace(), *net.logical_document_id, "physical_logical_document_id");
  }
  if (!copy.result()) return platform::forward_error(copy.result());
  // The physical net belongs to this one document, so the list has exactly one element.
  auto documents = single_text_list(context.physical_document_id(), "physical_document_id");
  if (!documents) return platform::forward_error(documents);
  out.physical_documents = std::move(*documents);
  // Three lists of texts are copied the same way, and each reports a failure under its own
  // resource. The name "source" means the list here and hides the name source above, which may
  // already have been moved from.
  for (auto [target, source, resource] :
       {std::tuple{&rare.port_bus_members, &net.port_bus_members(), std::string_view("physical_port_bus_member_names")},
        std::tuple{&rare.hidden_pin_names, &net.hidden_pin_names(), std::string_view("physical_hidden_pin_merge_names")},
        std::tuple{&out.aliases, &net.aliases, std::string_view("physical_aliases")}}) {
    auto list = try_copy_strings(*source, kPhysicalLocalPhase, resource);
    if (!list) return platform::forward_error(list);
    *target = std::move(*list);
  }
  if (auto room = reserve_items(out.visited_objects, net.visited_objects.size(), kPhysicalLocalPhase,
                                "physical_visited_objects");
      !room) {
    return platform::forward_error(room);
  }
  // Only the schematic id needs a copy that can fail; the key and the kind are passed on as they
  // are. Naming and prefixes above read the logical net's list, so this one can be filled late.
  for (const compiled_net::VisitedObject& visited : net.visited_objects) {
    auto id = try_copy_string(visited.visited_schematic_id, kPhysicalLocalPhase,
                              "physical_visited_source_schematic_id");
    if (!id) return platform::forward_error(id);
    out.visited_objects.push_back({std::move(*id), visited.object_key, visited.interface_kind});
  }
  // The origin is recorded as a list of one, the id of the logical net this was compiled from.
  auto sources = single_text_list(net.net_id, "physical_source_net_id");
  if (!sources) return platform::forward_error(sources);
  out.source_net_ids = std::move(*sources);
  out.auto_named = net.auto_named;
  out.single_pin = net.single_pin;
  rare.bus_range = net.bus_range();
  out.bus_entry_member = net.bus_entry_member;
  // Handing over the rare members moves them, so all of them have to be gathered before this
  // point.
  if (!out.set_rare_members(std::move(rare))) {
    return std::unexpected(allocation_failed(kPhysicalLocalPhase, "physical_rare_members", 1));
  }
  // These are the counts after this net. The flag for keeping names passes through unchanged, so
  // the result can be used directly as the input of the next call.
  return PhysicalLocalCounters{budget.total_generated_string_bytes_used, budget.name_resolution_candidate_tests_used,
                               keep_name};
}

}  // namespace norvex::design::internal::physical_local
