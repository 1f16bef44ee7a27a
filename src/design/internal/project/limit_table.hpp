#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace norvex::design::internal::project {

// One member of a limits record, named as errors report it.
template <class Limits>
struct LimitMember {
  std::string_view name;
  std::uint64_t Limits::*member;
};

// The first member, in table order, whose value lies above the same member of `ceilings`.
template <class Limits>
const LimitMember<Limits>* first_limit_above_ceiling(const Limits& limits, const Limits& ceilings,
                                                     std::span<const LimitMember<Limits>> table) {
  for (const LimitMember<Limits>& m : table) {
    if (limits.*m.member > ceilings.*m.member) return &m;
  }
  return nullptr;
}

}  // namespace norvex::design::internal::project
