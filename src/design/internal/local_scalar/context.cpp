/*
 * Sets up the state shared by the steps of one compile, and gives those steps the connection
 * points of the active pins.
 */
#include "design/internal/local_scalar/context.hpp"

#include "platform/forward_error.hpp"

namespace norvex::design::internal::local_scalar {

// Keeps the address of `sources`, which must outlive the context. The candidate-test limit is read
// from the `limits` parameter, so it does not depend on the order of the members.
LocalScalarContext::LocalScalarContext(const LocalScalarSources& sources, const LocalScalarOptions& options,
                                       const project::DesignLimits& limits, const InterfaceRecord* interface)
    : sources(&sources),
      options(options),
      limits(limits),
      interface(interface),
      name_resolution_candidate_tests{.rule = {.phase = kLocalScalarPhase,
                                               .resource = "name_resolution_candidate_tests",
                                               .overflow_resource = "name_resolution_candidate_tests",
                                               .limit = limits.name_resolution_candidate_tests}} {}

// Point k belongs to pin `active_pin_indices[k]`; pins that share a point each keep their own
// entry. The indices must be filled in beforehand and be valid for `pins`, as they are not checked
// here.
DesignResult<std::vector<ConnectivityPoint>> active_pin_points(const LocalScalarContext& context,
                                                               std::string_view resource) {
  std::vector<ConnectivityPoint> points;
  if (auto room = reserve_items(points, context.active_pin_indices.size(), kLocalScalarPhase, resource); !room) {
    return platform::forward_error(room);
  }
  for (const std::uint64_t pin : context.active_pin_indices) {
    points.push_back(context.sources->pins[pin].connection_point);
  }
  return points;
}

}  // namespace norvex::design::internal::local_scalar
