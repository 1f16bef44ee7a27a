#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "design/internal/budget.hpp"
#include "design/errors.hpp"
#include "design/internal/flattened/compiler_parts/flat_connectivity.hpp"
#include "design/internal/id_index.hpp"
#include "design/budgets.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::flattened {

// The positions of rows by their ids, which must be distinct, for FlatBudget::find_by_id. Room
// for every row is taken first (AllocationFailed {phase, resource, rows}), every row is then
// checked (the first error of `check(row)`), and last an id met twice fails as InvariantFailed
// {phase, duplicated}.
template <class Row, class IdOf, class Check>
DesignResult<FirstIdIndex> index_distinct_ids(std::span<const Row> rows, IdOf&& id_of, Check&& check,
                                              std::string_view phase, std::string_view resource,
                                              std::string_view duplicated) {
  FirstIdIndex index;
  if (!platform::try_allocating([&] { index.reserve(rows.size()); })) {
    return std::unexpected(allocation_failed(phase, resource, rows.size()));
  }
  for (const Row& row : rows) {
    if (auto checked = check(row); !checked) return platform::forward_error(checked);
  }
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::size_t before = index.size();
    index.insert(id_of(rows[i]), i);
    if (index.size() == before) return std::unexpected(invariant_failed(phase, std::string(duplicated)));
  }
  return index;
}

// The charges of one flat stage on the three running counts of the flat nets: a name test, a
// cross-reference and generated text, each against the ceiling of the same name, an overflow
// of any of them reported as "aggregate_count" under the stage's phase.
class FlatBudget : public StageCounts<FlatCounters> {
 public:
  FlatBudget(FlatCounters& counters, const project::DesignLimits& limits, std::string_view phase)
      : StageCounts(counters, limits, {phase, "aggregate_count"}) {}

  // The position an index of distinct ids holds for `id`, for one cross reference;
  // InvariantFailed {phase, missing} when it holds none.
  DesignResult<std::size_t> find_by_id(const FirstIdIndex& index, std::string_view id, std::string_view missing) {
    if (auto charged = cross_reference(); !charged) return platform::forward_error(charged);
    const std::optional<std::size_t> found = index.find(id);
    if (!found) return std::unexpected(invariant_failed(phase(), std::string(missing)));
    return *found;
  }
};

}  // namespace norvex::design::internal::flattened
