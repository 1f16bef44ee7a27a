#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "design/errors.hpp"
#include "design/internal/local_scalar/compiler_parts/root_groups.hpp"
#include "design/internal/local_scalar/context.hpp"
#include "design/internal/local_scalar/trace/trace.hpp"

namespace norvex::design::internal::local_scalar::compiler_parts {

// The nets of a sheet that get a row, and their names: the named roots, the groups of floating
// labels, port and sheet-entry names where the options allow them, automatic names of pin
// groups, and in a hierarchical design the pinless nets of ports and sheet entries.

using FinalPinGroups = RootGroups<std::uint64_t>;  // root to `pins` indices
using FinalNamedItemGroups = RootGroups<AnchoredNamedItem>;
using FloatingRootSet = std::set<ConnectivityPoint>;

// What a row's name came from: a naming candidate's kind, an automatic net, or a group of
// floating labels.
enum class RowKind : std::uint64_t { NamedItem = 0, Pin = 1, HiddenPin = 2, Automatic = 3, FloatingLabels = 4 };

struct LocalNetRow {
  RowKind kind = RowKind::NamedItem;
  std::uint64_t source_index = 0;  // named item or pin; not read for an automatic row
  std::string name;
  ConnectivityPoint root;  // connected rows
  bool auto_named = false;
  bool floating_pin = false;
  std::vector<std::uint64_t> labels;  // floating-label rows: the group's members
  std::uint64_t primary_label = 0;    // floating-label rows: the named item of the group's candidate

  bool connected() const { return kind != RowKind::FloatingLabels; }
};

DesignResult<std::vector<LocalNetRow>> build_local_net_rows(LocalScalarContext& context,
                                                            const trace::LocalNameTrace& trace,
                                                            const trace::NetNameOrder& order,
                                                            const FinalPinGroups& pin_groups,
                                                            const FinalNamedItemGroups& named_item_groups,
                                                            const FloatingRootSet& floating_roots);

}  // namespace norvex::design::internal::local_scalar::compiler_parts
