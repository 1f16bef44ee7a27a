#pragma once

// The "compile" member of the design b0 document: the compiled design's schema, its summary and
// options, its annotation state and its compile statistics, each an object in name order.

#include <string>

#include "design/internal/json_output/design_b0_member_types.hpp"
#include "design/json_rows.hpp"
#include "design/model.hpp"
#include "design/internal/project/project_options.hpp"
#include "design/project_file.hpp"

namespace norvex::design::internal::design_parts {

// The options a compile ran with: the compile-option members, where each came from and the
// options the compile deferred.
struct DesignCompileOptions : project::ProjectOptions {
  bool operator==(const DesignCompileOptions&) const = default;
};

constexpr auto describe(json_output::RowOf<DesignCompileOptions>) {
  using R = DesignCompileOptions;
  using json_output::field;
  return json_output::row_fields_from(
      "DesignCompileOptions", json_output::compile_option_fields<R>(),
      json_output::field_list(field("option_sources", &R::option_sources), field("deferred_options", &R::deferred_options)));
}

struct DesignCompile {
  std::string schema;
  json_output::InNameOrder<compiled_design::CompiledDesignSummary> summary;
  json_output::InNameOrder<DesignCompileOptions> options;
  json_output::InNameOrder<annotation::AnnotationState> annotation;
  compiled_design::RecordedCompileStatistics stats;
  bool operator==(const DesignCompile&) const = default;
};

constexpr auto describe(json_output::RowOf<DesignCompile>) {
  using R = DesignCompile;
  using json_output::field;
  return json_output::row_fields("DesignCompile", field("schema", &R::schema), field("summary", &R::summary),
                                 field("options", &R::options), field("annotation", &R::annotation),
                                 field("stats", &R::stats));
}

}  // namespace norvex::design::internal::design_parts
