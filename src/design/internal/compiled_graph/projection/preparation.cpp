/*
 * Builds the opening part of the compiled schematic graph: it checks limits, realizes the physical
 * pages, indexes the design's documents and diagnostics, and appends definition, occurrence and
 * hierarchy rows to one shared projection state. Definitions must be projected before occurrences,
 * because an occurrence finds its definition ids through the two maps keyed by logical document
 * id. The occurrence step in turn returns the map of unit ids that the hierarchy step takes. A row
 * goes through a fixed sequence: ids are allocated, room is reserved, its strings are charged, its
 * fields are copied and it is pushed. The first failure ends the run and is returned as an error,
 * with no rollback of rows already pushed.
 */
#include "design/internal/compiled_graph/projection/preparation.hpp"

#include <new>
#include <string>

#include "platform/fallible_alloc.hpp"
#include "core/unicode_text.hpp"
#include "design/internal/budget.hpp"
#include "design/model.hpp"
#include "design/internal/compiled_graph/projection_parts/hierarchy_occurrences.hpp"
#include "design/internal/compiled_graph/projection_parts/projection_budget.hpp"
#include "design/internal/identity/source/graph_source_identity.hpp"
#include "design/internal/project/design_limits.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::compiled_graph::projection {

namespace {

using identity::StableIdentityKind;
using identity::source::allocate_governed_graph_row_id;
using identity::source::kSourcePathKey;
using identity::source::source_identity_from_pairs;
using projection_parts::charge_graph_row;
using projection_parts::join_projection_string;
using projection_parts::kGraphProjectionPhase;
using projection_parts::projection_allocation;
using projection_parts::ProjectionSize;
using projection_parts::reserve_one_more;

// Each name is used twice for a row, once in the request for its id and once in the string size
// charged for it, so the two uses must keep naming the same constant.
constexpr std::string_view kUnitDefinition = "sch.unit_definition";
constexpr std::string_view kPageDefinition = "sch.page_definition";
constexpr std::string_view kUnitOccurrence = "sch.unit_occurrence";
constexpr std::string_view kPageOccurrence = "sch.page_occurrence";

// Makes room up front so that a shortage comes back as an error naming the resource. The count is
// an upper bound on the keys: repeated ids simply leave some of the room unused.
template <class Map>
DesignResult<void> reserve_index(Map& map, std::uint64_t count, std::string_view resource) {
  if (!platform::try_reserve(map, count)) return std::unexpected(projection_allocation(resource, count));
  return {};
}

// Copies the key and moves the value in under the allocation guard, so that running out of memory
// becomes an error result. A key already present has its value replaced. The size reported on
// failure is the key's length in bytes, not the number of entries.
template <class Map, class Value>
DesignResult<void> put(Map& map, std::string_view key, Value value, std::string_view resource) {
  if (!platform::try_allocating([&] {
    map.insert_or_assign(std::string(key), std::move(value));
  })) {
    return std::unexpected(projection_allocation(resource, key.size()));
  }
  return {};
}

}  // namespace

// Documents that resolve to the same path share one pair of rows, which by_path remembers. For
// example, three documents with the paths a, b and a push two unit rows and two page rows, while
// each index still receives three entries, the first and third holding the same ids.
DesignResult<void> project_unit_and_page_definitions(ProjectionContext& context, TextMap<std::string>& unit_index,
                                                     TextMap<std::string>& page_index) {
  GraphProjectionState& state = context.state;
  const auto& documents = context.design->logical_documents;
  TextMap<std::pair<std::string, std::string>> by_path;
  if (auto r = reserve_index(by_path, documents.size(), "definition_source_path_index"); !r) return r;
  for (const auto& document : documents) {
    // Without a source path the file name stands in, so two documents that both lack one and have
    // the same file name end up sharing a definition.
    auto path = join_projection_string(state, {document.source_path.empty() ? document.file_name : document.source_path},
                                       true, "logical_source_path");
    if (!path) return platform::forward_error(path);
    // Looked up before any id is requested, so a repeated path adds only index entries and neither
    // allocates ids nor pushes rows again.
    if (const auto known = by_path.find(*path); known != by_path.end()) {
      if (auto r = put(unit_index, document.id, known->second.first, "unit_definition_logical_key"); !r) return r;
      if (auto r = put(page_index, document.id, known->second.second, "page_definition_logical_key"); !r) return r;
      continue;
    }
    // The unit and the page are identified by the same path. Their id requests differ in kind and
    // in the owner, which is the unit's id for the page and empty for the unit.
    auto source_identity = source_identity_from_pairs({{kSourcePathKey, *path}});
    if (!source_identity) return platform::forward_error(source_identity);
    auto unit_id = allocate_governed_graph_row_id(state, StableIdentityKind::UnitDefinition, kUnitDefinition,
                                                  *source_identity, {});
    if (!unit_id) return platform::forward_error(unit_id);
    // This is a view into unit_id, so that string must stay unmoved until the page id has been
    // allocated.
    const std::string_view owner[] = {*unit_id};
    auto page_id = allocate_governed_graph_row_id(state, StableIdentityKind::PageDefinition, kPageDefinition,
                                                  *source_identity, owner);
    if (!page_id) return platform::forward_error(page_id);

    // Room is taken before the row is charged or built, which leaves the push_back at the end with
    // a slot ready.
    if (auto room = reserve_one_more(state.graph.unit_definitions, "graph_unit_definitions"); !room) return room;
    ProjectionSize unit_size;
    // Counts the strings the row is about to hold, including the page id that goes into its
    // one-element reference list. The source identity is handed to the charge separately.
    unit_size.text(kUnitDefinition).text(*unit_id).text(document.file_name).text(*page_id);
    if (auto charged = charge_graph_row(state, unit_size, *source_identity); !charged) return charged;
    json_output::GraphUnitDefinition unit;
    // One copier serves both rows of this document. Its result is read after a group of copies,
    // and must be read before the row is pushed so that a half-filled row never reaches the graph.
    FieldCopier copy(kGraphProjectionPhase);
    unit.id = *unit_id;  // held in the row, so nothing to refuse
    copy(unit.display_name, document.file_name, "unit_definition_display_name");
    if (!copy.result()) return copy.result();
    auto refs = projection_parts::try_single_string_list(*page_id, "unit_definition_page_refs");
    if (!refs) return platform::forward_error(refs);
    unit.page_definition_refs = std::move(*refs);
    // Copied rather than moved, because the page row below still needs the identity and is the one
    // that takes it over.
    unit.source_identity = *source_identity;
    state.graph.unit_definitions.push_back(std::move(unit));

    if (auto room = reserve_one_more(state.graph.page_definitions, "graph_page_definitions"); !room) return room;
    ProjectionSize page_size;
    page_size.text(kPageDefinition).text(*page_id).text(*unit_id).text(document.file_name);
    if (auto charged = charge_graph_row(state, page_size, *source_identity); !charged) return charged;
    json_output::GraphPageDefinition page;
    page.id = *page_id;  // held in the row, so nothing to refuse
    copy(page.unit_definition_ref, *unit_id, "page_definition_unit_ref");
    copy(page.display_name, document.file_name, "page_definition_display_name");
    if (!copy.result()) return copy.result();
    page.source_identity = std::move(*source_identity);
    state.graph.page_definitions.push_back(std::move(page));

    if (auto r = put(unit_index, document.id, *unit_id, "unit_definition_logical_key"); !r) return r;
    if (auto r = put(page_index, document.id, *page_id, "page_definition_logical_key"); !r) return r;
    // The ids are moved only here, after both indexes have taken their copies; placed any earlier,
    // this step would leave the indexes with moved-from strings. The entry is what lets a later
    // document with the same path reuse this pair.
    if (auto r = put(by_path, *path, std::pair{std::move(*unit_id), std::move(*page_id)}, "definition_source_path_index");
        !r) {
      return r;
    }
  }
  return {};
}

// Reads the realized occurrences, the physical document index and the two definition indexes, so
// all of them must be filled before the call. A physical document realized twice yields two unit
// and two page occurrences, each pair with ids from its own key but with the same definition
// references.
DesignResult<TextMap<std::string>> project_unit_and_page_occurrences(ProjectionContext& context,
                                                                     const TextMap<std::string>& unit_index,
                                                                     const TextMap<std::string>& page_index) {
  GraphProjectionState& state = context.state;
  // Consulted only to tell whether a logical document id exists. Its values point into the
  // design's rows and own nothing.
  TextMap<const compiled_design::CompiledLogicalDocumentRow*> logical;
  if (auto r = reserve_index(logical, context.design->logical_documents.size(), "logical_document_index"); !r) {
    return platform::forward_error(r);
  }
  for (const auto& document : context.design->logical_documents) logical.try_emplace(document.id, &document);
  TextMap<std::string> unit_keys;
  if (auto r = reserve_index(unit_keys, context.occurrences.size(), "unit_occurrence_key_index"); !r) {
    return platform::forward_error(r);
  }
  // Carries an error out of steps whose success type differs from the map returned here.
  const auto fail = [](DesignError e) { return DesignResult<TextMap<std::string>>(std::unexpected(std::move(e))); };

  for (const PhysicalPageOccurrence& occurrence : context.occurrences) {
    // The row is fetched again through its id instead of being used directly from the occurrence,
    // so the fields below come from the row the index holds, which is the first one when an id
    // repeats.
    const auto physical = context.physical_documents.find(occurrence.document->id);
    if (physical == context.physical_documents.end()) {
      return fail(invariant_failed(kGraphProjectionPhase, "realized occurrence physical document is absent"));
    }
    const compiled_design::CompiledPhysicalDocumentRow& document = *physical->second;
    if (!logical.contains(document.logical_document_id)) {
      return fail(invariant_failed(kGraphProjectionPhase, "physical document logical owner is absent"));
    }
    const auto unit_definition = unit_index.find(document.logical_document_id);
    const auto page_definition = page_index.find(document.logical_document_id);
    if (unit_definition == unit_index.end() || page_definition == page_index.end()) {
      return fail(invariant_failed(kGraphProjectionPhase, "logical document has no unit or page definition"));
    }
    // An absent sheet number becomes empty text in the page row. The realized page context further
    // down keeps the difference, since its sheet number stays optional.
    const std::string_view sheet_number = document.sheet_number ? std::string_view(*document.sheet_number) : "";
    // The occurrence key, not the path: pages that share a path (sheet symbols copied with
    // their unique ids) are told apart by their keys, and a key equals its path otherwise.
    const std::string_view path = core::trim_unicode_white_space(occurrence.occurrence_key);
    // A key made only of white space is refused as well. The trimmed text serves the ceilings and
    // the identity; the maps filled at the end of the loop use the key untrimmed.
    if (path.empty()) {
      return fail(DesignError{DesignError::Contract{
          kIdentityNamespace, "compiled schematic unit occurrence requires a physical instance path"}});
    }
    if (auto valid = project::validate_design_limits(state.limits); !valid) return fail(std::move(valid.error()));
    // The path alone against both ceilings; it is counted nowhere else.
    std::uint64_t alone = 0;
    if (auto checked = GeneratedTexts{alone, state.limits.generated_string_bytes,
                                      state.limits.total_generated_string_bytes, {"graph_identity", "graph_identity"}}
                           .charge(path.size());
        !checked) {
      return fail(std::move(checked.error()));
    }
    auto source_identity = source_identity_from_pairs({{kSourcePathKey, path}});
    if (!source_identity) return fail(std::move(source_identity.error()));
    auto unit_id = allocate_governed_graph_row_id(state, StableIdentityKind::UnitOccurrence, kUnitOccurrence,
                                                  *source_identity, {});
    if (!unit_id) return fail(std::move(unit_id.error()));
    const std::string_view owner[] = {*unit_id};
    auto page_id = allocate_governed_graph_row_id(state, StableIdentityKind::PageOccurrence, kPageOccurrence,
                                                  *source_identity, owner);
    if (!page_id) return fail(std::move(page_id.error()));

    if (auto room = reserve_one_more(state.graph.unit_occurrences, "graph_unit_occurrences"); !room) {
      return fail(std::move(room.error()));
    }
    ProjectionSize unit_size;
    unit_size.text(kUnitOccurrence).text(*unit_id).text(unit_definition->second).text(occurrence.instance_path).text(*page_id);
    if (auto charged = charge_graph_row(state, unit_size, *source_identity); !charged) return fail(std::move(charged.error()));
    json_output::GraphUnitOccurrence unit;
    FieldCopier copy(kGraphProjectionPhase);
    unit.id = *unit_id;  // held in the row, so nothing to refuse
    copy(unit.unit_definition_ref, unit_definition->second, "unit_occurrence_definition_ref");
    // The name shown is the instance path, whereas the ids come from the occurrence key, so units
    // with equal display names can still have different ids.
    copy(unit.display_name, occurrence.instance_path, "occurrence_instance_path");
    if (!copy.result()) return fail(copy.result().error());
    auto refs = projection_parts::try_single_string_list(*page_id, "unit_occurrence_page_refs");
    if (!refs) return fail(std::move(refs.error()));
    unit.page_occurrence_refs = std::move(*refs);
    unit.source_identity = *source_identity;
    state.graph.unit_occurrences.push_back(std::move(unit));

    if (auto room = reserve_one_more(state.graph.page_occurrences, "graph_page_occurrences"); !room) {
      return fail(std::move(room.error()));
    }
    ProjectionSize page_size;
    page_size.text(kPageOccurrence).text(*page_id).text(page_definition->second).text(*unit_id).text(document.file_name).text(
        sheet_number);
    if (auto charged = charge_graph_row(state, page_size, *source_identity); !charged) return fail(std::move(charged.error()));
    // The position is unsigned and instance_order is signed. 9223372036854775807 still fits, while
    // one more would turn negative in the cast below, so it is refused before the row is pushed.
    if (occurrence.position > static_cast<std::uint64_t>(INT64_MAX)) {
      return fail(invariant_failed(kGraphProjectionPhase, "page occurrence ordinal is outside Int64"));
    }
    json_output::GraphPageOccurrence page;
    page.id = *page_id;  // held in the row, so nothing to refuse
    copy(page.page_definition_ref, page_definition->second, "page_occurrence_definition_ref");
    copy(page.unit_occurrence_ref, *unit_id, "page_occurrence_unit_ref");
    copy(page.display_name, document.file_name, "page_occurrence_display_name");
    copy(page.sheet_number, sheet_number, "page_occurrence_sheet_number");
    if (!copy.result()) return fail(copy.result().error());
    page.instance_order = static_cast<std::int64_t>(occurrence.position);
    page.source_identity = std::move(*source_identity);
    state.graph.page_occurrences.push_back(std::move(page));

    // The realized page context, held with the other cross references to their ceiling.
    std::optional<RealizedPageSheetNumber> realized;
    // The map is optional, and a missing map and a missing entry both leave the value empty. The
    // lookup goes by physical document id, so all occurrences of one document receive the same
    // sheet number.
    if (context.sheet_numbers) {
      if (const auto found = context.sheet_numbers->find(document.id); found != context.sheet_numbers->end()) {
        realized = found->second;
      }
    }
    // Each context holds two references, the page occurrence id and the physical document id, and
    // the count already includes the context about to be added. With four contexts present it is 2
    // * (4 + 1) = 10, which passes a limit of 10 and fails a limit of 9.
    const std::uint64_t references = 2 * (static_cast<std::uint64_t>(context.realized_page_contexts.size()) + 1);
    if (references > state.limits.total_cross_references) {
      return fail(limit_exceeded(kGraphProjectionPhase, "total_cross_references", references,
                                 state.limits.total_cross_references));
    }
    ProjectionSize context_size;
    context_size.text(*page_id).text(document.id);
    // The entry may exist and still carry no text, so both levels are tested. This must also come
    // before realized is moved into the context.
    if (realized && realized->text) context_size.text(*realized->text);
    if (auto charged = projection_parts::charge_graph_strings(state, context_size); !charged) {
      return fail(std::move(charged.error()));
    }
    if (auto room = reserve_one_more(context.realized_page_contexts, "realized_page_contexts"); !room) {
      return fail(std::move(room.error()));
    }
    RealizedPageContext page_context;
    copy(page_context.page_occurrence_ref, *page_id, "realized_page_context_ref");
    copy(page_context.physical_document_id, document.id, "realized_page_physical_id");
    if (!copy.result()) return fail(copy.result().error());
    page_context.sheet_number = std::move(realized);
    context.realized_page_contexts.push_back(std::move(page_context));

    // All three writes share one allocation guard. The ids are still whole here because the rows
    // above only copied them. The first two maps keep one id per occurrence key, while the last
    // collects a list, in realization order, for a document that is realized more than once.
    if (!platform::try_allocating([&] {
      unit_keys.insert_or_assign(occurrence.occurrence_key, *unit_id);
      state.page_occurrence_key_index.insert_or_assign(occurrence.occurrence_key, *page_id);
      state.physical_page_occurrences[document.id].push_back(std::string(*page_id));
    })) {
      return fail(projection_allocation("page_occurrences_by_physical", 1));
    }
  }
  return unit_keys;
}

// The returned context keeps pointers to the design, to rows inside it and to the sheet numbers,
// so the caller must keep them alive and unmoved for as long as the context is used. The sheet
// numbers may be null.
DesignResult<ProjectionContext> prepare_graph_projection(const compiled_design::CompiledDesign& design,
                                                         const project::DesignLimits& limits,
                                                         std::uint64_t generated_string_bytes_used,
                                                         core::JsonValue design_scope,
                                                         const RealizedPageSheetNumbers* sheet_numbers) {
  const auto fail = [](DesignError e) { return DesignResult<ProjectionContext>(std::unexpected(std::move(e))); };
  // Reaching the ceiling exactly is allowed: with a ceiling of 100, a use of 100 goes on and 101
  // is refused. The error names the compiler phase, as these bytes were already counted when the
  // call came in.
  if (generated_string_bytes_used > limits.total_generated_string_bytes) {
    return fail(limit_exceeded("compiler", "total_generated_string_bytes", generated_string_bytes_used,
                               limits.total_generated_string_bytes));
  }
  if (design.physical_documents.size() > limits.physical_documents) {
    return fail(limit_exceeded(kGraphProjectionPhase, "physical_documents", design.physical_documents.size(),
                               limits.physical_documents));
  }
  if (design.physical_sheet_symbols.size() > limits.physical_sheet_symbols) {
    return fail(limit_exceeded(kGraphProjectionPhase, "physical_sheet_symbols", design.physical_sheet_symbols.size(),
                               limits.physical_sheet_symbols));
  }
  // The state counts the design's diagnostics and their bytes as already made.
  auto state = GraphProjectionState::create(limits, std::move(design_scope), generated_string_bytes_used, design);
  if (!state) return fail(std::move(state.error()));
  // The total is read from the state, so this check has to follow its creation.
  if (state->diagnostic_bytes_total > limits.diagnostic_bytes) {
    return fail(limit_exceeded(kGraphProjectionPhase, "diagnostic_bytes", state->diagnostic_bytes_total,
                               limits.diagnostic_bytes));
  }
  // The state now lives in the context and the local one is moved from; later steps must reach it
  // through context.state.
  ProjectionContext context(std::move(*state));
  context.design = &design;
  context.sheet_numbers = sheet_numbers;
  // The walk receives nothing but the context, so the design pointer has to be set first. Its
  // result, context.occurrences, determines the room reserved below and the rows projected later.
  if (auto realized = realize_physical_page_occurrences(context); !realized) return fail(std::move(realized.error()));

  if (auto r = reserve_index(context.physical_documents, design.physical_documents.size(),
                             "physical_document_projection_index");
      !r) {
    return fail(std::move(r.error()));
  }
  // The first document wins when an id repeats. The values point into the design and are not
  // copies.
  for (const auto& document : design.physical_documents) context.physical_documents.try_emplace(document.id, &document);
  if (auto r = reserve_index(context.compiled_diagnostic_codes, design.diagnostics.size(), "compiled_diagnostic_code_index");
      !r) {
    return fail(std::move(r.error()));
  }
  if (auto r = reserve_index(context.compiled_diagnostic_sources, design.diagnostics.size(),
                             "compiled_diagnostic_source_index");
      !r) {
    return fail(std::move(r.error()));
  }
  // A diagnostic with a source id is filed under its code together with that id, and one without
  // is recorded by code alone. Code X reported for the sources s1 and s2 and once without a source
  // gives X the set {s1, s2} in the first index and one entry X in the second.
  if (!platform::try_allocating([&] {
    for (const DesignDiagnostic& d : design.diagnostics) {
      if (d.source_id) {
        context.compiled_diagnostic_sources[d.code].insert(*d.source_id);
      } else {
        context.compiled_diagnostic_codes.insert(d.code);
      }
    }
  })) {
    return fail(projection_allocation("compiled_diagnostic_code_index", design.diagnostics.size()));
  }
  GraphProjectionState& s = context.state;
  if (auto charged = projection_parts::charge_graph_strings(s, projection_parts::kGraphHeaderStringBytes); !charged) {
    return fail(std::move(charged.error()));
  }
  // One count serves the three state indexes and the entry list below, since the later steps read
  // the occurrences without adding to them.
  const std::size_t realized = context.occurrences.size();
  if (auto r = reserve_index(s.page_occurrence_key_index, realized, "page_occurrence_key_index"); !r) return fail(r.error());
  if (auto r = reserve_index(s.physical_page_occurrences, realized, "page_occurrence_physical_index"); !r) return fail(r.error());
  if (auto r = reserve_index(s.hierarchy_occurrence_by_child_page, realized, "hierarchy_child_page_index"); !r) {
    return fail(r.error());
  }
  // These maps live only for this call: the definition step fills them, the occurrence step reads
  // them, and neither goes into the context.
  TextMap<std::string> unit_index;
  TextMap<std::string> page_index;
  const std::size_t logical = design.logical_documents.size();
  if (auto r = reserve_index(unit_index, logical, "unit_definition_logical_index"); !r) return fail(r.error());
  if (auto r = reserve_index(page_index, logical, "page_definition_logical_index"); !r) return fail(r.error());
  if (auto defined = project_unit_and_page_definitions(context, unit_index, page_index); !defined) {
    return fail(std::move(defined.error()));
  }
  auto unit_keys = project_unit_and_page_occurrences(context, unit_index, page_index);
  if (!unit_keys) return fail(std::move(unit_keys.error()));

  // The hierarchy step reads the walk's entries in the state's own form.
  if (!platform::try_reserve(s.physical_occurrence_entries, realized)) {
    return fail(projection_allocation("physical_occurrence_entries", realized));
  }
  // The keys are copied because the context is returned with its occurrences intact. The order of
  // the walk is kept, and a root has neither a parent key nor a placement, so both stay empty in
  // its entry.
  for (const PhysicalPageOccurrence& occurrence : context.occurrences) {
    projection_parts::PhysicalOccurrenceEntry entry;
    entry.occurrence_key = occurrence.occurrence_key;
    entry.occurrence_parent_key = occurrence.parent_occurrence_key;
    if (occurrence.placement) entry.placement = projection_parts::PhysicalSheetPlacement{occurrence.placement->source_object_id};
    s.physical_occurrence_entries.push_back(std::move(entry));
  }
  // Runs last, as it needs the entries just pushed as well as the unit ids by occurrence key that
  // the occurrence step returned.
  if (auto placed = projection_parts::project_hierarchy_occurrences(s, *unit_keys); !placed) {
    return fail(std::move(placed.error()));
  }
  return context;
}

}  // namespace norvex::design::internal::compiled_graph::projection
