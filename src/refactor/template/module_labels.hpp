#pragma once

// What the template builders call the System's module instances, and how they join a board
// net's review reasons into one column.

#include <map>
#include <set>
#include <string>
#include <string_view>

#include "design/json_documents.hpp"

namespace norvex::refactor::template_output {

using ModuleLabels = std::map<std::string, std::string, std::less<>>;

// Instance reference -> label, for every module of the System root bound exactly to one
// instance: its designator when it has a nonempty one, else "Module {}" with its owner path's
// numbers joined by "." (Module 1.2, Module -3); a later module of the same instance wins. A root
// whose source is no System source has no labels.
ModuleLabels module_labels(const design::CompiledDefinition& root);

// The reasons in ascending byte order, each once, joined by " | "; none: "".
std::string join_review_reasons(const std::set<std::string, std::less<>>& reasons);

// The texts of a joined column: split at each " | ", empty pieces dropped.
std::set<std::string, std::less<>> split_review_reasons(std::string_view joined);

}  // namespace norvex::refactor::template_output
