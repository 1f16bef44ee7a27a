/*
 * Gathers the settings of one loaded design into a single options value.
 * build_physical_local_options formats the project's entry as lines, hands them to
 * collect_differential_pair_suffixes and moves the pairs it finds into the result. An error from
 * either step goes straight back to the caller, so a half-filled value is never returned.
 */
#include "design/internal/assembly_parts/assembly_options.hpp"

#include "design/internal/budget.hpp"
#include "design/internal/naming/name_order.hpp"
#include "design/internal/project/project_lines.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::assembly_parts {

namespace {

constexpr std::string_view kSuffixPhase = "project_options";
// Has no closing bracket, so numbered headers such as "[DiffPairSuffix2]" match as well.
constexpr std::string_view kSuffixHeader = "[DiffPairSuffix";
constexpr std::string_view kPositive = "Positive=";
constexpr std::string_view kNegative = "Negative=";

bool line_opens_with(std::string_view line, std::string_view prefix) {
  return line.size() >= prefix.size() &&
         naming::compare_ignore_case(line.substr(0, prefix.size()), prefix) == std::weak_ordering::equivalent;
}

}  // namespace

DesignResult<std::vector<rows::DifferentialPairSuffix>> collect_differential_pair_suffixes(
    const std::vector<std::string_view>& lines) {
  std::vector<rows::DifferentialPairSuffix> suffixes;
  // Adding 2 to i, rather than taking 2 from the unsigned size, keeps the bound from wrapping when
  // there are fewer than three lines.
  for (std::size_t i = 0; i + 2 < lines.size(); ++i) {
    if (!line_opens_with(lines[i], kSuffixHeader)) continue;
    if (!line_opens_with(lines[i + 1], kPositive) || !line_opens_with(lines[i + 2], kNegative)) continue;
    rows::DifferentialPairSuffix pair;
    FieldCopier copy(kSuffixPhase);
    // The prefix tests above guarantee that substr starts within the line. "Positive=" alone gives
    // an empty text, which is still a pair.
    copy(pair.positive, lines[i + 1].substr(kPositive.size()), "differential_pair_suffixes");
    copy(pair.negative, lines[i + 2].substr(kNegative.size()), "differential_pair_suffixes");
    if (!copy.result()) return platform::forward_error(copy.result());
    // Room is reserved before push_back, so a refusal returns as an error with the pair not yet
    // added.
    if (auto pushed = reserve_more(suffixes, 1, kSuffixPhase, "differential_pair_suffixes"); !pushed) {
      return platform::forward_error(pushed);
    }
    suffixes.push_back(std::move(pair));
  }
  return suffixes;
}

DesignResult<rows::PhysicalLocalOptions> build_physical_local_options(
    const source::LoadedDesign& design, const project::ProjectOptions& options,
    std::vector<rows::HarnessRepeatBinding> harness_repeat_bindings) {
  rows::PhysicalLocalOptions built;
  built.harness_repeat_bindings = std::move(harness_repeat_bindings);
  built.effective_net_identifier_scope = design.effective_hierarchy_mode;
  built.channel_designator_format =
      options.channel_designator_format.empty() ? std::string("$Component") : options.channel_designator_format;
  if (design.annotation_state) built.net_name_annotations = design.annotation_state->net_name_overrides;
  // A design without a project skips the scan and adds no suffixes.
  if (design.project) {
    auto lines = project::format_project_entry(*design.project);
    if (!lines) return platform::forward_error(lines);
    auto suffixes = collect_differential_pair_suffixes(*lines);
    if (!suffixes) return platform::forward_error(suffixes);
    built.differential_pair_suffixes = std::move(*suffixes);
  }
  built.append_sheet_number_to_local_nets = options.append_sheet_number_to_local_nets;
  return built;
}

}  // namespace norvex::design::internal::assembly_parts
