#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "design/errors.hpp"
#include "design/internal/local_aggregate/compiler_parts/compile_state.hpp"
#include "design/internal/local_aggregate/compiler_parts/harness_context.hpp"

namespace norvex::design::internal::local_aggregate {

// The members of a harness: an item carrying a harness type stands for every leaf of that
// type's definition, and each leaf is put onto a net of the document: the net a dotted label on
// the typed harness traces to, the net its connected member seed names, the net shared by the
// carriers of one fallback interface, the one net already ending at a matching harness entry,
// or a new net. The leaf then leaves its alias, endpoints and naming candidates there.

struct HarnessExpansionRules {
  bool reuse_entry_nets = false;  // a net already ending at the member's harness entry is taken
  bool fallback = false;          // fallback interfaces share their member nets
  bool typed_only = false;        // only leaves a connected member seed stands for
};

DesignResult<void> expand_harness_members(AggregateCompileState& state, std::vector<LocalNet>& nets,
                                          std::uint64_t item_position, const AggregateItem& item,
                                          const ResolvedHarnessDefinition& definition,
                                          const HarnessExpansionRules& rules, ConnectedMemberContext& members);

// Expands the item with the definition of `type_name`: the document's own first, else, in a
// project compile, the project's (one reference per definition compared). None: nothing.
DesignResult<void> expand_harness_members_of_type(AggregateCompileState& state, std::vector<LocalNet>& nets,
                                                  std::uint64_t item_position, const AggregateItem& item,
                                                  const std::vector<ResolvedHarnessDefinition>& definitions,
                                                  std::string_view type_name, bool reuse_entry_nets,
                                                  ConnectedMemberContext& members);

// What a leaf's net choice asks of the record: the carrier's name as an alias, the new harness
// entry endpoint rewritten under fallback identities, the typed identity paid for first.
struct HarnessMemberFlags {
  bool alias = false;
  bool rewrite = false;
  bool precharge = false;
};

// The records one leaf leaves on its net.
DesignResult<void> record_harness_member(AggregateCompileState& state, std::vector<LocalNet>& nets, std::uint64_t net,
                                         const HarnessMemberFlags& flags, std::uint64_t item_position,
                                         const AggregateItem& item, const ResolvedHarnessLeaf& leaf,
                                         std::string_view dotted_name, std::optional<std::uint64_t> component,
                                         std::string_view type_name, ConnectedMemberContext& members);

}  // namespace norvex::design::internal::local_aggregate
