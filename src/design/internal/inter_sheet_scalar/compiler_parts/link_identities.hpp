#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "design/internal/budget.hpp"
#include "design/errors.hpp"

namespace norvex::design::internal::inter_sheet_scalar::compiler_parts {

// The identities given out to the links of one call. A link whose identity is taken already
// gets the first free ":duplicate:N", N counted from 1. Each base remembers the N it reached,
// so the search resumes there instead of offering again every identity it found taken; those
// offers are still charged at their length, exactly as if each had been made.
class LinkIdentities {
 public:
  // `charge` charges a text of the given length that is offered but not built; `join` builds
  // and charges the text of its pieces.
  using Charge = std::function<DesignResult<void>(std::uint64_t)>;
  using Join = std::function<DesignResult<std::string>(std::initializer_list<std::string_view>)>;

  explicit LinkIdentities(std::string_view phase) : phase_(phase) {}

  DesignResult<std::string> claim(std::string base, const Charge& charge, const Join& join);

  bool contains(std::string_view identity) const { return used_.contains(identity); }

 private:
  std::string_view phase_;
  std::set<std::string, std::less<>> used_;
  std::map<std::string, std::uint64_t, std::less<>> next_duplicate_;
};

inline constexpr std::string_view kDuplicateToken = ":duplicate:";

}  // namespace norvex::design::internal::inter_sheet_scalar::compiler_parts
