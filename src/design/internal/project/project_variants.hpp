#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "design/errors.hpp"
#include "design/project_file.hpp"

namespace norvex::design::internal::project {

// The phase of every error raised while reading variants, here and in managed variations.
inline constexpr std::string_view kVariantPhase = "project_variant";

struct VariantField {
  std::string name;
  std::string value;
  bool operator==(const VariantField&) const = default;
};

// The fields of one numbered variant entry, names distinct ignoring case.
using VariantRow = std::vector<VariantField>;

// The parameter values a variant sets on one component.
struct ParameterOverride {
  std::string designator;
  std::vector<VariantField> parameters;
  bool operator==(const ParameterOverride&) const = default;
};

// One assembly variant: a section named ProjectVariant and a number.
struct ProjectVariant {
  std::string section;
  std::string description;  // "Unknown" when the section has no Description entry
  std::string unique_id;
  std::vector<VariantRow> variations;
  std::vector<VariantRow> parameters;
  std::vector<VariantRow> param_variations;
  std::vector<ParameterOverride> parameter_overrides;
  std::vector<std::string> dnp;  // designators the variant does not fit, in row order
  std::uint64_t variation_count = 0;
  std::uint64_t parameter_count = 0;
  std::uint64_t param_variation_count = 0;
  bool allow_fabrication = false;
  bool operator==(const ProjectVariant&) const = default;
};

// Every variant section in file order, or the first error.
DesignResult<std::vector<ProjectVariant>> project_variant_list(const PrjPcbProject& project);

// The name the project's last "CurrentVariant=" line gives, or none when that line has nothing
// after the "=" or no line gives one.
std::optional<std::string> project_current_variant(const PrjPcbProject& project);

// The rows of one numbered entry family ("Variation", "Parameter" or "ParamVariation"), i from
// 1 to `count`; missing entries are skipped. With `param_designator` a row takes its
// ParamDesignator entry as its "ParamDesignator" field and, unless it has one, "Designator".
DesignResult<std::vector<VariantRow>> parse_variant_rows(const ProjectSection& section, std::string_view prefix,
                                                         std::uint64_t count, bool param_designator);

// Sets the field of that name (case ignored) when `replace`, or appends it when absent.
void set_variant_field(VariantRow& row, std::string_view name, std::string_view value, bool replace);

// The text without the Unicode white space and the separators U+001C to U+001F at its ends.
std::string_view strip_white_space(std::string_view text);

// A project switch: "true"/"false" in any ASCII case, else a nonzero integer; absent is false.
bool parse_ini_bool(std::optional<std::string_view> text);

}  // namespace norvex::design::internal::project
