#pragma once

#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "design/errors.hpp"
#include "design/internal/local_scalar/compiler_parts/net_rows.hpp"
#include "design/internal/local_scalar/context.hpp"
#include "design/internal/local_scalar/local_net.hpp"

namespace norvex::design::internal::local_scalar::compiler_parts {

// The local nets of a sheet, one per row: a connected net from its root's pins, named items and
// wires, or a net of floating labels. Duplicate pins (two pins of one component with one
// designator) leave one representative and a removed row; every net gets its provisional
// identity from its row's position and is charged to the sheet's totals of terminals, endpoints
// and graphical artifact links.

using FinalWireIdGroups = RootGroups<std::string>;

// The naming record of a net named after a pin: its automatic name, or, for a named pin, its
// hidden net name.
NetNameSource pin_name_source(bool allow_port_net_names, const LocalScalarSources& sources, std::uint64_t pin,
                              bool named);

// Adds a name the net may be merged under, once per kind and text; blank names are left out.
struct MergeNameLess {
  using is_transparent = void;
  template <class A, class B>
  bool operator()(const A& a, const B& b) const {
    return std::pair<MergeKind, std::string_view>(a.first, a.second) <
           std::pair<MergeKind, std::string_view>(b.first, b.second);
  }
};
using ScalarMergeNameIndex = std::set<std::pair<MergeKind, std::string>, MergeNameLess>;
DesignResult<void> add_scalar_merge_name(std::vector<ScalarMergeName>& names, ScalarMergeNameIndex& index,
                                         MergeKind kind, std::string_view text);

DesignResult<LocalNet> build_local_net(LocalScalarContext& context, const LocalNetRow& row, std::uint64_t position,
                                       std::span<const std::uint64_t> pins,
                                       std::span<const AnchoredNamedItem> memberships,
                                       const FinalWireIdGroups& wire_groups);

DesignResult<std::vector<LocalNetEntry>> build_local_nets(LocalScalarContext& context, std::vector<LocalNetRow> rows,
                                                          const FinalPinGroups& pin_groups,
                                                          const FinalNamedItemGroups& named_item_groups,
                                                          const FinalWireIdGroups& wire_groups);

}  // namespace norvex::design::internal::local_scalar::compiler_parts
