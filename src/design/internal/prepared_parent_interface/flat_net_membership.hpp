#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/position_slots.hpp"
#include "design/internal/prepared_parent_interface/terminal_partition.hpp"

namespace norvex::design::internal::prepared_parent_interface {

// A partition names its net only when no pin of it lies on another flat net and no other flat
// net joins exactly the same pins. Every net that breaks either rule is taken out, together with
// all the nets it conflicts with (none of them wins), and the issue is recorded once.
void resolve_flat_net_membership(FlatNetPartitions& partitions, std::vector<std::string>& issues);

// The same rules, with each partition filed as soon as it is put in place, while its keys were
// just read, rather than in a walk of the whole map once all are in (by then a large design's
// keys have long left the cache). Which nets conflict does not depend on the order they are
// filed in. A partition put in place over an earlier one of its net id (a net id met twice)
// leaves the earlier filing wrong, so the rules are then applied to the whole map again.
class FlatNetMembership {
 public:
  // Room for at most this many partitions holding at most this many keys in all.
  void reserve(std::size_t partitions, std::size_t keys);
  // Files the partition at `entry`, which insert_or_assign has just put in place; `inserted`:
  // whether it made the entry rather than replaced the entry's partition.
  void file(FlatNetPartitions::iterator entry, bool inserted);
  // Takes the nets that break a rule out of the partitions, every entry of which was filed.
  void resolve(FlatNetPartitions& partitions, std::vector<std::string>& issues);

 private:
  // Every pin and every partition is filed once by its hash, its position pointing into the
  // partitions' own keys and sets; meeting one already filed marks both nets, so that every net
  // sharing it is marked whichever comes first. Nothing is sorted and no key is copied.
  struct Member {
    const TerminalKey* key;
    std::size_t net;
  };
  std::vector<FlatNetPartitions::iterator> entries_;
  std::vector<Member> members_;
  std::vector<bool> conflicted_;
  core::PositionSlots member_slots_;
  core::PositionSlots set_slots_;
  bool replaced_ = false;
};

}  // namespace norvex::design::internal::prepared_parent_interface
