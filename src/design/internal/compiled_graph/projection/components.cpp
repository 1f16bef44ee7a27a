/*
 * Turns the compile's component bodies into component occurrence rows of the graph and links each
 * row to the elements that draw it. project_component_occurrences first indexes the source
 * components by logical document and UID, then walks the bodies, finds each one's source component
 * and pages, and adds one row per page. As soon as a row is in the graph,
 * project_component_drawing picks the source records that show the body's part and display mode
 * and writes the links. Both work on the shared projection state, which must already hold the page
 * occurrences by physical document. An error ends the walk and nothing is rolled back.
 */
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fallible_alloc.hpp"
#include "design/internal/budget.hpp"
#include "design/internal/id_index.hpp"
#include "design/internal/last_copy_memo.hpp"
#include "design/internal/compiled_graph/projection/projection_steps.hpp"
#include "design/internal/compiled_graph/projection_parts/graphical_artifact_links.hpp"
#include "design/internal/compiled_graph/projection_parts/projection_budget.hpp"
#include "design/internal/identity/source/graph_source_identity.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::compiled_graph::projection {

namespace {

using projection_parts::kGraphProjectionPhase;
using projection_parts::projection_allocation;
using projection_parts::TextPairView;

// One text serves as the link target type, as the row type given to the id allocation and as part
// of the charged row size, so changing it changes ids and byte counts as well.
constexpr std::string_view kComponentOccurrence = "sch.component_occurrence";

// Whether an owned record draws this body: its part (when it names one) and display mode.
bool draws_body(const OwnedDrawingRecord& record, const SourceComponent& component) {
  if (record.drawing_class == DrawingClass::NeverBodyElement) return false;
  // A missing owner part, or one of zero or less, belongs to all parts. With current part 2,
  // records of owner part 2, 0 or none pass here and a record of part 1 is refused.
  if (record.owner_part_id && *record.owner_part_id > 0 && *record.owner_part_id != component.current_part_id) {
    return false;
  }
  // The display mode has no such wildcard: it must be equal. An empty element id is refused
  // because a link would have nothing to name.
  return record.owner_part_display_mode == component.display_mode && record.shows_content && !record.element_id.empty();
}

}  // namespace

// Runs once for each occurrence row, after that row is in the graph, and works in three steps:
// note the component's drawable elements, choose those that draw this body, then link them to the
// row. The component must be the source component of the same body, as its records are matched
// against its own current part and display mode.
DesignResult<void> project_component_drawing(ProjectionContext& context, const ComponentBody& body,
                                             const SourceComponent& component, std::string_view page_occurrence_id,
                                             std::string_view component_occurrence_id) {
  GraphProjectionState& state = context.state;
  const auto& records = component.owned_records;
  // This pass ignores part and display mode, so a line of a part that is not shown still counts as
  // owned by the component. The key holds the physical document, which keeps two realizations of
  // one sheet apart, and a body on several pages finds its entries already there.
  if (!platform::try_allocating([&] {
        state.component_owned_drawings.reserve(state.component_owned_drawings.size() + records.size());
        for (const OwnedDrawingRecord& record : records) {
          if (record.drawing_class != DrawingClass::Drawable || record.element_id.empty()) continue;
          if (!state.component_owned_drawings.contains(TextPairView(body.physical_document_id, record.element_id))) {
            state.component_owned_drawings.insert(TextPairView(body.physical_document_id, record.element_id));
          }
        }
      })) {
    return std::unexpected(projection_allocation("component_owned_drawing_elements", records.size()));
  }

  // Views of the records' element ids, which the source views keep, each charged as the copy
  // it once was; a repeated element is drawn once. Few records need no index to find repeats.
  std::vector<std::string_view>& chosen = context.drawn_elements;
  // The list is scratch room in the context, used again for each row. Clearing it drops the last
  // body's elements but keeps the allocation.
  chosen.clear();
  FirstIdIndex seen;
  constexpr std::size_t kScanned = 16;
  // Each record is considered in only one of the two walks below, so the list never outgrows the
  // record count and push_back stays within the room reserved here.
  if (!records.empty() && !platform::try_reserve(chosen, std::max<std::size_t>(records.size(), 4))) {
    return std::unexpected(projection_allocation("component_body_drawing_elements", records.size()));
  }
  // The way to look for repeats depends on the record count, which is fixed for the call, and not
  // on how many are chosen so far. The insert into the index below uses the same test; if the two
  // differed, repeats would be missed. With 16 records the list is scanned, with 17 the index is
  // asked.
  const auto repeated = [&](std::string_view element) {
    if (records.size() <= kScanned) return std::ranges::find(chosen, element) != chosen.end();
    return seen.contains(element);
  };
  // Drawable records first, then the records of other kinds that are not accessible.
  for (const bool drawable_walk : {true, false}) {
    for (const OwnedDrawingRecord& record : records) {
      const bool drawable = record.drawing_class == DrawingClass::Drawable;
      // A record that is neither drawable nor marked not accessible is passed over in both walks.
      // For a not accessible record A followed by a drawable B, the chosen order is B, A.
      if (drawable != drawable_walk || (!drawable && !record.not_accessible)) continue;
      if (!draws_body(record, component) || repeated(record.element_id)) continue;
      if (records.size() > kScanned &&
          !platform::try_allocating([&] { seen.insert(record.element_id, chosen.size()); })) {
        return std::unexpected(projection_allocation("component_body_drawing_element_index", records.size()));
      }
      // The charge comes after the repeat test, so a repeated element is paid for once, and before
      // the push, so nothing is kept that the budget refused.
      if (auto charged = projection_parts::charge_projection_string(state, {record.element_id}); !charged) {
        return platform::forward_error(charged);
      }
      chosen.push_back(record.element_id);
    }
  }
  // A body without a matching element is linked through its own UID, so its row still gets a link.
  if (chosen.empty()) {
    return projection_parts::project_graphical_artifact_link(state, page_occurrence_id, kComponentOccurrence,
                                                             component_occurrence_id, body.source_uid);
  }
  for (const std::string_view element : chosen) {
    if (auto linked = projection_parts::project_graphical_artifact_link(state, page_occurrence_id, kComponentOccurrence,
                                                                        component_occurrence_id, element);
        !linked) {
      return linked;
    }
  }
  return {};
}

// Returns the look-ups along with the rows it adds to the state. source_components holds pointers
// into the source views, so the views must outlive the result. component_occurrences leads from
// body id and page to a row's index in the graph, and bodies_by_page from page and UID to the
// body's position in the span.
DesignResult<ComponentLookups> project_component_occurrences(ProjectionContext& context,
                                                             std::span<const ComponentBody> bodies,
                                                             std::span<const ProjectionSourceView> sources) {
  GraphProjectionState& state = context.state;
  const auto fail = [](DesignError e) { return DesignResult<ComponentLookups>(std::unexpected(std::move(e))); };
  ComponentLookups lookups;
  // The compiled component count is only an estimate here, since the entries come from the source
  // components; each insertion below is therefore still checked for failure.
  if (!lookups.source_components.try_reserve(context.design->components.size())) {
    return fail(projection_allocation("source_component_uid_index", context.design->components.size()));
  }
  for (const auto& document : context.design->logical_documents) {
    // The sign is tested before the cast: as an unsigned value, -1 would be huge and the document
    // would be silently skipped as one without a source.
    if (document.ordinal < 0) return fail(invariant_failed(kGraphProjectionPhase, "logical document ordinal is negative"));
    // A document past the end of the sources adds no components, for example ordinal 2 with two
    // sources. A body with a UID that names it then fails below as unresolved.
    if (static_cast<std::uint64_t>(document.ordinal) >= sources.size()) continue;
    // The document's id is hashed once for all its components.
    const projection_parts::HashedText document_id(document.id);
    for (const SourceComponent& component : sources[document.ordinal].components) {
      if (component.uid.empty()) continue;
      const auto entered = lookups.source_components.try_emplace(
          projection_parts::HashedTextPair(document_id, projection_parts::HashedText(component.uid)), &component);
      if (!entered) return fail(projection_allocation("source_component_uid_index", 1));
      // A UID may recur in different logical documents, but twice in one would leave a body with
      // two possible sources, so it is refused.
      if (!entered->second) {
        return fail(graph_contract("duplicate component source UID in one logical document: " + document.id + ":" + component.uid.str()));
      }
    }
  }

  projection_parts::TextPairViewTable<bool> uniqueness;
  if (!lookups.component_occurrences.try_reserve(bodies.size())) {
    return fail(projection_allocation("component_occurrence_index", bodies.size()));
  }
  if (!lookups.bodies_by_page.try_reserve(bodies.size())) {
    return fail(projection_allocation("source_component_body_index", bodies.size()));
  }
  if (!uniqueness.try_reserve(bodies.size())) {
    return fail(projection_allocation("component_body_uniqueness_index", bodies.size()));
  }

  // The page occurrences of a body's physical document. The bodies of one document come in runs
  // naming it by one shared copy, so the document is looked up once for its run.
  const auto pages_of = [&](LastCopyMemo<const std::vector<std::string>*>& memo, const ComponentBody& body) {
    // A null result is remembered too, and means that the document has no page occurrence. The
    // counting walk and the row walk each bring their own memo.
    return memo.of(body.physical_document_id, [&](std::string_view document) -> const std::vector<std::string>* {
      const auto found = state.physical_page_occurrences.find(document);
      return found == state.physical_page_occurrences.end() ? nullptr : &found->second;
    });
  };

  // One row per page occurrence of each body's document at most: the list, kept to the end of the
  // compile, is sized once.
  projection_parts::ProjectionSize most(state.graph.component_occurrences.size());
  // Bodies without a UID are left out, as they get no row. Starting from an empty list, three
  // bodies on documents with 2, 2 and 1 pages give 5 rows.
  LastCopyMemo<const std::vector<std::string>*> counted_pages;
  for (const ComponentBody& body : bodies) {
    if (body.source_uid.empty()) continue;
    if (const std::vector<std::string>* pages = pages_of(counted_pages, body)) most.add(pages->size());
  }
  auto row_count = most.result();
  if (!row_count) return fail(std::move(row_count.error()));
  if (!platform::try_reserve(state.graph.component_occurrences, *row_count)) {
    return fail(projection_allocation("graph_component_occurrences", *row_count));
  }

  LastCopyMemo<const std::vector<std::string>*> body_pages;
  // Each body's uid is hashed once for its look-ups, and its documents' ids once for each run
  // of bodies naming them by one copy.
  LastCopyMemo<std::uint64_t> physical_hashes;
  // Physical and logical ids need separate memos: they are looked up in turn for each body, and
  // with one memo each would push out the other.
  LastCopyMemo<std::uint64_t> logical_hashes;
  const auto hashed = [](LastCopyMemo<std::uint64_t>& memo, std::string_view text) {
    return projection_parts::HashedText(text, memo.of(text, [](std::string_view t) { return core::hash_bytes(t); }));
  };
  for (std::size_t position = 0; position < bodies.size(); ++position) {
    const ComponentBody& body = bodies[position];
    if (body.source_uid.empty()) {
      // A body without a UID is reported and skipped instead of failing the compile. This comes
      // before the uniqueness test, so two such bodies are not taken for duplicates.
      if (auto pushed = projection_parts::add_projection_diagnostic(
              state, "missing_component_source_identity",
              "Component body was omitted from the compiled schematic graph because it has no stable source identity.",
              body.body_id);
          !pushed) {
        return fail(std::move(pushed.error()));
      }
      continue;
    }
    const projection_parts::HashedText uid(body.source_uid);
    // Uniqueness is judged per physical document: CU1 may appear in both D0 and D1 when one sheet
    // is realized twice, but a second CU1 in D0 is an error.
    const auto unique =
        uniqueness.try_emplace(projection_parts::HashedTextPair(hashed(physical_hashes, body.physical_document_id), uid), true);
    if (!unique) return fail(projection_allocation("component_body_uniqueness_index", 1));
    if (!unique->second) {
      return fail(graph_contract("duplicate component body source UID in one physical document: " + body.physical_document_id +
                                 ":" + body.source_uid));
    }
    // The source is sought by the logical document, so bodies in several realizations of one sheet
    // share a single source component.
    const SourceComponent* const* source = lookups.source_components.find(
        projection_parts::HashedTextPair(hashed(logical_hashes, body.logical_document_id), uid));
    if (source == nullptr) {
      return fail(graph_contract("compiled component body has unresolved source UID: " + body.logical_document_id + ":" +
                           body.source_uid));
    }
    const std::vector<std::string>* pages = pages_of(body_pages, body);
    // A body whose document has no page gets neither row nor diagnostic, though its UID has
    // already passed the checks above.
    if (pages == nullptr) continue;
    // Read in place: the component rows and their links add no page occurrence.
    for (const std::string& page : *pages) {
      // The row's source identity is made in the row, which is filled once its id and charge are made.
      json_output::GraphComponentOccurrence row;
      if (auto made = identity::source::assign_source_identity_from_pairs(
              row.source_identity, {{identity::source::kSourceUuidKey, body.source_uid}});
          !made) {
        return fail(std::move(made.error()));
      }
      // The source identity holds the UID alone and is the same on each page, so the page goes in
      // as owner of the id.
      const std::string_view owner[] = {page};
      auto id = identity::source::allocate_governed_graph_row_id(state, identity::StableIdentityKind::ComponentOccurrence,
                                                                 kComponentOccurrence, row.source_identity, owner);
      if (!id) return fail(std::move(id.error()));
      if (auto room = projection_parts::reserve_one_more(state.graph.component_occurrences, "graph_component_occurrences");
          !room) {
        return fail(std::move(room.error()));
      }
      projection_parts::ProjectionSize size;
      // These texts and the source identity are what the row is charged for. The recount in
      // finishing.cpp compares the charges with the kept strings, so a text field added to the row
      // must be added here as well.
      size.text(kComponentOccurrence).text(*id).text(page).text(body.source_designator).text(body.physical_designator).text(
          body.display_designator);
      if (auto charged = projection_parts::charge_graph_row(state, size, row.source_identity); !charged) {
        return fail(std::move(charged.error()));
      }
      const projection_parts::HashedTextPair page_uid(projection_parts::HashedText(page), uid);
      // The earlier test covers one physical document. This one covers the page itself, such as a
      // page reached from two documents or listed twice for one.
      if (lookups.bodies_by_page.contains(page_uid)) {
        return fail(graph_contract("duplicate component source UID in one realized page: " + page + ":" + body.source_uid));
      }
      FieldCopier copy(kGraphProjectionPhase);
      row.id = *id;  // held in the row, so nothing to refuse
      auto page_ref = state.page_refs.share(page);
      if (!page_ref) return fail(projection_allocation("component_page_ref", 1));
      row.page_occurrence_ref = std::move(*page_ref);
      copy(row.source_designator, body.source_designator, "component_source_designator");
      copy(row.physical_designator, body.physical_designator, "component_physical_designator");
      copy(row.display_designator, body.display_designator, "component_display_designator");
      if (!copy.result()) return fail(copy.result().error());
      // Part numbers below 1 become unit 1: 0 gives 1, while 2 stays 2.
      row.unit = body.part_number < 1 ? 1 : body.part_number;
      row.body_style = body.display_mode;
      // The size before the push is the new row's index: with 4 rows present, the new one is at 4.
      const std::size_t occurrence = state.graph.component_occurrences.size();
      state.graph.component_occurrences.push_back(std::move(row));
      if (!lookups.component_occurrences.try_emplace(TextPairView(body.body_id, page), occurrence) ||
          !lookups.bodies_by_page.try_emplace(page_uid, position)) {
        return fail(projection_allocation("component_occurrence_index", 1));
      }
      // The row has been moved into the graph by now, so its id is taken from the local copy.
      if (auto drawn = project_component_drawing(context, body, **source, page, *id); !drawn) {
        return fail(std::move(drawn.error()));
      }
    }
  }
  return lookups;
}

}  // namespace norvex::design::internal::compiled_graph::projection
