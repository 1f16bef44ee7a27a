/*
 * Walks each definition's nets once and records which nets touch each component instance, directly
 * or through a terminal the instance owns, and which net a terminal belongs to. The index of a
 * definition sits at the definition's own position in the view.
 */
#include "design/compiled_view/view_document/validated_view.hpp"

#include <variant>

namespace norvex::design::compilation {

void build_definition_net_indexes(ValidatedCompiledView& view) {
  view.net_index.clear();
  view.net_index.resize(view.view.definitions.size());
  for (std::size_t d = 0; d < view.view.definitions.size(); ++d) {
    const json_output::CompiledDefinition& definition = view.view.definitions[d];
    const auto& rows = view.rows(d);
    DefinitionNetIndex& index = view.net_index[d];
    const auto touch = [&](std::string_view instance, std::uint32_t net) {
      auto& nets = index.instance_nets[instance];
      // Nets are visited in ascending order, so a repeat can only be the last entry: an instance
      // with two members in net 3 and one in net 5 gets [3, 5].
      if (nets.empty() || nets.back() != net) nets.push_back(net);
    };
    for (std::size_t n = 0; n < definition.nets.size(); ++n) {
      const auto net = static_cast<std::uint32_t>(n);
      for (const auto& member : definition.nets[n].members) {
        if (const auto* child = std::get_if<json_output::StructuralChildNetMember>(&member)) {
          touch(child->instance_ref, net);
          continue;
        }
        const auto& terminal_ref = std::get<json_output::StructuralTerminalMember>(member).terminal_ref;
        index.terminal_first_net.insert(terminal_ref, n);
        if (const auto t = rows.terminals.find(terminal_ref)) {
          const auto& owner = definition.terminals[*t].instance_ref;
          // A terminal without an owning instance is still entered in the terminal index but adds
          // nothing to the instance lists.
          if (owner) touch(*owner, net);
        }
      }
    }
  }
}

}  // namespace norvex::design::compilation
