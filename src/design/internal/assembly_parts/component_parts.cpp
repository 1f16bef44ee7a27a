/*
 * Turns the components of one sheet occurrence into projected parts, each with a logical
 * designator, a physical designator and evaluated parameters. An annotation record found by the
 * component's path supplies the designator when exactly one unused record fits; otherwise the
 * component's own designator is used, passed through the channel format in a channel. Records
 * taken are noted in a set supplied with the input, so components are handled in order and an
 * earlier one can use up a record that a later one would have matched. The path index must be
 * built first, over records that outlive it.
 */
#include "design/internal/assembly_parts/component_parts.hpp"

#include "core/checked_arithmetic.hpp"
#include "design/internal/allocation_site.hpp"
#include "design/internal/sheet_inputs/rows/alpha_index.hpp"
#include "design/internal/assembly_parts/component_collapse.hpp"
#include "design/internal/budget.hpp"
#include "design/internal/naming/name_key.hpp"
#include "design/internal/physical_hierarchy/designators.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::assembly_parts {

namespace {

constexpr std::string_view kPartsPhase = "compiler_assembly";

// The record is meaningful only when count is above zero, and callers take it only when count is
// exactly one.
struct Match {
  std::size_t count = 0;
  std::size_t record = 0;
};

// The records of `candidates` not taken yet that pass `admits`: how many, and the first.
template <class Admits>
Match unused_candidates(const std::vector<std::size_t>* candidates, const AnnotationPathIndex& index,
                        const UsedAnnotationRows& used, Admits&& admits) {
  Match match;
  if (candidates == nullptr) return match;
  for (const std::size_t r : *candidates) {
    // Candidates are positions in the record list, while the used set holds each record's own row
    // number, so the record has to be looked up before the test.
    if (used.contains((*index.records)[r].row) || !admits(r)) continue;
    if (match.count++ == 0) match.record = r;
  }
  return match;
}

// The map's transparent hash and comparison let a view be searched without building a string. The
// pointer refers into the map, and null stands for a key it does not hold.
const std::vector<std::size_t>* keyed_rows(
    const std::unordered_map<std::string, std::vector<std::size_t>, core::StringHash, std::equal_to<>>& map,
    std::string_view key) {
  const auto found = map.find(key);
  return found == map.end() ? nullptr : &found->second;
}

// Fills the format in two steps: the room's part first, then the component's designator, with the
// length of the text before its trailing digits passed along. For "R12" that length is 1.
DesignResult<std::string> channel_designator(std::string_view format, const physical_hierarchy::RoomDetails& room,
                                             std::string_view designator, std::uint64_t limit) {
  auto expanded = physical_hierarchy::expand_sheet_designator_format(format, room, limit);
  if (!expanded) return expanded;
  const physical_hierarchy::DesignatorSplit split = physical_hierarchy::split_trailing_digits(designator);
  return physical_hierarchy::expand_component_designator_format(std::move(*expanded), designator,
                                                                split.prefix.size(), limit);
}

std::string ambiguous_message(std::string_view lead, std::string_view subject) {
  std::string message(lead);
  message.append(subject);
  message.append("; leaving channel-format designator unchanged.");
  return message;
}

}  // namespace

DesignResult<std::string> make_annotation_path_key(std::string_view path, std::uint64_t limit) {
  // Cuts the path at the first "@"; without one, find returns npos and the whole path is used. The
  // ceiling applies to what is left. Records and components both pass through here, so their keys
  // can be compared directly.
  return naming::make_name_key(path.substr(0, path.find('@')), limit, "annotation_path_key");
}

// Maps each record by its full key and by every tail that starts at a backslash. A key A\B\C is
// filed in full and under \B\C and \C. Tails of one key differ in length, so a record appears at
// most once in each list.
DesignResult<AnnotationPathIndex> index_annotation_paths(const std::vector<annotation::AnnotationDesignatorRecord>& records,
                                                         const project::DesignLimits& limits) {
  AnnotationPathIndex index;
  // Only the address is kept, so the records must stay in place, in the same order, while the
  // index is in use.
  index.records = &records;
  if (auto reserved = reserve_items(index.keys, records.size(), kPartsPhase, "annotation_path_keys"); !reserved) {
    return platform::forward_error(reserved);
  }
  // The maps and tails allocate as they grow, beyond the one reservation above, so the loop runs
  // as a step that is given the error to report for a failed allocation.
  auto indexed = allocating_step(
      [&]() -> DesignResult<void> {
        for (std::size_t r = 0; r < records.size(); ++r) {
          auto key = make_annotation_path_key(records[r].unique_id, limits.generated_string_bytes);
          if (!key) return platform::forward_error(key);
          index.by_key[*key].push_back(r);
          for (std::size_t at = key->find('\\'); at != std::string::npos; at = key->find('\\', at + 1)) {
            index.by_tail[key->substr(at)].push_back(r);
          }
          // Moved last, because the tail loop still reads the key. The push keeps keys[r] in line
          // with records[r].
          index.keys.push_back(std::move(*key));
        }
        return {};
      },
      [&] { return allocation_failed(kPartsPhase, "annotation_path_suffixes", 1); });
  if (!indexed) return platform::forward_error(indexed);
  return index;
}

// Components that are skipped leave no part, so a part's position differs from its component's;
// part.component keeps the index into the source list.
DesignResult<std::vector<ProjectedComponentPart>> project_component_parts(const ComponentProjectionInput& input) {
  const local_scalar::LocalScalarSources& source = input.sheet.local_scalar_source;
  const project::DesignLimits& limits = input.limits;
  std::vector<ProjectedComponentPart> parts;
  if (auto reserved = reserve_items(parts, source.components.size(), kPartsPhase, "projected_component_parts");
      !reserved) {
    return platform::forward_error(reserved);
  }
  const std::string_view default_label = input.channel ? "channel_format" : "logical";
  // Without a format, a channel falls back to the component's designator placeholder alone.
  const std::string_view format =
      input.channel_designator_format.empty() ? std::string_view("$Component") : input.channel_designator_format;
  for (std::uint64_t c = 0; c < source.components.size(); ++c) {
    const local_scalar::LocalComponent& component = source.components[c];
    // Kind 2 is GRAPHICAL and gets no part.
    if (component.component_kind == 2) continue;
    bool masked = false;
    for (const local_scalar::CompileMaskRect& mask : source.compile_masks) {
      masked = masked || mask.strictly_contains(component.location);
    }
    if (masked) continue;

    // The starting assignment comes from the component itself and stays in force unless a record
    // is taken below.
    auto assignment = new_designator_assignment(component.designator, default_label);
    if (!assignment) return platform::forward_error(assignment);
    ProjectedComponentPart part;
    part.component = c;
    part.designator_source = default_label;
    const std::string path = join_with_backslash(input.occurrence_path, component.uid);
    // An empty path has nothing to match on, so the annotation lookup is skipped and the
    // component's own designator stands.
    if (input.annotations != nullptr && !path.empty()) {
      auto key = make_annotation_path_key(path, limits.generated_string_bytes);
      if (!key) return platform::forward_error(key);
      const AnnotationPathIndex& index = *input.annotations;
      // Replaces the assignment and its label together, and marks the record's row as used so that
      // no later component matches it.
      const auto take = [&](const Match& match, std::string_view label) -> DesignResult<void> {
        auto taken = take_annotation_designator(input.used_annotation_rows, (*index.records)[match.record], label);
        if (!taken) return platform::forward_error(taken);
        assignment = std::move(*taken);
        part.designator_source = label;
        return {};
      };
      // Changes only the label and adds a warning. The assignment is untouched and no record is
      // used up, so the channel format below still applies.
      const auto ambiguous = [&](std::string message, std::string source_id) {
        part.designator_source = "annotation_ambiguous";
        part.diagnostics.push_back(
            {DiagnosticSeverity::Warning, "annotation_designator_ambiguous", std::move(message), std::move(source_id)});
      };
      // Counts unused records only. If the sole exact record was taken earlier, the count is zero
      // and the tails are tried instead.
      const Match exact = unused_candidates(keyed_rows(index.by_key, *key), index, input.used_annotation_rows,
                                            [](std::size_t) { return true; });
      if (exact.count == 1) {
        if (auto taken = take(exact, "annotation_exact"); !taken) return platform::forward_error(taken);
      } else if (exact.count > 1) {
        ambiguous(ambiguous_message("Multiple .Annotation designator records exactly match ", path), path);
      } else {
        // Goes from the longest tail to the shortest: for A\B\C first \B\C, then \C. A lone
        // backslash names nothing and is passed over.
        for (std::size_t at = key->find('\\'); at != std::string::npos; at = key->find('\\', at + 1)) {
          const std::string_view suffix = std::string_view(*key).substr(at);
          if (suffix.size() == 1) continue;
          // A record whose full key is itself the path of a component is left out, so that a
          // shared tail does not draw it away from that component.
          const Match match = unused_candidates(keyed_rows(index.by_tail, suffix), index, input.used_annotation_rows,
                                                [&](std::size_t r) { return !input.component_path_index.contains(index.keys[r]); });
          if (match.count == 0) continue;
          if (match.count == 1) {
            if (auto taken = take(match, "annotation_suffix"); !taken) return platform::forward_error(taken);
          } else {
            ambiguous(ambiguous_message("Multiple .Annotation designator records match suffix ", suffix),
                      std::string(path));
          }
          // Reached at the first tail with any candidate, whether it was taken or was ambiguous.
          // Shorter tails fit more loosely and are not tried after that.
          break;
        }
      }
    }
    part.designator = assignment->designator;
    part.from_annotation = assignment->from_annotation;
    part.annotation_locked = part.from_annotation && assignment->annotation_locked;
    // A designator from an annotation is used as recorded; only the component's own one is put
    // through the channel format.
    if (input.channel && !part.from_annotation) {
      auto formatted = channel_designator(format, input.room, part.designator, limits.generated_string_bytes);
      if (!formatted) return platform::forward_error(formatted);
      part.designator = std::move(*formatted);
    }
    auto parameters = evaluate_component_parameters(
        component, {input.project_parameters, &input.hierarchy_parameters, &input.sheet.component_sheet_parameters},
        limits);
    if (!parameters) return platform::forward_error(parameters);
    part.parameters = std::move(*parameters);

    // Letters are added only when both counts reach their thresholds. Otherwise the text is empty
    // and the base stands alone.
    const std::string letters = component.part_count >= 3 && component.implemented_part_count >= 2
                                    ? rows::format_alpha_index(component.current_part_id)
                                    : std::string();
    // Starts from the raw designator, not from part.designator, which may already be formatted for
    // the channel; the format is applied further down and would otherwise be applied twice.
    const std::string& base = part.from_annotation ? assignment->designator : component.designator;
    std::uint64_t length = 0;
    // The length is checked before the text is built. With a ceiling of 4, "U12" and "B" just fit,
    // and one more byte is refused.
    if (core::add_wraps(base.size(), letters.size(), &length)) {
      return std::unexpected(
          arithmetic_overflow("physical_hierarchy", "physical_symbol_physical_designator", "checked_count"));
    }
    if (length > limits.generated_string_bytes) {
      return std::unexpected(limit_exceeded("physical_hierarchy", "physical_symbol_physical_designator", length,
                                            limits.generated_string_bytes));
    }
    std::string physical = base + letters;
    if (!part.from_annotation && input.channel) {
      auto expanded = physical_hierarchy::expand_sheet_designator_format(format, input.room,
                                                                         limits.generated_string_bytes);
      if (!expanded) return platform::forward_error(expanded);
      // An empty expansion leaves the base and its letters as the physical designator.
      if (!expanded->empty()) {
        // The split is made again on the text with its letters, since a letter at the end changes
        // what counts as trailing digits: "U1" has one, "U1B" has none.
        const physical_hierarchy::DesignatorSplit split = physical_hierarchy::split_trailing_digits(physical);
        auto filled = physical_hierarchy::expand_component_designator_format(std::move(*expanded), physical,
                                                                             split.prefix.size(),
                                                                             limits.generated_string_bytes);
        if (!filled) return platform::forward_error(filled);
        physical = std::move(*filled);
      }
    }
    part.physical_designator = std::move(physical);
    parts.push_back(std::move(part));
  }
  return parts;
}

}  // namespace norvex::design::internal::assembly_parts
