#pragma once

// The Port's stored scalars: a port is drawn and connected from its parsed values only when the
// texts it was read from say the same and it uses no port feature the drawing leaves out.

#include <cstdint>

#include "sch/typed_record/sch_record.hpp"
#include "schematic/source/source_document/native_import_error.hpp"

namespace norvex::schematic::source_contacts {

source_document::NativeImportResult<> read_port_original_scalars(std::uint64_t slot, const sch::SchRecord& port);

}  // namespace norvex::schematic::source_contacts
