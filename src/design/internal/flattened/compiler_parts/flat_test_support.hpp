/*
 * Builds the small nets, link rows, endpoints, terminals, name sources and relations that tests
 * feed to the flat stages, and reads groups or net names back as plain lists to compare. The net
 * builders fill in the scope that flattening demands of each row, and the other builders derive
 * ids from their parts when a test gives none.
 */
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "design/internal/flattened/compiler_parts/flat_connectivity.hpp"
#include "design/internal/inter_sheet_scalar/compiler_parts/merge_relations.hpp"

namespace norvex::design::internal::flattened::testing {

// Small nets for the tests of the flat stages: only what a test names is set.

inline CompiledNet physical_net(std::string id, std::string name = {}, std::vector<std::string> documents = {"P1"}) {
  // The shared default document list puts nets in the same sheet occurrence, so bus members and
  // labels can meet without further setup.
  CompiledNet net;
  net.net_id = std::move(id);
  net.net_name = std::move(name);
  net.physical_documents = std::move(documents);
  net.scope = compiled_net::kPhysicalLocalScope;
  return net;
}

inline CompiledNet link_row(std::string id, std::vector<std::string> sources) {
  CompiledNet net;
  net.net_id = std::move(id);
  net.source_net_ids = std::move(sources);
  net.scope = kInterSheetLinkScope;
  return net;
}

inline CompiledEndpoint endpoint(std::string role, std::string name = {}, std::string id = {}) {
  CompiledEndpoint e;
  e.endpoint_role = std::move(role);
  e.endpoint_name = std::move(name);
  // The fallback is built from the fields, since the parameters are already moved from: role
  // "net_label" and name "A" give "net_label:A".
  e.endpoint_id = id.empty() ? e.endpoint_role + ":" + e.endpoint_name : std::move(id);
  return e;
}

inline CompiledTerminal terminal(std::string designator, std::string pin, std::string id = {}) {
  CompiledTerminal t;
  t.terminal_designator = std::move(designator);
  t.terminal_pin = std::move(pin);
  // Designator "U1" and pin "3" give "N:terminal:U1:3".
  t.terminal_id = id.empty() ? "N:terminal:" + t.terminal_designator + ":" + t.terminal_pin : std::move(id);
  return t;
}

inline compiled_net::CompiledNameSource name_source(std::string raw, std::int64_t rank) {
  compiled_net::CompiledNameSource source;
  source.name_source_raw = std::move(raw);
  source.rank = rank;
  return source;
}

using Relation = inter_sheet_scalar::compiler_parts::MergeRelation;
using RelationKind = inter_sheet_scalar::compiler_parts::MergeRelationKind;
inline Relation relation(std::string first, std::string second, RelationKind kind) {
  // The third field stays empty; flattening reads the two ids and the kind.
  return Relation{std::move(first), std::move(second), {}, kind};
}

inline std::vector<std::vector<std::string>> group_sources(const FlatConnectivity& flat) {
  std::vector<std::vector<std::string>> sources;
  for (const FlatGroup& group : flat.groups) sources.push_back(group.sources);
  return sources;
}

inline std::vector<std::string> names_of(const std::vector<CompiledNet>& nets) {
  std::vector<std::string> names;
  for (const CompiledNet& net : nets) names.push_back(net.net_name);
  return names;
}

}  // namespace norvex::design::internal::flattened::testing
