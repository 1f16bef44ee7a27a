#include <algorithm>
#include <new>
#include <optional>
#include <string>
#include <unordered_set>

#include "core/checked_arithmetic.hpp"
#include "platform/fallible_alloc.hpp"
#include "design/internal/budget.hpp"
#include "design/internal/compiled_graph/graph_validation.hpp"
#include "design/internal/compiled_graph/projection/projection_steps.hpp"
#include "design/internal/compiled_graph/projection_parts/graphical_artifact_links.hpp"
#include "design/internal/compiled_graph/projection_parts/pin_source_identity.hpp"
#include "design/internal/compiled_graph/projection_parts/projection_budget.hpp"
#include "design/internal/identity/source/graph_source_identity.hpp"
#include "core/seeded_hash.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::compiled_graph::projection {

namespace {

using compiled_design::CompiledNetEndpoint;
using compiled_design::CompiledNetRow;
using compiled_design::CompiledNetTerminal;
using projection_parts::endpoint_drawing_owner;
using projection_parts::HashedText;
using projection_parts::HashedTextPair;
using projection_parts::kGraphProjectionPhase;
using projection_parts::port_like_role;
using projection_parts::projection_allocation;
using projection_parts::ProjectionSize;
using projection_parts::TextPair;
using projection_parts::TextPairView;

constexpr std::string_view kTerminalType = "sch.terminal_occurrence";
constexpr std::string_view kMissingTerminalIdentity = "missing_terminal_source_identity";
constexpr std::string_view kMissingTerminalMessage =
    "Component-pin terminal was omitted from the compiled schematic graph because it has no stable source identity.";


bool pin_matches(const SourcePin& pin, const CompiledNetTerminal& terminal, const ComponentBody& body) {
  if (!terminal.pin_uid.empty()) {
    if (pin.runtime_identity.view() != terminal.pin_uid.view()) return false;
  } else if (pin.designator.view() != terminal.pin.view() || pin.name.view() != terminal.pin_name.view()) {
    return false;
  }
  if (pin.owner_part_id && *pin.owner_part_id != 0) {
    const std::int64_t part = body.part_number < 2 ? 1 : body.part_number;
    return *pin.owner_part_id == part;
  }
  return true;
}

struct NewTerminal {
  json_output::GraphRowId id;
  std::string_view page;
  std::optional<std::string_view> component;
  std::string_view role;
  std::string_view name;
  std::string_view pin;
  std::initializer_list<std::string_view> diagnostics;
  json_output::GraphSourceIdentity source_identity;
};

// Charges, copies and appends one terminal row; its local net reference is filled later.
DesignResult<void> append_terminal(GraphProjectionState& state, std::vector<std::uint64_t>& positions, NewTerminal t) {
  ProjectionSize size;
  size.text(kTerminalType).text(t.id).text(t.page).text(t.role).text(t.name).text(t.pin);
  if (t.component) size.text(*t.component);
  for (std::string_view d : t.diagnostics) size.text(d);
  if (auto charged = projection_parts::charge_graph_row(state, size, t.source_identity); !charged) return charged;
  return projection_parts::emplace_graph_terminal_occurrence(
      state.graph.terminal_occurrences, positions, [&](json_output::GraphTerminalOccurrence& row) -> DesignResult<void> {
        FieldCopier copy(kGraphProjectionPhase);
        row.id = std::move(t.id);
        auto page_ref = state.page_refs.share(t.page);
        if (!page_ref) return std::unexpected(projection_allocation("terminal_page_ref", 1));
        row.page_occurrence_ref = std::move(*page_ref);
        // The ids and the other references are held in the row, so they have no copy to refuse.
        if (t.component) row.component_occurrence_ref.emplace(*t.component);
        copy(row.role, t.role, "terminal_role");
        copy(row.name, t.name, "terminal_name");
        copy(row.pin_designator, t.pin, "terminal_pin_designator");
        if (!copy.result()) return copy.result();
        if (!platform::try_reserve(row.resolution_diagnostics, t.diagnostics.size())) {
          return std::unexpected(projection_allocation("terminal_resolution_diagnostics", t.diagnostics.size()));
        }
        for (std::string_view d : t.diagnostics) row.resolution_diagnostics.emplace_back(d);
        row.source_identity = std::move(t.source_identity);
        return {};
      });
}

}  // namespace

DesignResult<void> GraphTerminalStage::reserve_terminal_rows(
    GraphProjectionState& state, std::span<const CompiledNetRow* const> nets,
    std::span<const projection_parts::NetTerminalCounts> counts) {
  // Reserved before the first entry, so the table has nothing to refile yet.
  const bool empty = terminal_page_element_slots_.size() == 0;
  if (!platform::try_reserve(terminal_page_elements_, nets.size()) ||
      (empty && !platform::try_allocating([&] {
        terminal_page_element_slots_.reserve(nets.size());
      }))) {
    return std::unexpected(projection_allocation("terminal_page_element_index", nets.size()));
  }
  // Every page of a net takes at most one row per terminal and per port-like endpoint, and one
  // pin link per terminal: the lists are sized once for them rather than doubled as they fill,
  // which would hold the old list beside the new at the largest.
  ProjectionSize rows(state.graph.terminal_occurrences.size());
  ProjectionSize links(pin_links_.size());
  for (std::size_t n = 0; n < nets.size(); ++n) {
    const CompiledNetRow* net = nets[n];
    if (net->physical_document_ids.empty()) continue;
    const auto pages = state.physical_page_occurrences.find(net->physical_document_ids.front());
    if (pages == state.physical_page_occurrences.end()) continue;  // the walk refuses it
    const std::uint64_t terminals = counts[n].terminals;
    const std::uint64_t per_page = terminals + counts[n].port_like_endpoints;
    std::uint64_t page_rows = 0;
    std::uint64_t page_links = 0;
    if (core::mul_wraps(per_page, pages->second.size(), &page_rows) ||
        core::mul_wraps(terminals, pages->second.size(), &page_links)) {
      return std::unexpected(projection_parts::projection_count_overflow());
    }
    rows.add(page_rows);
    links.add(page_links);
  }
  auto row_count = rows.result();
  if (!row_count) return platform::forward_error(row_count);
  auto link_count = links.result();
  if (!link_count) return platform::forward_error(link_count);
  if (!platform::try_reserve(state.graph.terminal_occurrences, *row_count)) {
    return std::unexpected(projection_allocation("graph_terminal_occurrences", *row_count));
  }
  if (!platform::try_reserve(pin_links_, *link_count)) {
    return std::unexpected(projection_allocation("graphical_artifact_links", *link_count));
  }
  return {};
}

DesignResult<void> GraphTerminalStage::index_terminal_page_element(const GraphProjectionState& state,
                                                                   const HashedTextPair& key, std::size_t terminal) {
  const auto [page, element] = key.texts;
  const auto& terminals = state.graph.terminal_occurrences;
  const auto is_key = [&](std::size_t p) {
    const TerminalPageElement& entry = terminal_page_elements_[p];
    return entry.element == element && terminals[entry.terminal].page_occurrence_ref == page;
  };
  const auto refused = [] { return std::unexpected(projection_allocation("terminal_page_element_index", 1)); };
  const std::size_t next = terminal_page_elements_.size();
  if (next == terminal_page_elements_.capacity() &&
      !platform::try_reserve(terminal_page_elements_, std::max<std::size_t>(next * 2, 4))) {
    return refused();
  }
  const std::uint64_t hash = projection_parts::text_pair_slot_hash(key);
  const auto placed = terminal_page_element_slots_.try_insert(hash, next, is_key);
  if (!placed) return refused();
  if (placed->second) {
    terminal_page_elements_.push_back({terminal, element});
  } else {
    terminal_page_elements_[placed->first].terminal = terminal;
  }
  return {};
}

std::optional<std::string_view> GraphTerminalStage::terminal_for_page_element(const GraphProjectionState& state,
                                                                              const HashedTextPair& key) const {
  const auto& terminals = state.graph.terminal_occurrences;
  const auto [page, element] = key.texts;
  const auto found = terminal_page_element_slots_.find(
      projection_parts::text_pair_slot_hash(key), [&](std::size_t p) {
        const TerminalPageElement& entry = terminal_page_elements_[p];
        return entry.element == element && terminals[entry.terminal].page_occurrence_ref == page;
      });
  if (!found) return std::nullopt;
  return std::string_view(terminals[terminal_page_elements_[*found].terminal].id);
}

DesignResult<std::vector<std::uint64_t>> GraphTerminalStage::project_net_page_terminal_occurrences(
    GraphProjectionState& state, const CompiledNetRow& net, std::string_view physical_document_id,
    std::string_view page, const TextPairSet& aggregate_elements) {
  using Result = DesignResult<std::vector<std::uint64_t>>;
  const auto fail = [](DesignError e) { return Result(std::unexpected(std::move(e))); };
  std::vector<std::uint64_t> positions;
  // Room is taken at the first harness entry, for all the net's endpoints: most nets have none.
  std::unordered_set<std::string_view, core::StringHash, std::equal_to<>> harness_entries;
  // The page and the document meet every look-up below: each is hashed once.
  const HashedText page_key(page);
  const HashedText document_key(physical_document_id);
  // Nothing below changes the limits: they are found valid once for every pin of the page.
  const bool limits_valid = net.terminals.empty() || identity::source::limits_found_valid(state);

  for (const CompiledNetTerminal& terminal : net.terminals) {
    const std::size_t* placed =
        lookups_.bodies_by_page.find(HashedTextPair(page_key, HashedText(terminal.component_uid)));
    if (placed == nullptr) {
      // The body is not on this page occurrence: the pin is kept with what the net knows of it.
      auto source_identity = projection_parts::pin_graph_source_identity(
          terminal.component_uid, std::nullopt, terminal.pin, terminal.pin_name,
          terminal.pin_uid.empty() ? std::nullopt : std::optional<std::string_view>(terminal.pin_uid), state.limits,
          limits_valid);
      if (!source_identity) {
        if (!std::holds_alternative<DesignError::Contract>(source_identity.error().kind)) {
          return fail(std::move(source_identity.error()));
        }
        if (auto pushed = projection_parts::add_projection_diagnostic(state, kMissingTerminalIdentity,
                                                                      kMissingTerminalMessage, terminal.id);
            !pushed) {
          return fail(std::move(pushed.error()));
        }
        continue;
      }
      const std::string_view owners[] = {page};
      auto id = identity::source::allocate_governed_graph_row_id(state, identity::StableIdentityKind::TerminalOccurrence,
                                                                 kTerminalType, *source_identity, owners);
      if (!id) return fail(compiled_graph::named_by_page(state.graph, page, std::move(id.error())));
      if (auto appended = append_terminal(state, positions,
                                          {std::move(*id), page, std::nullopt, "component_pin", terminal.pin_name,
                                           terminal.pin,
                                           {"component_occurrence_unresolved", "logical_pin_unresolved"},
                                           std::move(*source_identity)});
          !appended) {
        return fail(std::move(appended.error()));
      }
      continue;
    }

    if (*placed >= bodies_.size()) return fail(invariant_failed(kGraphProjectionPhase, "source body index is absent"));
    const ComponentBody& body = bodies_[*placed];
    // A body's pins meet many nets, one after another: its source component is looked up at
    // the first and kept for the others.
    if (body_sources_.size() != bodies_.size() &&
        !platform::try_allocating([&] { body_sources_.assign(bodies_.size(), nullptr); })) {
      return fail(projection_allocation("terminal_body_sources", bodies_.size()));
    }
    const SourceComponent*& source = body_sources_[*placed];
    if (source == nullptr) {
      const SourceComponent* const* found =
          lookups_.source_components.find(TextPairView(body.logical_document_id, body.source_uid));
      if (found == nullptr) {
        return fail(invariant_failed(kGraphProjectionPhase, "source body component is absent"));
      }
      source = *found;
    }
    const SourcePin* match = nullptr;
    std::size_t matches = 0;
    for (const SourcePin& pin : source->pins) {
      if (!pin_matches(pin, terminal, body)) continue;
      if (++matches == 1) match = &pin;
    }
    if (matches != 1) {
      return fail(graph_contract("compiled schematic terminal must resolve to exactly one source pin: " + body.body_id + ":" +
                           terminal.pin.text() + ":" + terminal.pin_name.text() + " (" + std::to_string(matches) +
                           " matches)"));
    }
    auto source_identity = projection_parts::pin_graph_source_identity(body.source_uid, match->owner_part_id,
                                                                       match->designator, match->name,
                                                                       std::string_view(match->runtime_identity),
                                                                       state.limits, limits_valid);
    if (!source_identity) return fail(std::move(source_identity.error()));
    const std::size_t* component =
        lookups_.component_occurrences.find(HashedTextPair(HashedText(body.body_id), page_key));
    if (component == nullptr || *component >= state.graph.component_occurrences.size()) {
      return fail(invariant_failed(kGraphProjectionPhase, "component terminal owner occurrence is absent"));
    }
    const std::string_view component_id = state.graph.component_occurrences[*component].id;
    const std::string_view owners[] = {page, component_id};
    auto id = identity::source::allocate_governed_graph_row_id(state, identity::StableIdentityKind::TerminalOccurrence,
                                                               kTerminalType, *source_identity, owners);
    if (!id) return fail(compiled_graph::named_by_page(state.graph, page, std::move(id.error())));
    if (auto appended = append_terminal(state, positions,
                                        {std::move(*id), page, component_id, "component_pin",
                                         terminal.pin_name, terminal.pin, {"logical_pin_unresolved"},
                                         std::move(*source_identity)});
        !appended) {
      return fail(std::move(appended.error()));
    }
    // The pin's own drawing, when its record names one, stands for this terminal.
    const std::string_view pin_uid = match->unique_id ? *match->unique_id : std::string_view();
    if (!pin_uid.empty()) {
      // The row just appended; the links touch no terminal row, so its id stays where it is.
      const std::size_t row = state.graph.terminal_occurrences.size() - 1;
      if (auto indexed = index_terminal_page_element(state, HashedTextPair(page_key, HashedText(pin_uid)), row);
          !indexed) {
        return fail(std::move(indexed.error()));
      }
      const std::string_view row_id = state.graph.terminal_occurrences[row].id;
      auto link = projection_parts::charge_graphical_artifact_link(state, page, kTerminalType, row_id, pin_uid);
      if (!link) return fail(std::move(link.error()));
      if (pin_links_.size() == pin_links_.capacity() &&
          !platform::try_reserve(pin_links_, std::max<std::size_t>(pin_links_.size() * 2, 16))) {
        return fail(projection_allocation("graphical_artifact_links", 1));
      }
      pin_links_.push_back({std::move(*link), page, row, pin_uid});
    }
  }

  for (const CompiledNetEndpoint& endpoint : net.endpoints) {
    const std::string_view role = endpoint.role;
    if (!port_like_role(role)) continue;
    const std::string_view a = endpoint.element_id.empty() ? endpoint.object_id.view() : endpoint.element_id.view();
    const std::string_view b = endpoint.object_id.empty() ? endpoint.element_id.view() : endpoint.object_id.view();
    // An endpoint that names one of its two ids only has that one looked up.
    const bool one_id = a.data() == b.data() && a.size() == b.size();
    if (aggregate_elements.contains(HashedTextPair(document_key, HashedText(a))) ||
        (!one_id && aggregate_elements.contains(HashedTextPair(document_key, HashedText(b))))) {
      continue;
    }
    if (role == "harness_entry") {
      if (harness_entries.empty() && !platform::try_reserve(harness_entries, net.endpoints.size())) {
        return fail(projection_allocation("harness_entry_terminal_ids", net.endpoints.size()));
      }
      if (!harness_entries.insert(b).second) continue;
    }
    if (b.empty()) return fail(graph_contract("semantic schematic endpoint requires source object identity"));
    json_output::GraphSourceIdentity source_identity;
    if (auto made = identity::source::assign_source_identity_from_pairs(source_identity,
                                                                        {{identity::source::kSourceUuidKey, b}});
        !made) {
      return fail(std::move(made.error()));
    }
    const std::string_view owners[] = {page};
    auto id = identity::source::allocate_governed_graph_row_id(state, identity::StableIdentityKind::TerminalOccurrence,
                                                               kTerminalType, source_identity, owners);
    // Two objects of one page with one UniqueID meet here: the refusal names the page's document.
    if (!id) return fail(compiled_graph::named_by_page(state.graph, page, std::move(id.error())));
    const bool sheet_entry = role == "sheet_entry";
    const std::initializer_list<std::string_view> entry_diagnostics = {"design_net_unresolved",
                                                                       "hierarchy_terminal_binding_unresolved"};
    const std::initializer_list<std::string_view> other_diagnostics = {"design_net_unresolved"};
    if (auto appended = append_terminal(state, positions,
                                        {std::move(*id), page, std::nullopt, role, endpoint.name, "",
                                         sheet_entry ? entry_diagnostics : other_diagnostics, std::move(source_identity)});
        !appended) {
      return fail(std::move(appended.error()));
    }
    if (const std::string_view owner = endpoint_drawing_owner(endpoint); !owner.empty()) {
      if (auto indexed = index_terminal_page_element(state, HashedTextPair(page_key, HashedText(owner)),
                                                     state.graph.terminal_occurrences.size() - 1);
          !indexed) {
        return fail(std::move(indexed.error()));
      }
    }
  }
  return positions;
}

DesignResult<void> GraphTerminalStage::project_local_net_drawing_links(
    GraphProjectionState& state, std::vector<projection_parts::LocalNetPlace> places,
    const TextPairSet& aggregate_elements,
    const projection_parts::LocalNetReferenceIndex& local_nets, projection_parts::LocalNetDrawings drawings) {
  // Every (page occurrence, element) drawn so far is linked once: the first link of a pair
  // stands, a later drawing of the same pair adds none. The walk first chooses its links, each
  // the next position after the links already made, then the list takes room for exactly those
  // and they are made in the walk's order; the table of drawn pairs finds a pair by its position
  // and holds no text.
  struct ChosenLink {
    std::string_view page;
    std::string_view target_type;
    std::string_view target;
    std::string_view element;
  };
  body_sources_ = std::vector<const SourceComponent*>();  // every terminal row is made
  // The links already made come first, then the pins' links, then the links chosen here.
  auto& links = state.graph.graphical_artifact_links;
  const std::size_t made = links.size();
  const std::size_t existing = made + pin_links_.size();
  std::vector<ChosenLink> chosen_links;
  const auto pair_at = [&](std::size_t p) {
    if (p < made) return TextPairView(links[p].page_occurrence_ref, links[p].element_id);
    if (p < existing) return TextPairView(pin_links_[p - made].page, pin_links_[p - made].pin_uid);
    return TextPairView(chosen_links[p - existing].page, chosen_links[p - existing].element);
  };
  const auto drawn_pair = [&](std::string_view page, std::string_view element) {
    return [&pair_at, page, element](std::size_t p) {
      const auto [drawn_page, drawn_element] = pair_at(p);
      return drawn_element == element && drawn_page == page;
    };
  };
  core::PositionSlots drawn;
  if (!platform::try_allocating([&] { drawn.reserve(existing); })) {
    return std::unexpected(projection_allocation("drawing_target_index", existing));
  }
  for (std::size_t p = 0; p < existing; ++p) {
    const auto [page, element] = pair_at(p);
    if (!drawn.try_insert(projection_parts::text_pair_slot_hash(page, element), p, drawn_pair(page, element))) {
      return std::unexpected(projection_allocation("drawing_target_index", 1));
    }
  }
  // Each walk below looks the same document, page and drawn element up in several tables:
  // every text is hashed once.
  const auto visit = [&](const HashedText& document, const HashedText& page, const json_output::GraphRowId* local_net,
                         const HashedText& element, const HashedText& owner_key) -> DesignResult<void> {
    const std::string_view owner = owner_key.text;
    if (state.component_owned_drawings.contains(HashedTextPair(document, owner_key))) return {};
    const bool element_is_owner = element.text.data() == owner.data() && element.text.size() == owner.size();
    std::pair<std::string_view, std::string_view> chosen;
    // An element that is its owner is looked up once.
    if ((!element_is_owner && aggregate_elements.contains(HashedTextPair(document, element))) ||
        aggregate_elements.contains(HashedTextPair(document, owner_key))) {
      chosen = {"sch.page_occurrence", page.text};
    } else if (local_net) {
      const auto terminal = terminal_for_page_element(state, HashedTextPair(page, owner_key));
      chosen = terminal ? std::pair{kTerminalType, *terminal}
                        : std::pair{std::string_view("sch.local_net_occurrence"), local_net->view()};
    } else {
      return {};
    }
    // The chosen link takes the next position; the table refiles only positions already listed.
    if (chosen_links.size() == chosen_links.capacity() &&
        !platform::try_reserve(chosen_links, std::max<std::size_t>(chosen_links.size() * 2, 16))) {
      return std::unexpected(projection_allocation("emitted_drawing_selectors", 1));
    }
    const std::uint64_t hash = projection_parts::text_pair_slot_hash(HashedTextPair(page, owner_key));
    const auto placed = drawn.try_insert(hash, existing + chosen_links.size(), drawn_pair(page.text, owner));
    if (!placed) return std::unexpected(projection_allocation("emitted_drawing_selectors", 1));
    if (!placed->second) return {};
    chosen_links.push_back({page.text, chosen.first, chosen.second, owner});
    return {};
  };
  // The local net rows were made by a walk over the same nets and pages, so their index is met
  // in order. The drawn members of each net are read from the list the walk over the nets'
  // elements made, which holds their texts' hashes, and the net's id, document and pages from
  // its place: the walk reads no net row nor member row, nor their texts.
  std::size_t next_local_net = 0;
  for (std::size_t n = 0; n < places.size(); ++n) {
    const projection_parts::LocalNetPlace& place = places[n];
    if (place.pages == nullptr) return std::unexpected(projection_parts::local_net_page_absent());
    const HashedText& document = place.document;
    // Read in place: the walk adds no page occurrence, local net or terminal row, so the views
    // it keeps of their texts stay where they are.
    for (const std::string& page_id : *place.pages) {
      const HashedText page(page_id);
      const std::size_t* local = local_nets.find_in_order(HashedTextPair(place.id, page), next_local_net);
      const json_output::GraphRowId* local_net = local == nullptr || *local >= state.graph.local_net_occurrences.size()
                                         ? nullptr
                                         : &state.graph.local_net_occurrences[*local].id;
      if (auto r = drawings.for_each_of_net(n, [&](const HashedText& element, const HashedText& owner) {
            return visit(document, page, local_net, element, owner);
          });
          !r) {
        return r;
      }
    }
  }
  drawn = {};
  drawings = {};
  places = std::vector<projection_parts::LocalNetPlace>();
  if (!platform::try_reserve(links, existing + chosen_links.size())) {
    return std::unexpected(projection_allocation("graphical_artifact_links", chosen_links.size()));
  }
  for (PinLink& pin : pin_links_) {
    if (auto linked = projection_parts::append_graphical_artifact_link(
            state, std::move(pin.id), pin.page, kTerminalType, state.graph.terminal_occurrences[pin.terminal].id,
            pin.pin_uid);
        !linked) {
      return linked;
    }
  }
  pin_links_ = std::vector<PinLink>();  // its room given back, not only its entries
  for (const ChosenLink& link : chosen_links) {
    if (auto linked = projection_parts::project_graphical_artifact_link(state, link.page, link.target_type, link.target,
                                                                        link.element);
        !linked) {
      return linked;
    }
  }
  return {};
}

}  // namespace norvex::design::internal::compiled_graph::projection
