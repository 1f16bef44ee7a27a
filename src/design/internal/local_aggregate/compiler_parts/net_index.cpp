/*
 * Answers which nets have a name and which endpoints carry a text, using hash tables that grow
 * along with the document's nets. Appended rows are hashed under one or more keys, and a per-net
 * count records how far each net has been read. The tables hold only hashes and positions, so a
 * lookup checks its candidates against the nets it is handed, which must be the same list that was
 * taken in. After appending, a caller has to take in the new nets or endpoints before a lookup can
 * find them.
 */
#include "design/internal/local_aggregate/compiler_parts/net_index.hpp"

#include <algorithm>

#include "design/internal/allocation_site.hpp"
#include "design/internal/local_aggregate/range/bus_range.hpp"
#include "design/internal/naming/name_order.hpp"
#include "core/seeded_hash.hpp"

namespace norvex::design::internal::local_aggregate {
namespace {

using Key = LocalNetIndex::Key;

// Hashing and comparing both ask this function, and they must agree: if a key compared without
// case but hashed with it, "Clk" and "CLK" would be equal yet land under different hashes and
// never meet.
bool ignores_case(Key key) {
  return key == Key::HarnessEntryName || key == Key::HarnessEntryPrefix || key == Key::SheetEntryElement ||
         key == Key::InterfaceName;
}

std::uint64_t key_hash(Key key, std::string_view text) {
  // The key is hashed along with the text because all keys share one table. The same name under
  // InterfaceName and HarnessEntryName therefore gets separate hashes.
  const std::uint64_t words[2] = {static_cast<std::uint64_t>(key),
                                  ignores_case(key) ? naming::hash_ignore_case(text) : core::hash_bytes(text)};
  return core::hash_words(words);
}

bool same_text(Key key, std::string_view a, std::string_view b) {
  return ignores_case(key) ? naming::compare_ignore_case(a, b) == 0 : a == b;
}

// The texts under which an endpoint is looked up, with the key of each; `visit` is called once
// per (key, text). The member key of a harness entry is made apart (it is no text).
template <class Visit>
void for_each_key(const LocalEndpoint& endpoint, Visit&& visit) {
  const std::string_view name = endpoint.endpoint_name;
  const std::string_view role = endpoint.endpoint_role;
  if (name.find("..") != std::string_view::npos) visit(Key::BusName, name);
  if (role == "harness_entry") {
    visit(Key::HarnessEntryName, name);
    // For the name "A.B.C" this visits "A" and then "A.B", but not the full name, which has its
    // own key. A name without a dot has no prefix to visit.
    for (std::size_t dot = name.find('.'); dot != std::string_view::npos; dot = name.find('.', dot + 1)) {
      visit(Key::HarnessEntryPrefix, name.substr(0, dot));
    }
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
  // The texts are derived again by the same function that filled the table, so a candidate is
  // accepted under exactly the rules by which it was entered.
  bool found = false;
  for_each_key(net.endpoints[e], [&](Key k, std::string_view t) {
    if (!found && k == key && same_text(key, t, text)) found = true;
  });
  return found;
}

template <class Names>
std::uint64_t member_key(std::string_view occurrence, const std::optional<std::uint64_t>& member_index,
                         const Names& path) {
  core::WordHasher hasher;
  hasher.add(static_cast<std::uint64_t>(Key::HarnessEntryMember));
  hasher.add(core::hash_bytes(occurrence));
  // The flag keeps a missing member index apart from index 0: the first adds 0 and 0, the second 1
  // and 0.
  hasher.add(member_index ? 1 : 0);
  hasher.add(member_index.value_or(0));
  hasher.add(path.size());
  // Path names are hashed without case and the occurrence with it, matching the comparisons in
  // harness_entry_members.
  for (const auto& name : path) hasher.add(naming::hash_ignore_case(name));
  return hasher.finish();
}

}  // namespace

DesignResult<void> LocalNetIndex::take(const std::vector<LocalNet>& nets, std::uint64_t net, std::uint64_t endpoint) {
  const LocalNet& row = nets[net];
  // Items and endpoints of a net are paired by position. An endpoint beyond the last item has no
  // source, so it gets its text keys but no member key.
  const LocalNetItem* source = endpoint < row.net_items.size() ? &row.net_items[endpoint] : nullptr;
  return with_allocation_site(kLocalAggregatePhase, [&](AllocationSite& site) -> DesignResult<void> {
    site.mark("local_net_endpoint_index", 1);
    for_each_key(row.endpoints[endpoint], [&](Key key, std::string_view text) {
      endpoint_keys_.emplace(key_hash(key, text), EndpointRef{net, endpoint});
    });
    if (source && row.endpoints[endpoint].endpoint_role == "harness_entry") {
      endpoint_keys_.emplace(member_key(source->occurrence_id, source->member_index, source->harness_entries_path),
                             EndpointRef{net, endpoint});
    }
    return {};
  });
}

DesignResult<void> LocalNetIndex::take_new_nets(const std::vector<LocalNet>& nets) {
  // The index cannot forget rows, so a shorter list is reported as a broken invariant.
  if (nets.size() < followed_.size()) return std::unexpected(invariant_failed(kLocalAggregatePhase, "local nets were removed"));
  // Room is made at once for many nets (the scalar ones); one net at a time grows the tables
  // as they grow by themselves.
  if (nets.size() - followed_.size() > 1) {
    auto room = with_allocation_site(kLocalAggregatePhase, [&](AllocationSite& site) -> DesignResult<void> {
      site.mark("local_net_index", nets.size());
      followed_.reserve(nets.size());
      net_names_.reserve(nets.size());
      return {};
    });
    if (!room) return room;
  }
  while (followed_.size() < nets.size()) {
    const std::uint64_t n = followed_.size();
    auto named = with_allocation_site(kLocalAggregatePhase, [&](AllocationSite& site) -> DesignResult<void> {
      site.mark("local_net_index", 1);
      net_names_.emplace(core::hash_bytes(nets[n].name), n);
      // The net's count must exist before its endpoints are taken; otherwise take_new_endpoints
      // would see an unknown net and call back into this function without end.
      followed_.push_back(0);
      return {};
    });
    if (!named) return named;
    if (auto taken = take_new_endpoints(nets, n); !taken) return taken;
  }
  return {};
}

DesignResult<void> LocalNetIndex::take_new_endpoints(const std::vector<LocalNet>& nets, std::uint64_t net) {
  // A net not seen before is taken through take_new_nets, which reads its endpoints as well as its
  // name.
  if (net >= followed_.size()) return take_new_nets(nets);
  const LocalNet& row = nets[net];
  if (row.endpoints.size() < followed_[net]) {
    return std::unexpected(invariant_failed(kLocalAggregatePhase, "local net endpoints were removed"));
  }
  // The count moves on only after the endpoint was taken, so a failure leaves it to be read again.
  for (; followed_[net] < row.endpoints.size(); ++followed_[net]) {
    if (auto taken = take(nets, net, followed_[net]); !taken) return taken;
  }
  return {};
}

std::vector<std::uint64_t> LocalNetIndex::nets_named(const std::vector<LocalNet>& nets, std::string_view name) const {
  std::vector<std::uint64_t> found;
  const auto [first, last] = net_names_.equal_range(core::hash_bytes(name));
  for (auto it = first; it != last; ++it) {
    // Different names can share a hash, so the name itself is compared.
    if (it->second < nets.size() && nets[it->second].name == name) found.push_back(it->second);
  }
  // A multimap gives equal keys in no useful order; sorting restores the ascending order promised
  // to callers.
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
  std::sort(found.begin(), found.end());
  // If two texts of one endpoint happen to share a hash, the same reference sits twice under it
  // and passes the text check both times, so repeats are dropped.
  found.erase(std::unique(found.begin(), found.end()), found.end());
  return found;
}

std::vector<EndpointRef> LocalNetIndex::harness_entry_members(const std::vector<LocalNet>& nets,
                                                             std::string_view occurrence,
                                                             const std::optional<std::uint64_t>& member_index,
                                                             const std::vector<std::string_view>& path) const {
  std::vector<EndpointRef> found;
  const auto [first, last] = endpoint_keys_.equal_range(member_key(occurrence, member_index, path));
  for (auto it = first; it != last; ++it) {
    const EndpointRef ref = it->second;
    if (ref.net >= nets.size() || ref.endpoint >= nets[ref.net].endpoints.size() ||
        ref.endpoint >= nets[ref.net].net_items.size()) {
      continue;
    }
    const LocalNetItem& source = nets[ref.net].net_items[ref.endpoint];
    // The hash only narrows the search, so role, occurrence, member index and path length are
    // compared here before the names. An absent member index matches only an absent one.
    if (nets[ref.net].endpoints[ref.endpoint].endpoint_role != "harness_entry" || source.occurrence_id != occurrence ||
        source.member_index != member_index || source.harness_entries_path.size() != path.size()) {
      continue;
    }
    bool same = true;
    for (std::size_t k = 0; same && k < path.size(); ++k) {
      same = naming::compare_ignore_case(source.harness_entries_path[k], path[k]) == 0;
    }
    if (same) found.push_back(ref);
  }
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  return found;
}

}  // namespace norvex::design::internal::local_aggregate
