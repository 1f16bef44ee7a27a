#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "design/errors.hpp"
#include "core/seeded_hash.hpp"

namespace norvex::design::internal::source {

// The element identities of one document's sheet entries, each given out once: a candidate
// already taken becomes the candidate, ":duplicate:" and the first number from 1 not yet
// taken. Each candidate keeps where its last search stopped, so a document of many entries of
// one name costs one test per entry instead of one per earlier entry; since identities are
// never given back, the numbers below that point stay taken.
class UniqueElementIds {
 public:
  // A failed allocation is AllocationFailed {phase, resource, 1}.
  UniqueElementIds(std::string_view phase, std::string_view resource) : phase_(phase), resource_(resource) {}

  DesignResult<std::string> unique(std::string candidate);

 private:
  std::string_view phase_;
  std::string_view resource_;
  std::unordered_set<std::string, core::StringHash, std::equal_to<>> taken_;
  std::unordered_map<std::string, std::uint64_t, core::StringHash, std::equal_to<>> next_number_;
};

}  // namespace norvex::design::internal::source
