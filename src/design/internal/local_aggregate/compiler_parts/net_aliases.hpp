#pragma once

#include <string>
#include <string_view>
#include <unordered_set>

#include "design/errors.hpp"
#include "design/internal/local_scalar/local_net.hpp"
#include "core/seeded_hash.hpp"

namespace norvex::design::internal::local_aggregate {

// The aliases a net holds, looked up instead of walked; it takes in the aliases added to the
// net since it last looked, by any stage.
class NetAliasSet {
 public:
  DesignResult<void> follow(const local_scalar::LocalNet& net);
  bool contains(std::string_view alias) const { return aliases_.contains(alias); }
  DesignResult<void> insert(std::string_view alias);

 private:
  std::unordered_set<std::string, core::StringHash, std::equal_to<>> aliases_;
  std::size_t followed_ = 0;
};

// Adds `alias` to the names under which the net is reached, unless it is the net's own name or
// listed already (bytes compared exactly); charged to no budget.
DesignResult<void> add_net_alias(local_scalar::LocalNet& net, NetAliasSet& aliases, std::string_view alias);

}  // namespace norvex::design::internal::local_aggregate
