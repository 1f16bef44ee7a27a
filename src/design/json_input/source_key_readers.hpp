#pragma once

// How the source keys, locators, statuses, bindings, issue ends and graph source identities are
// read back: each record's members come from its description (json_output/source_key_types.hpp);
// the engine of core/json_read gives both forms and every failure text. Here are the names, the
// forms of several kinds and the source identities.

#include "core/json_read/row_reader.hpp"
#include "core/json_read/described_rows.hpp"
#include "design/json_output/source_key_types.hpp"

namespace norvex::design::json_input {

using core::json_read::JsonReadError;
using core::json_read::ReadContext;

// A graph row's source identity: an object whose member values are taken whole and read as the
// first form that accepts them (a text, an integer within 64 signed bits, any other number, a
// boolean, an array of JSON values); a name given twice keeps the later value. Anything but an
// object is refused against "a map"; a member that is null or an object matches no form.
bool read_graph_source_identity(core::JsonTextReader& in, json_output::GraphSourceIdentity& out, ReadContext& ctx);
bool read_graph_source_identity(core::JsonTapeValue in, json_output::GraphSourceIdentity& out, ReadContext& ctx);

}  // namespace norvex::design::json_input

namespace norvex::core::json_read {

// A graph row's source identity as a member of a described row.
inline bool read_field_value(JsonTextReader& in, design::json_output::GraphSourceIdentity& out, ReadContext& ctx) {
  return design::json_input::read_graph_source_identity(in, out, ctx);
}
inline bool read_field_value(JsonTapeValue in, design::json_output::GraphSourceIdentity& out, ReadContext& ctx) {
  return design::json_input::read_graph_source_identity(in, out, ctx);
}

}  // namespace norvex::core::json_read

namespace norvex::core::json_read {

// The readers of these rows are generated once, in row_readers.cpp, and called from every other
// unit instead of being generated again in each.
extern template bool read_row(JsonTapeValue, design::json_output::PersistedUidLocator&, ReadContext&);
extern template bool read_row(JsonTapeValue, design::json_output::SourceOrdinalLocator&, ReadContext&);
extern template bool read_row(JsonTapeValue, design::json_output::SchematicSourceKey&, ReadContext&);
extern template bool read_row(JsonTapeValue, design::json_output::SystemSourceKey&, ReadContext&);
extern template bool read_row(JsonTapeValue, design::json_output::SystemDrawingSourceKey&, ReadContext&);
extern template bool read_row(JsonTapeValue, design::json_output::Unresolved&, ReadContext&);
extern template bool read_row(JsonTapeValue, design::json_output::Ambiguous&, ReadContext&);
extern template bool read_row(JsonTapeValue, design::json_output::NotApplicable&, ReadContext&);
extern template bool read_row(JsonTapeValue, design::json_output::ExactInstance&, ReadContext&);
extern template bool read_row(JsonTapeValue, design::json_output::ExactNet&, ReadContext&);
extern template bool read_row(JsonTapeValue, design::json_output::ChildTerminalTarget&, ReadContext&);
extern template bool read_row(JsonTapeValue, design::json_output::ExactChildTerminal&, ReadContext&);
extern template bool read_row(JsonTapeValue, design::json_output::SourceOccurrence&, ReadContext&);
extern template bool read_row(JsonTextReader&, design::json_output::SourceOccurrence&, ReadContext&);
extern template bool read_row(JsonTapeValue, design::json_output::NetOccurrence&, ReadContext&);
extern template bool read_row(JsonTextReader&, design::json_output::NetOccurrence&, ReadContext&);
extern template bool read_row(JsonTapeValue, design::json_output::LocalIssue&, ReadContext&);
extern template bool read_row(JsonTextReader&, design::json_output::QueryIssue&, ReadContext&);

}  // namespace norvex::core::json_read
