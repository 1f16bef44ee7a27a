#pragma once

// Adding records to the symbols of a library being built, each with a UniqueID that no other
// record of the library has.

#include <cstddef>
#include <string>
#include <unordered_set>

#include "sch/sch_error.hpp"
#include "sch/sch_record.hpp"
#include "sch/schlib/library.hpp"

namespace norvex::sch::extraction {

// The UniqueIDs of a library's records, so that a new record's identity is checked against
// the whole library at the cost of one lookup. Identities of records removed later stay
// listed, which only makes a later draw avoid them too.
class LibraryIdIndex {
 public:
  explicit LibraryIdIndex(const schlib::SchLibrary& library);
  bool contains(const std::string& id) const { return ids_.contains(id); }
  void insert(std::string id) { ids_.insert(std::move(id)); }
  // Takes in the identities of every record of the symbol.
  void insert_symbol(const schlib::SchLibSymbol& symbol);

 private:
  std::unordered_set<std::string> ids_;
};

// Keeps the record's UniqueID when it is usable and no record of the library has it, else
// draws new ones until one is free (at most 1000000 draws).
SchResult<void> ensure_unique_record_id(const LibraryIdIndex& ids, SchRecord& record);

// Adds a record under the symbol's root Component, with a library-unique UniqueID. A
// Component is refused: the symbol has its root already.
SchResult<void> add_symbol_record(schlib::SchLibrary& library, LibraryIdIndex& ids, std::size_t symbol_position,
                                  SchRecord record);

}  // namespace norvex::sch::extraction
