#pragma once

// How the rows of the compiled schematic graph a0 are read back: each row type's tag and members
// come from its description (json_rows.hpp); a list of rows is read with
// core::json_read::read_value (or read_json), and a caller walking a collection itself takes one
// row at a time with next_element.

#include "core/json_read/described_rows.hpp"
#include "design/json_documents.hpp"
#include "design/json_rows.hpp"

namespace norvex::core::json_read {

// The readers of these rows are generated once, in row_readers.cpp, and called from every other
// unit instead of being generated again in each.
extern template bool read_row(JsonTextReader&, design::internal::json_output::GraphUnitDefinition&, ReadContext&);
extern template bool read_row(JsonTextReader&, design::internal::json_output::GraphPageDefinition&, ReadContext&);
extern template bool read_row(JsonTextReader&, design::internal::json_output::GraphUnitOccurrence&, ReadContext&);
extern template bool read_row(JsonTextReader&, design::internal::json_output::GraphPageOccurrence&, ReadContext&);
extern template bool read_row(JsonTextReader&, design::internal::json_output::GraphHierarchyOccurrence&, ReadContext&);
extern template bool read_row(JsonTextReader&, design::internal::json_output::GraphComponentOccurrence&, ReadContext&);
extern template bool read_row(JsonTextReader&, design::internal::json_output::GraphLocalNetOccurrence&, ReadContext&);
extern template bool read_row(JsonTextReader&, design::internal::json_output::GraphTerminalOccurrence&, ReadContext&);
extern template bool read_row(JsonTextReader&, design::internal::json_output::GraphHierarchyTerminalBinding&, ReadContext&);
extern template bool read_row(JsonTextReader&, design::internal::json_output::GraphGraphicalArtifactLink&, ReadContext&);
extern template bool read_row(JsonTextReader&, design::internal::json_output::PhysicalPageMetadata&, ReadContext&);

}  // namespace norvex::core::json_read
