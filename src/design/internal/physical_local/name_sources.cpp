/*
 * Turns the name source of a logical net into the one that holds for a single physical occurrence.
 * The plain facts and texts are copied first; then the hierarchy path, repeated flag and naming
 * depth are replaced by the occurrence's own, and the name is split again into base and
 * differential-pair suffix unless it is fixed or comes from a pin. Pin names take their naming
 * flags from the component binding instead. The steps share one result object, and each later step
 * overwrites what the copy left there, so the copy has to come first.
 */
#include "design/internal/physical_local/name_sources.hpp"

#include "design/internal/budget.hpp"
#include "design/internal/physical_local/component_bindings.hpp"
#include "design/internal/physical_local/generated_strings.hpp"
#include "design/internal/project/prjpcb.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::physical_local {

namespace {

constexpr std::string_view kNoExactPath = "physical occurrence has no exact hierarchy path";

using project::equal_ignoring_case;

// In a hierarchical scope the context's path and both pointers of the hierarchy must be set. The
// new path is built apart and moved in only when it is complete.
DesignResult<void> project_hierarchy_path(compiled_net::CompiledNameSource& out,
                                          const PhysicalOccurrenceContext& context,
                                          const NameSourceHierarchy& hierarchy) {
  // Outside the hierarchical scopes all three members still get a value, so that nothing of the
  // logical net's own path or depth remains.
  if (!context.hierarchical_scope()) {
    out.name_source_hierarchy_path.clear();
    out.repeated_document = false;
    out.naming_depth = 1;
    return {};
  }
  const physical_hierarchy::HierarchyPath& levels = *context.hierarchy_path;
  const auto& entries = hierarchy.physical_hierarchy->entries;
  std::vector<std::string> path;
  if (auto room = reserve_items(path, levels.size(), kPhysicalLocalPhase, "physical_local_source_path"); !room) {
    return room;
  }
  for (const physical_hierarchy::PathLevel& level : levels) {
    // A level leads to an entry, and the entry to a sheet symbol. The entry index has to be tested
    // first, because the second test already reads through it.
    if (level.entry >= entries.size() || entries[level.entry].sheet_symbol >= hierarchy.sheet_symbols.size()) {
      return std::unexpected(physical_local_invariant(kNoExactPath));
    }
    auto id = try_copy_string(hierarchy.sheet_symbols[entries[level.entry].sheet_symbol].source_object_id,
                              kPhysicalLocalPhase,
                                   "physical_source_path_id");
    if (!id) return platform::forward_error(id);
    path.push_back(std::move(*id));
  }
  out.name_source_hierarchy_path = std::move(path);
  out.repeated_document = context.occurrence_count >= 2;
  // The depth counts the levels below the highest sheet symbol whose child document is placed
  // more than once; with none, one more than the path is deep.
  const FirstChildDocuments& first_children = *hierarchy.first_child_documents;
  const auto& document_paths = hierarchy.physical_hierarchy->document_paths;
  // The walk starts at the top and stops at the first hit, so the highest repeated symbol wins. In
  // a path of three levels a hit at index 0 gives depth 3 and one at index 1 gives 2; without a
  // hit the depth stays 4.
  out.naming_depth = levels.size() + 1;
  for (std::uint64_t j = 0; j < levels.size(); ++j) {
    if (levels[j].entry >= entries.size()) return std::unexpected(physical_local_invariant(kNoExactPath));
    const std::uint64_t symbol = entries[levels[j].entry].sheet_symbol;
    // A symbol with no known first child is passed over and is no error: it cannot show that a
    // document repeats.
    if (symbol >= first_children.size() || !first_children[symbol]) continue;
    const std::uint64_t child = *first_children[symbol];
    if (child < document_paths.size() && document_paths[child].size() >= 2) {
      out.naming_depth = levels.size() - j;
      break;
    }
  }
  return {};
}

// The name split at its last "_" when the tail is a differential-pair suffix: "_P" and "_N" in
// any case without a counted test, then the project's pairs in order, each comparison counted.
DesignResult<std::size_t> differential_split_position(std::string_view name, const PhysicalLocalOptions& options,
                                                      CompiledNetBudget& budget) {
  // The tail starts at the last underscore and includes it: "A_B_P" gives position 3 and the tail
  // "_P". A name without an underscore returns its full length, which makes the suffix empty.
  const std::size_t at = name.rfind('_');
  if (at == std::string_view::npos) return name.size();
  const std::string_view tail = name.substr(at);
  if (equal_ignoring_case(tail, "_P") || equal_ignoring_case(tail, "_N")) return at;
  for (const assembly_parts::rows::DifferentialPairSuffix& pair : options.differential_pair_suffixes) {
    // Positive comes before negative within a pair, and the order settles the count: for the pair
    // "_X" and "_DP", a name ending in "_DP" costs two tests.
    for (std::string_view suffix : {std::string_view(pair.positive), std::string_view(pair.negative)}) {
      if (auto counted = count_physical_candidate_test(budget); !counted) {
        return platform::forward_error(counted);
      }
      if (equal_ignoring_case(tail, suffix)) return at;
    }
  }
  return name.size();
}

// Sets base and suffix afresh from the name. A name with a bus suffix is put together from the old
// base and suffix, because a raw text such as "A_N[1]" has the tail "_N[1]", which is not "_N",
// while "A_N" splits into "A" and "_N".
DesignResult<void> split_base_name(compiled_net::CompiledNameSource& out, const PhysicalOccurrenceContext& context,
                                   CompiledNetBudget& budget) {
  // Declared outside the branch because the view of the name may point into it until both halves
  // are copied.
  std::string joined;
  std::string_view name = out.name_source_raw;
  if (!out.name_source_bus_suffix.empty()) {
    auto temporary =
        join_temporary_string(budget.limits.generated_string_bytes, {out.name_source_base, out.name_source_diff});
    if (!temporary) return platform::forward_error(temporary);
    joined = std::move(*temporary);
    name = joined;
  }
  auto split = differential_split_position(name, *context.options, budget);
  if (!split) return platform::forward_error(split);
  // Both halves are copied before either member is assigned, so a failed copy leaves the old base
  // and suffix together.
  auto base = try_copy_string(name.substr(0, *split), kPhysicalLocalPhase, "physical_name_source_base_name");
  if (!base) return platform::forward_error(base);
  auto diff = try_copy_string(name.substr(*split), kPhysicalLocalPhase,
                              "physical_name_source_differential_pair_suffix");
  if (!diff) return platform::forward_error(diff);
  out.name_source_base = std::move(*base);
  out.name_source_diff = std::move(*diff);
  return {};
}

}  // namespace

DesignResult<std::optional<compiled_net::CompiledNameSource>> project_physical_name_source(
    const compiled_net::CompiledNameSource* source, const PhysicalOccurrenceContext& context,
    const NameSourceHierarchy& hierarchy, CompiledNetBudget& budget) {
  std::optional<compiled_net::CompiledNameSource> result;
  if (source == nullptr) return result;
  compiled_net::CompiledNameSource& out = result.emplace();
  // The hierarchy path, the depth and the repeated flag are the occurrence's own: set below over
  // the logical net's.
  static_cast<local_scalar::NameSourceFacts&>(out) = *source;
  // The assignment above covers only the facts of the base class. The texts are copied one at a
  // time under their own resource names, and the copier is asked for its outcome once, after the
  // last of them.
  FieldCopier copy(kPhysicalLocalPhase);
  copy(out.name_source_raw, source->name_source_raw, "physical_name_source_raw_name");
  copy(out.name_source_element_id, source->name_source_element_id, "physical_name_source_element_id");
  copy(out.name_source_link_id, source->name_source_link_id, "physical_name_source_connection_link_id");
  copy(out.name_source_bus_suffix, source->name_source_bus_suffix, "physical_name_source_bus_suffix");
  copy(out.name_source_pin_designator, source->name_source_pin_designator, "physical_name_source_pin_designator");
  copy(out.name_source_component_uid, source->name_source_component_uid, "physical_name_source_component_uid");
  copy(out.name_source_pin_uid, source->name_source_pin_uid, "physical_name_source_pin_uid");
  copy(out.name_source_base, source->name_source_base, "physical_name_source_base_name");
  copy(out.name_source_diff, source->name_source_diff, "physical_name_source_diff_suffix");
  // This id comes from the occurrence's document and not from the source.
  copy(out.name_source_schematic_id, context.physical_document->logical_document_id,
       "physical_name_source_schematic_id");
  // The member is created only when the source has a prefix, so that an absent prefix does not
  // become an empty one.
  if (source->name_source_bus_prefix) {
    copy(out.name_source_bus_prefix.emplace(), *source->name_source_bus_prefix,
         "physical_name_source_bus_prefix_full_name");
  }
  if (!copy.result()) return platform::forward_error(copy.result());
  if (auto path = project_hierarchy_path(out, context, hierarchy); !path) return platform::forward_error(path);
  // Names from pins and fixed names keep the base and suffix copied above, and they cost no
  // candidate tests.
  if (!out.pin_named && !out.fixed_name) {
    if (auto split = split_base_name(out, context, budget); !split) return platform::forward_error(split);
  }
  if (out.pin_named) {
    const PhysicalComponentBinding* binding = context.binding_of(out.component_object_id);
    // Without a binding in this occurrence both flags keep the values copied from the logical
    // source.
    if (binding != nullptr) {
      out.single_occurrence_naming = binding->single_occurrence_naming;
      out.no_channel_format = binding->no_channel_format;
    }
  }
  return result;
}

}  // namespace norvex::design::internal::physical_local
