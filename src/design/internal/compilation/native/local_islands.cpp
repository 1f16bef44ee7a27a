#include "design/internal/compilation/native/local_islands.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string_view>
#include <utility>
#include <variant>

#include "core/checked_reserve.hpp"
#include "design/internal/compilation/native/row_texts.hpp"
#include "design/internal/row_groups.hpp"
#include "design/internal/id_index.hpp"
#include "core/seeded_hash.hpp"

namespace norvex::design::internal::compilation {

namespace {

// The canonical nets a compiled net is reached from: the first (in ascending order of their
// compiled ids), by its definition id, and how many; and the last canonical net whose walk
// reached it, so that a walk meets each id once.
struct Ancestors {
  std::string_view first;
  std::size_t count = 0;
  std::size_t walk = 0;
};

// Every id connected to a canonical net through source nets and links, the net itself included;
// an id no compiled net has is reached but not expanded, and a walk passes each id once, which
// ends cycles.
struct CanonicalReach {
  std::vector<Ancestors> ancestors;
  FirstIdIndex ancestor_of;
};

// The nets' index lives only for the walk: the realization's peak is reached while the islands
// are written, on top of what the earlier steps hold.
CanonicalReach reach_canonical_nets(std::span<const CompiledNetLinks> nets,
                                    const std::map<std::string, std::string, std::less<>>& canonical_nets) {
  // Of two nets of one id the later counts: the index is filled from the end and keeps the first
  // position it is given.
  FirstIdIndex by_id;
  core::reserve_bounded(by_id, nets.size());
  for (std::size_t i = nets.size(); i-- > 0;) by_id.insert(nets[i].id, i);

  CanonicalReach reach;
  std::vector<std::string_view> stack;
  std::size_t walk = 0;
  for (const auto& [canonical, definition_id] : canonical_nets) {
    ++walk;
    stack.assign(1, canonical);
    while (!stack.empty()) {
      const std::string_view id = stack.back();
      stack.pop_back();
      // Both indexes hash alike: the id is hashed once for all three look-ups.
      const std::uint64_t hash = FirstIdIndex::hash_of(id);
      if (const auto at = reach.ancestor_of.find(id, hash)) {
        Ancestors& a = reach.ancestors[*at];
        if (a.walk == walk) continue;
        a.walk = walk;
        ++a.count;
      } else {
        reach.ancestor_of.insert(id, reach.ancestors.size(), hash);
        reach.ancestors.push_back({definition_id, 1, walk});
      }
      const auto net = by_id.find(id, hash);
      if (!net) continue;
      for (const std::string& source : nets[*net].source_net_ids) stack.push_back(source);
      for (const std::string& link : nets[*net].link_ids) stack.push_back(link);
    }
  }
  return reach;
}

// The realized contacts by the local net they lie on, each net's in graph order: the net's id
// and the position of a contact with the terminal's id. The contacts were realized from the
// terminals in graph order, one for each terminal of an admitted role, so a terminal's contact is
// nearly always the next one; a terminal whose id the next contact does not carry is looked up
// among them all, through an index made the first time one is. An island names its contacts by
// their ids alone, so any contact of that id gives it the same text. A contact known to be made
// from the terminal carries its id, which is then not compared.
std::vector<std::pair<std::string_view, std::size_t>> contacts_on_nets(
    const compiled_graph::CompiledSchematicGraph& graph, std::span<const json_output::SchematicContact> contacts,
    std::span<const std::uint32_t> contact_terminals) {
  std::optional<FirstIdIndex> contact_ids;
  std::vector<std::pair<std::string_view, std::size_t>> island_contacts;
  core::reserve_bounded(island_contacts, graph.terminal_occurrences.size());
  const auto made_from = [&](std::size_t contact, std::size_t terminal) {
    return contact < contact_terminals.size() && contact_terminals[contact] == terminal;
  };
  std::size_t next = 0;
  for (std::size_t at = 0; at < graph.terminal_occurrences.size(); ++at) {
    const compiled_graph::GraphTerminalOccurrence& t = graph.terminal_occurrences[at];
    if (next < contacts.size() && (made_from(next, at) || contacts[next].id == t.id.view())) {
      island_contacts.emplace_back(t.local_net_occurrence_ref, next++);
      continue;
    }
    if (!contact_ids) {
      contact_ids.emplace(contacts, [](const json_output::SchematicContact& c) -> const core::SharedText& { return c.id; });
    }
    if (const auto at = contact_ids->find(t.id)) island_contacts.emplace_back(t.local_net_occurrence_ref, *at);
  }
  return island_contacts;
}

}  // namespace

std::vector<json_output::LocalIsland> realize_local_islands(
    std::span<const CompiledNetLinks> nets, const std::map<std::string, std::string, std::less<>>& canonical_nets,
    const compiled_graph::CompiledSchematicGraph& graph, std::span<const json_output::SchematicContact> contacts,
    core::SharedTextTable& texts, std::span<const std::uint32_t> contact_terminals, std::span<core::SharedText> contact_ids) {
  const std::vector<std::pair<std::string_view, std::size_t>> island_contacts =
      contacts_on_nets(graph, contacts, contact_terminals);
  RowGroups<std::string_view> contacts_by_net;
  contacts_by_net.build(
      island_contacts.size(), [&](std::size_t i) { return std::optional<std::string_view>(island_contacts[i].first); },
      core::StringHash{}, std::equal_to<>{});
  const CanonicalReach reach = reach_canonical_nets(nets, canonical_nets);
  const auto& [ancestors, ancestor_of] = reach;

  // What a copy handed on holds once it is taken.
  const core::SharedText taken;
  std::vector<json_output::LocalIsland> islands;
  // Runs inside the realization's checked step, which reports a refusal of any of its growth.
  core::reserve_bounded(islands, graph.local_net_occurrences.size());
  for (const compiled_graph::GraphLocalNetOccurrence& local : graph.local_net_occurrences) {
    std::string_view compiled_net;
    if (const auto* member = local.source_identity.find("sch.source_key.compiled_net")) {
      if (const auto* text = std::get_if<std::string>(member)) compiled_net = *text;
    }
    // Made once, in the form it takes.
    json_output::NetBinding binding;
    if (const auto at = ancestor_of.find(compiled_net)) {
      const Ancestors& a = ancestors[*at];
      if (a.count == 1) {
        binding.emplace<json_output::ExactNet>(std::string(a.first));
      } else {
        binding.emplace<json_output::Ambiguous>(std::string(kIslandWithSeveralCanonicalNets));
      }
    } else {
      binding.emplace<json_output::Unresolved>(std::string(kIslandWithoutCanonicalNet));
    }
    const auto on_net = contacts_by_net.find(local.id, core::StringHash{}, std::equal_to<>{});
    std::vector<core::SharedText> refs;
    core::reserve_bounded(refs, on_net.size());
    for (const std::size_t c : on_net) {
      const std::size_t contact = island_contacts[c].second;
      // The copy made with the contact is taken once (an empty id has none); a contact named
      // again is copied from its row.
      if (contact < contact_ids.size() && !contact_ids[contact].shares_copy_with(taken)) {
        refs.push_back(std::move(contact_ids[contact]));
      } else {
        refs.push_back(contacts[contact].id);
      }
    }
    // The island names its page by the page row's copy of the id, which the table holds.
    islands.push_back(json_output::LocalIsland{std::string(local.id), row_text(texts, local.page_occurrence_ref.view()),
                                               local.display_name,
                                               local.qualified_name, local.aliases, std::move(refs),
                                               std::move(binding)});
  }
  return islands;
}

}  // namespace norvex::design::internal::compilation
