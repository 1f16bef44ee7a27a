/*
 * Narrows the limits of a validated compilation to what a caller requests, taking the smaller of
 * the held and the requested value field by field, so a request can tighten a limit but not loosen
 * it. The result comes as the limits alone, as a separate copy of the compilation that carries
 * them, or as an object that shares the existing compilation and holds the narrowed limits beside
 * it. The last two narrow the outer limits first and then the view's limits against that result.
 */
#include "design/compilation.hpp"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "design/internal/compiled_view/view_document/validated_view.hpp"

namespace norvex::design::internal::prepared_design {

project::ContractLimits smaller_contract_limits(const project::ContractLimits& held,
                                                const project::ContractLimits& requested) {
  // Each limit is assigned by name, so a field added to ContractLimits needs its own line here;
  // without one the result keeps that field's initial value whatever the two inputs hold.
  project::ContractLimits narrowed;
  auto min = [](std::uint64_t a, std::uint64_t b) { return std::min(a, b); };
  narrowed.max_input_bytes = min(held.max_input_bytes, requested.max_input_bytes);
  narrowed.max_output_bytes = min(held.max_output_bytes, requested.max_output_bytes);
  narrowed.max_recursion_depth = min(held.max_recursion_depth, requested.max_recursion_depth);
  narrowed.max_components = min(held.max_components, requested.max_components);
  narrowed.max_nets = min(held.max_nets, requested.max_nets);
  narrowed.max_terminals = min(held.max_terminals, requested.max_terminals);
  narrowed.max_endpoints = min(held.max_endpoints, requested.max_endpoints);
  narrowed.max_graphical_links = min(held.max_graphical_links, requested.max_graphical_links);
  narrowed.max_source_pages = min(held.max_source_pages, requested.max_source_pages);
  narrowed.max_aliases = min(held.max_aliases, requested.max_aliases);
  narrowed.max_hierarchy_paths = min(held.max_hierarchy_paths, requested.max_hierarchy_paths);
  narrowed.max_hierarchy_levels = min(held.max_hierarchy_levels, requested.max_hierarchy_levels);
  narrowed.max_parameter_pairs = min(held.max_parameter_pairs, requested.max_parameter_pairs);
  narrowed.max_json_values = min(held.max_json_values, requested.max_json_values);
  narrowed.max_array_elements = min(held.max_array_elements, requested.max_array_elements);
  narrowed.max_object_members = min(held.max_object_members, requested.max_object_members);
  narrowed.max_string_bytes = min(held.max_string_bytes, requested.max_string_bytes);
  narrowed.max_total_string_bytes = min(held.max_total_string_bytes, requested.max_total_string_bytes);
  return narrowed;
}

project::ContractLimits min_contract_limits(const compilation::ValidatedCompilation& compilation,
                                            const project::ContractLimits& requested) {
  return smaller_contract_limits(compilation.limits, requested);
}

compilation::ValidatedCompilation clone_validated_compilation(const compilation::ValidatedCompilation& compilation,
                                                              const project::ContractLimits& requested) {
  compilation::ValidatedCompilation copy;
  copy.compilation = compilation.compilation;
  copy.view.view = compilation.view.view;
  copy.view.structural_graph = compilation.view.structural_graph.clone();
  copy.limits = smaller_contract_limits(compilation.limits, requested);
  // Narrowing against copy.limits rather than the request keeps the view's limits no larger than
  // the copy's own. With 100 held, 80 in the view and 90 requested, the copy gets 90 and its view
  // 80; with 50 requested both get 50.
  copy.view.limits = smaller_contract_limits(compilation.view.limits, copy.limits);
  // The copy's net indexes are built over its own rows.
  compilation::build_definition_net_indexes(copy.view);
  copy.retained_sources = compilation.retained_sources;
  return copy;
}

// The pointer must not be null, since both limits are read through it. They read shared_, not the
// parameter, which has been moved from by then.
NarrowedCompilation::NarrowedCompilation(std::shared_ptr<const compilation::ValidatedCompilation> shared,
                                         const project::ContractLimits& requested)
    : shared_(std::move(shared)),
      limits_(smaller_contract_limits(shared_->limits, requested)),
      view_limits_(smaller_contract_limits(shared_->view.limits, limits_)) {}

}  // namespace norvex::design::internal::prepared_design
