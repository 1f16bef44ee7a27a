#pragma once

// Checks of a library's symbols and of the names of a symbol to be added, the identities and
// the child order of a symbol's records.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "sch/schlib/library.hpp"

namespace norvex::sch::schlib {

// Storage names distinct after lower-casing, and every symbol starting with a Component.
std::expected<void, SchError> check_library_symbols(std::span<const SchLibSymbol> symbols);

// Whether a symbol with these names may be added to the library.
std::expected<void, SchError> check_new_symbol_names(const SchLibrary& library, std::string_view storage_name,
                                                     std::string_view library_reference);

// Keeps the record's UniqueID when it is usable and no record of the library has it; otherwise
// gives it a fresh one that no record of the library has.
std::expected<void, SchError> ensure_library_unique_id(const SchLibrary& library, SchRecord& record);

// The description and part count of a list of records that starts with a Component; none for
// any other list.
struct ComponentSummary {
  std::string description;
  std::int32_t part_count = 0;
};
std::expected<std::optional<ComponentSummary>, SchError> component_summary(std::span<const SchRecord> records);

// Where a record stands among the children of its owner: children are ordered by this key,
// then by their previous position.
std::pair<int, int> symbol_child_sort_key(std::span<const SchRecord> records, std::uint64_t owner_index,
                                          std::size_t record_index);

// A copy of a symbol; the copy shares the records' collection tokens, the factory token and
// the images' payloads with the original.
inline SchLibSymbol clone_schlib_symbol(const SchLibSymbol& symbol) { return symbol; }

}  // namespace norvex::sch::schlib
