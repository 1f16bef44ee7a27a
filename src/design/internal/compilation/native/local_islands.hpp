#pragma once

// The local nets of the realized schematic: each local net occurrence of the compiled graph with
// the realized contacts on it and the canonical net it belongs to, found by walking the compiled
// nets down from every admitted canonical net.

#include <cstdint>
#include <map>
#include <span>
#include <string_view>
#include <string>
#include <vector>

#include "design/internal/compilation/native/native_context.hpp"
#include "design/json_rows.hpp"
#include "core/shared_text.hpp"

namespace norvex::design::internal::compilation {

inline constexpr std::string_view kIslandWithoutCanonicalNet = "local island has no admitted canonical ancestor target";
inline constexpr std::string_view kIslandWithSeveralCanonicalNets =
    "local island has several admitted canonical ancestor targets";

// `canonical_nets` maps the compiled net id of every admitted canonical net to the id the
// definition's nets know it by; a bound island names the latter, so that its net is one of the
// definition's. Never fails: a local net that cannot be bound says why in its binding. An island
// names its contacts by the contacts' own ids and its page through `texts`. `contact_terminals`,
// when given, holds the position of each contact's terminal among the graph's. `contact_ids`,
// when given, holds a copy of each contact's id made while the contact was written: an island
// takes a contact's copy from there (leaving it empty) instead of reading the contact again, whose
// row and id are long out of cache by then in a large design; a contact whose copy is gone (or
// missing) is copied from its row.
std::vector<json_output::LocalIsland> realize_local_islands(
    std::span<const CompiledNetLinks> nets, const std::map<std::string, std::string, std::less<>>& canonical_nets,
    const compiled_graph::CompiledSchematicGraph& graph, std::span<const json_output::SchematicContact> contacts,
    core::SharedTextTable& texts, std::span<const std::uint32_t> contact_terminals = {},
    std::span<core::SharedText> contact_ids = {});

}  // namespace norvex::design::internal::compilation
