/*
 * Builds a flat net from the net labels of another net. recover_label_net walks the endpoints
 * once, and each label it meets goes through copy_label_endpoint and then label_item, both reading
 * the source endpoint. The texts pass through one shared budget, so a label's id, role and name
 * are charged twice. A failed step returns its error at once and the unfinished row is dropped;
 * the source net is only read.
 */
#include "design/internal/flattened/publication_parts/label_recovery.hpp"
#include "platform/forward_error.hpp"

#include <utility>

namespace norvex::design::internal::flattened {
namespace {

// `Text` is a std::string or a row's shared text.
template <class Text>
DesignResult<void> copy_into(Text& target, std::string_view text, PublicationBudget& budget) {
  // The target is assigned only after the copy has succeeded, so a failed charge leaves it as it
  // was.
  auto copy = copy_generated(text, budget);
  if (!copy) return platform::forward_error(copy);
  target = std::move(*copy);
  return {};
}

// Copies the texts first, then the path, then the values that compiled_net::copy_endpoint_values
// carries over.
DesignResult<CompiledEndpoint> copy_label_endpoint(const CompiledEndpoint& source, PublicationBudget& budget) {
  CompiledEndpoint copy;
  // The pairs hold pointers, so no text is copied until the loop body runs. The braced list needs
  // one pair type, so a text field of another type cannot join it and needs a copy_into call of
  // its own.
  for (const auto& [target, text] : {std::pair{&copy.endpoint_id, &source.endpoint_id},
                                     std::pair{&copy.endpoint_role, &source.endpoint_role},
                                     std::pair{&copy.endpoint_element_id, &source.endpoint_element_id},
                                     std::pair{&copy.endpoint_object_id, &source.endpoint_object_id},
                                     std::pair{&copy.endpoint_name, &source.endpoint_name},
                                     std::pair{&copy.endpoint_parent_id, &source.endpoint_parent_id},
                                     std::pair{&copy.endpoint_designator, &source.endpoint_designator},
                                     std::pair{&copy.endpoint_pin, &source.endpoint_pin},
                                     std::pair{&copy.endpoint_pin_name, &source.endpoint_pin_name},
                                     std::pair{&copy.endpoint_source_sheet, &source.endpoint_source_sheet},
                                     std::pair{&copy.endpoint_occurrence_id, &source.endpoint_occurrence_id}}) {
    if (auto r = copy_into(*target, *text, budget); !r) return platform::forward_error(r);
  }
  auto path = copy_generated_list(source.endpoint_path(), budget, "label_recovery_strings");
  if (!path) return platform::forward_error(path);
  // The setter reports failure by returning false, which is turned here into an allocation error
  // carrying the number of path entries.
  if (!copy.set_endpoint_path(std::move(*path))) {
    return std::unexpected(allocation_failed(kPublicationPhase, "label_recovery_strings", source.endpoint_path().size()));
  }
  compiled_net::copy_endpoint_values(copy, source);
  return copy;
}

// The active item of a recovered label: a second copy of the endpoint's texts, its keys.
DesignResult<CompiledNetItem> label_item(const CompiledEndpoint& source, PublicationBudget& budget) {
  CompiledNetItem item;
  for (const auto& [target, text] : {std::pair{&item.item_id, &source.endpoint_id},
                                     std::pair{&item.item_kind, &source.endpoint_role},
                                     std::pair{&item.item_name, &source.endpoint_name},
                                     std::pair{&item.item_parent_id, &source.endpoint_parent_id},
                                     std::pair{&item.item_element_id, &source.endpoint_element_id},
                                     std::pair{&item.item_object_id, &source.endpoint_object_id},
                                     std::pair{&item.item_designator, &source.endpoint_designator},
                                     std::pair{&item.item_pin, &source.endpoint_pin},
                                     std::pair{&item.item_pin_name, &source.endpoint_pin_name}}) {
    if (auto r = copy_into(*target, *text, budget); !r) return platform::forward_error(r);
  }
  // The keys are plain assignments and charge nothing to the budget.
  item.object_key = source.object_key;
  item.component_key = source.component_key;
  item.owner_key = source.owner_key;
  return item;
}

}  // namespace

// label_count only sizes the two lists; which endpoints are kept is decided by their role in the
// loop.
DesignResult<CompiledNet> recover_label_net(const CompiledNet& net, std::uint64_t label_count,
                                            PublicationBudget& budget) {
  CompiledNet row;
  row.scope = compiled_net::kCompiledFlatScope;
  if (auto r = reserve_items(row.endpoints, label_count, kPublicationPhase, "label_recovery_endpoints"); !r) {
    return platform::forward_error(r);
  }
  if (auto r = reserve_items(row.active_items, label_count, kPublicationPhase, "label_recovery_items"); !r) {
    return platform::forward_error(r);
  }
  // Room for the single source id is taken here, so the plain push_back further down needs no
  // allocation and no error check.
  if (auto r = reserve_items(row.source_net_ids, 1, kPublicationPhase, "label_recovery_source_nets"); !r) {
    return platform::forward_error(r);
  }
  for (const CompiledEndpoint& endpoint : net.endpoints) {
    // With endpoints a (net_label), b (harness_entry) and c (net_label), the row gets a and c in
    // that order, and b costs no budget.
    if (endpoint.endpoint_role != "net_label") continue;
    auto copy = copy_label_endpoint(endpoint, budget);
    if (!copy) return platform::forward_error(copy);
    if (auto r = push_item(row.endpoints, std::move(*copy), kPublicationPhase, "label_recovery_endpoints"); !r) {
      return platform::forward_error(r);
    }
    // Made from the source endpoint, since the copy has already been moved into the row. Both
    // lists grow once per label, so endpoints[i] and active_items[i] describe the same label.
    auto item = label_item(endpoint, budget);
    if (!item) return platform::forward_error(item);
    if (auto r = push_item(row.active_items, std::move(*item), kPublicationPhase, "label_recovery_items"); !r) {
      return platform::forward_error(r);
    }
  }
  auto source = copy_generated(net.net_id, budget);
  if (!source) return platform::forward_error(source);
  row.source_net_ids.push_back(std::move(*source));
  if (auto r = copy_into(row.net_name, net.net_name, budget); !r) return platform::forward_error(r);
  compiled_net::CompiledNetRareMembers rare;
  // The override name is collected in a separate record because it reaches the row only through
  // set_rare_members below.
  for (const auto& [target, text] :
       {std::pair{&row.original_name, &net.original_name}, std::pair{&rare.override_name, &net.override_name()}}) {
    // An absent name stays absent in the row, while a present but empty one is still copied as
    // present.
    if (!*text) continue;
    auto copy = copy_generated(**text, budget);
    if (!copy) return platform::forward_error(copy);
    *target = std::move(*copy);
  }
  auto documents = copy_generated_list(net.physical_documents, budget, "label_recovery_strings");
  if (!documents) return platform::forward_error(documents);
  row.physical_documents = std::move(*documents);
  // The row takes the rare members last, once the override name has been copied; a false return is
  // reported as a failed allocation of one record.
  if (!row.set_rare_members(std::move(rare))) {
    return std::unexpected(allocation_failed(kPublicationPhase, "label_recovery_rare_members", 1));
  }
  return row;
}

}  // namespace norvex::design::internal::flattened
