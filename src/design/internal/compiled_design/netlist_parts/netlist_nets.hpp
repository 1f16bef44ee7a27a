#pragma once

#include <cstdint>

#include "design/internal/budget.hpp"
#include "design/internal/compiled_design/netlist_parts/netlist_resolution.hpp"
#include "design/model.hpp"

namespace norvex::design::internal::compiled_design::netlist_parts {

// One compiled net made a netlist net: terminals folded to one per designator and pin, every
// endpoint with its resolved designator, component and pin type, aliases without repeats, the
// graphical evidence by kind, and the source pages.

// A designator and a pin, both compared as compare_ignore_case compares.
struct DesignatorPinKey {
  std::string_view designator;
  std::string_view pin;
};
struct DesignatorPinHash {
  std::size_t operator()(const DesignatorPinKey& key) const;
};
struct DesignatorPinEqual {
  bool operator()(const DesignatorPinKey& a, const DesignatorPinKey& b) const;
};

// Designator and pin compared exactly, as the folded terminal rows are keyed.
struct ExactDesignatorPinHash {
  std::size_t operator()(const DesignatorPinKey& key) const;
};
struct ExactDesignatorPinEqual {
  bool operator()(const DesignatorPinKey& a, const DesignatorPinKey& b) const {
    return a.designator == b.designator && a.pin == b.pin;
  }
};
using DesignatorPinSet = std::unordered_set<DesignatorPinKey, ExactDesignatorPinHash, ExactDesignatorPinEqual>;

// The indexes over a net's terminals through which its endpoints find their designators and
// components.
struct NetTerminalIndexes {
  PageTextIndex designator_net_pin_uid_index = case_blind_page_text_index();
  PageTextIndex component_net_pin_uid_index = case_blind_page_text_index();
  std::unordered_map<DesignatorPinKey, UniqueValue, DesignatorPinHash, DesignatorPinEqual> designator_net_terminal_index;
};
DesignResult<NetTerminalIndexes> build_net_terminal_indexes(const CompiledNetRow& net,
                                                            const NetlistResolutionContext& context);

std::string_view resolve_endpoint_designator(const NetlistResolutionContext& context, const NetTerminalIndexes& indexes,
                                             const CompiledNetEndpoint& endpoint);
std::string_view resolve_endpoint_component_id(const NetlistResolutionContext& context,
                                               const NetTerminalIndexes& indexes, const CompiledNetEndpoint& endpoint,
                                               std::string_view designator);

// The running budgets of one netlist build: the texts it will copy, the name resolution tests
// and the graphical links it will make, all charged before any row is built.
using NetlistBudget = StageBudget;
DesignResult<void> charge_netlist_text(NetlistBudget& budget, std::string_view text);
// A designator's resolution counts as two tests.
DesignResult<void> charge_netlist_resolution(NetlistBudget& budget);
DesignResult<void> charge_graphical_links(NetlistBudget& budget, std::uint64_t links);

// Charges what build_netlist_net will make of the net's graphical evidence.
DesignResult<void> preflight_graphical_artifact_links(const CompiledNetRow& net, const NetlistResolutionContext& context,
                                                      const NetTerminalIndexes& indexes, NetlistBudget& budget);
// Charges the aliases build_netlist_net will make.
DesignResult<void> preflight_net_aliases(const CompiledNetRow& net, NetlistBudget& budget);

DesignResult<NetlistModelNet> build_netlist_net(const CompiledNetRow& net, const NetlistResolutionContext& context,
                                                std::uint64_t graphical_link_ceiling);

// Whether some endpoint names the net: a power port or a net label.
bool any_endpoint_names_net(const std::vector<CompiledNetEndpoint>& endpoints);

}  // namespace norvex::design::internal::compiled_design::netlist_parts
