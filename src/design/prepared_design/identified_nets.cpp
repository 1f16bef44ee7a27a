/*
 * Builds two lists, one of nets with their terminals and one of their naming, for the nets that
 * have a prepared identity. Both walk the nets in the given order and skip by the same test, so
 * for the same input, row i of one list and row i of the other stand for the same net.
 */
#include "design/prepared_design/identified_nets.hpp"

#include "platform/invariant.hpp"

namespace norvex::design::prepared_design {

std::vector<json_output::CompilationNet> next_identified_net(
    const std::vector<compiled_design::CompiledNetRow>& nets, const prepared_identity::PreparedSourceIdentities& identities,
    const prepared_parent_interface::TerminalPartitions& partition) {
  std::vector<json_output::CompilationNet> result;
  for (const compiled_design::CompiledNetRow& net : nets) {
    const auto identity = identities.nets.find(net.id);
    // Having no identity is an ordinary case and drops the net. Once a net has one, a missing
    // partition or terminal identity is a broken invariant instead.
    if (identity == identities.nets.end()) continue;
    const auto terminals = partition.partitions.find(net.id);
    platform::check_invariant(terminals != partition.partitions.end(), "identified net has no terminal partition");
    json_output::CompilationNet row;
    row.id = identity->second;
    row.name = net.name;
    row.members.reserve(terminals->second.size());
    // Members follow the order of the partition, and each terminal key is replaced by its prepared
    // identity.
    for (const prepared_parent_interface::TerminalKey& key : terminals->second) {
      const auto terminal = identities.terminals.find(key);
      platform::check_invariant(terminal != identities.terminals.end(), "identified net terminal has no identity");
      row.members.push_back(json_output::StructuralTerminalMember{terminal->second});
    }
    result.push_back(std::move(row));
  }
  return result;
}

std::vector<json_output::DesignNetNaming> retain_selected_naming_provider(
    const std::vector<compiled_design::CompiledNetRow>& nets, const prepared_identity::PreparedSourceIdentities& identities) {
  std::vector<json_output::DesignNetNaming> rows;
  for (const compiled_design::CompiledNetRow& net : nets) {
    const auto identity = identities.nets.find(net.id);
    if (identity == identities.nets.end()) continue;
    // The row carries the prepared identity, not the compiled net id. The names are copied as they
    // are, and the origin is marked unavailable for each net.
    rows.push_back(json_output::DesignNetNaming{identity->second, net.auto_named, net.aliases, net.original_name,
                                                net.override_name,
                                                json_output::UnavailableNamingOrigin{std::string(kNamingProviderNotRetained)}});
  }
  return rows;
}

}  // namespace norvex::design::prepared_design
