#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "design/internal/assembly_parts/public_rows/public_net_rows.hpp"

namespace norvex::design::internal::assembly_parts::public_rows {

// The public net rows of a compile, in this order: the logical local nets, the published
// physical-local nets, then the two lists of the flat publication. A physical net without
// terminals is left out when it shadows a repeated bus: on one of its documents a bus prefix
// both starts a ranged net label and is the inner name of a REPEAT sheet entry, and the net
// carries a label of that base name and such a sheet entry.

// `Net` is const when the caller keeps every list; otherwise the logical local nets and the two
// flat lists are the caller's to give up: their texts move into the rows (each charged as its
// copy would be) and each net is emptied once its row is built, the lists keeping their lengths.
// Of the physical-local nets, from which the parent interface rows are built later, such a
// caller keeps what those read (see build_public_net_row_keeping_interface_reads), and of their
// endpoints only the sheet and harness entries, and gives up every other text to the rows.
template <class Net>
struct NetRowLists {
  std::span<Net> logical_local_nets;
  std::span<Net> physical_local_nets;
  std::span<Net> first_flat_list;
  std::span<Net> second_flat_list;
  std::span<const compiled_design::CompiledComponentRow> components;
  const PublicComponentIndex& component_index;
};
using PublicNetRowsInput = NetRowLists<const compiled_net::CompiledNet>;
using SpentNetRowsInput = NetRowLists<compiled_net::CompiledNet>;

struct PublicNetRows {
  std::vector<compiled_design::CompiledNetRow> rows;
  std::uint64_t published_physical_net_count = 0;
  // What each row was charged for its texts, for the compiled design's limits to read instead of
  // the texts; no figure a row when the room for them was refused.
  compiled_design::NetRowTextBytes text_bytes;
};

DesignResult<PublicNetRows> build_public_net_rows(const PublicNetRowsInput& input, AssemblyBudget& budget);
// The same rows from lists the caller gives up (see NetRowLists).
DesignResult<PublicNetRows> take_public_net_rows(const SpentNetRowsInput& input, AssemblyBudget& budget);

// The sum of four counts within a ceiling: ArithmeticOverflow or LimitExceeded
// {"compiler_assembly", resource}.
DesignResult<std::uint64_t> check_total_within_limit(std::uint64_t a, std::uint64_t b, std::uint64_t c,
                                                     std::uint64_t d, std::uint64_t limit, std::string_view resource);

}  // namespace norvex::design::internal::assembly_parts::public_rows
