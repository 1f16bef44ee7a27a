#pragma once

// Adding records to a library symbol. A symbol's records stay in the pre-order of their owner
// tree, the children of one owner in a fixed class order, and every OwnerIndex names the
// record's owner. An edit changes the library only when every step of it succeeded.

#include <cstddef>
#include <expected>
#include <vector>

#include "sch/schlib/library.hpp"

namespace norvex::sch::schlib {

// Adds a new, unattached record of any kind but Component to the symbol: its carried fonts
// enter the library's font table, it gets a library-unique UniqueID, and the symbol's records
// are put in canonical order. Gives the index at which the record now stands.
std::expected<std::size_t, SchError> add_symbol_record(SchLibrary& library, std::size_t symbol_index,
                                                       SchRecord record);

// Adds an Implementation under the symbol's ImplementationList (made when missing) with its
// children: MapDefinerList, MapDefiner and ImplParams records, a missing MapDefinerList put
// first and a missing ImplParams last. Gives the index of the Implementation.
std::expected<std::size_t, SchError> add_symbol_implementation(SchLibrary& library, std::size_t symbol_index,
                                                               SchRecord implementation,
                                                               std::vector<SchRecord> children);

// Puts the records in canonical order: the owner index of each record in the new order, and
// the new position of each record by its old position.
struct CanonicalOrder {
  std::vector<std::uint64_t> owners;
  std::vector<std::size_t> positions;
};
CanonicalOrder reorder_symbol_records(RecordCollection& records, const std::vector<std::uint64_t>& owners);

}  // namespace norvex::sch::schlib
