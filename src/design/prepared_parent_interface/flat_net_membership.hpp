#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "design/prepared_parent_interface/terminal_partition.hpp"

namespace norvex::design::prepared_parent_interface {

// A partition names its net only when no pin of it lies on another flat net and no other flat
// net joins exactly the same pins. Every net that breaks either rule is taken out, together with
// all the nets it conflicts with (none of them wins), and the issue is recorded once.
void resolve_flat_net_membership(FlatNetPartitions& partitions, std::vector<std::string>& issues);

}  // namespace norvex::design::prepared_parent_interface
