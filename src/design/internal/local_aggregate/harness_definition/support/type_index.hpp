#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "design/errors.hpp"
#include "design/internal/local_aggregate/harness_definition/support/definition_records.hpp"

namespace norvex::design::internal::local_aggregate {

// The definitions of distinct types by type name, found ignoring case by binary search (no
// hashing, so no seed changes an answer), with the definition each nested entry names.
class HarnessTypeIndex {
 public:
  // The index refers to the definitions' elements, which must stay where they are (moving
  // their vector keeps them). Every reservation fails with AllocationFailed {"local_aggregate", resource, count}.
  static DesignResult<HarnessTypeIndex> build(const std::vector<HarnessDefinition>& definitions,
                                              std::string_view resource);

  // The definition whose type name equals `name` ignoring case (the first in the sorted index).
  std::optional<std::size_t> find(std::string_view name) const;
  // The definition that entry `entry` of definition `definition` names as its nested type.
  std::optional<std::size_t> target(std::size_t definition, std::size_t entry) const {
    return targets_[definition][entry];
  }

 private:
  std::span<const HarnessDefinition> definitions_;
  std::vector<std::size_t> sorted_;
  std::vector<std::vector<std::optional<std::size_t>>> targets_;
};

}  // namespace norvex::design::internal::local_aggregate
