#include "design/design_model/compiled_design.hpp"

#include <algorithm>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "core/special_members.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/invariant.hpp"
#include "platform/memory.hpp"

namespace norvex::design::compiled_design {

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

bool drop_item_ids(std::vector<CompiledNetRow>& nets, std::initializer_list<std::string_view> scopes) {
  // The scope, held in the row, is asked first: whether the items are empty is read where the
  // list stands, which a net of another scope need not be made to fetch.
  const auto chosen = [&](const CompiledNetRow& net) {
    return std::find(scopes.begin(), scopes.end(), net.scope) != scopes.end() && !net.items.empty();
  };
  // Each list the chosen nets hold, by the list, with how many of them hold it: a list held by
  // one is changed in place; one held by more is changed once, in a copy that all of them then
  // hold. The entry holds the list it was copied from, so that no other list can come to stand
  // where it stood while the walk lasts.
  struct Holders {
    std::size_t count = 0;
    core::SharedList<CompiledNetItem> from;
    core::SharedList<CompiledNetItem> to;
  };
  std::unordered_map<const CompiledNetItem*, Holders> lists;
  return platform::try_allocating([&] {
    lists.reserve(nets.size());
    for (const CompiledNetRow& net : nets) {
      if (chosen(net)) ++lists[net.items.data()].count;
    }
    for (CompiledNetRow& net : nets) {
      if (!chosen(net)) continue;
      Holders& holders = lists.find(net.items.data())->second;
      if (holders.count == 1) {
        for (CompiledNetItem& item : net.items.edit()) item.id = {};
        continue;
      }
      if (holders.to.empty()) {
        std::vector<CompiledNetItem> copy(net.items.begin(), net.items.end());
        for (CompiledNetItem& item : copy) item.id = {};
        holders.from = net.items;
        holders.to = std::move(copy);
      }
      net.items = holders.to;
    }
  });
}

void drop_terminals_and_endpoints(std::vector<CompiledNetRow>& nets, std::optional<std::string_view> scope) {
  for (CompiledNetRow& net : nets) {
    if (scope && net.scope != *scope) continue;
    platform::release_room(net.terminal_ids);
    platform::release_room(net.terminals);
    platform::release_room(net.endpoint_ids);
    platform::release_room(net.endpoints);
  }
}

NORVEX_DEFAULT_COPY_MOVE(CompiledDesign);

}  // namespace norvex::design::compiled_design
