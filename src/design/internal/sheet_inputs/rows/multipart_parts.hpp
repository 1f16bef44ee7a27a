#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "design/errors.hpp"
#include "core/seeded_hash.hpp"

namespace norvex::design::internal::assembly_parts::rows {

// The designators of multipart components that occur with more than one part, per document and
// for the project: the part maps list the component indexes seen under each designator key, the
// sets hold the keys alone.
using MultipartPartMap =
    std::unordered_map<std::string, std::unordered_set<std::uint64_t, core::WordHash>, core::StringHash, std::equal_to<>>;
using MultipartDesignatorSet = std::unordered_set<std::string, core::StringHash, std::equal_to<>>;

struct MultipartDesignators {
  std::vector<MultipartPartMap> local_multipart_parts;  // one per logical document
  std::vector<MultipartDesignatorSet> local_multipart_designators;
  MultipartPartMap project_multipart_parts;
  MultipartDesignatorSet project_multipart_designators;
};

// Records that `index` belongs to `key`; each growth of the map or of the key's set is asked
// for first and fails with AllocationFailed {"compiler_assembly", resource, 1}.
DesignResult<void> add_multipart_part(MultipartPartMap& map, std::string_view key, std::uint64_t index,
                                      std::string_view resource);

}  // namespace norvex::design::internal::assembly_parts::rows
