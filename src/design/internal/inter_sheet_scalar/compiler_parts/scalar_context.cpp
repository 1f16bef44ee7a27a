/*
 * Keeps the bookkeeping of scalar linking within its limits: a set of nets that can answer from a
 * net's place in a list, counters that stop at a ceiling, and a log of the merges between nets.
 * The counting helpers go through advance_scalar_count and the texts of a relation through
 * scalar_generated_text, so passing a limit comes back as an error value. The running totals live
 * in the context the caller hands in. A set has to be laid over its list before nets are inserted,
 * because laying it resets the marks.
 */
#include "design/internal/inter_sheet_scalar/compiler_parts/scalar_context.hpp"

#include <algorithm>

#include "design/internal/budget.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::inter_sheet_scalar::compiler_parts {

void ScalarLinkSet::lay_over(std::span<const compiled_net::CompiledNet> nets) {
  nets_ = nets;
  // place_of works out an index from nets_ that is then used on marked_ without a further check,
  // so the two must keep the same length. That is why both are emptied when the allocation fails.
  if (!platform::try_allocating([&] { marked_.assign(nets.size(), false); })) {
    nets_ = {};
    marked_.clear();
  }
}

void ScalarLinkSet::insert(const compiled_net::CompiledNet& net) {
  insert(net.net_id);
  // The mark is only a shortcut for this one object. The identity entered above is what answers
  // for a net outside the list or for another net of the same identity.
  if (const std::optional<std::size_t> place = place_of(net)) marked_[*place] = true;
}

DesignResult<void> advance_scalar_count(std::uint64_t& counter, std::uint64_t amount, std::uint64_t limit,
                                        std::string_view resource) {
  return add_to_total(
      counter, amount,
      {.phase = kScalarPhase, .resource = resource, .overflow_resource = kScalarCountResource, .limit = limit});
}

DesignResult<void> scalar_name_test(InterSheetScalarContext& context) {
  return advance_scalar_count(context.counters.name_resolution_candidate_tests, 1,
                              context.limits.name_resolution_candidate_tests, "name_resolution_candidate_tests");
}

DesignResult<void> scalar_merge_candidate(InterSheetScalarContext& context) {
  return advance_scalar_count(context.counters.scalar_merge_candidates, 1, context.limits.total_cross_references,
                              "scalar_merge_candidates");
}

DesignResult<std::string> scalar_generated_text(InterSheetScalarContext& context,
                                                std::initializer_list<std::string_view> pieces) {
  return concat_generated_string(pieces, context.limits.generated_string_bytes,
                                 context.limits.total_generated_string_bytes, context.generated_string_bytes);
}

DesignResult<void> record_merge_relation(InterSheetScalarContext& context, std::string_view first,
                                         std::string_view second, std::string_view evidence, MergeRelationKind kind) {
  auto joined = union_physical_nets(context.closure, first, second);
  if (!joined) return platform::forward_error(joined);
  // A pair already connected through other nets is neither counted nor recorded: after A-B and
  // B-C, a call for A and C ends here.
  if (!*joined) return {};
  // Counted before the texts are copied, so a relation above the ceiling uses up no generated
  // bytes.
  if (auto counted = advance_scalar_count(context.counters.merge_relations, 1, context.limits.total_cross_references,
                                          "scalar_merge_relations");
      !counted) {
    return counted;
  }
  MergeRelation relation;
  relation.kind = kind;
  for (auto [target, text] : {std::pair{&relation.first, first}, std::pair{&relation.second, second},
                              std::pair{&relation.evidence, evidence}}) {
    auto copy = scalar_generated_text(context, {text});
    if (!copy) return platform::forward_error(copy);
    *target = std::move(*copy);
  }
  // Room is asked for first, so that a shortage of memory becomes an error value here.
  if (auto room = reserve_more(context.merge_relations, 1, kScalarPhase, "scalar_merge_relations"); !room) {
    return std::unexpected(allocation_failed(kScalarPhase, "scalar_merge_relations", 1));
  }
  context.merge_relations.push_back(std::move(relation));
  return {};
}

bool has_endpoint_role(const compiled_net::CompiledNet& net, std::string_view role) {
  return std::any_of(net.endpoints.begin(), net.endpoints.end(),
                     [role](const compiled_net::CompiledEndpoint& e) { return e.endpoint_role == role; });
}

}  // namespace norvex::design::internal::inter_sheet_scalar::compiler_parts
