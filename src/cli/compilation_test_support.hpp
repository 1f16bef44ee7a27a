#pragma once

// Test helper: what a compilation product says of its components.

#include <set>
#include <string>
#include <utility>

#include "core/json.hpp"

namespace norvex::cli {

using Placement = std::pair<std::string, std::string>;  // designator, footprint

// The designator and footprint of every component a compilation holds: those with a proved
// source identity as instances, the others as admission entries.
inline std::multiset<Placement> compiled_placements(const core::JsonValue& compilation) {
  std::multiset<Placement> placements;
  const auto add = [&](const core::JsonValue* known) {
    if (known == nullptr || known->find("base") == nullptr) return;
    const core::JsonValue& base = *known->find("base");
    placements.emplace(base.find("designator")->as_string(), base.find("footprint")->as_string());
  };
  const core::JsonValue& design = compilation.find("definitions")->as_array().front();
  for (const auto& instance : design.find("instances")->as_array()) add(instance.find("component"));
  for (const auto& issue : design.find("issues")->as_array()) {
    if (issue.find("kind")->as_string() == "component_admission") add(issue.find("known_component"));
  }
  return placements;
}

}  // namespace norvex::cli
