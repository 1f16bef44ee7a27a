/*
 * Works out the name a net gets in one physical occurrence. physical_bus_prefix_name joins the
 * source's base and differing part, then keeps that text, puts it through the channel format, or
 * adds the sheet number, and last looks the result up among the net-name annotations, which may
 * replace it. NetNameAnnotationIndex serves that last step with a sorted list that ignores letter
 * case. Texts and lookups draw on the shared budget, so the functions return an error as soon as a
 * ceiling is passed.
 */
#include "design/internal/physical_local/designator_format.hpp"

#include <algorithm>

#include "core/checked_reserve.hpp"
#include "core/unicode_text.hpp"
#include "design/internal/budget.hpp"
#include "design/internal/naming/name_order.hpp"
#include "design/internal/physical_hierarchy/designators.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::physical_local {

namespace {

// The sort, the removal of equal names and the search in find must all use this same comparison;
// mixing in a case-sensitive one would break the binary search.
bool name_less(const annotation::AnnotationNetNameOverride* a, const annotation::AnnotationNetNameOverride* b) {
  return naming::compare_ignore_case(a->original_net_name, b->original_net_name) < 0;
}

}  // namespace

// Only pointers are kept, so the annotations must outlive the index.
NetNameAnnotationIndex::NetNameAnnotationIndex(std::span<const annotation::AnnotationNetNameOverride> annotations) {
  // Built inside the stage's checked step, which reports a refusal of the index's growth.
  core::reserve_bounded(last_per_name_, annotations.size());
  // From the last to the first, so that a stable sort keeps the last of each name in front.
  for (auto at = annotations.rbegin(); at != annotations.rend(); ++at) last_per_name_.push_back(&*at);
  std::stable_sort(last_per_name_.begin(), last_per_name_.end(), name_less);
  const auto same = [](const auto* a, const auto* b) {
    return naming::compare_ignore_case(a->original_net_name, b->original_net_name) == 0;
  };
  // unique keeps the first of each run of equal names. For "CLK" renamed to A and later "clk"
  // renamed to B, the reversed list is B, A; the stable sort leaves it so, and B survives.
  last_per_name_.erase(std::unique(last_per_name_.begin(), last_per_name_.end(), same), last_per_name_.end());
}

DesignResult<const annotation::AnnotationNetNameOverride*> NetNameAnnotationIndex::find(
    std::string_view name, CompiledNetBudget& budget) const {
  // Without annotations a lookup costs nothing, so such a project uses up no candidate tests here.
  if (last_per_name_.empty()) return nullptr;
  // Counted before the search and whether or not a name is found, so the count depends only on the
  // number of lookups.
  if (auto counted = count_physical_candidate_test(budget); !counted) return platform::forward_error(counted);
  const auto at = std::lower_bound(last_per_name_.begin(), last_per_name_.end(), name,
                                   [](const annotation::AnnotationNetNameOverride* a, std::string_view n) {
                                     return naming::compare_ignore_case(a->original_net_name, n) < 0;
                                   });
  // A null pointer inside a successful result means that no annotation renames the name; an error
  // is reserved for a spent budget or a bad annotation.
  if (at == last_per_name_.end() || naming::compare_ignore_case((*at)->original_net_name, name) != 0) return nullptr;
  // The constructor lets an annotation without an original name in; it is refused only when a
  // looked-up name matches it, so it does not stop the naming of other nets.
  if ((*at)->original_net_name.empty()) {
    return std::unexpected(physical_local_invariant("physical net-name annotation has an empty original name"));
  }
  return *at;
}

DesignResult<std::string> format_physical_designator(std::string_view format,
                                                     const physical_hierarchy::RoomDetails& room,
                                                     std::string_view name, std::uint64_t ceiling,
                                                     const CompiledNetBudget& budget) {
  // The room's values go in first, and the component step then works on the text this one returns.
  // Each step is given the ceiling, so neither may build an oversized text.
  auto expanded = physical_hierarchy::expand_sheet_designator_format(format, room, ceiling);
  if (!expanded) return expanded;
  const physical_hierarchy::DesignatorSplit split = physical_hierarchy::split_trailing_digits(name);
  auto text = physical_hierarchy::expand_component_designator_format(std::move(*expanded), name, split.prefix.size(),
                                                                     ceiling);
  if (!text) return text;
  // Checked against both ceilings here; the caller charges the name it keeps.
  std::uint64_t unchanged = budget.total_generated_string_bytes_used;
  // The charge goes to the local copy of the total, which is why the budget can be const: a text
  // that would pass the total ceiling is refused, yet nothing is recorded.
  if (auto checked = physical_local_texts(budget.limits, unchanged).charge(text->size()); !checked) {
    return platform::forward_error(checked);
  }
  return text;
}

// Unless it is the default, the view leads into the options' own string and is valid only as long
// as that is.
std::string_view channel_format_of(const PhysicalLocalOptions& options) {
  return options.channel_designator_format.empty() ? std::string_view("$Component")
                                                   : std::string_view(options.channel_designator_format);
}

// All three conditions must hold: a document placed twice but with an empty hierarchy path still
// gets no channel name.
bool multi_channel_occurrence(const PhysicalOccurrenceContext& context) {
  return context.hierarchical_scope() && !context.hierarchy_path->empty() && context.occurrence_count >= 2;
}

bool appends_sheet_number(const PhysicalOccurrenceContext& context,
                          std::span<const compiled_net::VisitedObject> visited, std::string_view schematic_id) {
  // none_of is true for an empty list, so a net without visited objects does get the number when
  // the other two conditions hold.
  return context.options->append_sheet_number_to_local_nets && !context.room_details->sheet_number.empty() &&
         std::none_of(visited.begin(), visited.end(), [&](const compiled_net::VisitedObject& v) {
           return v.visited_schematic_id == schematic_id;
         });
}

// Text made only of Unicode white space counts as blank, just like empty text.
bool is_blank_name(std::string_view name) { return core::trim_unicode_white_space(name).empty(); }

DesignResult<std::string> physical_bus_prefix_name(std::span<const compiled_net::VisitedObject> visited,
                                                   const compiled_net::CompiledNameSource& source,
                                                   const PhysicalOccurrenceContext& context, bool keep_name,
                                                   CompiledNetBudget& budget) {
  const std::uint64_t ceiling = budget.limits.generated_string_bytes;
  // Only an intermediate text, so it is held to the single-string ceiling but not added to the
  // total; the name made from it is charged below.
  auto prefix = join_temporary_string(ceiling, {source.name_source_base, source.name_source_diff});
  if (!prefix) return prefix;
  DesignResult<std::string> name;
  // The order of the branches is the precedence: a blank, kept or fixed name is never altered, and
  // an occurrence that qualifies for both the channel format and the sheet number gets the channel
  // format only.
  if (is_blank_name(*prefix) || keep_name || source.fixed_name) {
    name = join_generated_string(budget, {*prefix});
  } else if (multi_channel_occurrence(context) && !source.single_occurrence_naming && !source.no_channel_format) {
    name = format_physical_designator(channel_format_of(*context.options), *context.room_details, *prefix, ceiling,
                                      budget);
    // The formatted name is kept in the result, so it is charged like every kept text.
    if (name) budget.total_generated_string_bytes_used += name->size();
  } else if (appends_sheet_number(context, visited, source.name_source_schematic_id)) {
    // The number goes between the two parts, not at the end: base "DATA", difference "_P" and
    // sheet number "3" give "DATA_3_P".
    name = join_generated_string(budget, {source.name_source_base, "_", context.room_details->sheet_number,
                                          source.name_source_diff});
  } else {
    name = join_generated_string(budget, {*prefix});
  }
  if (!name) return name;
  // The lookup uses the finished name, so an annotation has to be written against the channel or
  // sheet-numbered form, not the bare prefix.
  if (context.annotations != nullptr) {
    auto annotation = context.annotations->find(*name, budget);
    if (!annotation) return platform::forward_error(annotation);
    // The override is joined as a generated text of its own; the bytes charged for the name it
    // replaces are not given back.
    if (*annotation != nullptr) return join_generated_string(budget, {(*annotation)->override_net_name});
  }
  return name;
}

}  // namespace norvex::design::internal::physical_local
