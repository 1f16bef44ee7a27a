#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "design/internal/budget.hpp"
#include "design/internal/local_scalar/sources.hpp"
#include "design/budgets.hpp"

namespace norvex::design::internal::local_scalar {

// What the stages of one sheet's scalar compile share: the sources, the options, which sources
// take part, the rows of those left out, the limits and the running count of naming tests.

inline constexpr std::string_view kLocalScalarPhase = "local_scalar";

struct LocalScalarOptions {
  std::int64_t cell_size = 100;
  bool allow_port_net_names = false;
  bool allow_sheet_entry_net_names = false;
  bool power_port_names_take_priority = false;
  bool keep_single_pin_nets = false;  // a pin that touches nothing still gets a net
  bool hierarchical_mode = false;
  bool interface_port_names = false;  // pinless port and sheet-entry nets only when the interface lists them
};

// A source left out of the compile, with why.
struct RemovedLocalItem {
  std::string element_id;
  std::string component_designator;
  std::string pin_designator;
  std::string source_net_uid;  // the net a duplicate pin was removed from
  std::string component_uid;
  std::string pin_uid;
  std::string_view kind;
  std::string_view reason;
  std::optional<std::uint64_t> source_component_object_id;
  std::uint64_t source_pin_object_id = 0;
  bool operator==(const RemovedLocalItem&) const = default;
};

inline constexpr std::string_view kReasonComponentKind = "component-kind";
inline constexpr std::string_view kReasonCompileMask = "compile-mask";
inline constexpr std::string_view kReasonFilteredComponent = "filtered-component";
inline constexpr std::string_view kReasonMissingComponent = "missing-component";
inline constexpr std::string_view kReasonDuplicatePin = "duplicate-pin";

// The interface items of a sheet that its caller lists: element ids, object ids and source
// occurrence texts.
using InterfaceRecord = std::set<std::string, std::less<>>;

struct LocalScalarContext {
  LocalScalarContext(const LocalScalarSources& sources, const LocalScalarOptions& options,
                     const project::DesignLimits& limits, const InterfaceRecord* interface = nullptr);

  const LocalScalarSources* sources;
  LocalScalarOptions options;
  project::DesignLimits limits;
  const InterfaceRecord* interface;
  std::vector<std::uint8_t> active_component_flags;
  std::vector<std::uint64_t> active_pin_indices;
  std::vector<std::uint64_t> active_named_item_indices;
  std::vector<RemovedLocalItem> removed_local_items;
  RunningCount name_resolution_candidate_tests;
  bool interface_names_used = false;

  // One naming comparison, charged before it is made.
  DesignResult<void> charge_candidate_test() { return name_resolution_candidate_tests.charge(); }
};

// The connection points of the active pins, by their position in the active list, or
// AllocationFailed {local_scalar, resource, the number of active pins}.
DesignResult<std::vector<ConnectivityPoint>> active_pin_points(const LocalScalarContext& context,
                                                               std::string_view resource);

// An active named item, anchored to a point of the sheet's union-find.
struct AnchoredNamedItem {
  enum Attachment : std::uint8_t { kFloating = 0, kWires = 1, kPin = 2, kNamedItem = 3 };

  std::optional<ConnectivityPoint> root;  // set by name tracing
  std::uint64_t named_item = 0;
  ConnectivityPoint point;
  bool contact = false;  // joined to a pin
  std::uint8_t attachment = kFloating;
};

}  // namespace norvex::design::internal::local_scalar
