#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "design/errors.hpp"
#include "design/internal/local_scalar/context.hpp"
#include "design/internal/local_scalar/local_net.hpp"

namespace norvex::design::internal::local_scalar::compiler_parts {

// "local-" and the number in lower-case hexadecimal, at least 12 digits.
DesignResult<std::string> local_net_uid(std::uint64_t number, std::string_view phase);
// Whether `text` is the uid of `number`, told without making it.
bool is_local_net_uid(std::string_view text, std::uint64_t number);

// The nets in their final order, each named by its position, and every removed row that named a
// net's provisional identity pointed at its final one.
struct RenumberedLocalNets {
  std::vector<LocalNet> ordered_local_nets;
  // The final position of each connected net by its root, in root order.
  std::vector<std::pair<ConnectivityPoint, std::uint64_t>> root_positions;

  // The final position of the net of `root`, if a net has that root.
  std::optional<std::uint64_t> position_of(const ConnectivityPoint& root) const;
};
DesignResult<RenumberedLocalNets> renumber_local_nets(std::vector<LocalNetEntry>& local_nets,
                                                      std::vector<RemovedLocalItem>& removed_local_items);
// The same for the nets taken in `order` (`order[k]` the position of the net that belongs at k;
// empty: as they stand), each moved once, straight into its final place.
DesignResult<RenumberedLocalNets> renumber_local_nets(std::vector<LocalNetEntry>& local_nets,
                                                      std::span<const std::uint64_t> order,
                                                      std::vector<RemovedLocalItem>& removed_local_items);

}  // namespace norvex::design::internal::local_scalar::compiler_parts
