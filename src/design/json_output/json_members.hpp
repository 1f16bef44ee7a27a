#pragma once

// The member writers every design product is built from (core/json_rows/json_members.hpp), and
// the one description of a design diagnostic, written by the one writer of described rows.

#include <span>

#include "core/json_rows/json_members.hpp"
#include "core/json_rows/row_fields.hpp"
#include "core/json_rows/row_writer.hpp"
#include "design/design_diagnostic.hpp"
#include "design/json_output/member_maps.hpp"

namespace norvex::design {

// A design diagnostic's members in their JSON order.
constexpr auto describe(core::json_rows::RowOf<DesignDiagnostic>) {
  using R = DesignDiagnostic;
  using namespace core::json_rows;
  return row_fields("DesignDiagnostic",
                    derived<R>("severity", [](const R& d) { return diagnostic_severity_name(d.severity); }),
                    field("code", &R::code), field("message", &R::message), nullable("source_id", &R::source_id));
}

}  // namespace norvex::design

namespace norvex::design::json_output {

using core::json_rows::count_json_value;
using core::json_rows::JsonArrayOut;
using core::json_rows::JsonObjectOut;
using core::json_rows::kAdditionalPropertyCollision;
using core::json_rows::write_array;
using core::json_rows::write_bool;
using core::json_rows::write_double;
using core::json_rows::write_integer;
using core::json_rows::write_json_map;
using core::json_rows::write_json_value;
using core::json_rows::write_map_object;
using core::json_rows::write_null;
using core::json_rows::write_number;
using core::json_rows::write_string;
using core::json_rows::write_string_map;

// A design diagnostic: {"severity", "code", "message", "source_id"}, the source id null when
// absent.
template <class Sink>
bool write_diagnostic(Sink& sink, const DesignDiagnostic& diagnostic) {
  return core::json_rows::write_row(sink, diagnostic);
}

template <class Sink>
bool write_diagnostics(Sink& sink, std::span<const DesignDiagnostic> diagnostics) {
  return write_array(sink, diagnostics, [](Sink& s, const DesignDiagnostic& d) { return write_diagnostic(s, d); });
}

}  // namespace norvex::design::json_output

namespace norvex::design {

// A diagnostic inside a described row is written by the one diagnostic writer.
template <class Sink>
bool write_json(Sink& sink, const DesignDiagnostic& diagnostic) {
  return json_output::write_diagnostic(sink, diagnostic);
}

}  // namespace norvex::design
