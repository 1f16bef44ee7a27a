#pragma once

// The writer of the source of a definition that comes from a multi-board system: its modules,
// entries, pins, connections, physical connections, links with their endpoints, drawing
// associations and issues, each record as system_source_types.hpp lists its members. The types
// are in system_source_types.hpp, which a user that only builds or reads them includes instead.

#include "design/json_output/json_sinks.hpp"
#include "design/json_output/row_writer.hpp"
#include "design/json_output/source_keys.hpp"
#include "design/json_output/system_source_types.hpp"

namespace norvex::design::json_output {

// The writers of these rows into the two text sinks are generated once, in row_writers.cpp, and
// called from every other unit instead of being generated again in each.
extern template bool write_json(JsonByteVec&, const SystemModule&);
extern template bool write_json(JsonByteVec&, const SystemEntry&);
extern template bool write_json(JsonByteVec&, const SystemPin&);
extern template bool write_json(JsonByteVec&, const SystemConnection&);
extern template bool write_json(JsonByteVec&, const PhysicalConnection&);
extern template bool write_json(JsonByteVec&, const PresentEndpoint&);
extern template bool write_json(JsonByteVec&, const NoPinEndpoint&);
extern template bool write_json(JsonByteVec&, const UnresolvedEndpoint&);
extern template bool write_json(JsonByteVec&, const AmbiguousEndpoint&);
extern template bool write_json(JsonByteVec&, const SystemLink&);
extern template bool write_json(JsonByteVec&, const SystemDrawingAssociation&);
extern template bool write_json(JsonByteVec&, const SystemSource&);
extern template bool write_json(LimitedJsonBuffer&, const SystemModule&);
extern template bool write_json(LimitedJsonBuffer&, const SystemEntry&);
extern template bool write_json(LimitedJsonBuffer&, const SystemPin&);
extern template bool write_json(LimitedJsonBuffer&, const SystemConnection&);
extern template bool write_json(LimitedJsonBuffer&, const PhysicalConnection&);
extern template bool write_json(LimitedJsonBuffer&, const PresentEndpoint&);
extern template bool write_json(LimitedJsonBuffer&, const NoPinEndpoint&);
extern template bool write_json(LimitedJsonBuffer&, const UnresolvedEndpoint&);
extern template bool write_json(LimitedJsonBuffer&, const AmbiguousEndpoint&);
extern template bool write_json(LimitedJsonBuffer&, const SystemLink&);
extern template bool write_json(LimitedJsonBuffer&, const SystemDrawingAssociation&);
extern template bool write_json(LimitedJsonBuffer&, const SystemSource&);

}  // namespace norvex::design::json_output
