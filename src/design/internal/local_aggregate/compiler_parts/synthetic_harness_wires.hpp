#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "design/errors.hpp"
#include "design/internal/local_aggregate/compiler_parts/compile_state.hpp"
#include "design/internal/local_aggregate/compiler_parts/harness_context.hpp"

namespace norvex::design::internal::local_aggregate {

// A harness drawn on a sheet joins the connector entries and ports on it even where nothing
// else names that connection: each wire with two or more members becomes one net of kind
// "harness-wire", with a "harness_entry" endpoint per entry and a "port" endpoint per port,
// each identified by the wire.

struct SyntheticHarnessEntry {
  std::uint64_t connector = 0;
  std::uint64_t entry = 0;
};
struct SyntheticHarnessPort {
  std::uint64_t item = 0;
  ConnectivityPoint point;  // where the port meets the wire
};
using SyntheticHarnessMember = std::variant<SyntheticHarnessEntry, SyntheticHarnessPort>;
// The members of each wire, by the wire's identity, in the order they were found.
using SyntheticHarnessMembers = std::map<std::string, std::vector<SyntheticHarnessMember>, std::less<>>;

DesignResult<void> push_synthetic_harness_member(SyntheticHarnessMembers& members, std::string wire,
                                                 const SyntheticHarnessMember& member, std::string_view resource);

// The ports whose points are vertices of a signal harness line with an identity (not one of
// `excluded`), pushed under that identity.
DesignResult<void> collect_synthetic_harness_ports(const AggregateSource& source,
                                                   const std::map<ConnectivityPoint, std::string>& vertices,
                                                   const std::set<std::string, std::less<>>& excluded,
                                                   SyntheticHarnessMembers& members);

// The nets of the wires, in the wires' byte order.
DesignResult<void> append_synthetic_harness_wires(AggregateCompileState& state, std::vector<LocalNet>& nets,
                                                  SyntheticHarnessMembers members, const HarnessProviders& providers);

// Names the endpoint appended at `position` after the wire and occupies that identity; nothing
// when none was appended.
DesignResult<void> record_synthetic_endpoint_id(std::vector<LocalEndpoint>& endpoints, EndpointIdAllocator& allocator,
                                                std::string_view wire, std::uint64_t position);

}  // namespace norvex::design::internal::local_aggregate
