#pragma once

// Sheets for the contact analysis written as record texts, handed over as an imported document
// without the import: every record admitted and attached, owners as written. For tests and
// benchmarks whose sheets the import would refuse or take too long to write.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sch/schdoc/schdoc_reader.hpp"
#include "schematic/source/source_document/source_document.hpp"

namespace norvex::schematic::source_contacts::testing {

struct ContactSheet {
  sch::schdoc::SchDocument parsed;
  source_document::SourceDocument document;  // points into `parsed`
};

// The records, the sheet header first; `owners` holds each record's owner slot (-1 for the
// header). Throws when the records do not parse.
std::unique_ptr<ContactSheet> contact_sheet(const std::vector<std::string>& records,
                                            const std::vector<std::int64_t>& owners);

// A mixed sheet of `units` rows-and-columns cells: per cell a bus, a bus entry on it, a wire from
// the entry's corner down to a pin (two pins a component; `bent` wires turn once more past the
// pin) and, in every `label_every`th cell, a bus label on the bus and a net label on the wire.
struct BusEntryRows {
  std::int64_t units = 0;
  std::int64_t columns = 200;
  std::int64_t label_every = 10;
  bool bent = false;
};
std::unique_ptr<ContactSheet> bus_entry_rows(const BusEntryRows& rows);

}  // namespace norvex::schematic::source_contacts::testing
