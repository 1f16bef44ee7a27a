#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "design/design_error.hpp"
#include "design/logical_hierarchy/logical_records.hpp"

namespace norvex::design::logical_hierarchy {

// Charges a text of `length` bytes to the generated-string budget: the per-text ceiling first
// (unless `per_text_check` is false, for a second copy of a text already checked), then the
// running total. The counter moves only when every check passes.
DesignResult<void> charge_logical_text(LogicalCounts& counts, std::uint64_t length, std::string_view resource,
                                       bool per_text_check = true);

// An owned copy of a text, charged first; `resource` names the copy in its errors.
DesignResult<std::string> account_logical_strings(LogicalCounts& counts, std::string_view text,
                                                  std::string_view resource);
// The same for a second copy of a text whose length has passed the per-text ceiling already.
DesignResult<std::string> account_logical_copy(LogicalCounts& counts, std::string_view text,
                                               std::string_view resource);

// Charges `count` name-resolution candidate tests, exactly as charging them one at a time
// would: the first test above the ceiling fails and the counter keeps what passed before it.
DesignResult<void> charge_candidate_tests(LogicalCounts& counts, std::uint64_t count = 1);
// Charges one accepted managed child name against total_cross_references.
DesignResult<void> charge_cross_reference(LogicalCounts& counts);

// The ArithmeticOverflow of a logical count (resource "logical_counts").
DesignError logical_count_overflow();

// An owned copy charged to no counter, for the texts the extraction copies before the compile.
DesignResult<std::string> copy_extract_text(std::string_view text, std::string_view resource);

// An owned copy of a text, or AllocationFailed {phase, resource, requested: its length}.
DesignResult<std::string> try_copy_text(std::string_view text, std::string_view phase, std::string_view resource);

}  // namespace norvex::design::logical_hierarchy
