/*
 * Implements the compiled net's records and two ways of copying them. The plain copies are the
 * language's own, while copy_compiled_net walks a net field by field through a NetCopier, which
 * asks an optional gate before reserving room for texts and lists and turns the first refusal into
 * an error naming the field. The accessors keep places, keys, paths and rare members in their
 * packed or separately held form, and the copier uses them so that a copy compares equal to its
 * source. A member added to a record must therefore be added to the copier by hand as well.
 */
#include "design/internal/compiled_net/compiled_net_copy.hpp"

#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "core/special_members.hpp"
#include "design/internal/compiled_net/name_source_copy.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"
#include "platform/memory.hpp"

namespace norvex::design::internal::compiled_net {

// The plain copies, moves and destructions of the compiled net and its rows, defined once for
// every stage (compiled_net.hpp says why).
CompiledEndpoint::CompiledEndpoint() = default;
NORVEX_DEFAULT_COPY_MOVE(CompiledEndpoint);

CompiledNetItem::CompiledNetItem() = default;
NORVEX_DEFAULT_COPY_MOVE(CompiledNetItem);

namespace {

// The packed place of an item or endpoint: both coordinates' values, their tags and flags, and
// whether there is a place; an absent place holds zeros.
std::optional<EndpointLocation> unpack_place(bool has, const std::array<std::uint8_t, 4>& tags, std::int64_t x,
                                             std::int64_t y) {
  // The flag alone decides: a place whose values are all zero is still a place.
  if (!has) return std::nullopt;
  return EndpointLocation{{tags[0], tags[1], x}, {tags[2], tags[3], y}};
}

void pack_place(const std::optional<EndpointLocation>& place, bool& has, std::array<std::uint8_t, 4>& tags,
                std::int64_t& x, std::int64_t& y) {
  // An absent place writes the default values over the old ones. Equality compares the packed
  // fields themselves, so stale coordinates would make a row that lost its place differ from one
  // that never had any.
  const EndpointLocation held = place.value_or(EndpointLocation{});
  tags = {held.x.tag, held.x.flag, held.y.tag, held.y.flag};
  x = held.x.value;
  y = held.y.value;
  has = place.has_value();
}

}  // namespace

const std::vector<std::string>& CompiledEndpoint::endpoint_path() const {
  // One empty list serves every endpoint without a path, and being static it outlives the call, so
  // a reference can be returned in both cases.
  static const std::vector<std::string> kNoPath;
  return endpoint_path_ ? *endpoint_path_ : kNoPath;
}

bool CompiledEndpoint::set_endpoint_path(std::vector<std::string> path) {
  // An empty path is never stored: this branch allocates nothing, cannot fail, and keeps endpoints
  // without a path in one single form for comparison.
  if (path.empty()) {
    endpoint_path_.reset();
    return true;
  }
  // The path was taken by value, so after a refusal the endpoint is as before but a path moved in
  // by the caller is gone.
  return platform::try_allocating([&] { endpoint_path_.emplace(std::move(path)); });
}

std::optional<EndpointLocation> CompiledEndpoint::location() const {
  return unpack_place(has_location_, tags_, x_value_, y_value_);
}

void CompiledEndpoint::set_location(const std::optional<EndpointLocation>& place) {
  pack_place(place, has_location_, tags_, x_value_, y_value_);
}

std::optional<EndpointLocation> CompiledNetItem::location() const {
  return unpack_place(has_location_, tags_, x_value_, y_value_);
}

void CompiledNetItem::set_location(const std::optional<EndpointLocation>& place) {
  pack_place(place, has_location_, tags_, x_value_, y_value_);
}

std::optional<std::uint64_t> CompiledNetItem::removed_key() const {
  if (!has_removed_key_) return std::nullopt;
  return removed_key_;
}

// A key of 0 and no key both store 0; only the flag keeps them apart, so set_removed_key(0) reads
// back as 0 and not as absent.
void CompiledNetItem::set_removed_key(std::optional<std::uint64_t> key) {
  removed_key_ = key.value_or(0);
  has_removed_key_ = key.has_value();
}

// The packed fields are taken as they lie, with no unpacking, which is why this function is a
// friend. The endpoint path is left out because copying it allocates and so can fail; the caller
// copies it separately.
void copy_endpoint_values(CompiledEndpoint& out, const CompiledEndpoint& in) {
  out.carried_value = in.carried_value;
  out.x_value_ = in.x_value_;
  out.y_value_ = in.y_value_;
  out.bus_member_index_ = in.bus_member_index_;
  out.repeat_value_ = in.repeat_value_;
  out.tags_ = in.tags_;
  out.has_location_ = in.has_location_;
  out.has_bus_member_index_ = in.has_bus_member_index_;
  out.has_repeat_value_ = in.has_repeat_value_;
  out.object_key = in.object_key;
  out.component_key = in.component_key;
  out.owner_key = in.owner_key;
}

// The item has no field for the endpoint's source sheet, occurrence, carried value, bus member,
// repeat value or path, so these are dropped. The removed key stays absent.
CompiledNetItem endpoint_net_item(const CompiledEndpoint& endpoint) {
  CompiledNetItem item;
  item.item_id = endpoint.endpoint_id;
  item.item_kind = endpoint.endpoint_role;
  item.item_name = endpoint.endpoint_name;
  item.item_parent_id = endpoint.endpoint_parent_id;
  item.item_element_id = endpoint.endpoint_element_id;
  item.item_object_id = endpoint.endpoint_object_id;
  item.item_designator = endpoint.endpoint_designator;
  item.item_pin = endpoint.endpoint_pin;
  item.item_pin_name = endpoint.endpoint_pin_name;
  item.set_location(endpoint.location());
  item.object_key = endpoint.object_key;
  item.component_key = endpoint.component_key;
  item.owner_key = endpoint.owner_key;
  return item;
}

HarnessNameCandidate::HarnessNameCandidate() = default;
NORVEX_DEFAULT_COPY_MOVE(HarnessNameCandidate);

CompiledNetRareMembers::CompiledNetRareMembers() = default;
NORVEX_DEFAULT_COPY_MOVE(CompiledNetRareMembers);

// Decides whether set() keeps the group at all, so every member has to be tested here: one left
// out would be lost whenever it was the only one present. An override name that is present but
// empty counts as present, and a bus range counts once either number is not 0.
bool CompiledNetRareMembers::empty() const {
  return !override_name && port_bus_members.empty() && hidden_pin_names.empty() && harness_name_candidates.empty() &&
         removed_harness_entries.empty() && graphical_artifacts.empty() && parent_net_id.empty() &&
         child_net_id.empty() && bus_range == CompiledBusRange{};
}

CompiledNet::CompiledNet() = default;
NORVEX_DEFAULT_COPY_MOVE(CompiledNet);

// The rare group is looked up, not made, so a net without one allocates nothing here. A group
// whose only content was the candidates stays in place afterwards, but it reads and compares as an
// absent one.
void release_naming_facts(CompiledNet& net) {
  platform::release_room(net.name_source);
  platform::release_room(net.scalar_merge_name_sources);
  platform::release_room(net.visited_objects);
  if (CompiledNetRareMembers* rare = net.present_rare_members()) platform::release_room(rare->harness_name_candidates);
}

// Absent groups read as one shared, constant empty group, so readers need no test for presence.
// The reference follows the group the net holds now; it must not be kept across a later take() or
// an emptying set().
const CompiledNetRareMembers& CompiledNetRareGroup::get() const {
  static const CompiledNetRareMembers kNone;
  return held_ ? *held_ : kNone;
}

CompiledNetRareMembers& CompiledNetRareGroup::make() {
  if (!held_) held_.emplace();
  return *held_;
}

// Moving out alone would leave a made group behind; the reset makes the net read as having no rare
// members until a group is set back.
CompiledNetRareMembers CompiledNetRareGroup::take() {
  if (!held_) return {};
  CompiledNetRareMembers members = std::move(*held_);
  held_.reset();
  return members;
}

// Three cases: an empty group gives up the room, a group already held is overwritten in its own
// room, and only a first group needs an allocation that can be refused. A stage that takes the
// group, edits it and sets it back falls in the first or last case, because take() gave the room
// up.
bool CompiledNetRareGroup::set(CompiledNetRareMembers members) {
  if (members.empty()) {
    held_.reset();
    return true;
  }
  if (held_) {
    *held_ = std::move(members);
    return true;
  }
  return platform::try_allocating([&] { held_.emplace(std::move(members)); });
}

namespace {

// A copy names the member it copies.
constexpr NameSourceTextResources kCopiedNameSourceTexts{"name_source_raw", "name_source_element_id",
    "name_source_schematic_id", "name_source_link_id", "name_source_hierarchy_path", "name_source_base",
    "name_source_diff", "name_source_bus_suffix", "name_source_bus_prefix", "name_source_pin_designator",
    "name_source_component_uid", "name_source_pin_uid"};
constexpr HarnessCandidateResources kCopiedCandidateTexts{"harness_candidate_actual_type", "harness_candidate_value",
    "harness_candidate_full_name", "harness_candidate_source_value", kCopiedNameSourceTexts,
    "harness_candidate_path"};

// One copy in progress: the first refused reservation is kept and every later step is skipped,
// so the copy reads as one pass over the fields in their order.
class NetCopier {
 public:
  // A null gate allows every request, leaving only the allocator to refuse. The gate is not owned
  // and must outlive the copier.
  explicit NetCopier(ReservationGate* gate) : gate_(gate) {}

  bool failed() const { return error_.has_value(); }
  // Only valid after failed() has returned true, since it reads the error without a test.
  DesignError take_error() { return std::move(*error_); }

  // A shared text is copied as the holder it is: the gate is asked as for a copy of its bytes.
  void text(core::SharedText& out, const core::SharedText& in, std::string_view resource) {
    // An empty text is skipped without asking the gate and without touching `out`, so `out` must
    // start out empty: a copy over a filled record would keep the old text.
    if (failed() || in.empty()) return;
    if (allowed(resource, in.size())) out = in;
  }

  void text(std::string& out, const std::string& in, std::string_view resource) {
    if (failed() || in.empty()) return;
    if (!allowed(resource, in.size())) return;
    // The text is built aside and moved in when complete, so a refused allocation leaves `out`
    // unchanged. Reserving the full size first means the append has no need to grow it.
    if (!platform::try_allocating([&] {
      std::string copy;
      copy.reserve(in.size());
      copy.append(in);
      out = std::move(copy);
    })) {
      refuse(resource, in.size());
    }
  }

  void optional_text(std::optional<std::string>& out, const std::optional<std::string>& in,
                     std::string_view resource) {
    if (failed() || !in) return;
    // Made present before its text is copied: for a present but empty text the next step returns
    // at once, and the copy would otherwise turn it into an absent one.
    out.emplace();
    text(*out, *in, resource);
  }

  // The gate is asked for a number of elements here, where text() asks for bytes. False means that
  // the copy has failed; an empty list returns true without asking, and its loop then has nothing
  // to do.
  template <class T>
  bool reserve(std::vector<T>& out, std::size_t count, std::string_view resource) {
    if (failed()) return false;
    if (count == 0) return true;
    if (!allowed(resource, count)) return false;
    if (!platform::try_reserve(out, count)) {
      refuse(resource, count);
      return false;
    }
    return true;
  }

  // The list and its elements are asked for under the same resource name: for `GND` and `A` the
  // gate sees 2, then 3, then 1.
  void texts(std::vector<std::string>& out, const std::vector<std::string>& in, std::string_view resource) {
    if (!reserve(out, in.size(), resource)) return;
    for (const std::string& element : in) {
      // Room for every element was reserved, so appending does not allocate for the list.
      out.emplace_back();
      text(out.back(), element, resource);
      if (failed()) return;
    }
  }

  // A list of records, each copied by `copy_element(out_element, in_element)`.
  template <class T, class CopyElement>
  void records(std::vector<T>& out, const std::vector<T>& in, std::string_view resource, CopyElement&& copy_element) {
    if (!reserve(out, in.size(), resource)) return;
    for (const T& element : in) {
      out.emplace_back();
      copy_element(out.back(), element);
      // Stops at the first refusal and leaves a partly filled list. That does no harm, as
      // copy_compiled_net hands out no copy once the copier has failed.
      if (failed()) return;
    }
  }

  // After a refusal the text steps do nothing while the plain values are still assigned; they
  // cannot fail, so they need no test.
  void item(CompiledNetItem& out, const CompiledNetItem& in) {
    text(out.item_id, in.item_id, "item_id");
    text(out.item_kind, in.item_kind, "item_kind");
    text(out.item_name, in.item_name, "item_name");
    text(out.item_parent_id, in.item_parent_id, "item_parent_id");
    text(out.item_element_id, in.item_element_id, "item_element_id");
    text(out.item_object_id, in.item_object_id, "item_object_id");
    text(out.item_designator, in.item_designator, "item_designator");
    text(out.item_pin, in.item_pin, "item_pin");
    text(out.item_pin_name, in.item_pin_name, "item_pin_name");
    text(out.item_physical_document, in.item_physical_document, "item_physical_document");
    out.set_location(in.location());
    out.set_removed_key(in.removed_key());
    out.object_key = in.object_key;
    out.component_key = in.component_key;
    out.owner_key = in.owner_key;
    out.removed = in.removed;
    out.in_harness = in.in_harness;
  }

  void items(std::vector<CompiledNetItem>& out, const std::vector<CompiledNetItem>& in, std::string_view resource) {
    records(out, in, resource, [this](CompiledNetItem& o, const CompiledNetItem& i) { item(o, i); });
  }

  void terminal(CompiledTerminal& out, const CompiledTerminal& in) {
    text(out.terminal_id, in.terminal_id, "terminal_id");
    text(out.terminal_designator, in.terminal_designator, "terminal_designator");
    text(out.terminal_pin, in.terminal_pin, "terminal_pin");
    text(out.terminal_pin_name, in.terminal_pin_name, "terminal_pin_name");
    text(out.terminal_component_uid, in.terminal_component_uid, "terminal_component_uid");
    text(out.terminal_pin_uid, in.terminal_pin_uid, "terminal_pin_uid");
    copy_terminal_values(out, in);
  }

  void endpoint(CompiledEndpoint& out, const CompiledEndpoint& in) {
    text(out.endpoint_id, in.endpoint_id, "endpoint_id");
    text(out.endpoint_role, in.endpoint_role, "endpoint_role");
    text(out.endpoint_element_id, in.endpoint_element_id, "endpoint_element_id");
    text(out.endpoint_object_id, in.endpoint_object_id, "endpoint_object_id");
    text(out.endpoint_name, in.endpoint_name, "endpoint_name");
    text(out.endpoint_parent_id, in.endpoint_parent_id, "endpoint_parent_id");
    text(out.endpoint_designator, in.endpoint_designator, "endpoint_designator");
    text(out.endpoint_pin, in.endpoint_pin, "endpoint_pin");
    text(out.endpoint_pin_name, in.endpoint_pin_name, "endpoint_pin_name");
    text(out.endpoint_source_sheet, in.endpoint_source_sheet, "endpoint_source_sheet");
    text(out.endpoint_occurrence_id, in.endpoint_occurrence_id, "endpoint_occurrence_id");
    // The endpoint takes its path only as a whole, so the elements are gathered here first.
    std::vector<std::string> path;
    texts(path, in.endpoint_path(), "endpoint_path");
    // The test for failure keeps a half-copied path from being set. The count comes from the
    // source because `path` has been moved from by then.
    if (!failed() && !out.set_endpoint_path(std::move(path))) refuse("endpoint_path", in.endpoint_path().size());
    copy_endpoint_values(out, in);
  }

  void hierarchy(CompiledNetHierarchy& out, const CompiledNetHierarchy& in) {
    text(out.hierarchy_parent_entry, in.hierarchy_parent_entry, "hierarchy_parent_entry");
    text(out.hierarchy_link_name, in.hierarchy_link_name, "hierarchy_link_name");
    text(out.hierarchy_child_name, in.hierarchy_child_name, "hierarchy_child_name");
    texts(out.hierarchy_child_ids, in.hierarchy_child_ids, "hierarchy_child_ids");
    // A view of a constant text: copying it takes no room, so the gate is not asked.
    out.hierarchy_match_kind = in.hierarchy_match_kind;
  }

  // The rare members are copied into a group of their own, in their places among the others,
  // and the net keeps the group only when one of them is present.
  void net(CompiledNet& out, const CompiledNet& in) {
    const CompiledNetRareMembers& in_rare = in.rare_members();
    CompiledNetRareMembers rare;
    text(out.net_id, in.net_id, "net_id");
    text(out.source_local_net_uid, in.source_local_net_uid, "source_local_net_uid");
    text(out.net_name, in.net_name, "net_name");
    optional_text(out.original_name, in.original_name, "original_name");
    optional_text(rare.override_name, in_rare.override_name, "override_name");
    optional_text(out.logical_document_id, in.logical_document_id, "logical_document_id");
    texts(out.physical_documents, in.physical_documents, "physical_documents");
    texts(rare.port_bus_members, in_rare.port_bus_members, "port_bus_members");
    texts(rare.hidden_pin_names, in_rare.hidden_pin_names, "hidden_pin_names");
    records(out.scalar_merge_name_sources, in.scalar_merge_name_sources, "scalar_merge_name_sources",
            [this](ScalarMergeNameSource& o, const ScalarMergeNameSource& i) {
              text(o.scalar_merge_name, i.scalar_merge_name, "scalar_merge_name");
              o.merge_source_kind = i.merge_source_kind;
            });
    // Making the record is not skipped by itself after a failure, unlike the text and list steps,
    // hence the test. The gate is not asked for the record's own room: a refusal by the allocator
    // is reported as a request for 1, and the copier is then handed on for the texts.
    if (in.name_source && !failed()) {
      if (platform::try_allocating([&] { out.name_source.emplace(); })) {
        copy_name_source(*out.name_source, *in.name_source, kCopiedNameSourceTexts, *this);
      } else {
        refuse("name_source", 1);
      }
    }
    records(rare.harness_name_candidates, in_rare.harness_name_candidates, "harness_name_candidates",
            [this](HarnessNameCandidate& o, const HarnessNameCandidate& i) {
              copy_harness_candidate(o, i, kCopiedCandidateTexts, *this);
            });
    texts(out.aliases, in.aliases, "aliases");
    records(out.terminals, in.terminals, "terminals",
            [this](CompiledTerminal& o, const CompiledTerminal& i) { terminal(o, i); });
    records(out.endpoints, in.endpoints, "endpoints",
            [this](CompiledEndpoint& o, const CompiledEndpoint& i) { endpoint(o, i); });
    items(out.active_items, in.active_items, "active_items");
    items(out.removed_items, in.removed_items, "removed_items");
    items(rare.removed_harness_entries, in_rare.removed_harness_entries, "removed_harness_entries");
    items(out.lines, in.lines, "lines");
    items(rare.graphical_artifacts, in_rare.graphical_artifacts, "graphical_artifacts");
    records(out.visited_objects, in.visited_objects, "visited_objects", [this](VisitedObject& o, const VisitedObject& i) {
      text(o.visited_schematic_id, i.visited_schematic_id, "visited_schematic_id");
      o.object_key = i.object_key;
      o.interface_kind = i.interface_kind;
    });
    texts(out.source_net_ids, in.source_net_ids, "source_net_ids");
    text(rare.parent_net_id, in_rare.parent_net_id, "parent_net_id");
    text(rare.child_net_id, in_rare.child_net_id, "child_net_id");
    texts(out.link_ids, in.link_ids, "link_ids");
    // Made present even when all its texts are empty, so that a net with a blank link stays
    // different from one with none.
    if (in.hierarchy && !failed()) {
      if (platform::try_allocating([&] { out.hierarchy.emplace(); })) {
        hierarchy(*out.hierarchy, *in.hierarchy);
      } else {
        refuse("hierarchy", 1);
      }
    }
    out.scope = in.scope;
    rare.bus_range = in_rare.bus_range;
    out.auto_named = in.auto_named;
    out.single_pin = in.single_pin;
    out.bus_entry_member = in.bus_entry_member;
    // Comes last because the group has to be complete before set_rare_members judges it empty or
    // not. After a failure it is skipped, so the first error stands.
    if (!failed() && !out.set_rare_members(std::move(rare))) refuse("rare_members", 1);
  }

  // Records the refusal itself, so callers only have to stop. Its count is in the caller's own
  // unit, bytes or elements.
  bool allowed(std::string_view resource, std::uint64_t requested) {
    if (gate_ == nullptr || gate_->allow(resource, requested)) return true;
    refuse(resource, requested);
    return false;
  }

 private:
  void refuse(std::string_view resource, std::uint64_t requested) {
    // Later refusals are ignored, so the error names the earliest field that failed.
    if (!error_) error_ = allocation_failed(kCompiledNetCopyPhase, resource, requested);
  }

  ReservationGate* gate_;
  std::optional<DesignError> error_;
};

}  // namespace

// On failure the partial copy is destroyed on return and only the error goes out; the source net
// is only read.
DesignResult<CompiledNet> copy_compiled_net(const CompiledNet& net, ReservationGate* gate) {
  NetCopier copier(gate);
  CompiledNet copy;
  copier.net(copy, net);
  if (copier.failed()) return std::unexpected(copier.take_error());
  return copy;
}

DesignResult<std::vector<CompiledNet>> copy_compiled_nets(std::span<const CompiledNet> nets, ReservationGate* gate) {
  std::vector<CompiledNet> copies;
  // No nets means no request: the gate is not asked and the result is an empty list, not an error.
  if (nets.empty()) return copies;
  NetCopier copier(gate);
  // The gate comes first, so a refused request never reaches the allocator. Both refusals give the
  // same error, with the number of nets as the amount.
  if (!copier.allowed("compiled_nets", nets.size()) || !platform::try_reserve(copies, nets.size())) {
    return std::unexpected(allocation_failed(kCompiledNetCopyPhase, "compiled_nets", nets.size()));
  }
  for (const CompiledNet& net : nets) {
    // Each net gets a copier of its own but the same gate, so a gate that keeps count sees the
    // whole list as one sequence. One refusal drops the nets already copied: the caller gets all
    // of them or none.
    auto copy = copy_compiled_net(net, gate);
    if (!copy) return platform::forward_error(copy);
    // Room for every net was reserved above, so this does not allocate for the list.
    copies.push_back(std::move(*copy));
  }
  return copies;
}

}  // namespace norvex::design::internal::compiled_net
