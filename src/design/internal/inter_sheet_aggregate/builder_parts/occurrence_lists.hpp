#pragma once

#include <deque>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "design/errors.hpp"
#include "design/internal/local_aggregate/aggregate_model.hpp"
#include "design/internal/inter_sheet_aggregate/builder_parts/builder_budget.hpp"
#include "design/internal/local_aggregate/extract/aggregate_source.hpp"
#include "design/internal/naming/name_order.hpp"

namespace norvex::design::internal::inter_sheet_aggregate::builder_parts {

// The child ports a harness relation reaches are kept as occurrence lists; the fallback rule
// first gathers them under the harness type each port is known by.

struct HarnessTypeGroup {
  std::string type_name;  // spelled as first met
  std::vector<HarnessInterfaceOccurrence> occurrences;
};

// The groups of one sheet entry, in order of creation, one per type name ignoring case, each
// holding a port at most once. A group is found by its name and a port in it by its
// occurrence identity, each lookup one test.
class HarnessTypeGroups {
 public:
  DesignResult<void> add(AggregateBuilderBudget& budget, std::string_view harness_type,
                         const local_aggregate::AggregateItem& port);
  const std::deque<HarnessTypeGroup>& groups() const { return groups_; }

 private:
  std::deque<HarnessTypeGroup> groups_;
  std::unordered_map<std::string_view, std::size_t, naming::IgnoreCaseHash, naming::IgnoreCaseEqual> by_name_;
  std::vector<std::set<std::string, std::less<>>> members_;
};

// The occurrence of a port with the given harness type, its texts charged.
DesignResult<HarnessInterfaceOccurrence> make_harness_interface_occurrence(AggregateBuilderBudget& budget,
                                                                           std::string_view harness_type,
                                                                           const local_aggregate::AggregateItem& port);

DesignResult<void> push_harness_interface_occurrence(std::vector<HarnessInterfaceOccurrence>& list,
                                                     HarnessInterfaceOccurrence occurrence);

// A charged copy of a list: one cross reference per occurrence, all four texts of each.
DesignResult<std::vector<HarnessInterfaceOccurrence>> copy_harness_interface_occurrences(
    AggregateBuilderBudget& budget, const std::vector<HarnessInterfaceOccurrence>& occurrences);

}  // namespace norvex::design::internal::inter_sheet_aggregate::builder_parts
