#include "design/compilation.hpp"
#include "design/internal/compiled_view/view_document/validated_view.hpp"

#include <limits>
#include <variant>

namespace norvex::design::internal::compilation {

namespace {

constexpr std::uint32_t kNoNet = std::numeric_limits<std::uint32_t>::max();

}  // namespace

std::optional<std::size_t> DefinitionNetIndex::first_net_of_terminal(std::size_t terminal) const {
  if (terminal >= terminal_first_net.size() || terminal_first_net[terminal] == kNoNet) return std::nullopt;
  return terminal_first_net[terminal];
}

std::span<const std::uint32_t> DefinitionNetIndex::nets_of_instance(std::size_t instance) const {
  if (instance + 1 >= instance_net_begin.size()) return {};
  return std::span<const std::uint32_t>(instance_nets)
      .subspan(instance_net_begin[instance], instance_net_begin[instance + 1] - instance_net_begin[instance]);
}

void build_definition_net_indexes(ValidatedCompiledView& view) {
  view.net_index.clear();
  view.net_index.resize(view.view.definitions.size());
  // The (instance, net) pairs of one definition in net order, each once, and the last net each
  // instance was paired with; kept across definitions so that they grow only once.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> touches;
  std::vector<std::uint32_t> last_net;
  for (std::size_t d = 0; d < view.view.definitions.size(); ++d) {
    const json_output::CompiledDefinition& definition = view.view.definitions[d];
    const auto& rows = view.rows(d);
    DefinitionNetIndex& index = view.net_index[d];
    // Rows are found by id, the first row of each id standing for all its rows, as a look-up by
    // id answers; an id no row carries is never asked for.
    touches.clear();
    last_net.assign(definition.instances.size(), kNoNet);
    const auto touch = [&](std::string_view instance, std::uint32_t net) {
      const auto position = rows.instances.find(instance);
      if (!position || last_net[*position] == net) return;
      last_net[*position] = net;
      touches.emplace_back(static_cast<std::uint32_t>(*position), net);
    };
    if (!definition.terminals.empty()) index.terminal_first_net.assign(definition.terminals.size(), kNoNet);
    for (std::size_t n = 0; n < definition.nets.size(); ++n) {
      const auto net = static_cast<std::uint32_t>(n);
      for (const auto& member : definition.nets[n].members) {
        if (const auto* child = std::get_if<json_output::StructuralChildNetMember>(&member)) {
          touch(child->instance_ref, net);
          continue;
        }
        const auto& terminal_ref = std::get<json_output::StructuralTerminalMember>(member).terminal_ref;
        const auto t = rows.terminals.find(terminal_ref);
        if (!t) continue;
        if (index.terminal_first_net[*t] == kNoNet) index.terminal_first_net[*t] = net;
        if (const auto& owner = definition.terminals[*t].instance_ref) touch(*owner, net);
      }
    }
    if (touches.empty()) continue;
    // Each instance's nets in one run of a shared list, in net order as they were met.
    index.instance_net_begin.assign(definition.instances.size() + 1, 0);
    for (const auto& [instance, net] : touches) ++index.instance_net_begin[instance + 1];
    for (std::size_t i = 1; i < index.instance_net_begin.size(); ++i) {
      index.instance_net_begin[i] += index.instance_net_begin[i - 1];
    }
    index.instance_nets.resize(touches.size());
    std::vector<std::uint32_t>& next = last_net;  // reused: the next free place of each run
    next.assign(index.instance_net_begin.begin(), index.instance_net_begin.end() - 1);
    for (const auto& [instance, net] : touches) index.instance_nets[next[instance]++] = net;
  }
}

}  // namespace norvex::design::internal::compilation
