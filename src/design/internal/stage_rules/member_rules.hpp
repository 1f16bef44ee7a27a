#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace norvex::design::internal::stage_rules {

// Selections and counts over the members and items the parent-interface stages walk. The
// records are the stage's own; the accessors read the fields the rule compares.

// The members of a flattened net whose first path is `path`, whose second path is the first of
// the net's paths (`net_paths`, never empty) and whose name is in `names`, in member order.
template <class Members, class Path, class NetPaths, class Names, class FirstPath, class SecondPath, class NameOf>
std::vector<const typename Members::value_type*> select_partition_members(const Members& members, const Path& path,
                                                                          const NetPaths& net_paths, const Names& names,
                                                                          FirstPath first_path, SecondPath second_path,
                                                                          NameOf name_of) {
  std::vector<const typename Members::value_type*> selected;
  if (std::empty(net_paths)) return selected;
  const auto& first_net_path = *std::begin(net_paths);
  for (const auto& member : members) {
    if (std::ranges::equal(first_path(member), path) && std::ranges::equal(second_path(member), first_net_path) &&
        names.contains(name_of(member))) {
      selected.push_back(&member);
    }
  }
  return selected;
}

// The items of two consecutive lists whose owner is present and equal to `owner` and whose name
// is in neither name set. `owner_of` gives an optional owner.
template <class Items, class Owner, class Names, class OwnerOf, class NameOf>
std::uint64_t count_unclaimed_items(const Items& first, const Items& second, const Owner& owner, const Names& claimed,
                                    const Names& reserved, OwnerOf owner_of, NameOf name_of) {
  std::uint64_t count = 0;
  for (const Items* list : {&first, &second}) {
    for (const auto& item : *list) {
      const auto item_owner = owner_of(item);
      if (!item_owner || *item_owner != owner) continue;
      const auto& name = name_of(item);
      if (!claimed.contains(name) && !reserved.contains(name)) ++count;
    }
  }
  return count;
}

// The rows whose name is one of the texts.
template <class Rows, class Texts, class NameOf>
std::uint64_t count_listed_rows(const Rows& rows, const Texts& texts, NameOf name_of) {
  std::uint64_t count = 0;
  for (const auto& row : rows) {
    const auto& name = name_of(row);
    if (std::find(std::begin(texts), std::end(texts), name) != std::end(texts)) ++count;
  }
  return count;
}

}  // namespace norvex::design::internal::stage_rules
