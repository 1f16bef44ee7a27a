/*
 * Turns the two counted maps of an inspection into one flat list of texts, with the count always
 * followed by a plural, as in "(1 pins)".
 */
#include "system_nets/system_net_inspection.hpp"

#include "core/checked_reserve.hpp"

namespace norvex::system_nets {

std::vector<std::string> format_inspection_issues(const SystemNetInspection& inspection) {
  std::vector<std::string> issues;
  core::reserve_bounded(issues, inspection.coverage_diagnostics.size() + inspection.review_groups.size());
  for (const auto& [text, count] : inspection.coverage_diagnostics) {
    issues.push_back(text + " (" + std::to_string(count) + " occurrences)");
  }
  // The connector key is not printed, so two connectors with equal label and issue give two equal
  // texts.
  for (const auto& [key, count] : inspection.review_groups) {
    issues.push_back(key.label + ": " + key.issue + " (" + std::to_string(count) + " pins)");
  }
  return issues;
}

}  // namespace norvex::system_nets
