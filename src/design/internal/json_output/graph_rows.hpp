#pragma once

// The writer of the compiled schematic graph a0's rows and of the physical page metadata beside
// it: each row as its description in json_rows.hpp lists its members; the same writer runs on
// every sink. The types are in json_rows.hpp, which a user that only builds or reads them
// includes instead.

#include "design/json_rows.hpp"
#include "design/json_documents.hpp"

namespace norvex::design::internal::json_output {

// An id known to be plain is written without the test for an escape.
template <class Sink>
bool write_json(Sink& sink, const GraphRowId& id) {
  if (!id.known_plain()) return write_string(sink, id.view());
  return core::write_plain_json_string(sink, id.view());
}

// The writers of these rows into the two text sinks are generated once, in row_writers.cpp, and
// called from every other unit instead of being generated again in each.
extern template bool write_json(JsonByteVec&, const GraphUnitDefinition&);
extern template bool write_json(JsonByteVec&, const GraphPageDefinition&);
extern template bool write_json(JsonByteVec&, const GraphUnitOccurrence&);
extern template bool write_json(JsonByteVec&, const GraphPageOccurrence&);
extern template bool write_json(JsonByteVec&, const GraphHierarchyOccurrence&);
extern template bool write_json(JsonByteVec&, const GraphComponentOccurrence&);
extern template bool write_json(JsonByteVec&, const GraphLocalNetOccurrence&);
extern template bool write_json(JsonByteVec&, const GraphTerminalOccurrence&);
extern template bool write_json(JsonByteVec&, const GraphHierarchyTerminalBinding&);
extern template bool write_json(JsonByteVec&, const GraphGraphicalArtifactLink&);
extern template bool write_json(JsonByteVec&, const PhysicalPageMetadata&);

}  // namespace norvex::design::internal::json_output
