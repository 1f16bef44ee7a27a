#include "design/design_model/compiled_design.hpp"

#include <algorithm>
#include <tuple>
#include <utility>

#include "core/special_members.hpp"
#include "platform/invariant.hpp"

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

NORVEX_DEFAULT_COPY_MOVE(CompiledDesign);

}  // namespace norvex::design::compiled_design
