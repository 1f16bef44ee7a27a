#pragma once

// The boards of a prepared system composed into one structural graph: a root definition
// "system" with one instance per system instance, whose nets join the boards' nets wherever the
// system document connects their pins; every board net no endpoint joins is a system net of its
// own. Every count is checked against its fixed limit before anything is built.
// Takes: the net graph, the prepared boards, the instances, the endpoints and the gap texts.
// Gives: the SystemComposition, or a contract error.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/checked_reserve.hpp"
#include "design/declarations.hpp"
#include "design/errors.hpp"
#include "multiboard/project/system_net_records.hpp"
#include "multiboard/system/system_errors.hpp"

namespace norvex::multiboard::system {

inline constexpr std::uint64_t kCompositionDefinitionLimit = 8000000;
inline constexpr std::uint64_t kCompositionInstanceLimit = 1000000;
inline constexpr std::uint64_t kCompositionTerminalLimit = 4000000;
inline constexpr std::uint64_t kCompositionNetLimit = 1000000;
inline constexpr std::uint64_t kCompositionMemberLimit = 4000000;

// "collection_limit at /definitions: {message}" when the count exceeds the limit.
SystemCommandResult<void> check_composition_limit(std::uint64_t count, std::uint64_t limit, std::string_view message);

// The composition's errors have no variant of their own for refused memory: a list it cannot
// reserve is its collection limit, "collection_limit at /definitions: {kCompositionRoomRefused}".
inline constexpr std::string_view kCompositionRoomRefused = "system composition could not reserve its rows";
SystemCommandResult<void> composition_room_refused();
template <class Container>
SystemCommandResult<void> reserve_composition_rows(Container& container, std::uint64_t count) {
  return core::reserve_or(container, count, [] { return composition_room_refused().error(); });
}

SystemCommandResult<project::SystemComposition> compose_system(const project::SystemNetGraph& net_graph,
                                                               std::span<const project::PreparedChildDefinition> children,
                                                               std::span<const project::SystemInstance> instances,
                                                               std::span<const project::SystemEndpoint> endpoints,
                                                               std::vector<std::string> gaps);

// The same over the boards' structural graphs and root definition ids, in children order.
struct ComposedBoard {
  std::string_view definition_id;
  const design::StructuralGraphC0* graph = nullptr;
};
SystemCommandResult<project::SystemComposition> compose_boards(const project::SystemNetGraph& net_graph,
                                                               std::span<const ComposedBoard> boards,
                                                               std::span<const project::SystemInstance> instances,
                                                               std::span<const project::SystemEndpoint> endpoints,
                                                               std::vector<std::string> gaps);

}  // namespace norvex::multiboard::system
