#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "design/errors.hpp"
#include "design/internal/local_scalar/local_net.hpp"

namespace norvex::design::internal::local_aggregate {

using local_scalar::LocalEndpoint;
using local_scalar::LocalNet;
using local_scalar::LocalNetItem;

// One endpoint of one net of the document.
struct EndpointRef {
  std::uint64_t net = 0;
  std::uint64_t endpoint = 0;
  friend auto operator<=>(const EndpointRef&, const EndpointRef&) = default;
};

// The questions the bus and harness stages ask of the nets of a document, answered by lookups:
// which nets have a name, and which endpoints of the kinds the stages look for carry a text.
// The stages only append nets and endpoints and never rename a net, so the index takes in each
// net and endpoint once, as it is appended, and is never rebuilt. A lookup yields exactly the
// rows a walk over every net would have found, in net and endpoint order.
class LocalNetIndex {
 public:
  // The endpoint texts looked up, each for its own roles.
  enum class Key : std::uint8_t {
    BusName,             // the name of an endpoint whose name holds "..", exactly (any role)
    HarnessEntryName,    // "harness_entry" endpoints by name, ignoring case
    HarnessEntryPrefix,  // "harness_entry" endpoints by every text before a "." of their name
    HarnessEntryMember,  // "harness_entry" endpoints by occurrence, member index and path (see below)
    SheetEntryElement,   // "sheet_entry" endpoints by element id, ignoring case
    InterfaceName,       // "sheet_entry" and "harness_port" endpoints by name, ignoring case
    LabelObject,         // "net_label" endpoints by object id, exactly
  };

  // Takes in the nets appended since the last look, with all their endpoints.
  DesignResult<void> take_new_nets(const std::vector<LocalNet>& nets);
  // Takes in the endpoints appended to one net since the last look.
  DesignResult<void> take_new_endpoints(const std::vector<LocalNet>& nets, std::uint64_t net);

  // The nets named exactly `name`, ascending.
  std::vector<std::uint64_t> nets_named(const std::vector<LocalNet>& nets, std::string_view name) const;
  // The endpoints whose text of `key` is `text` (compared as that key compares), in net and
  // endpoint order.
  std::vector<EndpointRef> endpoints(const std::vector<LocalNet>& nets, Key key, std::string_view text) const;

  // The "harness_entry" endpoints whose source has the occurrence, the member index and the
  // entries path (innermost first, names compared ignoring case), in net and endpoint order.
  std::vector<EndpointRef> harness_entry_members(const std::vector<LocalNet>& nets, std::string_view occurrence,
                                                 const std::optional<std::uint64_t>& member_index,
                                                 const std::vector<std::string_view>& path) const;

  std::uint64_t nets_taken() const { return followed_.size(); }

 private:
  DesignResult<void> take(const std::vector<LocalNet>& nets, std::uint64_t net, std::uint64_t endpoint);

  std::unordered_multimap<std::uint64_t, std::uint64_t> net_names_;  // name hash → net
  std::unordered_multimap<std::uint64_t, EndpointRef> endpoint_keys_;  // key and text hash → endpoint
  std::vector<std::uint64_t> followed_;  // per net taken, its endpoints taken
};

}  // namespace norvex::design::internal::local_aggregate
