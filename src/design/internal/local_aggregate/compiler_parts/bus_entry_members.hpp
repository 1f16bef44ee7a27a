#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "design/internal/connectivity/index.hpp"
#include "design/errors.hpp"
#include "design/internal/local_aggregate/compiler_parts/compile_state.hpp"
#include "design/internal/local_scalar/sources.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::local_aggregate {

// The bus half of a document's aggregate compile: the bus geometry is indexed, the bus carriers
// expanded into their member nets, and then every bus entry that joins a bus to a wire of a net
// named like a member of one of the bus's ranges makes that net a member of the bus: it is
// flagged, takes the range's name as an alias and gets a "bus_entry_member" endpoint.
DesignResult<void> compile_bus_entry_members(AggregateCompileState& state, std::vector<LocalNet>& nets,
                                             std::span<const std::uint8_t> item_roles, const RootNets& root_nets,
                                             std::span<const local_scalar::PortSegment> port_segments);

// The drawn lines as the connectivity index takes them.
DesignResult<std::vector<connectivity::ConnectivityWire>> connectivity_wires(std::span<const AggregateLine> lines,
                                                                             std::string_view resource);
// The segments of the scalar compile's ports.
DesignResult<std::vector<connectivity::WireSegment>> port_segment_geometry(
    std::span<const local_scalar::PortSegment> port_segments, std::string_view resource);
// The index of the sheet's wires with the scalar compile's port segments as extra segments;
// a failed copy of either list reports `resource`. The index is built once per port list and
// kept in the state; each stage that asks for it finds its candidate count as built, so that it
// is charged just as by an index of its own. The stages ask only which wire points lie at a
// point and the roots of those points, which leaves the joins as built.
DesignResult<connectivity::ConnectivityIndexBuild*> wire_index_with_ports(
    AggregateCompileState& state, std::span<const local_scalar::PortSegment> port_segments,
    std::string_view resource);

// The index of the wires with the ports as one stage asks of it: taken from the state
// (wire_index_with_ports) at the stage's first question and kept for the rest of the stage, so
// that its questions are charged one after another, as on an index taken when the stage began.
// Where the state does not know that the index refuses nothing (see
// AggregateCompileState::ports_indexed_by_scalar_compile), the stage takes it when it begins,
// so that a refusal stands where it always stood.
class StageWireIndex {
 public:
  StageWireIndex(AggregateCompileState& state, std::span<const local_scalar::PortSegment> port_segments,
                 std::string_view resource)
      : state_(&state), port_segments_(port_segments), resource_(resource) {}

  // Takes the index now unless the state knows that taking it later moves no refusal.
  DesignResult<void> begin_stage() {
    if (state_->ports_indexed_by_scalar_compile) return {};
    auto taken = get();
    if (!taken) return platform::forward_error(taken);
    return {};
  }
  DesignResult<connectivity::ConnectivityIndexBuild*> get() {
    if (taken_ == nullptr) {
      auto taken = wire_index_with_ports(*state_, port_segments_, resource_);
      if (!taken) return platform::forward_error(taken);
      taken_ = *taken;
    }
    return taken_;
  }
  // Whether the stage has taken the index.
  bool taken() const { return taken_ != nullptr; }

 private:
  AggregateCompileState* state_;
  std::span<const local_scalar::PortSegment> port_segments_;
  std::string_view resource_;
  connectivity::ConnectivityIndexBuild* taken_ = nullptr;
};

}  // namespace norvex::design::internal::local_aggregate
