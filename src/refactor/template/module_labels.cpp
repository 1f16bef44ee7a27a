/*
 * Builds the display label of each exactly bound module from the System source, and turns a net's
 * review reasons into one column and back. Joining and splitting use the same separator constant,
 * so a reason that contains it comes back as several pieces.
 */
#include "refactor/template/module_labels.hpp"

#include <variant>

namespace norvex::refactor::template_output {


namespace {
constexpr std::string_view kReasonSeparator = " | ";
}  // namespace

ModuleLabels module_labels(const design::CompiledDefinition& root) {
  ModuleLabels labels;
  const auto* source = root.source ? std::get_if<design::SystemSource>(&*root.source) : nullptr;
  if (source == nullptr) return labels;
  for (const design::SystemModule& module : source->modules) {
    const auto* exact = std::get_if<design::ExactInstance>(&module.instance_binding);
    if (exact == nullptr) continue;
    std::string label;
    if (module.designator && !module.designator->empty()) {
      label = *module.designator;
    } else {
      label = "Module ";
      bool first = true;
      // An empty owner path leaves the bare "Module " with its trailing space.
      for (const std::int32_t number : module.source_key.owner_path) {
        if (!first) label.push_back('.');
        first = false;
        label.append(std::to_string(number));
      }
    }
    labels.insert_or_assign(exact->instance_ref, std::move(label));
  }
  return labels;
}

std::string join_review_reasons(const std::set<std::string, std::less<>>& reasons) {
  std::string joined;
  for (const std::string& reason : reasons) {
    // An empty reason sorts first in the set and adds no text, so it causes no leading separator.
    if (!joined.empty()) joined.append(kReasonSeparator);
    joined.append(reason);
  }
  return joined;
}

std::set<std::string, std::less<>> split_review_reasons(std::string_view joined) {
  std::set<std::string, std::less<>> reasons;
  while (true) {
    const std::size_t at = joined.find(kReasonSeparator);
    const std::string_view piece = joined.substr(0, at);
    if (!piece.empty()) reasons.emplace(piece);
    // The last piece runs to the end; past this check the offset is real, as remove_prefix needs.
    if (at == std::string_view::npos) break;
    joined.remove_prefix(at + kReasonSeparator.size());
  }
  return reasons;
}

}  // namespace norvex::refactor::template_output
