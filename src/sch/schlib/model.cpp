#include "sch/schlib/model.hpp"

#include <unordered_set>

#include "core/unicode_text.hpp"
#include "core/unicode_text.hpp"

namespace norvex::sch::schlib {

std::expected<void, SchError> check_library_symbols(std::span<const SchLibSymbol> symbols) {
  std::unordered_set<std::string> seen;
  seen.reserve(symbols.size());
  for (const SchLibSymbol& symbol : symbols) {
    if (!seen.insert(core::to_lower_full(symbol.storage_name)).second) {
      return std::unexpected(schlib_edit_error("name", "symbol storage keys collide"));
    }
    const auto& records = symbol.records.records();
    if (records.empty() || records.front().kind() != SchRecordKind::Component) {
      return std::unexpected(schlib_edit_error("record", "symbol must start with a Component root"));
    }
  }
  return {};
}

std::expected<void, SchError> check_new_symbol_names(const SchLibrary& library, std::string_view storage_name,
                                                     std::string_view library_reference) {
  if (storage_name.empty() || storage_name.find_first_of(std::string_view("/\\:!\0", 5)) != std::string_view::npos) {
    return std::unexpected(schlib_edit_error("name", "symbol name must be a non-empty top-level OLE storage key"));
  }
  if (core::utf16_length(storage_name) > 31) {
    return std::unexpected(schlib_edit_error("name", "symbol name exceeds the 31 UTF-16-unit OLE storage limit"));
  }
  if (library_reference.empty()) {
    return std::unexpected(schlib_edit_error("original_name", "library reference must be non-empty"));
  }
  const std::string new_storage = core::to_lower_full(storage_name);
  const std::string new_reference = core::to_lower_full(library_reference);
  for (const SchLibSymbol& symbol : library.symbols) {
    const std::string storage = core::to_lower_full(symbol.storage_name);
    const std::string reference = core::to_lower_full(symbol.library_reference);
    if (storage == new_storage || reference == new_storage || storage == new_reference || reference == new_reference) {
      return std::unexpected(schlib_edit_error("name", "symbol storage key or library reference already exists"));
    }
  }
  return {};
}

}  // namespace norvex::sch::schlib
