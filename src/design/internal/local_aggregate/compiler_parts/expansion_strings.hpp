#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "design/errors.hpp"
#include "design/internal/local_aggregate/compiler_parts/compile_state.hpp"

namespace norvex::design::internal::local_aggregate {

// The texts that member expansion generates (member names, dotted and underscored paths,
// identities) are paid for from two budgets: generated_string_bytes on each text, and the
// document's running total_generated_string_bytes. Errors name the phase "local_aggregate".

// An owned copy of `text`, charged.
DesignResult<std::string> copy_generated_string(AggregateCompileState& state, std::string_view text);

// `left`, the one-byte `separator` ("." or "_") and `right`, charged as one text. An empty left
// text still gives the separator first.
DesignResult<std::string> join_generated_string(AggregateCompileState& state, std::string_view left, char separator,
                                                std::string_view right);

// The three texts joined, charged to no budget; a failed reservation names `resource`.
DesignResult<std::string> concat_expansion_strings(std::string_view first, std::string_view second,
                                                   std::string_view third, std::string_view resource);

// A charged copy of each text, in order; the first failure ends the copies.
DesignResult<std::vector<std::string>> charge_generated_string_bytes(AggregateCompileState& state,
                                                                     std::span<const std::string_view> texts);

}  // namespace norvex::design::internal::local_aggregate
