#pragma once

#include <string_view>
#include <vector>

#include "design/internal/sheet_inputs/rows/physical_local_rows.hpp"
#include "design/errors.hpp"
#include "design/project_file.hpp"
#include "design/loaded_sources.hpp"

namespace norvex::design::internal::assembly_parts {

// The options the physical-local stage runs under, built once after the hierarchy extraction.

// The differential pair suffixes a project's text states: a line opening with
// "[DiffPairSuffix" (any case) followed at once by a "Positive=" line and a "Negative=" line
// gives the texts after the two equals signs, exactly as written. Each line is tried as a
// header, so overlapping groups are all found.
DesignResult<std::vector<rows::DifferentialPairSuffix>> collect_differential_pair_suffixes(
    const std::vector<std::string_view>& lines);

// The options of the loaded design: the channel designator format ("$Component" when the
// project gives none), the net name overrides of its annotation file, its differential pair
// suffixes (a project only), the harness Repeat bindings taken over from the caller, its
// effective hierarchy mode and the sheet-number switch.
DesignResult<rows::PhysicalLocalOptions> build_physical_local_options(
    const source::LoadedDesign& design, const project::ProjectOptions& options,
    std::vector<rows::HarnessRepeatBinding> harness_repeat_bindings);

}  // namespace norvex::design::internal::assembly_parts
