/*
 * Merges the evidence of a parent net and a child net into the link between them, the parent's
 * elements first and repeated identities dropped. Item and object lists go through the header's
 * template, net ids through its text counterpart, and both turn a failed allocation into an error
 * that names a phase and a resource. The link is filled step by step, so after an error it is only
 * partly merged.
 */
#include "design/internal/inter_sheet_scalar/compiler_parts/evidence_union.hpp"
#include "platform/forward_error.hpp"
#include "platform/fallible_alloc.hpp"

namespace norvex::design::internal::inter_sheet_scalar::compiler_parts {

// Always returns an error, so it is called only once a reservation has failed. For a fifth element
// the reported request is 5 when the growth asks for the new length, else 1.
DesignResult<void> grow_evidence(std::uint64_t size, const EvidenceGrowth& growth) {
  return std::unexpected(allocation_failed(growth.phase, growth.resource, growth.requests_new_length ? size : 1));
}

DesignResult<std::vector<std::string>> merge_evidence_texts(const std::vector<std::string>& first,
                                                            const std::vector<std::string>& second,
                                                            const EvidenceGrowth& growth,
                                                            std::string_view copy_resource) {
  // These views point into the two input lists, which must stay unchanged until the merge returns.
  std::set<std::string_view> seen;
  std::vector<std::string> merged;
  for (const std::vector<std::string>* list : {&first, &second}) {
    for (const std::string& text : *list) {
      bool inserted = false;
      if (!platform::try_allocating([&] { inserted = seen.insert(text).second; })) {
        return std::unexpected(allocation_failed(growth.phase, growth.resource, 1));
      }
      if (!inserted) continue;
      // Room is made before the append, so that running out of memory comes back as an error and
      // push_back itself does not have to grow the list.
      if (merged.size() == merged.capacity()) {
        if (auto room = reserve_more(merged, 1, growth.phase, growth.resource); !room) {
          return std::unexpected(grow_evidence(merged.size() + 1, growth).error());
        }
      }
      auto copy = try_copy_string(text, growth.phase, copy_resource);
      if (!copy) return platform::forward_error(copy);
      merged.push_back(std::move(*copy));
    }
  }
  return merged;
}

DesignResult<void> merge_link_evidence(const compiled_net::CompiledNet& parent, const compiled_net::CompiledNet& child,
                                       compiled_net::CompiledNet& link, const LinkEvidenceGrowth& growth) {
  // The rare lists are filled outside the link and put back together after the loop. Lists the
  // link already held under these names are replaced, not extended.
  compiled_net::CompiledNetRareMembers rare = link.take_rare_members();
  for (auto [target, first, second] :
       {std::tuple{&link.removed_items, &parent.removed_items, &child.removed_items},
        std::tuple{&rare.removed_harness_entries, &parent.removed_harness_entries(), &child.removed_harness_entries()},
        std::tuple{&link.lines, &parent.lines, &child.lines},
        std::tuple{&rare.graphical_artifacts, &parent.graphical_artifacts(), &child.graphical_artifacts()}}) {
    auto items = merge_evidence(*first, *second, item_identity, growth.rows);
    if (!items) return platform::forward_error(items);
    *target = std::move(*items);
  }
  if (!link.set_rare_members(std::move(rare))) {
    return std::unexpected(allocation_failed(growth.rows.phase, "link_rare_members", 1));
  }
  auto visited = merge_evidence(parent.visited_objects, child.visited_objects, visited_identity, growth.visited);
  if (!visited) return platform::forward_error(visited);
  link.visited_objects = std::move(*visited);
  // Both temporary lists live until the call ends, and the result holds copies. A parent and child
  // with the same id give one source id.
  auto sources = merge_evidence_texts({parent.net_id}, {child.net_id}, growth.texts, growth.text_copy);
  if (!sources) return platform::forward_error(sources);
  link.source_net_ids = std::move(*sources);
  return {};
}

}  // namespace norvex::design::internal::inter_sheet_scalar::compiler_parts
