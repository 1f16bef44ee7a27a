#pragma once

// The records of a multi-board system that own its prepared boards: each prepared board
// project, the boards composed into one structural graph, and the prepared system that owns
// them all with the records of system_net_records.hpp.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "design/budgets.hpp"
#include "design/compilation.hpp"
#include "design/prepared.hpp"
#include "design/views.hpp"
#include "core/sorted_name_map.hpp"
#include "multiboard/project/system_net_records.hpp"

namespace norvex::multiboard::project {

// One prepared board project of the system.
struct PreparedChildDefinition {
  std::filesystem::path project_path;  // canonical, valid Unicode
  std::string definition_identity;
  design::PreparedDesign design;
};

// The boards composed into one structural graph, with the board nets of every system net and
// the system net of every joined system pin.
struct SystemComposition {
  design::StructuralGraphC0 structural_graph;
  core::SortedNameMap<std::vector<ChildNetKey>> net_board_nets;
  core::SortedNameMap<std::string> pin_nets;
  // Pin by pin of the net graph, the position among the system definition's nets of the pin's
  // system net (kNoSystemNet: none), kept only when no two pins share a key, so that each pin's
  // entry in pin_nets is its own; empty otherwise, and then pin_nets is what tells.
  static constexpr std::uint32_t kNoSystemNet = static_cast<std::uint32_t>(-1);
  std::vector<std::uint32_t> pin_net_positions;
};

// A board project the preparation left out, and why.
struct UnpreparedBoard {
  std::filesystem::path project_path;
  std::string cause;
  bool operator==(const UnpreparedBoard&) const = default;
};

struct PreparedSystem {
  design::IndexedStructuralGraph structural_graph;
  SystemNetGraph net_graph;
  std::vector<SystemEndpoint> endpoints;
  std::vector<PreparedChildDefinition> children;
  std::vector<SystemInstance> instances;
  SystemComposition composition;
  // The compiled view of the whole system as rendered and checked, whose root definition is the
  // System itself: the retained System root.
  design::ValidatedCompiledView compiled_view;
  // The preparation's messages (the structural graph's gaps), which the realized compilation
  // carries as its issues.
  std::vector<std::string> system_notes;
  // Each board project a module named that could not be prepared, once, in module order.
  std::vector<UnpreparedBoard> unprepared_boards;
  MultiboardProject project;
  // The realization of the whole system as one compilation, with the limits it was made under.
  std::optional<design::ValidatedCompilation> realized;
};

}  // namespace norvex::multiboard::project
