/*
 * Turns a compiled schematic graph into the rows of the realized schematic, tying each page, body
 * and contact to its source evidence. The entry point checks the graph and page contexts, then
 * `realize_drawn_rows` fills a `RealizationState` with look-ups and realizes pages, bodies and
 * contacts through it, in that order. The state ends there; the islands and hierarchy links are
 * built afterwards from the contacts and from two side vectors filled alongside them. Issues
 * gather in one list in a fixed order: the source graph's, the pin states', the contacts', then
 * the links'. A failed step returns its error at once, and the partly filled schematic is dropped.
 */
#include "design/internal/compilation/native/schematic_realization.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/position_slots.hpp"
#include "core/stage_probe.hpp"
#include "design/internal/allocation_site.hpp"
#include "design/internal/compilation/native/native_reserve.hpp"
#include "design/internal/compilation/native/known_components.hpp"
#include "design/internal/compilation/native/local_islands.hpp"
#include "design/internal/compilation/native/pin_graphical_identities.hpp"
#include "design/internal/compilation/native/realization_state.hpp"
#include "design/internal/compilation/native/row_texts.hpp"
#include "design/internal/id_index.hpp"
#include "core/seeded_hash.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::compilation {

namespace {

namespace jo = json_output;
using compile_errors::NativeCompilationError;
using compile_errors::NativeCompilationResult;

using PhysicalIndex = std::map<std::string_view, const PhysicalDocumentRow*, std::less<>>;

// Fills `state.pin_states`, one entry per distinct document path. It must run before
// `build_realized_contexts`, which stores pointers to these entries; a `std::map` keeps its
// entries in place while others are added.
NativeCompilationResult<void> build_pin_states(RealizationState& state) {
  const NativeCompilationContext& context = *state.context;
  auto views = source_views_of_documents(context);
  if (!views) return platform::forward_error(views);
  for (std::size_t i = 0; i < context.logical_documents.size(); ++i) {
    const std::string& path = context.logical_documents[i].document_path;
    // Every row of one path reads the view of its first row: a later row would build the same
    // state again.
    if (state.pin_states.contains(path)) continue;
    // The views run parallel to `logical_documents`, so the view at `i` belongs to the path at
    // `i`, also when earlier rows were skipped as repeats.
    const SourceViewRecords& view = *(*views)[i];
    // Checked before either way of getting the state, because building one dereferences the
    // document.
    if (view.document == nullptr) return std::unexpected(selection_failure("logical source handle unavailable"));
    // The state the context built beside the view's records is taken (under the same limits);
    // a view without one, or read a second time, has its state built here.
    auto pins = view.pin_state.state ? std::move(*std::exchange(view.pin_state.state, std::nullopt))
                                     : build_pin_graphical_identities(*view.document, view.ignore, state.limits);
    // A failure held beside the view surfaces here just as one from building the state now does:
    // both arrive as the same result type and leave as an input error.
    if (!pins) return std::unexpected(NativeCompilationError{NativeCompilationError::Input{std::move(pins.error())}});
    state.pin_states.emplace(path, std::move(*pins));
  }
  return {};
}

// A page's id is shared through `texts`, so that the islands, which name their pages through it
// too, hold the page's own copy.
NativeCompilationResult<void> build_realized_contexts(RealizationState& state, const PhysicalIndex& physical,
                                                      const compiled_graph::CompiledSchematicGraph& graph,
                                                      core::SharedTextTable& texts) {
  // The map's keys are views of these rows' own `page_occurrence_ref`, and each page points at its
  // physical document row, so the context's rows must stay in place as long as the state lives.
  for (const auto& page : *state.context->realized_page_contexts) {
    const auto document = physical.find(page.physical_document_id);
    if (document == physical.end()) return std::unexpected(selection_failure("retained page physical owner unavailable"));
    const std::string& path = document->second->document_path;
    // A path with no pin state or no owner is not refused at this point; the page gets a null
    // pointer instead, and code that reads `pins` or `owner_document` must allow for that.
    const auto pins = state.pin_states.find(path);
    const auto owner = state.context->document_owners.find(path);
    RealizedPage realized{document->second, row_text(texts, page.page_occurrence_ref),
                          pins == state.pin_states.end() ? nullptr : &pins->second,
                          owner == state.context->document_owners.end() ? nullptr : &owner->second,
                          TargetsByClaim::claim_context_hash(document->second->id)};
    // `emplace` keeps the entry already there and reports false, so a second context for one page
    // id ends the realization instead of quietly replacing the first.
    if (!state.realized_contexts.emplace(page.page_occurrence_ref, std::move(realized)).second) {
      return std::unexpected(selection_failure("duplicate realized page producer context"));
    }
  }
  // Equal counts alone would not do: contexts for A and B against graph pages A and C agree at
  // two, but C has no context and clears `matches`, which also stops the loop.
  bool matches = state.realized_contexts.size() == graph.page_occurrences.size();
  for (std::size_t i = 0; matches && i < graph.page_occurrences.size(); ++i) {
    matches = state.realized_contexts.contains(graph.page_occurrences[i].id);
  }
  if (!matches) return std::unexpected(selection_failure("realized context contradicts compiled graph pages"));
  return {};
}

// Gives one row per page occurrence of the graph, in graph order, joining the page's context, its
// metadata row and the hierarchy occurrence that has its unit as child. The state's indexes must
// be complete, since both the page and its parent are looked up in them.
NativeCompilationResult<std::vector<jo::SchematicPage>> realize_pages(const RealizationState& state,
                                                                      const compiled_graph::CompiledSchematicGraph& graph) {
  const NativeCompilationContext& context = *state.context;
  if (context.physical_page_metadata == nullptr) {
    return std::unexpected(selection_failure("physical page metadata unavailable"));
  }
  std::unordered_map<std::string_view, const jo::PhysicalPageMetadata*, core::StringHash, std::equal_to<>> metadata;
  // When two metadata rows name one page, the later one counts.
  for (const auto& row : *context.physical_page_metadata) metadata.insert_or_assign(row.page_occurrence_ref, &row);
  std::unordered_map<std::string_view, std::vector<const jo::GraphHierarchyOccurrence*>, core::StringHash, std::equal_to<>>
      parents;
  // Grouped by child unit rather than by page, so several pages of one unit find the same parent.
  // Each list keeps graph order, which makes its front the first occurrence in the graph.
  for (const auto& h : graph.hierarchy_occurrences) parents[h.child_unit_occurrence_ref].push_back(&h);

  std::vector<jo::SchematicPage> pages;
  if (auto reserved = reserve_native_rows(pages, graph.page_occurrences.size(), "schematic_realization",
                                          "schematic_pages");
      !reserved) {
    return platform::forward_error(reserved);
  }
  for (const jo::GraphPageOccurrence& page : graph.page_occurrences) {
    auto realized = realized_page(state, page.id);
    if (!realized) return platform::forward_error(realized);
    const PhysicalDocumentRow* physical = (*realized)->physical;
    const auto row = metadata.find(page.id);
    if (row == metadata.end()) return std::unexpected(selection_failure("realized page metadata row unavailable"));
    // Stays empty for a page whose unit is nobody's child, which is how a top page is told from a
    // nested one.
    std::optional<jo::PageParent> parent;
    if (const auto list = parents.find(page.unit_occurrence_ref); list != parents.end() && !list->second.empty()) {
      const jo::GraphHierarchyOccurrence& h = *list->second.front();
      auto parent_page = realized_page(state, h.parent_page_occurrence_ref);
      if (!parent_page) return platform::forward_error(parent_page);
      // The sheet symbol is sought on the parent's page, where it is drawn, not on the child's. An
      // identity without a string UniqueID gives an empty text here. A symbol that is ambiguous or
      // not retained is still a result and goes into the page's parent as such; only a failed
      // look-up ends the realization.
      auto symbol = select_retained_source_by_uid(state, **parent_page, jo::SchematicObjectKind::SheetSymbol,
                                                  source_uuid_member(h.source_identity));
      if (!symbol) return platform::forward_error(symbol);
      parent = jo::PageParent{(*parent_page)->id, std::move(*symbol)};
      // Tested after the first parent has been resolved, so if that look-up fails its error is the
      // one reported, even for a unit with two parents.
      if (list->second.size() > 1) {
        return std::unexpected(selection_failure("realized page has several hierarchy parents"));
      }
    }
    // Here a missing owner does end the realization, as an invariant failure, because the page row
    // needs the path itself and not just a pointer that may be null.
    const auto owner = context.document_owners.find(physical->document_path);
    if (owner == context.document_owners.end()) {
      return std::unexpected(NativeCompilationError{NativeCompilationError::Input{
          invariant_failed("schematic_realization", "realized page document has no owner document path")}});
    }
    const jo::NativePageAttributes& numbering = *row->second;
    pages.push_back(jo::SchematicPage{(*realized)->id, owner->second, physical->id, page.display_name, page.sheet_number,
                                      page.instance_order, std::move(parent), numbering});
  }
  return pages;
}

// The contacts that the hierarchy's terminal bindings name, by id, the first contact of an id
// counting: the ids named are entered in a small index, and each contact's id is read in its
// terminal's row, where it stands in place, rather than through its own copy. Empty when a
// contact's terminal is not known.
void index_named_contacts(const compiled_graph::CompiledSchematicGraph& graph,
                          std::span<const std::uint32_t> contact_terminals, FirstIdIndex& named,
                          std::vector<std::size_t>& first_contact) {
  // Marks a named id that no contact carries. As the largest position it is never below the number
  // of contacts, which is the test `contact_named` applies.
  constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
  for (const jo::GraphHierarchyTerminalBinding& b : graph.hierarchy_terminal_bindings) {
    for (const std::string_view id : {std::string_view(b.parent_terminal_occurrence_ref),
                                      std::string_view(b.child_terminal_occurrence_ref)}) {
      // Each new id gets the next free position, so the ids are numbered without gaps and can
      // index `first_contact`. Bindings (P, C) and (P, D) give P 0, C 1 and D 2, and the second P
      // adds nothing. The hash is taken once for both the look-up and the entry.
      const std::uint64_t hash = FirstIdIndex::hash_of(id);
      if (!named.find(id, hash)) named.insert(id, named.size(), hash);
    }
  }
  first_contact.assign(named.size(), kNone);
  // Without bindings there is nothing to match, and the walk over all contacts is saved.
  if (named.size() == 0) return;
  for (std::size_t c = 0; c < contact_terminals.size(); ++c) {
    // `contact_terminals[c]` is a position among the graph's terminals: with {4, 7}, contact 1 is
    // matched by the id of terminal 7. The vector must therefore stay in step with the contacts.
    const auto at = named.find(graph.terminal_occurrences[contact_terminals[c]].id.view());
    if (at && first_contact[*at] == kNone) first_contact[*at] = c;
  }
}

NativeCompilationResult<std::vector<jo::HierarchyContactLink>> hierarchy_links(
    const compiled_graph::CompiledSchematicGraph& graph, const std::vector<jo::SchematicContact>& contacts,
    std::span<const std::uint32_t> contact_terminals, std::vector<jo::LocalIssue>& issues) {
  // The contacts by id, the first of an id counting. A link names its contacts by their own
  // copies of their ids. With each contact's terminal known, only the ids the bindings name are
  // indexed; otherwise every contact is, by its own id.
  const bool by_terminals = contact_terminals.size() == contacts.size();
  // What a position found in `by_id` means depends on `by_terminals`: a place in `first_contact`
  // when it is true, a place in `contacts` itself when it is false. `contact_named` hides the
  // difference. The second way serves when `contact_terminals` was left empty although there are
  // contacts.
  FirstIdIndex by_id;
  std::vector<std::size_t> first_contact;
  if (auto built = build_native_rows(
          [&] {
            if (by_terminals) {
              index_named_contacts(graph, contact_terminals, by_id, first_contact);
            } else {
              by_id = FirstIdIndex(contacts, [](const jo::SchematicContact& c) -> const core::SharedText& { return c.id; });
            }
          },
          contacts.size(), "schematic_realization", "hierarchy_contact_ids");
      !built) {
    return platform::forward_error(built);
  }
  // Returns the contact's own copy of its id, or null for an id that no contact has. The pointer
  // leads into `contacts`, which must not change while links are being built.
  const auto contact_named = [&](std::string_view id) -> const core::SharedText* {
    const auto at = by_id.find(id);
    if (!at) return nullptr;
    if (!by_terminals) return &contacts[*at].id;
    return first_contact[*at] < contacts.size() ? &contacts[first_contact[*at]].id : nullptr;
  };
  // Each link once, where its first binding stands: the table holds positions into `links`.
  core::PositionSlots linked;
  // The hash only narrows the search; `is_link` compares both ids, so two different pairs with one
  // hash remain two links.
  const auto pair_hash = [](std::string_view parent, std::string_view child) {
    const std::uint64_t words[2] = {core::hash_bytes(parent), core::hash_bytes(child)};
    return core::spread_hash(core::hash_words(words));
  };
  std::vector<jo::HierarchyContactLink> links;
  for (const jo::GraphHierarchyTerminalBinding& b : graph.hierarchy_terminal_bindings) {
    const std::string_view parent = b.parent_terminal_occurrence_ref;
    const std::string_view child = b.child_terminal_occurrence_ref;
    const core::SharedText* parent_contact = contact_named(parent);
    const core::SharedText* child_contact = contact_named(child);
    // One missing end is enough to drop the link and record an issue. This comes before the check
    // for repeats, so a binding that occurs twice with a missing contact gives two issues.
    if (parent_contact == nullptr || child_contact == nullptr) {
      issues.push_back(jo::LocalIssue{std::nullopt, std::string(kOutsideInterfaceInventory)});
      continue;
    }
    const auto is_link = [&](std::size_t i) {
      return links[i].parent_contact_ref == parent && links[i].child_contact_ref == child;
    };
    const std::uint64_t hash = pair_hash(parent, child);
    // For bindings (P, C), (P, C), (P, D) the second finds position 0 and is skipped, leaving two
    // links.
    if (linked.find(hash, is_link)) continue;
    links.push_back({*parent_contact, *child_contact});
    // Entered only after the link is pushed: the table holds just the position, and `is_link`
    // reads `links` at it.
    linked.insert(hash, links.size() - 1, is_link);
  }
  return links;
}

// The documents' pin identity states and the look-ups the rows are realized through.
NativeCompilationResult<void> build_indexes(RealizationState& state, const jo::DesignSource& source,
                                            const compiled_graph::CompiledSchematicGraph& graph, core::SharedTextTable& texts) {
  // The order matters: the page contexts come last because they need `physical` and point into the
  // finished pin states. `physical` itself may end with this call, since the pages keep the
  // addresses of the context's rows and not of the map's entries.
  const NativeCompilationContext& context = *state.context;
  PhysicalIndex physical;
  // Of two physical documents with one id, the later is the one the pages are tied to.
  for (const auto& document : context.physical_documents) physical.insert_or_assign(document.id, &document);
  if (auto built = build_pin_states(state); !built) return platform::forward_error(built);
  if (auto built = state.retained_sources.try_build(context.source_selectors, "schematic_realization",
                                                    "retained_sources");
      !built) {
    return platform::forward_error(built);
  }
  // The index keeps a span over these bindings, so `source` has to outlive the state.
  state.canonical_targets.build(source.schematic_graph.source_bindings);
  return build_realized_contexts(state, physical, graph, texts);
}

}  // namespace

NativeCompilationResult<jo::CompilationSchematic> realize_native_schematic(const NativeCompilationContext& context,
                                                                          const jo::DesignSource& source) {
  core::SharedTextTable texts;
  return realize_native_schematic(context, source, texts);
}

namespace {

// The pages, bodies and contacts, realized through look-ups that nothing after them reads: they
// are let go with the state when this returns, before the islands are built beside the contacts.
NativeCompilationResult<void> realize_drawn_rows(const NativeCompilationContext& context, const jo::DesignSource& source,
                                                 const compiled_graph::CompiledSchematicGraph& graph,
                                                 core::SharedTextTable& texts, jo::CompilationSchematic& schematic,
                                                 std::vector<std::uint32_t>& contact_terminals,
                                                 std::vector<core::SharedText>& contact_ids) {
  // Local to this function on purpose: the rows moved into `schematic` are all that is needed
  // later, while the pointers and views in the state are only good inside this call.
  RealizationState state;
  state.context = &context;
  state.limits = context.design_limits;

  // The stages are the bench's figures of where a realization's time and memory go.
  auto indexed = core::run_stage("realization_indexes", [&] { return build_indexes(state, source, graph, texts); });
  if (!indexed) return platform::forward_error(indexed);

  auto pages = core::run_stage("realized_pages", [&] { return realize_pages(state, graph); });
  if (!pages) return platform::forward_error(pages);
  schematic.pages = std::move(*pages);
  // Takes the state as non-const because it records each body's component there. The contacts have
  // to follow, as `drawn_body` finds a component occurrence's body through those records.
  auto bodies = core::run_stage("realized_bodies", [&] { return realize_drawn_bodies(state, graph); });
  if (!bodies) return platform::forward_error(bodies);
  schematic.bodies = std::move(*bodies);

  // An assignment, which replaces the whole list, so it must stand before the steps that append to
  // it.
  schematic.issues = source.schematic_graph.issues;
  // The map is walked in path order, so the issues of the documents come out the same whatever
  // order the documents were loaded in.
  for (const auto& [path, pins] : state.pin_states) {
    schematic.issues.insert(schematic.issues.end(), pins.issues.begin(), pins.issues.end());
  }
  auto contacts = core::run_stage("realized_contacts", [&] {
    return realize_contacts(state, graph, schematic.issues, texts, contact_terminals, contact_ids);
  });
  if (!contacts) return platform::forward_error(contacts);
  schematic.contacts = std::move(*contacts);
  return {};
}

}  // namespace

NativeCompilationResult<jo::CompilationSchematic> realize_native_schematic(const NativeCompilationContext& context,
                                                                          const jo::DesignSource& source,
                                                                          core::SharedTextTable& texts) {
  // Both pointers are dereferenced without a further test while the state is built. The page
  // metadata pointer is tested later, in `realize_pages`.
  if (context.compiled_graph == nullptr) return std::unexpected(selection_failure("compiled graph unavailable"));
  if (context.realized_page_contexts == nullptr) {
    return std::unexpected(selection_failure("realized page producer context unavailable"));
  }
  const compiled_graph::CompiledSchematicGraph& graph = *context.compiled_graph;
  jo::CompilationSchematic schematic;
  // The position of each contact's terminal in the graph, for the hierarchy's links.
  std::vector<std::uint32_t> contact_terminals;
  // A copy of each contact's id for the islands, taken from here.
  std::vector<core::SharedText> contact_ids;
  if (auto drawn = realize_drawn_rows(context, source, graph, texts, schematic, contact_terminals, contact_ids);
      !drawn) {
    return platform::forward_error(drawn);
  }

  // The scope is a local of this function, so it stays open past the islands and covers the
  // hierarchy links too.
  const core::StageScope islands_stage("realized_islands");
  if (auto built = build_native_rows(
          [&] {
            // `contact_ids` is handed over for the islands to take, so nothing after this reads
            // it; the links use the ids held in the contacts.
            schematic.local_islands =
                realize_local_islands(context.compiled_nets, context.canonical_net_proofs, graph, schematic.contacts, texts,
                                      contact_terminals, contact_ids);
          },
          graph.local_net_occurrences.size(), "schematic_realization", "local_islands");
      !built) {
    return platform::forward_error(built);
  }
  // Relies on `schematic.contacts` still having the order in which `contact_terminals` was filled.
  // Reordering or removing contacts before this call would tie links to the wrong ones.
  auto links = hierarchy_links(graph, schematic.contacts, contact_terminals, schematic.issues);
  if (!links) return platform::forward_error(links);
  schematic.hierarchy_links = std::move(*links);
  return schematic;
}

}  // namespace norvex::design::internal::compilation
