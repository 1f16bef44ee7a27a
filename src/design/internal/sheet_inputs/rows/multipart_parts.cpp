/*
 * Adds a component index to the set kept under a designator key, making the set when the key is
 * new. Room is asked for before each insertion, and a refusal comes back as an error value.
 */
#include "design/internal/sheet_inputs/rows/multipart_parts.hpp"

#include "platform/fallible_alloc.hpp"

namespace norvex::design::internal::assembly_parts::rows {

namespace {
constexpr std::string_view kMultipartPhase = "compiler_assembly";

template <class Table>
bool reserve_multipart_slot(Table& table) {
  return platform::try_reserve(table, table.size() + 1);
}
}  // namespace

DesignResult<void> add_multipart_part(MultipartPartMap& map, std::string_view key, std::uint64_t index,
                                      std::string_view resource) {
  auto found = map.find(key);
  if (found == map.end()) {
    if (!reserve_multipart_slot(map)) return std::unexpected(allocation_failed(kMultipartPhase, resource, 1));
    // Reserving makes room in the table, but the key's copy and the new entry still allocate, so
    // this step is guarded too.
    if (!platform::try_allocating([&] {
      found = map.emplace(std::string(key), std::unordered_set<std::uint64_t, core::WordHash>{}).first;
    })) {
      return std::unexpected(allocation_failed(kMultipartPhase, resource, 1));
    }
  }
  if (!reserve_multipart_slot(found->second)) return std::unexpected(allocation_failed(kMultipartPhase, resource, 1));
  // An index already in the set changes nothing.
  found->second.insert(index);
  return {};
}

}  // namespace norvex::design::internal::assembly_parts::rows
