#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "design/internal/budget.hpp"
#include "design/internal/compiled_net/compiled_identifier.hpp"
#include "design/errors.hpp"

namespace norvex::design::internal::physical_local {

inline constexpr std::string_view kPhysicalLocalPhase = "physical_local";

using compiled_net::CompiledNetBudget;

// The joiners of every text the physical-local stage makes. The length is summed and checked
// before anything is allocated, and the text is reserved at exactly that length. A generated
// string ends up in a result and is charged to the running total of the compilation; a
// temporary one (a search needle, the input of a designator format) is only held to the ceiling
// on one text.
DesignResult<std::string> join_temporary_string(std::uint64_t limit, std::initializer_list<std::string_view> pieces);
DesignResult<std::string> join_generated_string(CompiledNetBudget& budget,
                                                std::initializer_list<std::string_view> pieces);

// The stage's generated texts under the compile's ceilings, charged to `total`: an overflow is
// the stage's count overflow below.
GeneratedTexts physical_local_texts(const project::DesignLimits& limits, std::uint64_t& total);

// ArithmeticOverflow {"physical_local", "compiled_net_projection", "checked_count"}.
DesignError projection_count_overflow();
DesignError physical_local_invariant(std::string_view reason);

// a + b, or the count overflow of the stage.
DesignResult<std::uint64_t> add_projection_count(std::uint64_t a, std::uint64_t b);

// One name-resolution candidate test, counted before its comparison: the counter at its largest
// value overflows; a counter already at or above the ceiling fails with the increased value.
DesignResult<void> count_physical_candidate_test(CompiledNetBudget& budget);

}  // namespace norvex::design::internal::physical_local
