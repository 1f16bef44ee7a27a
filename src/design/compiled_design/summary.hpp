#pragma once

#include <cstdint>

#include "design/compiled_design/compiled_design.hpp"
#include "design/design_model/compiled_design.hpp"
#include "design/errors.hpp"
#include "design/json_rows.hpp"

namespace norvex::design::compiled_design {

// The headline counts of a compiled design, as the compiled design model's "summary" object,
// the summary line of semantic-compile and the other products give them.
struct CompiledDesignSummary {
  std::int64_t logical_document_count = 0;
  std::int64_t physical_document_count = 0;
  std::int64_t sheet_symbol_count = 0;
  std::int64_t physical_sheet_symbol_count = 0;
  std::int64_t component_count = 0;
  std::int64_t net_count = 0;
  // The compile's own count ("flattened_net_count" of its "net_flattening" summary) when it
  // recorded one, else the nets of scope "compiled_flat".
  std::int64_t flattened_net_count = 0;
  std::int64_t diagnostic_count = 0;
  bool has_errors = false;
  bool has_warnings = false;
  bool operator==(const CompiledDesignSummary&) const = default;
};

// The summary's members in the order every form of it lists them: the compiled design model's
// writer and reader and the design document's summary value.
constexpr auto describe(json_output::RowOf<CompiledDesignSummary>) {
  using R = CompiledDesignSummary;
  using json_output::field;
  return json_output::row_fields(
      "CompiledDesignSummary", field("logical_document_count", &R::logical_document_count),
      field("physical_document_count", &R::physical_document_count),
      field("sheet_symbol_count", &R::sheet_symbol_count),
      field("physical_sheet_symbol_count", &R::physical_sheet_symbol_count),
      field("component_count", &R::component_count), field("net_count", &R::net_count),
      field("flattened_net_count", &R::flattened_net_count), field("diagnostic_count", &R::diagnostic_count),
      field("has_errors", &R::has_errors), field("has_warnings", &R::has_warnings));
}

}  // namespace norvex::design::compiled_design
