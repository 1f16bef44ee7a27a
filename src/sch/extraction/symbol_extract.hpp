#pragma once

// Turning the components placed on a sheet back into a schematic library: one symbol per
// symbol key, each built from one chosen placement.

#include <cstddef>
#include <string>
#include <string_view>

#include "sch/extraction/document_children.hpp"
#include "sch/extraction/library_records.hpp"
#include "sch/extraction/symbol_groups.hpp"
#include "sch/sch_error.hpp"
#include "sch/schdoc/schdoc_document.hpp"
#include "sch/schlib/library.hpp"

namespace norvex::sch::extraction {

// The member a symbol is taken from: the smallest 10 × IsMirrored + Orientation, the first
// of equals; so, by preference, unmirrored and unrotated.
const SymbolMember& choose_representative(const SymbolGroup& group);

// The name a group's symbol is listed under: the representative's non-empty "%UTF8%" twin of
// DesignItemId or LibReference, from the first of the two whose stored value is the key; else
// the key.
std::string extracted_symbol_name(const SymbolGroup& group);

// A new library holding the document's fonts and one completely built symbol per group that
// could be extracted; each group that cannot is reported on standard error and skipped. Fails
// only when the library cannot be created.
SchResult<schlib::SchLibrary> extract_schdoc_symbols(const schdoc::SchDocument& document);

// Appends the group's symbol with its freshly built root Component and ImplementationList and
// returns its position. Its names are checked against the names the index holds (those of the
// symbols completed so far); its records' identities join the index. On an error after the
// symbol was appended, the symbol stays appended (the caller removes it).
SchResult<std::size_t> build_extracted_symbol(schlib::SchLibrary& library, LibraryIndex& ids,
                                              const DocumentChildren& children,
                                              const SymbolGroup& group, std::string_view storage_name,
                                              std::string_view symbol_name);

// Records the name the library header lists for the symbol, once it maps to the symbol's
// storage name; the symbol is unchanged when it does not.
SchResult<void> set_extraction_header_reference(schlib::SchLibSymbol& symbol, std::string_view reference);

// Writes a progress or problem line to standard error; a failed write ends the process.
void write_error_line(std::string_view text);

}  // namespace norvex::sch::extraction
