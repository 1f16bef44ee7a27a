#pragma once

// The reader of logical.json: it walks the root object's arrays in a fixed order, builds one
// record per object element with its ObjectId, dispatches connections and conflicts on their
// "$type" and keeps what it does not model as raw copies. It never fails; what it cannot use
// becomes a diagnostic and is left out.

#include <optional>
#include <vector>

#include "multiboard/mbsdoc/json/lenient_value.hpp"
#include "multiboard/mbsdoc/logical_model.hpp"
#include "multiboard/mbsdoc/read_context.hpp"

namespace norvex::multiboard::mbsdoc {

// Fills the context's graph, diagnostics, id registry (collecting pass) and pending entry pin
// rows from the root object.
void read_logical_document(LogicalReadContext& context, const LenientJsonObject& root);

std::vector<LogicalParameter> read_parameters(LogicalReadContext& context, const JsonObjectReader& reader,
                                              const std::optional<ObjectId>& owner);
std::vector<LogicalComponent> read_components(LogicalReadContext& context, const JsonObjectReader& reader,
                                              const ObjectId& owner);
std::vector<EntryPinMapRow> read_entry_pin_map(LogicalReadContext& context, const JsonObjectReader& reader,
                                               const ObjectId& owner, bool clears_complete);
std::optional<ExternalSource> read_external_source(LogicalReadContext& context, const JsonObjectReader& reader);
std::vector<LogicalEntry> read_logical_entries(LogicalReadContext& context, const JsonObjectReader& reader,
                                               const ObjectId& owner, bool owner_is_connection);
std::vector<LogicalEntriesConnection> read_entries_connections(LogicalReadContext& context,
                                                               const JsonObjectReader& reader, std::string_view name,
                                                               const ObjectId& connection);
LogicalEntriesConnection read_entries_connection(LogicalReadContext& context, JsonObjectReader& reader,
                                                 const ObjectId& connection);
std::vector<HarnessDefinition> read_harness_definitions(LogicalReadContext& context, const JsonObjectReader& root);

}  // namespace norvex::multiboard::mbsdoc
