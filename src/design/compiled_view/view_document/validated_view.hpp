#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "design/compiled_view/view_document/compiled_view_c0.hpp"
#include "design/compiled_graph/structural/structural_graph.hpp"
#include "design/id_index.hpp"
#include "core/seeded_hash.hpp"
#include "design/budgets.hpp"

namespace norvex::design::compilation {

// Where a definition's nets touch its terminals and instances, so that a source target is
// answered without walking every net: the first net holding each terminal, and for each
// instance the nets (ascending, each once) with a child net through it or a terminal it owns.
// Rows are named by their positions in the definition (the first row of each id), so the index
// holds no texts and stays valid while the rows stay where they are, whatever owns their ids.
struct DefinitionNetIndex {
  std::vector<std::uint32_t> terminal_first_net;  // per terminal; none: the largest value
  std::vector<std::uint32_t> instance_net_begin;  // per instance, where its run starts, and the end
  std::vector<std::uint32_t> instance_nets;       // the instances' runs back to back

  // The first net holding the terminal at that position.
  std::optional<std::size_t> first_net_of_terminal(std::size_t terminal) const;
  // The nets touching the instance at that position.
  std::span<const std::uint32_t> nets_of_instance(std::size_t instance) const;
  bool operator==(const DefinitionNetIndex&) const = default;
};

// An admitted compiled view: the view, its structural graph (checked, indexed, one definition
// per view definition at the same position) and the limits it was admitted under. Queries only
// read it.
struct ValidatedCompiledView {
  CompiledViewC0 view;
  compiled_graph::IndexedStructuralGraph structural_graph;
  project::ContractLimits limits;
  std::vector<DefinitionNetIndex> net_index;  // one per definition, same positions
  // The length of the view's text as its admission rendered and re-read it under `limits`; 0
  // when the view came from a document, whose own text may be laid out otherwise.
  std::uint64_t text_bytes = 0;

  // The position of the definition with that id; definition ids are unique in an admitted view,
  // so it is also the first with that id.
  std::optional<std::size_t> definition_position(std::string_view id) const {
    const auto& index = structural_graph.definition_index();
    const auto found = index.find(id);
    if (found == index.end()) return std::nullopt;
    return found->second;
  }
  const json_output::CompiledDefinition* find_definition(std::string_view id) const {
    const auto position = definition_position(id);
    return position ? &view.definitions[*position] : nullptr;
  }
  // First positions of the instances, terminals and nets of the definition at that position.
  const compiled_graph::StructuralDefinitionIndex& rows(std::size_t position) const {
    return structural_graph.rows_of(position);
  }
};

// Fills the net indexes of an admitted view (the structural graph already in place).
void build_definition_net_indexes(ValidatedCompiledView& view);

}  // namespace norvex::design::compilation
