/*
 * Gives new library records and symbols identities and names that clash with nothing in the
 * library. LibraryIndex is filled from the existing symbols, and the functions below it look
 * things up there rather than walk the library. append_symbol_record first settles the record's
 * UniqueID, then adds the record to its symbol, and enters the id in the index only after the add
 * has succeeded, so the next append sees it.
 */
#include "sch/extraction/library_records.hpp"

#include "core/case_mapping.hpp"
#include "core/unicode_text.hpp"
#include "sch/typed_record/record_collection.hpp"
#include "sch/record/record_identity.hpp"
#include "sch/schlib/model.hpp"
#include "sch/schlib/schlib_errors.hpp"
#include "platform/forward_error.hpp"

namespace norvex::sch::extraction {

LibraryIndex::LibraryIndex(const schlib::SchLibrary& library) {
  for (const schlib::SchLibSymbol& symbol : library.symbols) {
    insert_symbol_ids(symbol);
    insert_symbol_names(symbol);
  }
}

void LibraryIndex::insert_symbol_ids(const schlib::SchLibSymbol& symbol) {
  for (const SchRecord& record : symbol.records.records()) {
    // Records without a UniqueID are passed over, and a repeated id collapses into one entry of
    // the set.
    if (record.common().unique_id) ids_.insert(std::string(*record.common().unique_id));
  }
}

void LibraryIndex::insert_symbol_names(const schlib::SchLibSymbol& symbol) {
  lower_case_names_.insert(core::full_lowercase_system(symbol.storage_name));
  lower_case_names_.insert(core::full_lowercase_system(symbol.library_reference));
}

SchResult<void> LibraryIndex::check_new_symbol_names(std::string_view storage_name,
                                                       std::string_view library_reference) const {
  // The library's own check against a library without symbols gives the validity checks; the
  // collisions are looked up here rather than by comparing with every symbol.
  static const schlib::SchLibrary kNoSymbols;
  if (auto valid = schlib::check_new_symbol_names(kNoSymbols, storage_name, library_reference); !valid) return valid;
  if (lower_case_names_.contains(core::full_lowercase_system(storage_name)) ||
      lower_case_names_.contains(core::full_lowercase_system(library_reference))) {
    return std::unexpected(schlib::schlib_edit_error("name", "symbol storage key or library reference already exists"));
  }
  return {};
}

SchResult<void> ensure_unique_record_id(const LibraryIndex& ids, SchRecord& record) {
  const std::optional<std::string>& id = record.common().unique_id;
  // An id is kept only if it is present, not empty, not "$$$" and not in the index; otherwise it
  // is replaced.
  if (id && !id->empty() && *id != "$$$" && !ids.contains(*id)) return {};
  auto seed = next_identity_seed();
  if (!seed) return platform::forward_error(seed);
  std::uint64_t state = *seed;
  for (std::uint64_t attempt = 0; attempt < kUniqueIdAttempts; ++attempt) {
    std::string candidate = next_unique_id(state);
    if (!ids.contains(candidate)) {
      record.common_mut().set_unique_id(std::move(candidate));
      return {};
    }
  }
  return std::unexpected(limit_exceeded_error("unique_id_attempts", kUniqueIdAttempts, kUniqueIdAttempts));
}

SchResult<void> append_symbol_record(schlib::SchLibrary& library, LibraryIndex& ids, std::size_t symbol_position,
                                  SchRecord record) {
  if (record.kind() == SchRecordKind::Component) {
    return std::unexpected(invalid_value_error("edit SchLib symbol", "record", "a symbol already has its component root"));
  }
  if (auto unique = ensure_unique_record_id(ids, record); !unique) return unique;
  schlib::SchLibSymbol& symbol = library.symbols.at(symbol_position);
  if (auto added = symbol.records.add_record(std::move(record)); !added) return added;
  // Every carried record hangs directly under the root Component.
  symbol.owner_indices.resize(symbol.records.size(), 0);
  // The id is read back from the collection because record has been moved from. Dereferencing it
  // relies on ensure_unique_record_id having left an id set.
  ids.insert(std::string(*symbol.records.records().back().common().unique_id));
  return {};
}

}  // namespace norvex::sch::extraction
