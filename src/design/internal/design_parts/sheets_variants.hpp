#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "design/errors.hpp"
#include "design/internal/design_parts/design_b0.hpp"
#include "design/budgets.hpp"
#include "design/internal/project/managed_variations.hpp"
#include "design/project_file.hpp"
#include "design/loaded_sources.hpp"

namespace norvex::design::internal::design_parts {

// The last non-empty piece of a path split at "/" and "\"; the whole text when it has none.
std::string_view path_file_name(std::string_view path);

// One row per loaded sheet: its file name and its sheet number, the sheet's own SheetNumber
// parameter unless numbering is automatic, else its position; a plain decimal number is
// written as an integer, any other text as text.
DesignResult<std::vector<DesignSheet>> build_design_sheets(const source::LoadedDesign& design, bool auto_sheet_numbering);
json_output::DesignSheetNumber design_sheet_number(std::string_view text);

// The CurrentVariant value of the project's first [Design] section that has one, when it is
// not empty.
std::optional<std::string_view> design_section_current_variant(const project::PrjPcbProject& project);
// The project's current variant: its CurrentVariant line, else the [Design] section's value.
std::optional<std::string> current_variant_name(const project::PrjPcbProject& project);

DesignResult<std::vector<DesignVariant>> build_design_variants(const project::PrjPcbProject& project,
                                                               const project::DesignLimits& limits);
// Each entry as one object of its fields in key order; with `normalise` the alternate part of
// a variation that does not say Kind "2" is cleared.
DesignResult<std::vector<json_output::StringMap>> build_variant_rows(const std::vector<project::VariantRow>& entries,
                                                                     bool normalise);

// The variations of the current variant, none without a project or a current variant.
DesignResult<std::optional<project::ManagedVariations>> current_variant_variations(
    const project::PrjPcbProject* project, const project::DesignLimits& limits);

}  // namespace norvex::design::internal::design_parts
