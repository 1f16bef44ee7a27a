#pragma once

// Adding records to the symbols of a library being built, each with a UniqueID that no other
// record of the library has.

#include <cstddef>
#include <string_view>
#include <string>
#include <unordered_set>

#include "sch/typed_record/sch_record.hpp"
#include "sch/sch_error.hpp"
#include "sch/schlib/library.hpp"

namespace norvex::sch::extraction {

// The UniqueIDs of a library's records and the lower-cased storage names and library
// references of its symbols, so that a new record's identity and a new symbol's names are
// checked against the whole library at the cost of a lookup. Identities of records removed
// later stay listed, which only makes a later draw avoid them too.
class LibraryIndex {
 public:
  explicit LibraryIndex(const schlib::SchLibrary& library);
  bool contains(const std::string& id) const { return ids_.contains(id); }
  void insert(std::string id) { ids_.insert(std::move(id)); }
  // Takes in the identities of every record of the symbol.
  void insert_symbol_ids(const schlib::SchLibSymbol& symbol);
  // Takes in the symbol's storage name and library reference.
  void insert_symbol_names(const schlib::SchLibSymbol& symbol);
  // The checks of a new symbol's names: valid storage name and library reference, and neither
  // equal, after lower-casing, to a storage name or library reference taken in already.
  SchResult<void> check_new_symbol_names(std::string_view storage_name, std::string_view library_reference) const;

 private:
  std::unordered_set<std::string> ids_;
  std::unordered_set<std::string> lower_case_names_;
};

// Keeps the record's UniqueID when it is usable and no record of the library has it, else
// draws new ones until one is free (at most 1000000 draws).
SchResult<void> ensure_unique_record_id(const LibraryIndex& ids, SchRecord& record);

// Appends a record under the symbol's root Component, with a library-unique UniqueID; a
// Component is refused, the symbol has its root already. The bulk form of adding a symbol
// record: the identity is checked through the index rather than by walking the library, and
// the caller puts the symbol's records in canonical order once, after its last record.
SchResult<void> append_symbol_record(schlib::SchLibrary& library, LibraryIndex& ids, std::size_t symbol_position,
                                  SchRecord record);

}  // namespace norvex::sch::extraction
