#include "design/model.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <tuple>
#include <utility>

#include "core/checked_arithmetic.hpp"
#include "core/position_slots.hpp"
#include "core/special_members.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/invariant.hpp"
#include "platform/memory.hpp"

namespace norvex::design::internal::compiled_design {

namespace {

// The drops below let go of lists made long before, when their holders, members and the copies
// of the members' texts are cold: each text let go takes its count down where the copy sits, a
// read-modify-write that waits for its line before anything after it runs. So a drop fetches,
// some nets ahead of the net it lets go, first the holder of each list, then (once that is in)
// the first members, then (once those are in) the copies their texts hold, so that each step
// reads only what the step before it fetched.
constexpr std::size_t kNetsAhead = 4;
constexpr std::size_t kMembersAhead = 16;

template <class Member>
void fetch_holder(const core::SharedList<Member>& list) {
  // The holder is where the list stands: its address is read from the net alone.
  __builtin_prefetch(&list.list(), 1);
}

template <class Member>
void fetch_members(const core::SharedList<Member>& list) {
  const std::vector<Member>& members = list.list();
  const auto* first = reinterpret_cast<const char*>(members.data());
  const std::size_t bytes = std::min(members.size(), kMembersAhead) * sizeof(Member);
  for (std::size_t at = 0; at < bytes; at += 64) __builtin_prefetch(first + at, 1);
}

void fetch_copies(const CompiledNetTerminal& terminal) {
  for (const core::SharedText* text : {&terminal.id, &terminal.designator, &terminal.pin, &terminal.pin_name,
                                       &terminal.pin_type, &terminal.component_uid, &terminal.pin_uid,
                                       &terminal.legacy_display_designator}) {
    text->prefetch_copy();
  }
}

void fetch_copies(const CompiledNetEndpoint& endpoint) {
  for (const core::SharedText* text : {&endpoint.id, &endpoint.role, &endpoint.element_id, &endpoint.object_id,
                                       &endpoint.name, &endpoint.parent_id, &endpoint.designator, &endpoint.pin,
                                       &endpoint.pin_name}) {
    text->prefetch_copy();
  }
}

void fetch_copies(const CompiledNetItem& item) { item.id.prefetch_copy(); }

template <class Member>
void fetch_member_copies(const core::SharedList<Member>& list) {
  const std::vector<Member>& members = list.list();
  const std::size_t count = std::min(members.size(), kMembersAhead);
  for (std::size_t at = 0; at < count; ++at) fetch_copies(members[at]);
}

// Lets go of each item's id, fetching the copies of the ids some items ahead.
void let_ids_go(std::vector<CompiledNetItem>& items) {
  for (std::size_t at = 0; at < items.size(); ++at) {
    if (at + kMembersAhead < items.size()) items[at + kMembersAhead].id.prefetch_copy();
    items[at].id = {};
  }
}

}  // namespace

void NetIdList::push_back(std::string id) {
  platform::check_invariant(!of_members_, "a net's list of its members' ids is given whole");
  if (!own_) own_.emplace();
  own_->push_back(std::move(id));
}

const std::vector<std::string>& NetIdList::own_ids() const {
  static const std::vector<std::string> kNone;
  return own_ ? *own_ : kNone;
}

NORVEX_DEFAULT_COPY_MOVE(CompiledNetRow);

bool CompiledNetRow::operator==(const CompiledNetRow& other) const {
  const auto members = [](const CompiledNetRow& row) {
    return std::tie(row.id, row.name, row.original_name, row.override_name, row.scope, row.logical_document_id,
                    row.physical_document_ids, row.auto_named, row.single_pin, row.aliases, row.terminals,
                    row.endpoints, row.items, row.source_net_ids, row.parent_net_id, row.child_net_id, row.link_ids,
                    row.diagnostics, row.hierarchy_link);
  };
  return members(*this) == members(other) && std::ranges::equal(listed_terminal_ids(), other.listed_terminal_ids()) &&
         std::ranges::equal(listed_endpoint_ids(), other.listed_endpoint_ids()) &&
         std::ranges::equal(listed_item_ids(), other.listed_item_ids());
}

NetRowCounts NetRowCounts::of(const CompiledNetRow& net) {
  NetRowCounts counts;
  counts.terminals = net.terminals.size();
  counts.endpoints = net.endpoints.size();
  counts.items = net.items.size();
  counts.references = net.physical_document_ids.size() + net.listed_terminal_ids().size() +
                      net.listed_endpoint_ids().size() + net.listed_item_ids().size() + net.source_net_ids.size() +
                      net.link_ids.size();
  counts.link_children = net.hierarchy_link ? net.hierarchy_link->child_ids.size() : 0;
  return counts;
}

bool NetRowCounts::add(const NetRowCounts& row) {
  NetRowCounts sum;
  if (core::add_wraps(terminals, row.terminals, &sum.terminals) ||
      core::add_wraps(endpoints, row.endpoints, &sum.endpoints) ||
      core::add_wraps(items, row.items, &sum.items) ||
      core::add_wraps(references, row.references, &sum.references) ||
      core::add_wraps(link_children, row.link_children, &sum.link_children)) {
    return false;
  }
  *this = sum;
  return true;
}

bool drop_item_ids(std::vector<CompiledNetRow>& nets, std::initializer_list<std::string_view> scopes) {
  // The scope, held in the row, is asked first: whether the items are empty is read where the
  // list stands, which a net of another scope need not be made to fetch.
  const auto chosen = [&](const CompiledNetRow& net) {
    return std::find(scopes.begin(), scopes.end(), net.scope) != scopes.end() && !net.items.empty();
  };
  // Each list the chosen nets hold, in the order first met, with how many of them hold it: a
  // list held by one is changed in place. A list is known by where it is held, and each chosen
  // net notes its list's place here on the first walk, so that the second finds it without a
  // look-up (and so without asking after an address that a list let go meanwhile may have left
  // to another).
  //
  // A list held by more is taken from the first holder the second walk meets (it walks back)
  // and let go by the others, and changed once the last has let it go: when no one else holds
  // it, it is then changed where it stands rather than copied whole, every text of every item
  // with it. Whoever else holds it keeps it as it was, since the list is then copied first.
  // Every holder that let it go holds it again at the end, changed or, where the room for a
  // copy was refused, as it was.
  struct Holders {
    const void* list = nullptr;
    std::size_t count = 0;
    std::size_t let_go = 0;
    core::SharedList<CompiledNetItem> taken;
  };
  constexpr std::uint32_t kNotChosen = std::numeric_limits<std::uint32_t>::max();
  std::vector<Holders> lists;
  std::vector<std::uint32_t> list_of;
  core::PositionSlots slots;
  const bool changed = platform::try_allocating([&] {
    list_of.assign(nets.size(), kNotChosen);
    slots.reserve(nets.size());
    lists.reserve(nets.size());
    for (std::size_t n = 0; n < nets.size(); ++n) {
      if (n + kNetsAhead < nets.size()) fetch_holder(nets[n + kNetsAhead].items);
      if (!chosen(nets[n])) continue;
      const void* list = &nets[n].items.list();
      const auto is_list = [&](std::size_t k) { return lists[k].list == list; };
      const auto [at, entered] =
          slots.insert(core::spread_hash(reinterpret_cast<std::uintptr_t>(list)), lists.size(), is_list);
      if (entered) lists.push_back({list, 0, 0, {}});
      ++lists[at].count;
      list_of[n] = static_cast<std::uint32_t>(at);
    }
    // From the last net back, where the walk above ended and left its rows in cache.
    for (std::size_t n = nets.size(); n-- > 0;) {
      if (n >= 2 * kNetsAhead && list_of[n - 2 * kNetsAhead] != kNotChosen) {
        fetch_members(nets[n - 2 * kNetsAhead].items);
      }
      if (n >= kNetsAhead && list_of[n - kNetsAhead] != kNotChosen) fetch_member_copies(nets[n - kNetsAhead].items);
      if (list_of[n] == kNotChosen) continue;
      CompiledNetRow& net = nets[n];
      Holders& holders = lists[list_of[n]];
      if (holders.count == 1) {
        let_ids_go(net.items.edit());
        continue;
      }
      if (holders.taken.empty()) {
        holders.taken = std::move(net.items);
      } else {
        net.items.clear();
      }
      if (++holders.let_go < holders.count) continue;
      let_ids_go(holders.taken.edit());
    }
  });
  // The holders that let a list go take it again, refused room or not.
  if (!list_of.empty()) {
    for (std::size_t n = 0; n < nets.size(); ++n) {
      if (list_of[n] == kNotChosen) continue;
      const Holders& holders = lists[list_of[n]];
      if (holders.count > 1 && nets[n].items.empty()) nets[n].items = holders.taken;
    }
  }
  return changed;
}

void drop_terminals_and_endpoints(std::vector<CompiledNetRow>& nets, std::optional<std::string_view> scope) {
  // From the last net to the first: a caller that has just walked the nets in order (the
  // terminal partitions) still has the last rows and their texts in cache. Which holder of a
  // shared list lets it go last changes nothing but when its room is given back.
  const auto dropped = [&](std::size_t n) { return !scope || nets[n].scope == *scope; };
  for (std::size_t n = nets.size(); n-- > 0;) {
    if (n >= 3 * kNetsAhead && dropped(n - 3 * kNetsAhead)) {
      fetch_holder(nets[n - 3 * kNetsAhead].terminals);
      fetch_holder(nets[n - 3 * kNetsAhead].endpoints);
    }
    if (n >= 2 * kNetsAhead && dropped(n - 2 * kNetsAhead)) {
      fetch_members(nets[n - 2 * kNetsAhead].terminals);
      fetch_members(nets[n - 2 * kNetsAhead].endpoints);
    }
    if (n >= kNetsAhead && dropped(n - kNetsAhead)) {
      fetch_member_copies(nets[n - kNetsAhead].terminals);
      fetch_member_copies(nets[n - kNetsAhead].endpoints);
    }
    if (!dropped(n)) continue;
    CompiledNetRow& net = nets[n];
    platform::release_room(net.terminal_ids);
    platform::release_room(net.terminals);
    platform::release_room(net.endpoint_ids);
    platform::release_room(net.endpoints);
  }
}

NORVEX_DEFAULT_COPY_MOVE(CompiledDesign);

}  // namespace norvex::design::internal::compiled_design
