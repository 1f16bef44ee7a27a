/*
 * Adds up how many cross references and retained bytes a design document will need, holds the
 * totals to their ceilings, and later holds the finished record to its own. The counting functions
 * each walk one part of the input, and check_design_b0_budgets weights and sums their results
 * before returning what is left under both ceilings. Sums go through BudgetSum, so an overflow
 * surfaces as an error instead of as a small total that would pass a ceiling. The counters keep no
 * state between calls. When several things fail at once, the order of the steps decides which
 * error the caller sees.
 */
#include "design/internal/design_parts/design_budgets.hpp"

#include "core/checked_arithmetic.hpp"
#include "core/unicode_text.hpp"
#include "design/internal/allocation_site.hpp"
#include "design/internal/budget.hpp"
#include "design/products.hpp"
#include "design/internal/design_parts/design_b0_format.hpp"
#include "design/internal/design_parts/design_b0.hpp"
#include "design/internal/design_parts/design_components.hpp"
#include "design/internal/design_parts/flat_design_nets.hpp"
#include "design/internal/design_parts/net_name_sources.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::design_parts {

namespace {

using compiled_design::CompiledNetRow;
constexpr std::string_view kArithmetic = "checked arithmetic";
constexpr std::string_view kCrossReferences = "design_cross_references";
constexpr std::string_view kRetainedBytes = "design_retained_bytes";

// A sum of one budget: every addition and product checked, the first overflow reported as
// ArithmeticOverflow {design_b0, resource, "checked arithmetic"}.
class BudgetSum {
 public:
  // Both texts are kept as views, so whatever is passed must outlive the sum; the callers here
  // pass literals and constants.
  explicit BudgetSum(std::string_view resource, std::string_view phase = kDesignB0Phase)
      : resource_(resource), phase_(phase) {}
  // Returns the sum itself so that terms can be chained. An overflow is only remembered here, so a
  // caller must test overflowed() or go through result() before trusting value().
  BudgetSum& add(std::uint64_t n) {
    sum_.add(n);
    return *this;
  }
  BudgetSum& add_product(std::uint64_t a, std::uint64_t b) {
    sum_.add_product(a, b);
    return *this;
  }
  bool overflowed() const { return sum_.wrapped(); }
  std::uint64_t value() const { return sum_.value(); }
  // Builds the error whether or not this sum has wrapped, so callers also use it to refuse a value
  // by a range test of their own. The optional source is passed on to the error; only the project
  // count gives one.
  DesignError overflow_error(std::optional<std::string> source = std::nullopt) const {
    // Sums of the design phase report the arithmetic label, while a sum of another phase, such as
    // "project", reports the checked-add label.
    return arithmetic_overflow(phase_, resource_, phase_ == kDesignB0Phase ? kArithmetic : kCheckedAdd, std::move(source));
  }
  DesignResult<std::uint64_t> result() const {
    if (sum_.wrapped()) return std::unexpected(overflow_error());
    return sum_.value();
  }

 private:
  std::string_view resource_;
  std::string_view phase_;
  core::CheckedSum sum_;
};

// These containers hold views and own no text, so the rows they were filled from must stay alive
// and unchanged while they are used. Texts that may need trimming and keeping go into the owning
// ReferenceMap instead.
template <class Value>
using ViewMap = std::unordered_map<std::string_view, Value, core::StringHash, std::equal_to<>>;
using ViewSet = std::unordered_set<std::string_view, core::StringHash, std::equal_to<>>;

// An empty display designator falls back to the physical one: "" with "R1" gives "R1". The result
// is a view into the row. The overload for graph occurrences follows the same rule, so both
// sources yield comparable designators.
std::string_view display_or_physical(const compiled_design::CompiledComponentRow& c) {
  return c.display_designator.empty() ? std::string_view(c.physical_designator) : std::string_view(c.display_designator);
}
std::string_view display_or_physical(const json_output::GraphComponentOccurrence& o) {
  return o.display_designator.empty() ? std::string_view(o.physical_designator) : std::string_view(o.display_designator);
}

// A count equal to its ceiling passes: 5 against 5 is accepted, 6 against 5 is refused with both
// numbers in the error.
DesignResult<void> above(std::string_view resource, std::uint64_t actual, std::uint64_t limit) {
  if (actual > limit) return std::unexpected(limit_exceeded(kDesignB0Phase, resource, actual, limit));
  return {};
}

}  // namespace

// Only the value is trimmed; the key is kept exactly as given. Since the blank test comes before
// the map is touched, a key in the map has at least one value once this returns success, which
// count_index_references relies on when it weighs set sizes.
DesignResult<void> add_keyed_reference(ReferenceMap& map, std::string_view key, std::string_view value) {
  const std::string_view trimmed = core::trim_unicode_white_space(value);
  if (key.empty() || trimmed.empty()) return {};
  if (!platform::try_allocating([&] {
    // Both lookups use the views, so a key or value already present builds no new string. " R1 "
    // and "R1" end up as one value.
    auto found = map.find(key);
    if (found == map.end()) found = map.try_emplace(std::string(key)).first;
    if (!found->second.contains(trimmed)) found->second.emplace(trimmed);
  })) {
    return std::unexpected(design_b0_allocation(kCrossReferences, 1));
  }
  return {};
}

// Sums text lengths in bytes, not characters. The caller multiplies the result by four, so a text
// added here weighs four times in the retained total.
DesignResult<std::uint64_t> count_project_string_bytes(const project::PrjPcbProject& project,
                                                       const std::optional<std::string>& source_identity) {
  BudgetSum sum("retained_string_bytes", "project");
  if (source_identity) sum.add(source_identity->size());
  for (const std::string_view line : project.preamble_lines) sum.add(line.size());
  for (const project::ProjectSection& section : project.sections) {
    sum.add(section.name.size()).add(section.header_line.size());
    // An indexed key is counted here and again with its entry below, once for the index and once
    // for the row. An indexed key "Name" with value "Top" therefore adds 4 here and 7 there. The
    // positions must be valid indexes into the section's entries.
    for (const std::size_t position : section.key_index) sum.add(section.entries[position].key.size());
    for (const project::ProjectEntry& entry : section.entries) {
      if (entry.is_key_value()) {
        sum.add(entry.key.size()).add(entry.value.size());
      } else {
        sum.add(entry.raw_line.size());
      }
    }
  }
  // Both lists are counted in full, so a document found in both counts twice.
  for (const auto* list : {&project.numbered_documents, &project.documents}) {
    for (const project::ProjectDocument& document : *list) {
      sum.add(document.section.size()).add(document.document_path.size()).add(document.document_unique_id.size());
      if (document.normalized_path) sum.add(document.normalized_path->size());
      for (const auto& [key, value] : document.entries) sum.add(key.size()).add(value.size());
    }
  }
  if (sum.overflowed()) return std::unexpected(sum.overflow_error(source_identity));
  return sum.value();
}

// Only nets of the flat scope count. Each adds its physical documents, its merged aliases and,
// from two upwards, its name sources: 2 documents, 3 aliases and 1 source give 5, while a second
// source makes it 7. The aliases are recomputed by the shared merge, so their number follows that
// merge and not the length of net.aliases.
DesignResult<std::uint64_t> count_flat_net_cross_references(std::span<const CompiledNetRow> nets) {
  BudgetSum sum(kCrossReferences);
  for (const CompiledNetRow& net : nets) {
    if (net.scope != kFlatNetScope) continue;
    auto sources = collect_net_name_sources(net);
    if (!sources) return platform::forward_error(sources);
    auto aliases = merge_net_aliases(net.name, net.aliases, *sources);
    if (!aliases) return platform::forward_error(aliases);
    sum.add(net.physical_document_ids.size()).add(aliases->size()).add(sources->size() >= 2 ? sources->size() : 0);
  }
  return sum.result();
}

// Weights each kind of graph row by a fixed number of references, plus its lists and whichever
// optional references are present.
DesignResult<std::uint64_t> count_graph_cross_references(const compiled_graph::CompiledSchematicGraph& graph) {
  BudgetSum sum(kCrossReferences);
  for (const auto& r : graph.unit_definitions) sum.add(r.page_definition_refs.size());
  sum.add(graph.page_definitions.size());
  for (const auto& r : graph.unit_occurrences) sum.add(1).add(r.page_occurrence_refs.size()).add(r.parent_hierarchy_occurrence_ref ? 1 : 0);
  // Rows with a fixed weight need no loop: 3 page occurrences and 2 hierarchy occurrences add 6
  // and 6.
  sum.add_product(2, graph.page_occurrences.size()).add_product(3, graph.hierarchy_occurrences.size());
  sum.add(graph.component_occurrences.size());
  for (const auto& r : graph.local_net_occurrences) sum.add(1).add(r.aliases.size());
  // A terminal adds 2, one for each diagnostic and one for each optional reference it has. With
  // one diagnostic, a component and a net, that is 5.
  for (const auto& r : graph.terminal_occurrences) {
    sum.add(2).add(r.resolution_diagnostics.size()).add(r.component_occurrence_ref ? 1 : 0);
    sum.add(r.design_component_pin_ref ? 1 : 0).add(r.design_net_ref ? 1 : 0);
  }
  for (const auto& r : graph.hierarchy_terminal_bindings) sum.add(3).add(r.design_net_ref ? 1 : 0);
  sum.add_product(2, graph.graphical_artifact_links.size());
  auto total = sum.result();
  // A total from 2^63 upwards fits in 64 bits but is reported as an overflow all the same, because
  // the caller doubles this count.
  if (total && *total >= (std::uint64_t{1} << 63)) return std::unexpected(sum.overflow_error());
  return total;
}

// Stops at the first logical id seen twice. Documents with an empty logical id are skipped, so two
// of them do not count as a repeat.
DesignResult<bool> has_repeated_physical_instances(std::span<const compiled_design::CompiledPhysicalDocumentRow> documents) {
  ViewSet seen;
  if (!platform::try_allocating([&] {
    seen.reserve(documents.size());
  })) {
    return std::unexpected(design_b0_allocation("physical_instance_counts", documents.size()));
  }
  for (const auto& document : documents) {
    if (document.logical_document_id.empty()) continue;
    if (!seen.insert(document.logical_document_id).second) return true;
  }
  return false;
}

// Nets are walked first because the map from designator to net names built there is read again for
// repeated sheets. Without include_indexes, only the repeated-sheet part can add anything, so a
// design with neither gives zero for both numbers.
DesignResult<IndexReferences> count_index_references(const compiled_design::CompiledDesign& design,
                                                     const compiled_graph::CompiledSchematicGraph& graph,
                                                     bool include_indexes) {
  BudgetSum refs(kCrossReferences);
  BudgetSum bytes(kRetainedBytes);
  ViewMap<ViewSet> designator_nets;
  auto indexed = allocating_step(
      [&]() -> DesignResult<void> {
        designator_nets.reserve(design.components.size());
        for (const CompiledNetRow& net : design.nets) {
          if (net.scope != kFlatNetScope || net.name.empty()) continue;
          // A set, so a component with several pins on one net counts once: terminals U1, U1 and
          // R2 give two designators.
          ViewSet designators;
          designators.reserve(net.terminals.size());
          for (const auto& terminal : net.terminals) {
            if (!terminal.designator.empty()) designators.insert(terminal.designator);
          }
          if (include_indexes) {
            // Each designator on the net costs two references and one copy of the net name. Two
            // designators on "GND" add 4 references and 6 bytes.
            refs.add_product(2, designators.size());
            bytes.add_product(designators.size(), net.name.size());
          }
          // Keyed by net name, so two flat nets of the same name are one entry for a designator
          // here, although each was counted separately above.
          for (const std::string_view designator : designators) designator_nets[designator].insert(net.name);
        }
        return {};
      },
      [&] { return design_b0_allocation(kCrossReferences, 1); });
  if (!indexed) return platform::forward_error(indexed);
  auto repeated = has_repeated_physical_instances(design.physical_documents);
  if (!repeated) return platform::forward_error(repeated);
  // When a sheet is placed more than once, each component carries its own list of net names.
  // Components sharing a designator are therefore each charged for the whole set, and a component
  // on no named flat net adds nothing.
  if (*repeated) {
    for (const auto& component : design.components) {
      const auto found = designator_nets.find(display_or_physical(component));
      if (found == designator_nets.end()) continue;
      refs.add(found->second.size());
      for (const std::string_view name : found->second) bytes.add(name.size());
    }
  }
  if (include_indexes) {
    ReferenceMap svg_designators;
    ViewMap<std::string_view> occurrence_designators;
    ViewSet svg_ids;
    if (!platform::try_allocating([&] {
      svg_designators.reserve(graph.graphical_artifact_links.size() + design.components.size());
      occurrence_designators.reserve(graph.component_occurrences.size());
      // Each component and each link contributes at most one id, so this size covers the largest
      // possible set.
      svg_ids.reserve(design.components.size() + graph.graphical_artifact_links.size());
    })) {
      return std::unexpected(design_b0_allocation(kCrossReferences, 1));
    }
    for (const auto& component : design.components) {
      if (auto added = add_keyed_reference(svg_designators, component.source_object_id, display_or_physical(component)); !added) {
        return platform::forward_error(added);
      }
      // The id is kept even when the designator is blank, so it still counts towards the bytes
      // below though it adds no reference.
      if (!component.source_object_id.empty()) svg_ids.insert(component.source_object_id);
    }
    for (const auto& occurrence : graph.component_occurrences) {
      // If two occurrences share an id, the later one decides the designator.
      occurrence_designators.insert_or_assign(occurrence.id, display_or_physical(occurrence));
    }
    for (const auto& link : graph.graphical_artifact_links) {
      if (link.target_type != "sch.component_occurrence") continue;
      const auto found = occurrence_designators.find(link.target_ref);
      // A link to an unknown occurrence gets an empty designator, which adds no reference, no
      // bytes and no id.
      const std::string_view designator = found == occurrence_designators.end() ? std::string_view() : found->second;
      if (auto added = add_keyed_reference(svg_designators, link.element_id, designator); !added) {
        return platform::forward_error(added);
      }
      // Charged per link on the untrimmed designator, even if the link's element id is empty or
      // the pair was already recorded.
      bytes.add_product(3, designator.size());
      if (!designator.empty() && !link.element_id.empty()) svg_ids.insert(link.element_id);
    }
    // An id with exactly one designator counts 2, otherwise it counts the size of its set: one
    // designator gives 2, two give 2, three give 3.
    for (const auto& [key, set] : svg_designators) refs.add(set.size() == 1 ? 2 : set.size());
    for (const std::string_view id : svg_ids) bytes.add_product(2, id.size());
  }
  auto cross_references = refs.result();
  if (!cross_references) return platform::forward_error(cross_references);
  auto retained = bytes.result();
  if (!retained) return platform::forward_error(retained);
  return IndexReferences{*cross_references, *retained};
}

// Charges each listed component twice the length of its sheet's file name. A component whose
// physical document is not in the index adds nothing and is no error.
DesignResult<std::uint64_t> count_component_sheet_name_bytes(const compiled_design::CompiledDesign& design) {
  auto files = index_physical_document_file_names(design.physical_documents);
  if (!files) return platform::forward_error(files);
  BudgetSum sum(kRetainedBytes);
  for (const auto& component : design.components) {
    if (!compiled_design::listing_designator(component)) continue;
    const auto found = files->find(component.physical_document_id);
    sum.add_product(2, found == files->end() ? 0 : found->second.size());
  }
  return sum.result();
}

// Each diagnostic is charged the length of its row's id: a row "N12" with 4 diagnostics adds 12.
// The texts of the diagnostics are not part of this sum.
DesignResult<std::uint64_t> count_diagnostic_retained_bytes(const compiled_design::CompiledDesign& design) {
  BudgetSum sum(kRetainedBytes);
  const auto rows = [&](const auto& list) {
    for (const auto& row : list) sum.add_product(row.id.size(), row.diagnostics.size());
  };
  rows(design.logical_documents);
  rows(design.physical_documents);
  rows(design.sheet_symbols);
  rows(design.components);
  rows(design.nets);
  return sum.result();
}

// The design and the graph must be set; only the project may be null, and then counts as zero
// bytes. Cross references are settled before retained bytes, so a design over both ceilings is
// refused for its references.
DesignResult<DesignBudgetRemainder> check_design_b0_budgets(const DesignBudgetInputs& in,
                                                            const project::DesignLimits& limits) {
  const compiled_design::CompiledDesign& design = *in.design;
  std::uint64_t project_bytes = 0;
  if (in.project != nullptr) {
    auto counted = count_project_string_bytes(*in.project, in.project->source_identity);
    if (!counted) return platform::forward_error(counted);
    project_bytes = *counted;
  }
  auto compiled_refs = compiled_design::count_compiled_design_cross_references(design);
  if (!compiled_refs) return platform::forward_error(compiled_refs);
  auto flat_refs = count_flat_net_cross_references(design.nets);
  if (!flat_refs) return platform::forward_error(flat_refs);
  auto graph_refs = count_graph_cross_references(*in.graph);
  if (!graph_refs) return platform::forward_error(graph_refs);
  auto index = count_index_references(design, *in.graph, in.include_indexes);
  if (!index) return platform::forward_error(index);

  BudgetSum graph_pair(kCrossReferences);
  graph_pair.add(*graph_refs).add(in.page_metadata_rows);
  BudgetSum x(kCrossReferences);
  // The graph references and page metadata rows weigh double. With 10 flat, 20 compiled, 30 graph,
  // 5 rows and 7 index references, the total is 10 + 20 + 2 * 35 + 7 = 107.
  x.add(*flat_refs).add(*compiled_refs).add_product(2, graph_pair.value()).add(index->cross_references);
  // The inner sum needs its own test, since the outer one only received its value and cannot tell
  // that it had wrapped.
  if (graph_pair.overflowed() || x.overflowed()) return std::unexpected(x.overflow_error());
  if (auto fits = above(kCrossReferences, x.value(), limits.total_cross_references); !fits) {
    return platform::forward_error(fits);
  }

  BudgetSum s(kRetainedBytes);
  s.add_product(9, in.projected_row_bytes).add(in.compiled_design_bytes);
  if (s.overflowed()) return std::unexpected(s.overflow_error());
  BudgetSum r(kRetainedBytes);
  r.add_product(4, project_bytes);
  // These bounds are exactly where the products further down stop fitting: four times 2^62 and two
  // times 2^63 both reach 2^64. Testing them here reports the overflow before the sheet names and
  // diagnostics are walked.
  if (r.overflowed() || in.loader_generated_string_bytes >= (std::uint64_t{1} << 62) ||
      in.graph_pair_bytes >= (std::uint64_t{1} << 63)) {
    return std::unexpected(r.overflow_error());
  }
  auto sheet_names = count_component_sheet_name_bytes(design);
  if (!sheet_names) return platform::forward_error(sheet_names);
  std::uint64_t diagnostic_bytes = 0;
  if (in.include_compile_details) {
    auto counted = count_diagnostic_retained_bytes(design);
    if (!counted) return platform::forward_error(counted);
    diagnostic_bytes = *counted;
  }
  r.add(s.value()).add_product(4, in.loader_generated_string_bytes).add_product(2, in.graph_pair_bytes);
  r.add(index->retained_bytes).add(*sheet_names).add(diagnostic_bytes);
  if (r.overflowed()) return std::unexpected(r.overflow_error());
  if (auto fits = above(kRetainedBytes, r.value(), limits.total_generated_string_bytes); !fits) {
    return platform::forward_error(fits);
  }
  // Neither subtraction can go below zero, because both totals have just passed their ceilings. A
  // total equal to its ceiling leaves a remainder of 0.
  return DesignBudgetRemainder{limits.total_cross_references - x.value(), limits.total_generated_string_bytes - r.value()};
}

// The cheap size comparisons run before the pair is measured, so an oversized graph is refused
// without measuring its text. The table order decides which collection is named when several are
// too large.
DesignResult<std::uint64_t> count_design_b0_graph_rows(const compiled_graph::CompiledSchematicGraph& graph,
                                                       std::span<const PhysicalPageMetadata> rows,
                                                       const project::DesignLimits& limits) {
  const std::pair<std::string_view, std::pair<std::uint64_t, std::uint64_t>> checks[] = {
      {"graph_unit_definitions", {graph.unit_definitions.size(), limits.schematic_documents}},
      {"graph_page_definitions", {graph.page_definitions.size(), limits.schematic_documents}},
      {"graph_unit_occurrences", {graph.unit_occurrences.size(), limits.physical_documents}},
      {"graph_page_occurrences", {graph.page_occurrences.size(), limits.physical_documents}},
      {"graph_hierarchy_occurrences", {graph.hierarchy_occurrences.size(), limits.physical_sheet_symbols}},
      {"graph_component_occurrences", {graph.component_occurrences.size(), limits.components}},
      {"graph_local_net_occurrences", {graph.local_net_occurrences.size(), limits.compiled_nets}},
      {"graph_terminal_occurrences", {graph.terminal_occurrences.size(), limits.terminals}},
      {"graph_hierarchy_terminal_bindings", {graph.hierarchy_terminal_bindings.size(), limits.total_cross_references}},
      {"graphical_artifact_links", {graph.graphical_artifact_links.size(), limits.graphical_artifact_links}},
      {"physical_page_metadata", {rows.size(), limits.physical_documents}},
  };
  for (const auto& [resource, counts] : checks) {
    if (auto fits = above(resource, counts.first, counts.second); !fits) return platform::forward_error(fits);
  }
  return measure_design_b0_graph_pair(graph, rows, limits.json_output_bytes);
}

DesignResult<void> count_design_b0_rows(const DesignB0& record, const project::DesignLimits& limits) {
  for (const auto& [resource, actual, limit] :
       {std::tuple{std::string_view("schematic_documents"), record.sheets.size(), limits.schematic_documents},
        std::tuple{std::string_view("components"), record.components.size(), limits.components},
        std::tuple{std::string_view("variants"), record.variants.size(), limits.project_entries},
        std::tuple{std::string_view("compiled_nets"), record.nets.size(), limits.compiled_nets}}) {
    if (auto fits = above(resource, actual, limit); !fits) return fits;
  }
  // Counted from the finished nets themselves, independently of the estimate made before building.
  // Absent endpoints or name sources count as zero.
  BudgetSum terminals("terminals"), endpoints("endpoints"), references("total_cross_references");
  for (const DesignNet& net : record.nets) {
    terminals.add(net.terminals.size());
    endpoints.add(net.endpoints ? net.endpoints->size() : 0);
    references.add(net.source_sheets.size()).add(net.aliases.size()).add(net.name_sources ? net.name_sources->size() : 0);
  }
  // All three sums are tested for overflow before the first is compared, so an overflow in a later
  // one is reported ahead of an exceeded ceiling in an earlier one.
  for (const BudgetSum* sum : {&terminals, &endpoints, &references}) {
    if (auto value = sum->result(); !value) return platform::forward_error(value);
  }
  if (auto fits = above("terminals", terminals.value(), limits.terminals); !fits) return fits;
  if (auto fits = above("endpoints", endpoints.value(), limits.endpoints); !fits) return fits;
  if (auto fits = above("total_cross_references", references.value(), limits.total_cross_references); !fits) return fits;
  if (record.diagnostics) {
    if (auto fits = above("diagnostics", record.diagnostics->size(), limits.diagnostics); !fits) return fits;
  }
  // Only success matters here; the length of the pair is dropped because the whole record is
  // measured below.
  if (auto graph = count_design_b0_graph_rows(record.compiled_schematic_graph, record.physical_page_metadata, limits);
      !graph) {
    return platform::forward_error(graph);
  }
  // The document needs a nesting allowance of 8, so a limit of 8 passes and 7 is refused.
  if (limits.json_recursion_depth < 8) {
    return std::unexpected(limit_exceeded(kDesignB0Phase, "json_recursion_depth", 8, limits.json_recursion_depth));
  }
  auto size = measure_design_b0(record, limits.json_output_bytes);
  if (!size) return platform::forward_error(size);
  // The measured size meets two ceilings: the output limit was given to the measurement, and the
  // limit on generated text is applied here under the retained-bytes name.
  return above(kRetainedBytes, *size, limits.total_generated_string_bytes);
}

}  // namespace norvex::design::internal::design_parts
