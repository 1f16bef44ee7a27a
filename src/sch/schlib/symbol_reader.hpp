#pragma once

// Reading one symbol storage of a library: its Data stream into a symbol with its records,
// owner indices and pin side streams, and the check of the symbols' Additional streams.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "sch/record/record_codec.hpp"
#include "sch/schlib/container.hpp"
#include "sch/schlib/library.hpp"

namespace norvex::sch::schlib {

// Adds the records, and the fields of the text ones, to the counters.
void count_records(const std::vector<RawRecord>& records, FieldCounters& counters);

// The symbol stored under the storage, or none when the storage holds no symbol (an empty
// Data stream, or one that does not start with a text Component record).
std::expected<std::optional<SchLibSymbol>, SchError> read_symbol(std::string_view storage_name,
                                                                 std::string_view caller_reference,
                                                                 const ContainerStreams& container,
                                                                 const FontTable& fonts, FieldCounters& counters,
                                                                 SideStreamTally& tally);

// Checks the record numbers of the symbols' Additional streams when the library announces
// them with a LibAdditional stream.
std::expected<void, SchError> check_additional_streams(std::span<const SchLibSymbol> symbols,
                                                       const ContainerStreams& container, FieldCounters& counters);

// The owner of each record: its OwnerIndex when that names an earlier record, else the root.
std::vector<std::uint64_t> owner_index_list(std::span<const SchRecord> records);

}  // namespace norvex::sch::schlib
