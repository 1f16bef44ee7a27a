#pragma once

// Whether a compilation may be refactored at all, and whether a fresh one still has the net
// partitions a rename predicts. A rename may change net names and nothing else: every net keeps
// its fixed terminals, and only decided nets change their resolved names.

#include <expected>
#include <string_view>
#include <vector>

#include "design/declarations.hpp"
#include "refactor/net_partitions.hpp"
#include "refactor/refactor_error.hpp"

namespace norvex::refactor {

inline constexpr std::string_view kNotQualifiedForRefactoring = "Schematic compilation is not qualified for refactoring: {}";
inline constexpr std::string_view kPartitionsChanged = "Refactor changes resolved names or fixed-terminal partitions";

// The compiled net rows of a compilation, viewed in it (a nameless net has no resolved name).
std::vector<CompiledNetRow> compiled_net_rows(const design::PreparedDesign& compiled);

// Complete source coverage: nothing for none of the compilation's gaps, else the refusal that
// names them with what its sources lost (incomplete_coverage_error).
std::expected<void, RefactorError> check_source_coverage(const design::PreparedDesign& compiled);

// Complete source coverage, no Error diagnostic in the design's own list, neither unlinked
// port/entry code at any severity, and a summary without errors.
std::expected<void, RefactorError> qualify_compilation_for_refactor(const design::PreparedDesign& compiled);

// The compilation still qualifies and its partitions equal the expected ones.
std::expected<void, RefactorError> verify_net_partitions_unchanged(const design::PreparedDesign& compiled,
                                                                   const NetPartitionMap& expected);

}  // namespace norvex::refactor
