/*
 * Pairs ports on child schematic pages with sheet entries on their parent pages and hands each
 * pair on to be bound. The first of two passes follows compiled nets scoped as inter-sheet links
 * and compares names within one parent net and one child net. The second ignores nets and goes by
 * page placement, comparing names and checking the entry's source id against the symbol that
 * placed the page. Either pass skips a match that is not unique. Both share one Linker, which
 * holds the binding context and adds to the text and test totals in the projection state.
 */
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "design/internal/allocation_site.hpp"
#include "platform/fallible_alloc.hpp"
#include "design/internal/budget.hpp"
#include "design/internal/compiled_graph/projection/projection_steps.hpp"
#include "design/internal/compiled_graph/projection_parts/hierarchy_terminal_bindings.hpp"
#include "design/internal/compiled_graph/projection_parts/projection_budget.hpp"
#include "design/internal/identity/source/graph_row_identity.hpp"
#include "design/internal/identity/source/graph_source_identity.hpp"
#include "core/seeded_hash.hpp"
#include "design/source_names.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::compiled_graph::projection {

namespace {

using projection_parts::kGraphProjectionPhase;
using projection_parts::projection_allocation;
using projection_parts::TextPairView;
using Positions = std::vector<std::size_t>;

// (first, second, role) as views into rows that outlive the step.
struct RoleKey {
  std::string_view first;
  // Empty in the page index, whose key is (page, empty, role); the net index uses (net id, page,
  // role). A lookup has to fill the slots the same way, since equality and hash cover all three
  // members.
  std::string_view second;
  std::string_view role;
  bool operator==(const RoleKey&) const = default;
};
using RoleKeyHash = core::TextMembersHash<&RoleKey::first, &RoleKey::second, &RoleKey::role>;
using RoleIndex = std::unordered_map<RoleKey, Positions, RoleKeyHash>;

// One instance serves the whole step, because bindings_ is handed to every binding call and a
// second instance would start with a fresh context. It holds references, so the ProjectionContext
// must outlive it.
class Linker {
 public:
  Linker(ProjectionContext& context) : context_(context), state_(context.state) {}

  // The simple lower-case form a terminal, entry or link name is matched by, charged to the
  // compile's generated text although it is not kept.
  DesignResult<std::string> name(std::string_view text) {
    auto length = simple_lowercase_length(text, kGraphProjectionPhase, "hierarchy_terminal_name");
    if (!length) return platform::forward_error(length);
    // The charge goes to a copy of the running count. Only after the lowered string exists is the
    // new total written back, so a name that fails on length, limit or allocation leaves the
    // budget as it was.
    RunningCount charged = state_.string_budget;
    if (auto checked =
            charge_text(charged, *length, {state_.limits.generated_string_bytes, "generated_string_bytes", {}});
        !checked) {
      return platform::forward_error(checked);
    }
    auto lowered = simple_lowercase_with_limit(text, kGraphProjectionPhase, "hierarchy_terminal_name",
                                               state_.limits.generated_string_bytes);
    if (!lowered) return lowered;
    state_.string_budget.used = charged.used;
    return lowered;
  }

  // Adds one comparison to a total kept in the projection state, so both passes draw on the same
  // limit.
  DesignResult<void> count_test() {
    return add_to_total(state_.candidate_test_count, 1,
                        {.phase = kGraphProjectionPhase,
                         .resource = "name_resolution_candidate_tests",
                         .overflow_resource = "projection_count",
                         .limit = state_.limits.name_resolution_candidate_tests});
  }

  // The position of the one candidate whose name is in the set; nothing for none or several.
  DesignResult<std::optional<std::size_t>> select(const Positions& candidates, const TextSet& names) {
    // The loop does not stop at a second match, so each candidate is counted and its name charged
    // whatever the outcome. With candidates 4, 7 and 9 of which 7 and 9 match, chosen holds 7 but
    // matches is 2, and the result is empty.
    std::optional<std::size_t> chosen;
    std::size_t matches = 0;
    for (std::size_t position : candidates) {
      if (auto counted = count_test(); !counted) return platform::forward_error(counted);
      auto lowered = name(state_.graph.terminal_occurrences[position].name);
      if (!lowered) return platform::forward_error(lowered);
      if (!names.contains(*lowered)) continue;
      if (++matches == 1) chosen = position;
    }
    if (matches != 1) return std::optional<std::size_t>();
    return chosen;
  }

  // Binds the terminals at the two positions. Views: binding may change the parent's
  // diagnostics, never the ids, and adds no terminal.
  DesignResult<void> bind(std::string_view hierarchy, std::size_t parent, std::size_t child,
                          std::initializer_list<std::pair<std::string_view, std::string_view>> identity) {
    // The pairs record where the link came from: the first pass gives the compiled net's id, the
    // second the symbol's id and the port's lowered name.
    auto source_identity = identity::source::source_identity_from_pairs(identity);
    if (!source_identity) return platform::forward_error(source_identity);
    const auto& terminals = state_.graph.terminal_occurrences;
    return projection_parts::project_hierarchy_terminal_binding(state_, bindings_, hierarchy, terminals[parent].id,
                                                                parent, terminals[child].id,
                                                                std::move(*source_identity));
  }

  ProjectionContext& context_;
  GraphProjectionState& state_;
  projection_parts::HierarchyBindingContext bindings_;
};

// The result points into the given identity and lives no longer than it does. It is null when the
// key is absent and also when its value is not a string; the search ends at the first pair with
// that key.
const std::string* source_uuid(const json_output::GraphSourceIdentity& identity) {
  for (const auto& [key, value] : identity) {
    if (key == identity::source::kSourceUuidKey) return std::get_if<std::string>(&value);
  }
  return nullptr;
}

// The roles the links are made between: a child page's ports and its parent's sheet entries.
// The role indexes hold only these, the terminals of every other role being never looked up.
bool is_linked_role(std::string_view role) { return role == "port" || role == "sheet_entry"; }

// Shared empty list, so that positions_of can return a reference for an absent key without
// creating an entry or referring to a temporary.
const Positions kNone;
const Positions& positions_of(const RoleIndex& index, RoleKey key) {
  const auto found = index.find(key);
  return found == index.end() ? kNone : found->second;
}

}  // namespace

DesignResult<void> project_hierarchy_terminal_links(ProjectionContext& context,
                                                    const projection_parts::LocalNetPages& pages,
                                                    std::span<const ProjectionSourceView> sources) {
  GraphProjectionState& state = context.state;
  const auto& terminals = state.graph.terminal_occurrences;
  Linker linker(context);
  // Reserved ahead of both passes, so running out of memory here is reported before anything has
  // been bound.
  if (!platform::try_reserve(linker.bindings_.hierarchy_binding_pairs, terminals.size())) {
    return std::unexpected(projection_allocation("hierarchy_binding_pairs", terminals.size()));
  }
  RoleIndex by_net_role;
  // Keys in the order they were first met. The lists in child_pages_by_net are built from this and
  // not from by_net_role, whose iteration order is unspecified, so child pages are visited in a
  // repeatable order.
  std::vector<RoleKey> role_order;
  TextMap<std::vector<std::string_view>> child_pages_by_net;
  TextMap<std::string_view> parent_page_of;
  RoleIndex by_page_role;
  auto indexed = allocating_step(
      [&]() -> DesignResult<void> {
        // The order lists the index's keys as they were entered.
        std::size_t next_net_page = 0;
        for (const auto& key : pages.terminal_net_page_order) {
          const std::vector<std::uint64_t>* positions =
              pages.terminal_net_page_index.find_in_order(TextPairView(key.first, key.second), next_net_page);
          if (positions == nullptr) continue;
          for (std::uint64_t position : *positions) {
            if (!is_linked_role(terminals[position].role)) continue;
            const RoleKey triple{key.first, key.second, terminals[position].role};
            auto [slot, added] = by_net_role.try_emplace(triple);
            // Recorded only for a new key, which keeps a page with several ports on one net from
            // appearing more than once among that net's child pages.
            if (added) role_order.push_back(triple);
            slot->second.push_back(position);
          }
        }
        for (const RoleKey& triple : role_order) {
          if (triple.role == "port") child_pages_by_net[std::string(triple.first)].push_back(triple.second);
        }
        parent_page_of.reserve(state.graph.hierarchy_occurrences.size());
        // Keyed by hierarchy occurrence id. If an id came twice, try_emplace would keep the first
        // parent page.
        for (const auto& h : state.graph.hierarchy_occurrences) parent_page_of.try_emplace(std::string(h.id), h.parent_page_occurrence_ref);
        return {};
      },
      [&] { return projection_allocation("terminal_role_index", 1); });
  if (!indexed) return platform::forward_error(indexed);

  // The links between a parent net and a child net the compile made across sheets.
  for (const auto& link : context.design->nets) {
    if (link.scope != "inter_sheet_link") continue;
    // Name and aliases are lowered into one set, so a net "CLK" with alias "clk" yields the single
    // member "clk", though the text of both is charged.
    TextSet names;
    for (const std::string* text : {&link.name}) {
      auto lowered = linker.name(*text);
      if (!lowered) return platform::forward_error(lowered);
      names.insert(std::move(*lowered));
    }
    for (const std::string& alias : link.aliases) {
      auto lowered = linker.name(alias);
      if (!lowered) return platform::forward_error(lowered);
      names.insert(std::move(*lowered));
    }
    const auto child_pages = child_pages_by_net.find(link.child_net_id);
    if (child_pages == child_pages_by_net.end()) continue;
    for (std::string_view page : child_pages->second) {
      const Positions& children = positions_of(by_net_role, {link.child_net_id, page, "port"});
      const auto hierarchy = state.hierarchy_occurrence_by_child_page.find(page);
      // A child page without a hierarchy occurrence is passed over, but an occurrence that exists
      // and lacks a parent page is an error below, since the two tables would then disagree.
      if (children.empty() || hierarchy == state.hierarchy_occurrence_by_child_page.end()) continue;
      const auto parent_page = parent_page_of.find(hierarchy->second);
      if (parent_page == parent_page_of.end()) {
        return std::unexpected(invariant_failed(kGraphProjectionPhase, "hierarchy occurrence has no parent page"));
      }
      // Restricting the entries to the parent net and the parent's page keeps an entry of the same
      // name elsewhere in the design out of the choice. With no such entry the list is empty and
      // select returns nothing.
      const Positions& parents = positions_of(by_net_role, {link.parent_net_id, parent_page->second, "sheet_entry"});
      auto parent = linker.select(parents, names);
      if (!parent) return platform::forward_error(parent);
      auto child = linker.select(children, names);
      if (!child) return platform::forward_error(child);
      // Both ends must be unique. A link that is ambiguous or missing on either side is no error,
      // and the placement pass may still pair the same terminals.
      if (!*parent || !*child) continue;
      if (auto bound = linker.bind(hierarchy->second, **parent, **child, {{identity::source::kCompiledNetKey, link.id}});
          !bound) {
        return bound;
      }
    }
  }

  // The entries each source sheet symbol carries, by the lower-cased unique ids.
  TextMap<TextSet> entries_of_symbol;
  for (const ProjectionSourceView& view : sources) {
    for (const SourceSheetSymbol& symbol : view.sheet_symbols) {
      auto key = linker.name(symbol.unique_id);
      if (!key) return platform::forward_error(key);
      // Symbols whose ids differ only in case, or that appear in several sources, add to the same
      // set.
      TextSet& entries = entries_of_symbol[std::move(*key)];
      for (const std::string& entry : symbol.entry_unique_ids) {
        // An empty id must stay out of the set: an entry terminal without a source id is looked up
        // below as empty text and would otherwise be admitted.
        if (entry.empty()) continue;
        auto lowered = linker.name(entry);
        if (!lowered) return platform::forward_error(lowered);
        entries.insert(std::move(*lowered));
      }
    }
  }
  if (!platform::try_allocating([&] {
    by_page_role.reserve(terminals.size());
    for (std::size_t i = 0; i < terminals.size(); ++i) {
      if (!is_linked_role(terminals[i].role)) continue;
      // Positions are appended in ascending order, and the net slot stays empty because this pass
      // matches across all nets of a page.
      by_page_role[RoleKey{terminals[i].page_occurrence_ref, {}, terminals[i].role}].push_back(i);
    }
  })) {
    return std::unexpected(projection_allocation("symbol_terminal_index", terminals.size()));
  }

  // Each placed child page: its ports against the sheet entries of the symbol that placed it.
  const TextSet no_entries;
  for (const PhysicalPageOccurrence& occurrence : context.occurrences) {
    // Root pages have neither a parent nor a placement, so there is no symbol whose entries could
    // match.
    if (!occurrence.parent_occurrence_key || !occurrence.placement) continue;
    const auto child_page = state.page_occurrence_key_index.find(occurrence.occurrence_key);
    const auto parent_page = state.page_occurrence_key_index.find(*occurrence.parent_occurrence_key);
    if (child_page == state.page_occurrence_key_index.end() || parent_page == state.page_occurrence_key_index.end()) {
      return std::unexpected(invariant_failed(kGraphProjectionPhase, "physical occurrence key has no projected occurrence"));
    }
    const auto hierarchy = state.hierarchy_occurrence_by_child_page.find(child_page->second);
    if (hierarchy == state.hierarchy_occurrence_by_child_page.end()) {
      return std::unexpected(invariant_failed(kGraphProjectionPhase, "placed child page has no hierarchy occurrence"));
    }
    const std::string& symbol_id = occurrence.placement->source_object_id;
    auto symbol = linker.name(symbol_id);
    if (!symbol) return platform::forward_error(symbol);
    // The underscore ends the symbol's id, so symbol "ab1" gives "ab1_", which accepts the entry
    // id "ab1_3" but not "ab12_3".
    auto prefix = projection_parts::join_projection_string(state, {*symbol, "_"}, false, "hierarchy_symbol_prefix");
    if (!prefix) return platform::forward_error(prefix);
    const auto admitted_entries = entries_of_symbol.find(*symbol);
    // Refers to no_entries, declared outside the loop, when the sources list no such symbol;
    // entries can then be admitted by the prefix alone.
    const TextSet& admitted = admitted_entries == entries_of_symbol.end() ? no_entries : admitted_entries->second;
    const Positions& parents = positions_of(by_page_role, {parent_page->second, {}, "sheet_entry"});
    const Positions& ports = positions_of(by_page_role, {child_page->second, {}, "port"});
    for (std::size_t port : ports) {
      // One test is counted for the port and one more for each entry compared with it, so 3 ports
      // against 4 entries cost 3 + 3 * 4 = 15.
      if (auto counted = linker.count_test(); !counted) return counted;
      auto port_name = linker.name(terminals[port].name);
      if (!port_name) return platform::forward_error(port_name);
      std::optional<std::size_t> chosen;
      std::size_t admitted_count = 0;
      for (std::size_t entry : parents) {
        if (auto counted = linker.count_test(); !counted) return counted;
        auto entry_name = linker.name(terminals[entry].name);
        if (!entry_name) return platform::forward_error(entry_name);
        // The name is compared first, so source ids are lowered and charged just for entries that
        // share the port's name.
        if (*entry_name != *port_name) continue;
        const std::string* uid = source_uuid(terminals[entry].source_identity);
        auto uid_name = linker.name(uid ? std::string_view(*uid) : std::string_view());
        if (!uid_name) return platform::forward_error(uid_name);
        // Either proof is enough: the id is among those the sources list for the symbol, or it
        // begins with the symbol's prefix. An entry without an id passes neither.
        if (!admitted.contains(*uid_name) && !uid_name->starts_with(*prefix)) continue;
        if (++admitted_count == 1) chosen = entry;
      }
      // Two admitted entries of the same name leave the port unbound instead of favouring the
      // first.
      if (admitted_count != 1) continue;
      if (auto bound = linker.bind(hierarchy->second, *chosen, port,
                                   {{identity::source::kSourceUuidKey, symbol_id},
                                    {identity::source::kSourceSubobjectKey, *port_name}});
          !bound) {
        return bound;
      }
    }
  }
  return {};
}

}  // namespace norvex::design::internal::compiled_graph::projection
