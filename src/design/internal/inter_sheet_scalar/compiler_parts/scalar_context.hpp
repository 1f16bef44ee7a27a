#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <set>
#include <span>
#include <string_view>
#include <vector>

#include "design/internal/budget.hpp"
#include "design/internal/compiled_net/compiled_net.hpp"
#include "design/errors.hpp"
#include "design/internal/id_index.hpp"
#include "design/internal/inter_sheet_scalar/compiler_parts/merge_relations.hpp"
#include "design/budgets.hpp"

namespace norvex::design::internal::inter_sheet_scalar::compiler_parts {

// The working record of the scalar side of inter-sheet linking, made by the inter-sheet
// integration stage for one compile: the merge closure, the bytes of generated text, the
// counters bounded by the design limits, the merge relations and the link rows made so far.

// The counts of the link rows made so far are those of every stage that makes net rows.
struct ScalarCounters : NetRowCounts {
  std::uint64_t name_resolution_candidate_tests = 0;
  std::uint64_t inter_sheet_candidates = 0;
  std::uint64_t unmatched_inter_sheet_candidates = 0;
  std::uint64_t matched_inter_sheet_links = 0;
  std::uint64_t scalar_merge_candidates = 0;
  std::uint64_t merge_relations = 0;
};

struct InterSheetScalarContext {
  MergeClosure closure;
  std::uint64_t generated_string_bytes = 0;
  ScalarCounters counters;
  std::vector<MergeRelation> merge_relations;
  std::vector<compiled_net::CompiledNet> link_rows;
  project::DesignLimits limits;
};

// The nets that take part in scalar linking, by identity (borrowed from the nets). Linking only
// asks whether a net is one of them, so they are hashed rather than ordered. A set laid over the
// list its nets stand in also marks each entered net by its place there, so that a net of that
// list is answered from its place instead of hashing its long identity; the list must then stay
// where it is while the set is used, as the borrowed identities need anyway.
class ScalarLinkSet {
 public:
  ScalarLinkSet() = default;
  ScalarLinkSet(std::initializer_list<std::string_view> ids) {
    for (const std::string_view id : ids) insert(id);
  }
  // Lays an empty set over `nets`. Without room for the marks the set answers by identity alone.
  void lay_over(std::span<const compiled_net::CompiledNet> nets);
  void insert(std::string_view id) {
    // The id is hashed once for the look-up and the entry both.
    const std::uint64_t hash = FirstIdIndex::hash_of(id);
    if (index_.find(id, hash)) return;
    index_.insert(id, ids_.size(), hash);
    ids_.push_back(id);
  }
  // Enters the net's identity, marking the net when it stands in the list the set lies over.
  void insert(const compiled_net::CompiledNet& net);
  bool contains(std::string_view id) const { return index_.contains(id); }
  // Whether the net's identity is in the set. A marked net is; any other is looked up by its
  // identity, since another net of the same identity may have been entered.
  bool contains(const compiled_net::CompiledNet& net) const {
    const std::optional<std::size_t> place = place_of(net);
    return (place && marked_[*place]) || contains(net.net_id);
  }
  std::size_t size() const { return ids_.size(); }
  bool empty() const { return ids_.empty(); }
  // Equal when both hold the same nets, whatever order they were met in.
  friend bool operator==(const ScalarLinkSet& a, const ScalarLinkSet& b) {
    return a.size() == b.size() &&
           std::all_of(a.ids_.begin(), a.ids_.end(), [&](std::string_view id) { return b.contains(id); });
  }

 private:
  // The net's place in the list the set lies over, when it stands there.
  std::optional<std::size_t> place_of(const compiled_net::CompiledNet& net) const {
    const std::less<const compiled_net::CompiledNet*> before;
    if (marked_.empty() || before(&net, nets_.data()) || !before(&net, nets_.data() + nets_.size())) {
      return std::nullopt;
    }
    return static_cast<std::size_t>(&net - nets_.data());
  }

  std::vector<std::string_view> ids_;  // in the order met
  FirstIdIndex index_;
  std::span<const compiled_net::CompiledNet> nets_;  // the list the set lies over, if any
  std::vector<bool> marked_;                          // one per net of nets_, when laid over
};

// Raises a counter of the stage by `amount`: ArithmeticOverflow {"inter_sheet_scalar",
// "count", "checked_add"} when it would wrap, LimitExceeded {resource, the new value, limit}
// above its ceiling; the counter is written only when both pass.
DesignResult<void> advance_scalar_count(std::uint64_t& counter, std::uint64_t amount, std::uint64_t limit,
                                        std::string_view resource);

// One name test, against name_resolution_candidate_tests.
DesignResult<void> scalar_name_test(InterSheetScalarContext& context);

// One more merge candidate, against total_cross_references.
DesignResult<void> scalar_merge_candidate(InterSheetScalarContext& context);

// Joins two nets and, when they were apart, records the relation with owned copies of the
// identities and the evidence, counted against total_cross_references. The join stays in the
// closure when a later step fails.
DesignResult<void> record_merge_relation(InterSheetScalarContext& context, std::string_view first,
                                         std::string_view second, std::string_view evidence, MergeRelationKind kind);

// An owned text made of `pieces`, charged to the context's generated bytes.
DesignResult<std::string> scalar_generated_text(InterSheetScalarContext& context,
                                                std::initializer_list<std::string_view> pieces);

// Whether a net has an endpoint of the role.
bool has_endpoint_role(const compiled_net::CompiledNet& net, std::string_view role);

}  // namespace norvex::design::internal::inter_sheet_scalar::compiler_parts
