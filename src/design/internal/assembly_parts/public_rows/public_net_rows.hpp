#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "design/internal/assembly_parts/public_rows/assembly_budget.hpp"
#include "design/model.hpp"
#include "design/internal/compiled_net/compiled_net.hpp"
#include "design/errors.hpp"
#include "core/seeded_hash.hpp"

namespace norvex::design::internal::assembly_parts::public_rows {

// The public row of a compiled net: a deep copy of its texts charged to the assembly budget, the
// pin type of each terminal by name, the legacy display designator of each terminal from the
// public component rows, each endpoint's published role, and the items the row publishes in the
// order its scope asks for.

// Component source ordinal to the position of its public component row, per physical document;
// an entry without a row is marked absent. Each terminal of a row looks its component up, and
// nothing walks the entries in order.
struct PublicComponentEntry {
  std::uint64_t index = 0;
  bool present = false;
};
using PublicComponentIndex = std::unordered_map<std::string, std::unordered_map<std::uint64_t, PublicComponentEntry>,
                                                core::StringHash, std::equal_to<>>;

// "INPUT", "IO", "OUTPUT", "OPEN_COLLECTOR", "PASSIVE", "TRISTATE", "OPEN_EMITTER", "POWER", and
// "UNKNOWN" for any other code.
std::string_view public_pin_type(std::uint32_t code);

// Each row's terminal, endpoint and item texts are the copies `texts` holds: the rows of one
// compile are built through one table, so that a text they repeat is held once. When the
// terminals, endpoints and items a row would build read exactly as those of `members_of` (the
// row of the one net another is made of, built through the same component rows and index) and
// their texts pass both ceilings, the row holds that row's lists instead, charged as its own
// copies would be.

DesignResult<compiled_design::CompiledNetRow> build_public_net_row(
    const compiled_net::CompiledNet& net, std::span<const compiled_design::CompiledComponentRow> components,
    const PublicComponentIndex& component_index, AssemblyBudget& budget, compiled_design::SharedTextTable& texts,
    const compiled_design::CompiledNetRow* members_of = nullptr);
// The same row from a net its caller gives up: the net's texts move into the row (or go, when
// the table holds them already), each charged as its copy would be, and the net is left empty.
DesignResult<compiled_design::CompiledNetRow> build_public_net_row(
    compiled_net::CompiledNet&& net, std::span<const compiled_design::CompiledComponentRow> components,
    const PublicComponentIndex& component_index, AssemblyBudget& budget, compiled_design::SharedTextTable& texts,
    const compiled_design::CompiledNetRow* members_of = nullptr);
// The same row from a net whose caller still builds parent interface rows from it: the net's
// id and physical documents and each endpoint's role, object id, occurrence id, harness path and
// member index stay in the net (the role and object id are copied); every other text moves into
// the row, charged as its copy would be, and the net is left with no terminals and no items.
DesignResult<compiled_design::CompiledNetRow> build_public_net_row_keeping_interface_reads(
    compiled_net::CompiledNet& net, std::span<const compiled_design::CompiledComponentRow> components,
    const PublicComponentIndex& component_index, AssemblyBudget& budget,
    compiled_design::SharedTextTable& texts);

// The bytes a built row was charged for the texts of its terminals, endpoints and items (its
// ids' lists apart), and for each list of their ids. Each of those texts passed the ceiling on
// one text when it was charged, so a row whose members read exactly as that row's is charged
// these sums, as it would be charging its texts in turn, without reading them again.
struct MemberTextBytes {
  std::uint64_t members = 0;
  std::uint64_t terminal_ids = 0;
  std::uint64_t endpoint_ids = 0;
  std::uint64_t item_ids = 0;
  // Of `members`, the terminals' texts the compiled design model does not write: their component
  // and pin uids and legacy designators.
  std::uint64_t terminal_internal = 0;
  // Every text the row was charged, and of those the texts of its internal records: the
  // terminals' above and the hierarchy link's.
  std::uint64_t row = 0;
  std::uint64_t internal = 0;
};

// Each build above, made into `row` (a row as default-made, such as one put last in a list that
// has room for it), so that a row is built where it stays; a failure leaves `row` partly built.
// `members_of_bytes`, when given, is what `members_of` was charged for its members (as
// `charged` tells of a built row); `charged`, when given, is set to what this row was charged.
DesignResult<void> build_public_net_row_into(compiled_design::CompiledNetRow& row, const compiled_net::CompiledNet& net,
                                             std::span<const compiled_design::CompiledComponentRow> components,
                                             const PublicComponentIndex& component_index, AssemblyBudget& budget,
                                             compiled_design::SharedTextTable& texts,
                                             const compiled_design::CompiledNetRow* members_of = nullptr,
                                             const MemberTextBytes* members_of_bytes = nullptr,
                                             MemberTextBytes* charged = nullptr);
DesignResult<void> build_public_net_row_into(compiled_design::CompiledNetRow& row, compiled_net::CompiledNet&& net,
                                             std::span<const compiled_design::CompiledComponentRow> components,
                                             const PublicComponentIndex& component_index, AssemblyBudget& budget,
                                             compiled_design::SharedTextTable& texts,
                                             const compiled_design::CompiledNetRow* members_of = nullptr,
                                             const MemberTextBytes* members_of_bytes = nullptr,
                                             MemberTextBytes* charged = nullptr);
DesignResult<void> build_public_net_row_keeping_interface_reads_into(
    compiled_design::CompiledNetRow& row, compiled_net::CompiledNet& net,
    std::span<const compiled_design::CompiledComponentRow> components, const PublicComponentIndex& component_index,
    AssemblyBudget& budget, compiled_design::SharedTextTable& texts, MemberTextBytes* charged = nullptr);

// Asks the cache for what the builds above read first of the nets a few places past `at` in
// `nets` (their first members and the copies of those members' texts), for a walk that builds
// the rows of `nets` in turn: in a large compile these have left the cache long before. A hint
// only: it changes nothing and reads nothing a build would not.
void prefetch_public_net_row_reads(std::span<const compiled_net::CompiledNet> nets, std::size_t at);

}  // namespace norvex::design::internal::assembly_parts::public_rows
