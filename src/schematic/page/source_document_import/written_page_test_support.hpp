#pragma once

// Pages the contact tests import: sheets as our SchDoc writer stores them, imported and
// analysed, and the owners of their contacts as short texts.

#include <string>
#include <vector>

#include "sch/schdoc/schdoc_document.hpp"
#include "schematic/page/source_document_import/native_import.hpp"

namespace norvex::schematic::source_document_import::testing {

// Read from hand-written records (after a sheet record with `sheet_fields` added), written back
// by the writer and read again, so the import sees the writer's own fields.
sch::schdoc::SchDocument written(const std::string& sheet_fields, const std::vector<std::string>& records);
// The imported page; the test fails when the import or the contacts' document check does.
ImportedPage page_of(const sch::schdoc::SchDocument& document);
// "none", "pair a+b", "isolated s" or "kind:slot".
std::string owner_text(const source_contacts::ContactOwner& owner);

}  // namespace norvex::schematic::source_document_import::testing
