#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "design/internal/connectivity/graph.hpp"
#include "design/internal/connectivity/index.hpp"
#include "design/errors.hpp"
#include "design/internal/id_index.hpp"
#include "design/internal/local_scalar/context.hpp"
#include "design/internal/local_scalar/local_net.hpp"
#include "core/seeded_hash.hpp"

namespace norvex::design::internal::local_scalar::compiler_parts {

// The last stage of a sheet's scalar compile: everything in one union-find set becomes one group
// under the set's final root; names are traced and resolved, the nets built, ordered and
// numbered, and every wire and port segment told the net it belongs to.

// An active component as the compile hands it on with the nets.
struct LocalComponentRow {
  std::string designator;
  std::string display_value;
  std::string footprint;
  std::string library_ref;
  std::string description;
  std::string uid;
  std::int64_t component_kind = 0;
  bool excluded_kind = false;
  bool operator==(const LocalComponentRow&) const = default;
};

struct PortSegmentNet {
  WireSegment segment;
  std::uint64_t net = 0;  // position in `ordered_local_nets`
  bool operator==(const PortSegmentNet&) const = default;
};

struct LocalNetGrouping {
  std::vector<LocalNet> ordered_local_nets;
  std::vector<LocalComponentRow> local_components;
  std::vector<std::optional<std::uint64_t>> wire_net_indices;  // per wire
  std::vector<PortSegmentNet> port_segment_net_indices;
};

// The smallest segment of a wire: its smaller end point, then its larger one, each as x,
// x_frac, y, y_frac.
using WireSortKey = std::array<std::int64_t, 8>;
// The sort key of each wire identity, held flat: the identities are views of the wires' own
// texts (or of whatever the caller names them with), which must outlive the keys.
class WireSortKeys {
 public:
  // Enters the identity's key unless it has one: whether it was entered now.
  bool emplace(std::string_view id, const WireSortKey& key) {
    if (positions_.contains(id)) return false;
    positions_.insert(id, keys_.size());
    keys_.push_back(key);
    return true;
  }
  bool contains(std::string_view id) const { return positions_.contains(id); }
  // The identity's key, or none.
  const WireSortKey* find(std::string_view id) const {
    const auto position = positions_.find(id);
    return position ? &keys_[*position] : nullptr;
  }
  void reserve(std::size_t count) { keys_.reserve(count); }

 private:
  FirstIdIndex positions_;
  std::vector<WireSortKey> keys_;
};

// The order of the wire identities of one net: by their wires' sort keys (an identity without
// one sorting last), then by bytes.
bool wire_id_less(const WireSortKeys& keys, std::string_view a, std::string_view b);

DesignResult<LocalNetGrouping> finalize_local_scalar_nets(LocalScalarContext& context,
                                                          connectivity::ConnectivityIndexBuild build,
                                                          const connectivity::ConnectivityGraph& graph,
                                                          std::vector<AnchoredNamedItem> anchored);

}  // namespace norvex::design::internal::local_scalar::compiler_parts
