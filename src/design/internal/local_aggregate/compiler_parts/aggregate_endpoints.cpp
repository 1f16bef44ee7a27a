/*
 * Adds endpoints to a net so that one request is recorded once and every added identity is unique
 * there. An append brings the index up to date with the net, looks for a recorded twin by hash and
 * full comparison, then builds and reserves an identity, and pushes the endpoint with its source
 * row last. The net's endpoints and net_items run in parallel: position i in both describes one
 * endpoint. The index only grows with the net, so each look costs just the rows added since the
 * one before.
 */
#include "design/internal/local_aggregate/compiler_parts/aggregate_endpoints.hpp"

#include <limits>

#include "core/unicode_text.hpp"
#include "design/internal/allocation_site.hpp"
#include "design/internal/budget.hpp"
#include "design/internal/local_aggregate/range/bus_range.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::local_aggregate {
namespace {

// The key under which an endpoint is recorded: role, name, occurrence, member index and entry
// path, hashed (equal keys are compared in full).
class RecordKey {
 public:
  // The seed belongs to the running process, so keys can be compared within one run but must not
  // be stored or written out.
  RecordKey() : state_(core::process_hash_seed()) {}
  RecordKey& text(std::string_view t) {
    state_ = core::hash_bytes(t, state_);
    return *this;
  }
  RecordKey& index(const std::optional<std::uint64_t>& value) {
    // The presence word keeps an absent index apart from index 0: absent hashes {0, 0}, zero
    // hashes {1, 0}.
    const std::uint64_t words[2] = {value.has_value() ? 1u : 0u, value.value_or(0)};
    state_ = core::hash_words(words, state_);
    return *this;
  }
  std::uint64_t value() const { return state_; }

 private:
  std::uint64_t state_;
};

// Must feed the same parts in the same order as requested_key. If one of them changes alone, twins
// stop meeting under one key and are appended a second time.
std::uint64_t recorded_key(const LocalEndpoint& endpoint, const LocalNetItem& source) {
  RecordKey key;
  key.text(endpoint.endpoint_role).text(endpoint.endpoint_name).text(source.occurrence_id).index(source.member_index);
  // The number of entries goes in before the entries themselves, and an endpoint without a path
  // hashes a present 0, as requested_key does for an untyped request.
  key.index(source.harness_entries_path.size());
  for (const std::string& entry : source.harness_entries_path) key.text(entry);
  return key.value();
}

std::uint64_t requested_key(const AggregateItem& item, const AggregateEndpointRequest& request) {
  RecordKey key;
  key.text(request.role).text(request.name).text(item.source_occurrence_id).index(request.member_index);
  if (!request.typed_member) return key.index(std::uint64_t{0}).value();
  const auto& path = request.typed_member->path;
  key.index(path.size());
  // Walked backwards because append_aggregate_endpoint stores harness_entries_path in the reverse
  // of the leaf's path.
  for (auto step = path.rbegin(); step != path.rend(); ++step) key.text(step->entry_name);
  return key.value();
}

// Marks an endpoint without a position; find_recorded_endpoint counts a place as present only when
// both of its tags are 0.
constexpr local_scalar::EndpointCoordinate kNoCoordinate{local_scalar::kNoPosition, 0, 0};

}  // namespace

DesignResult<EndpointIdAllocator> EndpointIdAllocator::for_net(const LocalNet& net) {
  EndpointIdAllocator allocator;
  auto reserved = with_allocation_site(kLocalAggregatePhase, [&](AllocationSite& site) -> DesignResult<void> {
    site.mark("endpoint_id_allocator", net.endpoints.size());
    allocator.occupied_endpoint_ids_.reserve(net.endpoints.size());
    return {};
  });
  if (!reserved) return platform::forward_error(reserved);
  // A new allocator has followed no rows, so this first look takes in the whole net.
  if (auto followed = allocator.follow(net); !followed) return platform::forward_error(followed);
  return allocator;
}

DesignResult<void> EndpointIdAllocator::follow(const LocalNet& net) {
  // The longer of the two lists decides, so a row present in only one of them still has its
  // identity or occurrence taken in. Rows below followed_ are not read again: an identity
  // rewritten in place has to be reported through occupy.
  const std::size_t rows = std::max(net.endpoints.size(), net.net_items.size());
  if (rows < followed_) *this = EndpointIdAllocator();  // the net was rebuilt: look at it afresh
  return with_allocation_site(kLocalAggregatePhase, [&](AllocationSite& site) -> DesignResult<void> {
    for (; followed_ < rows; ++followed_) {
      if (followed_ < net.endpoints.size()) {
        const std::string& id = net.endpoints[followed_].endpoint_id;
        site.mark("occupied_endpoint_id", id.size());
        occupied_endpoint_ids_.emplace(id);
      }
      if (followed_ < net.net_items.size()) {
        const std::string& occurrence = net.net_items[followed_].occurrence_id;
        site.mark("occupied_endpoint_id", occurrence.size());
        occurrences_.emplace(occurrence);
      }
      if (followed_ < net.endpoints.size() && followed_ < net.net_items.size()) {
        site.mark("occupied_endpoint_ids", 1);
        // Comes last in the row because recorded_ is a multimap. If an allocation throws earlier,
        // followed_ still points at this row and the next look repeats it: the sets ignore the
        // repeat, while a multimap would keep a second entry.
        recorded_.emplace(recorded_key(net.endpoints[followed_], net.net_items[followed_]), followed_);
      }
    }
    return {};
  });
}

DesignResult<std::string> EndpointIdAllocator::allocate(std::string_view base) {
  return with_allocation_site(kLocalAggregatePhase, [&](AllocationSite& site) -> DesignResult<std::string> {
    // The plain base is tried first, so numbers are handed out only for a stem already in use.
    if (!occupied_endpoint_ids_.contains(base)) {
      site.mark("occupied_endpoint_id", base.size());
      std::string id(base);
      site.mark("occupied_endpoint_ids", 1);
      occupied_endpoint_ids_.insert(id);
      return id;
    }
    site.mark("endpoint_id_suffixes", 1);
    // An existing counter is kept, and the reference writes the advance back into the map. With
    // "port:A" taken, the first call returns "port:A:duplicate:1" and leaves 2, where the next
    // call for that stem starts.
    auto [next, inserted] = endpoint_id_suffixes_.try_emplace(std::string(base), 1);
    std::uint64_t& number = next->second;
    for (;;) {
      // 11 is the length of ":duplicate:".
      site.mark("occupied_endpoint_id", base.size() + 11 + decimal_length(number));
      std::string candidate(base);
      candidate.append(":duplicate:");
      append_decimal(candidate, number);
      // Checked before the increment, which would otherwise wrap to 0 and start over on used
      // numbers; the largest number itself is therefore not handed out.
      if (number == std::numeric_limits<std::uint64_t>::max()) {
        return std::unexpected(
            arithmetic_overflow(kLocalAggregatePhase, "harness_entry_duplicate_suffix", "increment"));
      }
      // Advanced before the candidate is tested, so a number already taken by another endpoint is
      // passed over for good.
      ++number;
      if (!occupied_endpoint_ids_.contains(candidate)) {
        site.mark("occupied_endpoint_ids", 1);
        occupied_endpoint_ids_.insert(candidate);
        return candidate;
      }
    }
  });
}

DesignResult<void> EndpointIdAllocator::occupy(std::string_view id) {
  return with_allocation_site(kLocalAggregatePhase, [&](AllocationSite& site) -> DesignResult<void> {
    // Only the identity is recorded; the occurrence and the twin key enter the index through
    // follow. Occupying an identity twice changes nothing.
    site.mark("occupied_endpoint_id", id.size());
    std::string copy(id);
    site.mark("occupied_endpoint_ids", 1);
    occupied_endpoint_ids_.insert(std::move(copy));
    return {};
  });
}

bool find_recorded_endpoint(const LocalNet& net, const EndpointIdAllocator& allocator, const AggregateItem& item,
                            const AggregateEndpointRequest& request) {
  bool found = false;
  allocator.for_each_recorded(requested_key(item, request), [&](std::size_t i) {
    // The visitor cannot stop the walk, so later candidates are skipped once one has matched. The
    // bounds guard against positions beyond the net's present rows.
    if (found || i >= net.endpoints.size() || i >= net.net_items.size()) return;
    const LocalEndpoint& endpoint = net.endpoints[i];
    const LocalNetItem& source = net.net_items[i];
    // Equal hashes prove nothing, so every hashed part is compared again in full.
    if (endpoint.endpoint_role != request.role || endpoint.endpoint_name != request.name ||
        source.occurrence_id != item.source_occurrence_id || source.member_index != request.member_index) {
      return;
    }
    const std::size_t steps = request.typed_member ? request.typed_member->path.size() : 0;
    if (source.harness_entries_path.size() != steps) return;
    for (std::size_t k = 0; k < steps; ++k) {
      // The stored path is the reverse of the request's: with 3 steps, stored entry 0 is compared
      // with path[2].
      if (source.harness_entries_path[k] != request.typed_member->path[steps - 1 - k].entry_name) return;
    }
    // Points are not part of the key, so endpoints alike but for their place are told apart only
    // here. One recorded at (10, 20) does not answer for an item whose first point is (10, 30),
    // nor for an item without points.
    if (request.use_connection_point) {
      const local_scalar::EndpointLocation& place = endpoint.place();
      const bool endpoint_has = place.x.tag == 0 && place.y.tag == 0;
      if (endpoint_has != !item.points.empty()) return;
      if (endpoint_has && (place.x.value != item.points.front().x || place.y.value != item.points.front().y)) {
        return;
      }
    }
    found = true;
  });
  return found;
}

DesignResult<std::uint64_t> typed_endpoint_id_length(std::uint64_t occurrence_length, const ResolvedHarnessLeaf& leaf) {
  const auto add = [](std::uint64_t a, std::uint64_t b) {
    return checked_add(a, b, kLocalAggregatePhase, "aggregate_expansion");
  };
  // 25 is "typed_harness_interface:" plus the colon after the occurrence. An occurrence of 2 bytes
  // with one entry "CLK" and no index gives 25 + 2 + 2 + 3 + 1 + 4 = 37. A ":duplicate:" suffix is
  // not included.
  auto length = add(25, occurrence_length);
  for (const HarnessPathStep& step : leaf.path) {
    if (!length) return length;
    // The written prefix counts characters while the name takes its bytes, so both measures are
    // needed. Order does not change the sum, so the path is walked forwards.
    length = add(*length, decimal_length(std::uint64_t{core::scalar_count(step.entry_name)}) + 1);
    if (length) length = add(*length, step.entry_name.size());
  }
  if (length) length = add(*length, 1);
  if (length) length = add(*length, leaf.member_index ? decimal_length(*leaf.member_index) : 4);
  return length;
}

DesignResult<std::string> harness_entry_parent_name(std::string_view name) {
  // Without a "." the find gives npos and the whole name is the head: "BUS.CLK" becomes "{BUS}",
  // "BUS" becomes "{BUS}" too, and ".CLK" gives an empty text.
  const std::string_view head = name.substr(0, name.find('.'));
  if (head.empty()) return std::string();
  auto text = reserve_text(head.size() + 2, kLocalAggregatePhase, "harness_entry_parent");
  if (!text) return text;
  text->push_back('{');
  text->append(head);
  text->push_back('}');
  return text;
}

namespace {

// The typed identity, written in one text reserved to its full size.
DesignResult<std::string> typed_identity(const AggregateItem& item, const ResolvedHarnessLeaf& leaf) {
  // An upper bound rather than the exact length: the fixed parts need at most 25 + 1 + 20 digits =
  // 46 bytes, and an entry needs at most 20 digits and a colon besides its name.
  std::uint64_t capacity = 48 + item.source_occurrence_id.size();
  for (const HarnessPathStep& step : leaf.path) {
    auto sum = add_checked(capacity, step.entry_name.size() + 24, kLocalAggregatePhase, "aggregate_expansion");
    if (!sum) return platform::forward_error(sum);
  }
  auto text = reserve_text(capacity, kLocalAggregatePhase, "typed_harness_endpoint_id");
  if (!text) return text;
  text->append("typed_harness_interface:");
  text->append(item.source_occurrence_id);
  text->push_back(':');
  // The count before each name keeps names that contain digits or colons readable as one entry. A
  // path of "X" then "CLK" under occurrence "o1" gives "typed_harness_interface:o1:3:CLK1:X:None".
  for (auto step = leaf.path.rbegin(); step != leaf.path.rend(); ++step) {
    append_decimal(*text, std::uint64_t{core::scalar_count(step->entry_name)});
    text->push_back(':');
    text->append(step->entry_name);
  }
  text->push_back(':');
  if (leaf.member_index) {
    append_decimal(*text, *leaf.member_index);
  } else {
    text->append("None");
  }
  return text;
}

// The identity of an untyped endpoint: its role and element (or name) when free, else its role
// and occurrence when the occurrence is new to the net and that is free, else the first free
// duplicate of the one the occurrence points to.
DesignResult<std::string> untyped_identity(EndpointIdAllocator& allocator, const AggregateItem& item,
                                           const AggregateEndpointRequest& request) {
  const std::string_view element = item.element_id.empty() ? request.name : std::string_view(item.element_id);
  auto base = reserve_text(request.role.size() + 1 + element.size(), kLocalAggregatePhase, "endpoint_id");
  if (!base) return base;
  base->append(request.role).append(":").append(element);
  if (!allocator.occupied(*base)) return allocator.allocate(*base);
  // Suppose "port:E1" is taken. An occurrence "o9" new to the net gets "port:o9", or
  // "port:o9:duplicate:1" if that is taken as well; a known occurrence gets "port:E1:duplicate:1",
  // and so does an empty one.
  const bool known = !item.source_occurrence_id.empty() && allocator.occurrence_known(item.source_occurrence_id);
  std::string alternative;
  if (item.source_occurrence_id.empty()) {
    alternative = *base;
  } else {
    auto text = reserve_text(request.role.size() + 1 + item.source_occurrence_id.size(), kLocalAggregatePhase,
                             "endpoint_id");
    if (!text) return text;
    alternative = std::move(text->append(request.role).append(":").append(item.source_occurrence_id));
  }
  if (!known && !allocator.occupied(alternative)) return allocator.allocate(alternative);
  return allocator.allocate(known ? *base : alternative);
}

}  // namespace

DesignResult<void> append_aggregate_endpoint(LocalNet& net, EndpointIdAllocator& allocator, const AggregateItem& item,
                                             const AggregateEndpointRequest& request, RunningCount& endpoints) {
  // Must come first: the twin search and the choice of a free identity both rely on the index
  // covering rows that other stages appended.
  if (auto followed = allocator.follow(net); !followed) return followed;
  // A twin counts as success, and nothing is charged or reserved for it.
  if (find_recorded_endpoint(net, allocator, item, request)) return {};
  DesignResult<std::string> id = request.typed_member ? typed_identity(item, *request.typed_member)
                                                      : untyped_identity(allocator, item, request);
  if (!id) return platform::forward_error(id);
  // A typed identity the net already holds takes a duplicate number too: identities are unique
  // in a net.
  if (request.typed_member) {
    // Only typed identities pass through here. An untyped one comes back already reserved, so a
    // second allocation would find it occupied and add a suffix.
    id = allocator.allocate(*id);
    if (!id) return platform::forward_error(id);
  }
  // From here on a failure leaves the net's rows as they were, because both are pushed at the end;
  // the reserved identity and the charge are not given back.
  if (auto counted = endpoints.charge(); !counted) return counted;
  // Room in both lists is secured before either is pushed, so the parallel rows cannot come apart
  // on a failed growth.
  if (auto room = reserve_more(net.endpoints, 1, kLocalAggregatePhase, "net_endpoints"); !room) return room;
  if (auto room = reserve_more(net.net_items, 1, kLocalAggregatePhase, "net_endpoint_sources"); !room) return room;

  LocalNetItem source;
  source.member_index = request.member_index;
  if (request.typed_member) {
    const auto& path = request.typed_member->path;
    if (auto room = reserve_items(source.harness_entries_path, path.size(), kLocalAggregatePhase,
                                  "endpoint_harness_entries_path");
        !room) {
      return room;
    }
    for (auto step = path.rbegin(); step != path.rend(); ++step) {
      auto entry = try_copy_string(step->entry_name, kLocalAggregatePhase, "endpoint_harness_entry_path_value");
      if (!entry) return platform::forward_error(entry);
      source.harness_entries_path.push_back(std::move(*entry));
    }
  }
  auto occurrence = try_copy_string(item.source_occurrence_id, kLocalAggregatePhase, "endpoint_source_occurrence_id");
  if (!occurrence) return platform::forward_error(occurrence);
  source.occurrence_id = std::move(*occurrence);
  DesignResult<std::string> parent = std::string();
  // The parent depends on the role. A net label takes the document name, typed or not; a harness
  // port has none; any other typed member takes the braced head of its name, so "H.CLK" gives
  // "{H}"; an untyped bus member has none, and the remaining roles take the document name.
  if (request.role == "net_label") {
    parent = try_copy_string(item.parent_document_name, kLocalAggregatePhase, "endpoint_parent_document_name");
  } else if (request.role != "harness_port") {
    const bool bus = request.role == "bus_member" || request.role == "bus_entry_member";
    if (request.typed_member) {
      parent = harness_entry_parent_name(request.name);
    } else if (!bus) {
      parent = try_copy_string(item.parent_document_name, kLocalAggregatePhase, "endpoint_parent_document_name");
    }
  }
  if (!parent) return platform::forward_error(parent);
  source.parent_id = std::move(*parent);

  LocalEndpoint endpoint;
  endpoint.endpoint_id = std::move(*id);
  // An untyped endpoint keeps an empty element id as it is, even though its identity then used the
  // name instead.
  const std::string_view element = request.typed_member
                                       ? (item.object_id.empty() ? request.name : std::string_view(item.object_id))
                                       : std::string_view(item.element_id);
  // Each copy names its own resource, so a failure tells which text could not be held.
  for (const auto& [target, text, resource] :
       {std::tuple{&endpoint.endpoint_role, request.role, std::string_view("endpoint_role")},
        std::tuple{&endpoint.endpoint_element_id, element, std::string_view("endpoint_element_id")},
        std::tuple{&endpoint.endpoint_object_id, std::string_view(item.object_id), std::string_view("endpoint_object_id")},
        std::tuple{&endpoint.endpoint_name, request.name, std::string_view("endpoint_name")},
        std::tuple{&endpoint.endpoint_source_sheet, request.source_sheet, std::string_view("endpoint_source_sheet")}}) {
    auto copy = try_copy_string(text, kLocalAggregatePhase, resource);
    if (!copy) return platform::forward_error(copy);
    *target = std::move(*copy);
  }
  if (request.use_connection_point && !item.points.empty()) {
    // Only the first point is kept, the same one find_recorded_endpoint compares.
    endpoint.place() = {{0, 0, item.points.front().x}, {0, 0, item.points.front().y}};
  } else {
    endpoint.place() = {kNoCoordinate, kNoCoordinate};
  }
  endpoint.set_electrical_type(local_scalar::kPassiveElectricalType);
  net.endpoints.push_back(std::move(endpoint));
  net.net_items.push_back(std::move(source));
  // Takes in the row just pushed, so a repeat of this request finds its twin and the occurrence
  // counts as known from now on.
  return allocator.follow(net);
}

}  // namespace norvex::design::internal::local_aggregate
