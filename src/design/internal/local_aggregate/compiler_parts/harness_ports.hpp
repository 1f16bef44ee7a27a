#pragma once

#include <string_view>
#include <vector>

#include "design/errors.hpp"
#include "design/internal/local_aggregate/compiler_parts/compile_state.hpp"

namespace norvex::design::internal::local_aggregate {

// A typed sheet entry that a net already holds as a "sheet_entry" endpoint is also the port
// through which its harness enters that net: each such net gets a "harness_port" endpoint for
// it (the element ids compared ignoring case).
DesignResult<void> append_harness_ports(AggregateCompileState& state, std::vector<LocalNet>& nets);

// One endpoint of the nets as the typed-interface matching asks for it: its role, name and
// object id. The endpoints a snapshot lists are not written again by later stages, so the
// record names the endpoint instead of copying its texts.
struct TypedCarrier {
  EndpointRef endpoint;
  std::string_view role(const std::vector<LocalNet>& nets) const { return at(nets).endpoint_role; }
  std::string_view name(const std::vector<LocalNet>& nets) const { return at(nets).endpoint_name; }
  std::string_view object_id(const std::vector<LocalNet>& nets) const { return at(nets).endpoint_object_id; }

 private:
  const LocalEndpoint& at(const std::vector<LocalNet>& nets) const {
    return nets[endpoint.net].endpoints[endpoint.endpoint];
  }
};

// Every endpoint of every net, in net and endpoint order, as the nets are now.
DesignResult<std::vector<TypedCarrier>> collect_typed_carriers(const std::vector<LocalNet>& nets);

}  // namespace norvex::design::internal::local_aggregate
