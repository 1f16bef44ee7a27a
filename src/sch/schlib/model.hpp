#pragma once

// Checks of a library's symbols and of the names of a symbol to be added.

#include <expected>
#include <span>
#include <string_view>

#include "sch/schlib/library.hpp"

namespace norvex::sch::schlib {

// Storage names distinct after lower-casing, and every symbol starting with a Component.
std::expected<void, SchError> check_library_symbols(std::span<const SchLibSymbol> symbols);

// Whether a symbol with these names may be added to the library.
std::expected<void, SchError> check_new_symbol_names(const SchLibrary& library, std::string_view storage_name,
                                                     std::string_view library_reference);

}  // namespace norvex::sch::schlib
