/*
 * Finds nets by name, and endpoints by several kinds of text, without scanning the net list. The
 * tables hold just hashes and positions, so a lookup takes the rows under one hash and compares
 * them with the text in the nets the caller passes. followed_ counts, per net, the endpoints
 * already entered, which lets an update enter only what was appended since. Nets and endpoints may
 * therefore be appended but not removed or reordered, and new ones are found only after one of the
 * take functions has seen them.
 */
#include "design/local_aggregate/compiler_parts/net_index.hpp"

#include <algorithm>

#include "design/allocation_site.hpp"
#include "design/local_aggregate/range/bus_range.hpp"
#include "design/naming/name_order.hpp"
#include "design/seeded_hash.hpp"

namespace norvex::design::local_aggregate {
namespace {

using Key = LocalNetIndex::Key;

// Both key_hash and same_text ask this, and they must agree: if the hash told upper from lower
// case where the comparison does not, names differing in case would land under different hashes
// and never be compared.
bool ignores_case(Key key) {
  return key == Key::HarnessEntryName || key == Key::HarnessEntryPrefix || key == Key::SheetEntryElement ||
         key == Key::InterfaceName;
}

// The key is hashed along with the text because all keys share one table; the same name used as an
// interface name and as an entry name gets separate hashes.
std::uint64_t key_hash(Key key, std::string_view text) {
  const std::uint64_t words[2] = {static_cast<std::uint64_t>(key),
                                  ignores_case(key) ? naming::hash_ignore_case(text) : hash_bytes(text)};
  return hash_words(words);
}

bool same_text(Key key, std::string_view a, std::string_view b) {
  return ignores_case(key) ? naming::compare_ignore_case(a, b) == 0 : a == b;
}

// The texts under which an endpoint is looked up, with the key of each; `visit` is called once
// per (key, text).
template <class Visit>
void for_each_key(const LocalEndpoint& endpoint, const LocalNetItem* source, Visit&& visit) {
  const std::string_view name = endpoint.endpoint_name;
  const std::string_view role = endpoint.endpoint_role;
  // Independent of the role, so one endpoint can be visited under a bus name and under its role's
  // keys as well.
  if (name.find("..") != std::string_view::npos) visit(Key::BusName, name);
  if (role == "harness_entry") {
    visit(Key::HarnessEntryName, name);
    // Visits each part that ends before a dot: "A.B.C" gives "A" and then "A.B". The full name is
    // not among the prefixes, and a name without a dot has none.
    for (std::size_t dot = name.find('.'); dot != std::string_view::npos; dot = name.find('.', dot + 1)) {
      visit(Key::HarnessEntryPrefix, name.substr(0, dot));
    }
    if (source) visit(Key::HarnessEntryOccurrence, std::string_view(source->occurrence_id));
  } else if (role == "sheet_entry") {
    visit(Key::SheetEntryElement, std::string_view(endpoint.endpoint_element_id));
    visit(Key::InterfaceName, name);
  } else if (role == "harness_port") {
    visit(Key::InterfaceName, name);
  } else if (role == "net_label") {
    visit(Key::LabelObject, std::string_view(endpoint.endpoint_object_id));
  }
}

// The text of `key` of an endpoint, for the comparison of a candidate.
bool endpoint_has(const LocalNet& net, std::uint64_t e, Key key, std::string_view text) {
  // Goes through the same for_each_key that filled the table, so filling and checking cannot
  // differ on which texts belong to an endpoint. The visit cannot be stopped early; once found is
  // set, the remaining texts are merely skipped.
  bool found = false;
  // net_items runs parallel to the endpoints but may be shorter; an endpoint past its end has no
  // item and so no occurrence key.
  const LocalNetItem* source = e < net.net_items.size() ? &net.net_items[e] : nullptr;
  for_each_key(net.endpoints[e], source, [&](Key k, std::string_view t) {
    if (!found && k == key && same_text(key, t, text)) found = true;
  });
  return found;
}

}  // namespace

// Enters one endpoint under all its keys without touching followed_; advancing the count is left
// to take_new_endpoints.
DesignResult<void> LocalNetIndex::take(const std::vector<LocalNet>& nets, std::uint64_t net, std::uint64_t endpoint) {
  const LocalNet& row = nets[net];
  const LocalNetItem* source = endpoint < row.net_items.size() ? &row.net_items[endpoint] : nullptr;
  return with_allocation_site(kLocalAggregatePhase, [&](AllocationSite& site) -> DesignResult<void> {
    site.mark("local_net_endpoint_index", 1);
    for_each_key(row.endpoints[endpoint], source, [&](Key key, std::string_view text) {
      endpoint_keys_.emplace(key_hash(key, text), EndpointRef{net, endpoint});
    });
    return {};
  });
}

// Looks only at nets past the end of followed_. Endpoints added to a net that is already followed
// need a call of take_new_endpoints for that net.
DesignResult<void> LocalNetIndex::take_new_nets(const std::vector<LocalNet>& nets) {
  if (nets.size() < followed_.size()) return std::unexpected(invariant_failed(kLocalAggregatePhase, "local nets were removed"));
  auto room = with_allocation_site(kLocalAggregatePhase, [&](AllocationSite& site) -> DesignResult<void> {
    site.mark("local_net_index", nets.size());
    // With this room set aside, the push_back below needs no allocation, so a net's name row and
    // its count are added together or not at all.
    followed_.reserve(nets.size());
    net_names_.reserve(nets.size());
    return {};
  });
  if (!room) return room;
  while (followed_.size() < nets.size()) {
    const std::uint64_t n = followed_.size();
    auto named = with_allocation_site(kLocalAggregatePhase, [&](AllocationSite& site) -> DesignResult<void> {
      site.mark("local_net_index", 1);
      net_names_.emplace(hash_bytes(nets[n].name), n);
      followed_.push_back(0);
      return {};
    });
    if (!named) return named;
    // The net must already be in followed_ here, or take_new_endpoints would call back into this
    // function for the same net without end.
    if (auto taken = take_new_endpoints(nets, n); !taken) return taken;
  }
  return {};
}

DesignResult<void> LocalNetIndex::take_new_endpoints(const std::vector<LocalNet>& nets, std::uint64_t net) {
  // A net not followed yet is taken together with all other new nets, and that already enters its
  // endpoints.
  if (net >= followed_.size()) return take_new_nets(nets);
  const LocalNet& row = nets[net];
  if (row.endpoints.size() < followed_[net]) {
    return std::unexpected(invariant_failed(kLocalAggregatePhase, "local net endpoints were removed"));
  }
  // The count moves on only after a successful take, so an endpoint that failed is tried again by
  // the next call.
  for (; followed_[net] < row.endpoints.size(); ++followed_[net]) {
    if (auto taken = take(nets, net, followed_[net]); !taken) return taken;
  }
  return {};
}

// Matches case exactly. The hash dates from when the net was taken, while the comparison reads the
// present name, so a net must not be renamed once it is in the index.
std::vector<std::uint64_t> LocalNetIndex::nets_named(const std::vector<LocalNet>& nets, std::string_view name) const {
  std::vector<std::uint64_t> found;
  const auto [first, last] = net_names_.equal_range(hash_bytes(name));
  for (auto it = first; it != last; ++it) {
    if (it->second < nets.size() && nets[it->second].name == name) found.push_back(it->second);
  }
  // Rows of equal hash come in no fixed order; sorting returns the nets by ascending index.
  std::sort(found.begin(), found.end());
  return found;
}

std::vector<EndpointRef> LocalNetIndex::endpoints(const std::vector<LocalNet>& nets, Key key,
                                                  std::string_view text) const {
  std::vector<EndpointRef> found;
  const auto [first, last] = endpoint_keys_.equal_range(key_hash(key, text));
  for (auto it = first; it != last; ++it) {
    const EndpointRef ref = it->second;
    if (ref.net < nets.size() && ref.endpoint < nets[ref.net].endpoints.size() &&
        endpoint_has(nets[ref.net], ref.endpoint, key, text)) {
      found.push_back(ref);
    }
  }
  // Gives a repeatable order and drops repeats, which arise when one endpoint has several rows
  // under the same hash, as after a take that failed halfway and was repeated.
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  return found;
}

}  // namespace norvex::design::local_aggregate
