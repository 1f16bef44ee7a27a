#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "design/errors.hpp"
#include "design/internal/local_aggregate/harness_definition/resolution.hpp"
#include "design/internal/local_aggregate/harness_definition/support/definition_records.hpp"
#include "design/internal/local_aggregate/harness_definition/support/type_index.hpp"

namespace norvex::design::internal::local_aggregate {

// An owned copy of one entry for a project-level definition; the byte length of each text is
// added to `totals.string_bytes` before it is copied.
DesignResult<HarnessDefinitionEntry> collect_project_harness_definition_entries(const HarnessDefinitionEntry& entry,
                                                                                HarnessResolutionCounters& totals);

// Tells whether a nested harness type leads back to the definition it was reached from. One
// checker serves every check of a project: the type index and each nested entry's definition
// are found once, and a definition met in a check is marked with that check's number, so that
// no check allocates or clears anything and each explores a definition at most once.
class ProjectHarnessCycleCheck {
 public:
  // The definitions are borrowed for the checker's life.
  static DesignResult<ProjectHarnessCycleCheck> make(const std::vector<HarnessDefinition>& definitions);

  // Whether `type_name`, named by an entry of definition `start`, leads back to `start`
  // through the nested types of the definitions it names. Every type looked at adds one to
  // `totals.nested_type_visits`.
  DesignResult<bool> check_project_harness_cycle(std::size_t start, std::string_view type_name,
                                                 HarnessResolutionCounters& totals);

 private:
  const std::vector<HarnessDefinition>* definitions_ = nullptr;
  std::optional<HarnessTypeIndex> index_;
  std::vector<std::uint64_t> marks_;
  std::uint64_t check_number_ = 0;
  struct Frame {
    std::size_t definition = 0;
    std::size_t next = 0;
  };
  std::vector<Frame> frames_;
};

}  // namespace norvex::design::internal::local_aggregate
