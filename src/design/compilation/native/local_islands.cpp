#include "design/compilation/native/local_islands.hpp"

#include <cstddef>
#include <map>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>

#include "design/seeded_hash.hpp"

namespace norvex::design::compilation {

namespace {

using TextSet = std::unordered_set<std::string_view, StringHash, std::equal_to<>>;

// The canonical nets a compiled net is reached from: the first (in ascending order of their
// compiled ids), by its definition id, and how many.
struct Ancestors {
  std::string_view first;
  std::size_t count = 0;
};

}  // namespace

std::vector<json_output::LocalIsland> realize_local_islands(
    std::span<const CompiledNetLinks> nets, const std::map<std::string, std::string, std::less<>>& canonical_nets,
                                                            const compiled_graph::CompiledSchematicGraph& graph,
                                                            std::span<const json_output::SchematicContact> contacts) {
  std::map<std::string_view, const CompiledNetLinks*, std::less<>> by_id;
  for (const CompiledNetLinks& net : nets) by_id[net.id] = &net;  // the later of one id wins
  TextSet contact_ids;
  for (const json_output::SchematicContact& c : contacts) contact_ids.insert(c.id);

  std::unordered_map<std::string_view, std::vector<std::string_view>, StringHash, std::equal_to<>> island_contacts;
  for (const compiled_graph::GraphTerminalOccurrence& t : graph.terminal_occurrences) {
    if (contact_ids.contains(t.id)) island_contacts[t.local_net_occurrence_ref].push_back(t.id);
  }

  // Every id connected to a canonical net through source nets and links, the net itself included;
  // an id no compiled net has is reached but not expanded, and the visited set ends cycles.
  std::unordered_map<std::string_view, Ancestors, StringHash, std::equal_to<>> ancestors;
  for (const auto& [canonical, definition_id] : canonical_nets) {
    TextSet visited;
    std::vector<std::string_view> stack{canonical};
    while (!stack.empty()) {
      const std::string_view id = stack.back();
      stack.pop_back();
      if (!visited.insert(id).second) continue;
      Ancestors& a = ancestors[id];
      if (a.count++ == 0) a.first = definition_id;
      const auto net = by_id.find(id);
      if (net == by_id.end()) continue;
      for (const std::string& s : net->second->source_net_ids) stack.push_back(s);
      for (const std::string& l : net->second->link_ids) stack.push_back(l);
    }
  }

  std::vector<json_output::LocalIsland> islands;
  // Runs inside the realization's checked step, which reports a refusal of any of its growth.
  islands.reserve(graph.local_net_occurrences.size());
  for (const compiled_graph::GraphLocalNetOccurrence& local : graph.local_net_occurrences) {
    std::string_view compiled_net;
    if (const auto* member = local.source_identity.find("sch.source_key.compiled_net")) {
      if (const auto* text = std::get_if<std::string>(member)) compiled_net = *text;
    }
    json_output::NetBinding binding = json_output::Unresolved{std::string(kIslandWithoutCanonicalNet)};
    if (const auto a = ancestors.find(compiled_net); a != ancestors.end()) {
      if (a->second.count == 1) {
        binding = json_output::ExactNet{std::string(a->second.first)};
      } else {
        binding = json_output::Ambiguous{std::string(kIslandWithSeveralCanonicalNets)};
      }
    }
    std::vector<std::string> refs;
    if (const auto c = island_contacts.find(local.id); c != island_contacts.end()) {
      refs.assign(c->second.begin(), c->second.end());
    }
    islands.push_back(json_output::LocalIsland{local.id, local.page_occurrence_ref, local.display_name,
                                               local.qualified_name, local.aliases, std::move(refs),
                                               std::move(binding)});
  }
  return islands;
}

}  // namespace norvex::design::compilation
