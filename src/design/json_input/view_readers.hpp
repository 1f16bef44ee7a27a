#pragma once

// How the members of a compiled view c0 are read back: the structural rows of its definitions
// and its query issues from the text, each definition's source taken whole and read as a design
// source, then as a system source, and everything inside a source from that held value. Every
// record's members come from its description (json_output/view_member_types.hpp); every record
// refuses members it does not name.

#include "core/json_read/row_reader.hpp"
#include "core/json_read/described_rows.hpp"
#include "design/json_input/source_key_readers.hpp"
#include "design/json_input/system_readers.hpp"
#include "design/json_output/view_member_types.hpp"

namespace norvex::core::json_read {

// The readers of these rows are generated once, in row_readers.cpp, and called from every other
// unit instead of being generated again in each.
extern template bool read_row(JsonTextReader&, design::json_output::StructuralInstance&, ReadContext&);
extern template bool read_row(JsonTextReader&, design::json_output::StructuralTerminal&, ReadContext&);
extern template bool read_row(JsonTapeValue, design::json_output::StructuralTerminalMember&, ReadContext&);
extern template bool read_row(JsonTapeValue, design::json_output::StructuralChildNetMember&, ReadContext&);
extern template bool read_row(JsonTextReader&, design::json_output::StructuralNet&, ReadContext&);
extern template bool read_row(JsonTapeValue, design::json_output::KnownCompileContext&, ReadContext&);
extern template bool read_row(JsonTapeValue, design::json_output::UnavailableCompileContext&, ReadContext&);
extern template bool read_row(JsonTapeValue, design::json_output::LocalWinningField&, ReadContext&);
extern template bool read_row(JsonTapeValue, design::json_output::KnownNamingOrigin&, ReadContext&);
extern template bool read_row(JsonTapeValue, design::json_output::UnavailableNamingOrigin&, ReadContext&);
extern template bool read_row(JsonTapeValue, design::json_output::DesignNetNaming&, ReadContext&);
extern template bool read_row(JsonTapeValue, design::json_output::TerminalInfo&, ReadContext&);
extern template bool read_row(JsonTapeValue, design::json_output::ComponentInfo&, ReadContext&);
extern template bool read_row(JsonTapeValue, design::json_output::PageOccurrence&, ReadContext&);
extern template bool read_row(JsonTapeValue, design::json_output::FieldContext&, ReadContext&);
extern template bool read_row(JsonTapeValue, design::json_output::AuthoredField&, ReadContext&);
extern template bool read_row(JsonTapeValue, design::json_output::LocalNetTarget&, ReadContext&);
extern template bool read_row(JsonTapeValue, design::json_output::LocalTerminalTarget&, ReadContext&);
extern template bool read_row(JsonTapeValue, design::json_output::LocalInstanceTarget&, ReadContext&);
extern template bool read_row(JsonTapeValue, design::json_output::SourceBinding&, ReadContext&);
extern template bool read_row(JsonTapeValue, design::json_output::NamingGap&, ReadContext&);
extern template bool read_row(JsonTapeValue, design::json_output::CompiledSchematicGraphB0&, ReadContext&);
extern template bool read_row(JsonTapeValue, design::json_output::DesignSource&, ReadContext&);
extern template bool read_row(JsonTextReader&, design::json_output::CompiledDefinition&, ReadContext&);

}  // namespace norvex::core::json_read
