#pragma once

// Walks from the root definition of an admitted view along instance paths: definitions and nets
// reached by a path, every net occurrence one net reaches downwards, and the net occurrences
// behind a source target.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "design/compiled_view/view_document/validated_view.hpp"
#include "design/compile_errors/compile_errors.hpp"
#include "design/json_output/source_key_types.hpp"
#include "design/json_output/view_member_types.hpp"

namespace norvex::design::compiled_view {

using compilation::ValidatedCompiledView;
using compile_errors::GraphContractResult;

// The position of the definition of that id, or "definition scope unavailable".
GraphContractResult<std::size_t> find_definition(const ValidatedCompiledView& view, std::string_view id);

// The definition reached from the root through composite instances.
GraphContractResult<std::size_t> resolve_instance_path(const ValidatedCompiledView& view,
                                                       std::span<const std::string> instance_path);

struct ResolvedNet {
  std::size_t definition = 0;
  const json_output::StructuralNet* net = nullptr;
};
GraphContractResult<ResolvedNet> resolve_net_occurrence(const ValidatedCompiledView& view,
                                                        const json_output::NetOccurrence& occurrence);

// The occurrence and every occurrence its child-net members reach, depth first in member
// order, each once; at most max_endpoints of them.
GraphContractResult<std::vector<json_output::NetOccurrence>> collect_instantiated_nets(
    const ValidatedCompiledView& view, const json_output::NetOccurrence& occurrence);

// The net occurrences a source target stands for within a scope definition: a net itself, the
// first net holding a terminal, the nets of a composite instance's child, or the nets touching a
// leaf instance; at most max_endpoints of them.
GraphContractResult<std::vector<json_output::NetOccurrence>> derive_target_nets(
    const ValidatedCompiledView& view, std::string_view scope_definition, std::span<const std::string> scope_path,
    const json_output::LocalElectricalTarget& target);

json_output::QueryIssue new_query_issue(std::span<const std::string> instance_path,
                                        std::optional<json_output::CompiledSourceKey> source_key,
                                        std::optional<json_output::NetOccurrence> target,
                                        std::optional<std::string> page_ref, std::string reason);

}  // namespace norvex::design::compiled_view
