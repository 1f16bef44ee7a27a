#pragma once

#include <span>
#include <string>
#include <unordered_set>

#include "design/internal/compiled_net/compiled_net.hpp"
#include "design/internal/components_parts/pin_designators.hpp"
#include "design/errors.hpp"
#include "core/seeded_hash.hpp"

namespace norvex::design::internal::assembly_parts {

using TerminalIdSet = std::unordered_set<std::string, core::StringHash, std::equal_to<>>;

// The duplicate pins that the body evidence dropped leave the compiled nets: the terminals of
// their records go (a net's single-pin mark follows what remains), their pin items move to the
// removed items and the items of the removed terminals are dropped. Returns the identities of
// every removed terminal, for the second list of nets.
DesignResult<TerminalIdSet> collect_managed_terminals(std::span<compiled_net::CompiledNet> nets,
                                                      const components_parts::ComponentDuplicatePinIds& duplicates);

// The items of one net: duplicate pin items to the removed items, items of removed terminals
// dropped.
DesignResult<void> split_managed_pin_items(compiled_net::CompiledNet& net,
                                           const components_parts::ComponentDuplicatePinIds& duplicates,
                                           const TerminalIdSet& removed_terminals);

}  // namespace norvex::design::internal::assembly_parts
