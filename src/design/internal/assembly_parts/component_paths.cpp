#include "design/internal/assembly_parts/component_paths.hpp"

#include <algorithm>
#include <iterator>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "core/checked_arithmetic.hpp"
#include "core/checked_reserve.hpp"
#include "design/internal/assembly_parts/component_collapse.hpp"
#include "design/internal/budget.hpp"
#include "design/internal/last_copy_memo.hpp"
#include "design/internal/naming/name_key.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::assembly_parts {

namespace {

using components_parts::ComponentPathsResult;

constexpr std::string_view kPathsPhase = "compiler_assembly";

using FirstByText = std::unordered_map<std::string_view, std::size_t, core::StringHash, std::equal_to<>>;

// The first row of each text: the hierarchy walks look documents and symbols up by identity
// instead of walking every row at every step.
template <class Rows, class Text>
FirstByText first_by(const Rows& rows, Text&& text) {
  FirstByText index;
  // Runs inside the caller's checked step, which reports a refusal of any of the index's growth.
  core::reserve_bounded(index, rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) index.try_emplace(text(rows[i]), i);
  return index;
}

std::optional<std::size_t> find_in(const FirstByText& index, std::string_view text) {
  const auto found = index.find(text);
  return found == index.end() ? std::nullopt : std::optional(found->second);
}

// What the later walks read of each component of a document: the pins counted for it, and its
// legacy source key, noted by the part walk that has the component in hand so that the collapsed
// sources find the key without going back to the component's row.
struct ComponentTally {
  std::int64_t pins = 0;
  std::uint64_t legacy_key = 0;
};

struct HierarchyIndexes {
  FirstByText logical_documents;
  FirstByText logical_symbols;
  FirstByText physical_documents;
  FirstByText symbols_by_child;
};

// The parameters a physical document inherits from the sheet symbols above it, the nearest
// first, one per name (letter case ignored), behind a "SheetSymbolDesignator" of the symbol that
// places it unless a symbol states one.
DesignResult<ComponentParameters> hierarchy_parameters(const ComponentPathsInput& input,
                                                       const HierarchyIndexes& indexes,
                                                       const physical_hierarchy::PhysicalDocument& document) {
  ComponentParameters list;
  if (!document.parent_id) return list;
  std::unordered_set<std::string, core::StringHash, std::equal_to<>> keys;
  const auto add = [&](std::string_view name, std::string_view value, bool front) -> DesignResult<void> {
    auto key = naming::make_name_key(name, input.limits.generated_string_bytes, "component_hierarchy_parameter_key");
    if (!key) return platform::forward_error(key);
    if (keys.contains(*key)) return {};
    if (auto room = reserve_more(list, 1, kPathsPhase, "component_hierarchy_parameters"); !room) return room;
    if (!platform::try_allocating([&] {
      keys.insert(std::move(*key));
    })) {
      return std::unexpected(allocation_failed(kPathsPhase, "component_hierarchy_parameter_index", 1));
    }
    list.emplace(front ? list.begin() : list.end(), std::string(name), std::string(value));
    return {};
  };
  const physical_hierarchy::PhysicalDocument* walk = &document;
  // Each step moves to a parent; a chain longer than the documents is a loop no hierarchy has.
  for (std::size_t steps = 0; walk != nullptr && steps <= input.physical.rows.documents.size(); ++steps) {
    if (walk->parent_sheet_symbol_id) {
      if (const auto s = find_in(indexes.logical_symbols, *walk->parent_sheet_symbol_id)) {
        const logical_hierarchy::LogicalSheetSymbol& symbol = input.logical.sheet_symbols[*s];
        const auto owner = find_in(indexes.logical_documents, symbol.logical_document_id);
        if (!owner) return std::unexpected(invariant_failed(kPathsPhase, "hierarchy parameter owner is absent"));
        const auto& owned = input.sheet_inputs.at(*owner).sheet_symbol_parameters;
        if (const auto found = owned.find(*walk->parent_sheet_symbol_id); found != owned.end()) {
          for (const auto& [name, value] : found->second) {
            if (auto added = add(name, value, false); !added) return platform::forward_error(added);
          }
        }
      }
    }
    if (!walk->parent_id) break;
    const auto parent = find_in(indexes.physical_documents, *walk->parent_id);
    if (!parent || !input.physical.rows.documents[*parent].parent_id) break;
    walk = &input.physical.rows.documents[*parent];
  }
  if (const auto symbol = find_in(indexes.symbols_by_child, document.id)) {
    if (auto added = add("SheetSymbolDesignator", input.physical.rows.sheet_symbols[*symbol].logical_designator, true);
        !added) {
      return platform::forward_error(added);
    }
  }
  return list;
}

}  // namespace

std::string component_id(std::string_view physical_document, std::string_view unique_id, std::uint64_t index) {
  constexpr std::string_view kMark = ":component:";
  constexpr std::string_view kIndexed = "component:";
  // The id is built in a buffer of its own size: the component rows keep it to the end.
  std::size_t digits = 1;
  for (std::uint64_t rest = index; rest >= 10; rest /= 10) ++digits;
  std::string id;
  core::reserve_bounded(id, physical_document.size() + kMark.size() +
                               (unique_id.empty() ? kIndexed.size() + digits : unique_id.size()));
  id.append(physical_document);
  id.append(kMark);
  if (unique_id.empty()) {
    id.append(kIndexed);
    append_decimal(id, index);
  } else {
    id.append(unique_id);
  }
  return id;
}

namespace {

// The component candidates of every occurrence: the most parts the occurrences can project.
DesignResult<std::uint64_t> count_component_candidates(const ComponentPathsInput& input) {
  std::uint64_t candidates = 0;
  for (const physical_hierarchy::PhysicalOccurrenceRow& occurrence : input.physical.occurrences) {
    if (core::add_wraps(candidates, input.sheet_inputs.at(occurrence.logical_document).local_scalar_source
                                               .components.size(),
                               &candidates)) {
      return std::unexpected(invariant_failed(kPathsPhase, "component path candidate count overflow"));
    }
  }
  return candidates;
}

// The annotation path of every component with a unique id, occurrence by occurrence.
DesignResult<void> index_component_paths(const ComponentPathsInput& input, std::uint64_t candidates,
                                         ComponentPathIndex& path_index) {
  const auto& documents = input.physical.rows.documents;
  if (auto reserved = reserve_items(path_index, candidates, kPathsPhase, "component_path_index"); !reserved) {
    return platform::forward_error(reserved);
  }
  for (const physical_hierarchy::PhysicalOccurrenceRow& occurrence : input.physical.occurrences) {
    if (occurrence.ordinal >= documents.size()) {
      return std::unexpected(invariant_failed(kPathsPhase, "component occurrence document is absent"));
    }
    const physical_hierarchy::PhysicalDocument& document = documents[occurrence.ordinal];
    for (const local_scalar::LocalComponent& component :
         input.sheet_inputs[occurrence.logical_document].local_scalar_source.components) {
      if (component.uid.empty()) continue;
      auto key = make_annotation_path_key(join_with_backslash(document.instance_unique_id, component.uid),
                                          input.limits.generated_string_bytes);
      if (!key) return platform::forward_error(key);
      path_index.insert(std::move(*key));
    }
  }
  return {};
}

DesignResult<void> index_hierarchy(const ComponentPathsInput& input, HierarchyIndexes& indexes) {
  const auto& documents = input.physical.rows.documents;
  if (!platform::try_allocating([&] {
        indexes = HierarchyIndexes{
            first_by(input.logical.documents, [](const auto& d) -> std::string_view { return d.logical_document_id; }),
            first_by(input.logical.sheet_symbols,
                     [](const auto& s) -> std::string_view { return s.logical_sheet_symbol_id; }),
            first_by(documents, [](const auto& d) -> std::string_view { return d.id; }),
            first_by(input.physical.rows.sheet_symbols,
                     [](const auto& s) -> std::string_view { return s.child_physical_document_id; })};
      })) {
    return std::unexpected(allocation_failed(kPathsPhase, "component_path_indexes", documents.size()));
  }
  return {};
}

// The pins of each component, counted once per document.
std::vector<std::vector<ComponentTally>> tally_component_pins(const ComponentPathsInput& input) {
  std::vector<std::vector<ComponentTally>> tallies(input.sheet_inputs.size());
  for (std::size_t d = 0; d < input.sheet_inputs.size(); ++d) {
    const local_scalar::LocalScalarSources& source = input.sheet_inputs[d].local_scalar_source;
    tallies[d].assign(source.components.size(), {});
    for (const local_scalar::LocalPin& pin : source.pins) {
      if (pin.component < tallies[d].size()) ++tallies[d][pin.component].pins;
    }
  }
  return tallies;
}

// The parts every occurrence projects: their rows before the collapse, and per part its
// binding and occurrence row.
struct ProjectedParts {
  std::vector<ComponentPartRow> part_rows;
  std::vector<rows::ComponentBinding> bindings;
};

// What projecting parts reads beside the input.
struct PartProjection {
  const HierarchyIndexes& indexes;
  const AnnotationPathIndex* annotations = nullptr;
  const ComponentPathIndex& path_index;
  std::uint64_t candidates = 0;
};

DesignResult<void> project_occurrence_parts(const ComponentPathsInput& input, const PartProjection& projection,
                                            std::vector<std::vector<ComponentTally>>& tallies,
                                            ProjectedParts& projected, ComponentPathsResult& result) {
  const auto& documents = input.physical.rows.documents;
  const std::uint64_t candidates = projection.candidates;
  std::vector<ComponentPartRow>& part_rows = projected.part_rows;
  std::vector<rows::ComponentBinding>& bindings = projected.bindings;
  UsedAnnotationRows used;
  // An occurrence projects at most one part per component of its sheet, so the candidates bound
  // every list filled part by part below: each is reserved once rather than doubled as it fills,
  // which would hold the old list beside the new at the largest. The part rows are made in their
  // places, since a row is large to move.
  if (auto reserved = reserve_items(part_rows, candidates, kPathsPhase, "component_part_rows"); !reserved) {
    return platform::forward_error(reserved);
  }
  if (auto reserved = reserve_items(bindings, candidates, kPathsPhase, "component_bindings"); !reserved) {
    return platform::forward_error(reserved);
  }
  if (auto reserved = reserve_items(result.component_occurrence_rows, candidates, kPathsPhase,
                                    "component_occurrence_rows");
      !reserved) {
    return platform::forward_error(reserved);
  }
  for (const physical_hierarchy::PhysicalOccurrenceRow& occurrence : input.physical.occurrences) {
    const physical_hierarchy::PhysicalDocument& document = documents[occurrence.ordinal];
    const std::uint64_t l = occurrence.logical_document;
    const sources::SheetInput& sheet = input.sheet_inputs.at(l);
    auto inherited = hierarchy_parameters(input, projection.indexes, document);
    if (!inherited) return platform::forward_error(inherited);
    const physical_hierarchy::RoomDetails& room = input.physical.document_rooms.at(l).at(occurrence.path_index);
    const bool channel = input.physical.document_paths.at(l).size() > 1;
    auto parts = project_component_parts({sheet, document.instance_unique_id, room, channel,
                                          input.channel_designator_format, input.project_parameters, *inherited,
                                          projection.annotations, used, projection.path_index, input.limits});
    if (!parts) return platform::forward_error(parts);
    const std::string& logical_id = input.logical.documents.at(l).logical_document_id;
    const core::SharedText document_text(document.id);
    const core::SharedText logical_text(logical_id);
    for (ProjectedComponentPart& part : *parts) {
      const local_scalar::LocalComponent& component = sheet.local_scalar_source.components.at(part.component);
      auto key = naming::make_name_key(component.designator, input.limits.generated_string_bytes,
                                       "component_multipart_designator_key");
      if (!key) return platform::forward_error(key);
      const bool multipart =
          (l < input.multipart.local_multipart_designators.size() &&
           input.multipart.local_multipart_designators[l].contains(*key)) ||
          input.multipart.project_multipart_designators.contains(*key);
      ComponentTally& tally = tallies[l][part.component];
      tally.legacy_key = component.source_object_id;
      const std::int64_t counted = tally.pins;
      const std::int64_t bound = std::max<std::int64_t>(std::max<std::int64_t>(component.all_pin_count, 0), counted);
      // Each text is built at its own size (an assignment into an empty string may leave room
      // to spare), since the collapsed rows keep these buffers to the end of the compile.
      ComponentPartRow& row = part_rows.emplace_back();
      row.component_id = component_id(document.id, component.uid, part.component);
      row.logical_document_id = std::string(logical_id);
      row.physical_document_id = std::string(document.id);
      row.unique_id = std::string(component.uid);
      row.local_uid = join_with_backslash(document.instance_unique_id, component.uid);
      row.source_designator = std::string(component.designator);
      row.designator = std::string(part.designator);
      row.second_designator = std::string(part.designator);
      row.library_reference = std::string(component.library_ref);
      row.design_item_id = std::string(component.design_item_id);
      row.footprint = std::string(component.footprint);
      row.kind_name = std::string(component_kind_name(component.component_kind));
      // The projected part is read once: its own texts move into the row.
      row.value = std::move(part.parameters.display_value);
      row.description = std::move(part.parameters.display_description);
      row.parameters = std::move(part.parameters.evaluated);
      row.designator_source = part.designator_source;
      row.diagnostics = std::move(part.diagnostics);
      row.kind_code = static_cast<std::uint64_t>(component.component_kind);
      row.pin_count = component.part_count >= 3 ? bound : counted;
      row.pin_count_bound = bound;
      if (component.part_count != 0) row.part_count = component.part_count - 1;
      row.current_part_id = component.current_part_id;
      row.flag_a = component.electrical ? 1 : 0;
      row.flag_b = component.single_occurrence_naming ? 1 : 0;
      row.annotation_locked = part.annotation_locked;
      row.primary_source = {document_text, part.designator, l, part.component};
      row.sources = {row.primary_source};
      result.component_occurrence_rows.push_back({row.component_id, logical_text, document_text, component.uid,
                                                  component.designator, part.designator, part.physical_designator,
                                                  component.current_part_id, 0});
      bindings.push_back({document_text,
                          component.designator,
                          part.designator,
                          part.from_annotation ? part.designator : component.designator,
                          l,
                          component.source_object_id,
                          row.part_count,
                          multipart,
                          part.from_annotation,
                          component.no_channel_format});
    }
  }
  // The occurrence rows stand until the schematic graph reads them, so room left by components
  // that projected no part is given back when it is a large share of the list. A list that cannot
  // be made tight keeps its room.
  auto& occurrence_rows = result.component_occurrence_rows;
  if (occurrence_rows.capacity() - occurrence_rows.size() > occurrence_rows.size() / 8) {
    (void)platform::try_allocating([&] { occurrence_rows.shrink_to_fit(); });
  }
  return {};
}

// The legacy index of each document's collapsed rows, and the bindings whose component survived
// the collapse, each named by its collapsed row's designator.
DesignResult<void> bind_surviving_components(const ComponentCollapse& collapse,
                                             const std::vector<std::vector<ComponentTally>>& tallies,
                                             std::vector<rows::ComponentBinding>& bindings,
                                             ComponentPathsResult& result) {
  // Each binding's collapsed row by (physical document, logical document, legacy key), the
  // last written of equal keys counting: a sorted list instead of a tree node per source.
  using LegacyKey = std::tuple<std::string_view, std::uint64_t, std::uint64_t>;
  struct LegacyBinding {
    LegacyKey key;
    std::uint64_t row = 0;
  };
  std::vector<LegacyBinding> legacy_bindings;
  // The sources of one document come in runs that share one copy of its id: the document's
  // index is looked up once a run.
  LastCopyMemo<components_parts::LegacyComponentSourceIndexes*> document_indexes;
  for (const components_parts::CollapsedComponentPinRow& pin_row : collapse.collapsed_component_pin_rows) {
    for (const components_parts::ComponentSourceRef& source : pin_row.sources) {
      const std::uint64_t legacy =
          tallies.at(source.logical_document_index).at(source.component_index).legacy_key;
      if (legacy != 0) {
        auto& inner = *document_indexes.of_copy(source.physical_document_id, [&](std::string_view) {
          return &result.legacy_component_document_indexes[source.physical_document_id.text()];
        });
        const auto [entry, inserted] = inner.try_emplace(legacy, pin_row.collapsed_row);
        if (!inserted && entry->second && *entry->second != pin_row.collapsed_row) entry->second.reset();
      }
      legacy_bindings.push_back(
          {{source.physical_document_id, source.logical_document_index, legacy}, pin_row.collapsed_row});
    }
  }
  std::stable_sort(legacy_bindings.begin(), legacy_bindings.end(),
                   [](const LegacyBinding& a, const LegacyBinding& b) { return a.key < b.key; });
  if (auto reserved = reserve_items(result.surviving_component_bindings, std::max<std::uint64_t>(bindings.size(), 4),
                                    kPathsPhase, "surviving_component_bindings", bindings.size());
      !reserved) {
    return platform::forward_error(reserved);
  }
  for (rows::ComponentBinding& binding : bindings) {
    const LegacyKey key{binding.physical_document_id, binding.logical_document_index, binding.component_key};
    const auto after = std::upper_bound(legacy_bindings.begin(), legacy_bindings.end(), key,
                                        [](const LegacyKey& k, const LegacyBinding& b) { return k < b.key; });
    if (after == legacy_bindings.begin() || std::prev(after)->key != key) continue;
    const std::string& designator = collapse.collapsed_component_rows.at(std::prev(after)->row).designator;
    binding.physical_designator = designator;
    binding.net_name_designator = designator;
    result.surviving_component_bindings.push_back(std::move(binding));
  }
  return {};
}

// The component ids of each physical document, in collapsed row order. The rows of one document
// stand together: its list is looked up once a run. A row's pin row holds the row's document id
// as the one copy its document's parts share, so a run is told by that copy instead of by the
// bytes of the long id each row keeps of its own.
void list_document_component_ids(const ComponentCollapse& collapse,
                                 ComponentPathsResult& result) {
  const auto& rows = collapse.collapsed_component_rows;
  const auto& pin_rows = collapse.collapsed_component_pin_rows;
  LastCopyMemo<std::vector<std::string>*> document_component_ids;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const ComponentPartRow& row = rows[r];
    const auto list = [&](std::string_view) { return &result.physical_document_component_ids[row.physical_document_id]; };
    std::vector<std::string>* ids =
        r < pin_rows.size() && pin_rows[r].collapsed_row == r
            ? document_component_ids.of_copy(pin_rows[r].primary_source.physical_document_id, list)
            : document_component_ids.of_bytes(row.physical_document_id, list);
    ids->push_back(row.component_id);
  }
}

}  // namespace

DesignResult<ComponentPathsResult> resolve_component_paths(const ComponentPathsInput& input) {
  auto candidates = count_component_candidates(input);
  if (!candidates) return platform::forward_error(candidates);
  ComponentPathIndex path_index;
  if (auto indexed = index_component_paths(input, *candidates, path_index); !indexed) {
    return platform::forward_error(indexed);
  }
  std::optional<AnnotationPathIndex> annotations;
  if (input.annotation_file != nullptr) {
    auto indexed = index_annotation_paths(input.annotation_file->designators, input.limits);
    if (!indexed) return platform::forward_error(indexed);
    annotations = std::move(*indexed);
  }
  HierarchyIndexes indexes;
  if (auto indexed = index_hierarchy(input, indexes); !indexed) return platform::forward_error(indexed);
  std::vector<std::vector<ComponentTally>> tallies = tally_component_pins(input);

  ComponentPathsResult result;
  ProjectedParts projected;
  const PartProjection projection{indexes, annotations ? &*annotations : nullptr, path_index, *candidates};
  if (auto made = project_occurrence_parts(input, projection, tallies, projected, result); !made) {
    return platform::forward_error(made);
  }

  auto collapse = collapse_component_parts(std::move(projected.part_rows), input.limits,
                                           input.interface_texts_unread ? InterfaceTexts::Counted
                                                                        : InterfaceTexts::Copied);
  if (!collapse) return platform::forward_error(collapse);
  if (auto bound = bind_surviving_components(*collapse, tallies, projected.bindings, result); !bound) {
    return platform::forward_error(bound);
  }
  list_document_component_ids(*collapse, result);
  result.collapsed_component_rows = std::move(collapse->collapsed_component_rows);
  result.collapsed_component_pin_rows = std::move(collapse->collapsed_component_pin_rows);
  result.physical_component_interfaces = std::move(collapse->physical_component_interfaces);
  return result;
}

}  // namespace norvex::design::internal::assembly_parts
