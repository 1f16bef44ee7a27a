#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "design/internal/compiled_net/compiled_net.hpp"

namespace norvex::design::internal::stage_rules {

// Searches of the parent interface rows over the compile's own nets: which physical-local net
// carries a sheet entry or harness entry of a sheet symbol, and which harness entries of a child
// net a harness link reaches. Each answers every match in list order.

// The nets whose physical documents are exactly [physical] and which hold a "sheet_entry"
// endpoint of that object in that occurrence.
std::vector<std::size_t> nets_with_sheet_entry(std::span<const compiled_net::CompiledNet> nets,
                                               std::string_view physical, std::string_view object_id,
                                               std::string_view occurrence);

// The nets whose physical documents are exactly [physical] and which hold a "harness_entry"
// endpoint of that object in that occurrence, reached through exactly `path`, with that member
// index and channel key (each both absent or both equal).
std::vector<std::size_t> nets_with_harness_entry(std::span<const compiled_net::CompiledNet> nets,
                                                 std::string_view physical, std::string_view object_id,
                                                 std::string_view occurrence, std::span<const std::string> path,
                                                 std::optional<std::uint64_t> member_index,
                                                 std::optional<std::uint64_t> channel_key);

// A child-side entry of a harness interface occurrence.
struct InterfaceChildEntry {
  std::string_view name;
  std::string_view occurrence;
  std::string_view object_id;
};

// The "harness_entry" endpoints of a net reached through `path` with `member_index` and no
// channel key that stand for one of the child entries (same object and occurrence) which the
// link member names: some position below the shorter of its two lists holds the entry's
// occurrence and, ignoring case, its name.
std::vector<std::size_t> matching_harness_entries(const compiled_net::CompiledNet& net,
                                                  std::span<const std::string> path,
                                                  std::optional<std::uint64_t> member_index,
                                                  std::span<const InterfaceChildEntry> child_entries,
                                                  std::span<const std::string> member_child_occurrences,
                                                  std::span<const std::string> member_child_entry_names);

}  // namespace norvex::design::internal::stage_rules
