/*
 * Turns a compiled design into two parts of the design b0 document, the compile section and the
 * flat list of diagnostics. The summary, the options, the annotation state and each diagnostic are
 * first made as a JSON object and then converted to a map sorted by key, while the schema and the
 * compile statistics are copied as they are. The first failing step ends the work with its own
 * error, and the two builders then return no partial result.
 */
#include "design/design_parts/compile_section.hpp"

#include <optional>
#include <string>

#include "platform/fallible_alloc.hpp"
#include "design/compiled_design/compiled_design.hpp"
#include "design/compiled_design/summary.hpp"
#include "design/design_parts/design_b0_format.hpp"
#include "design/json_output/row_fields.hpp"
#include "design/json_output/view_member_types.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::design_parts {

namespace {

// The field walks below pick an overload by the member's C++ type, so an option or summary field
// of a new type needs one here. A character pointer would choose the bool overload, because that
// conversion ranks above building a std::string.
core::JsonValue member_value(const std::string& text) { return core::JsonValue::string(text); }
core::JsonValue member_value(std::int32_t number) { return core::JsonValue::integer(number); }
core::JsonValue member_value(std::int64_t number) { return core::JsonValue::integer(number); }
core::JsonValue member_value(bool flag) { return core::JsonValue::boolean(flag); }

}  // namespace

DesignResult<core::JsonValue> project_options_value(const project::ProjectOptions& options) {
  // Building the value can fail only for want of memory, which the products report as a
  // failed serialization.
  std::optional<core::JsonValue> value;
  const bool allocated = platform::try_allocating([&] {
    using core::JsonValue;
    JsonValue::Object members;
    json_output::all_fields(json_output::compile_option_fields<project::ProjectOptions>(), [&](const auto& f) {
      members.emplace_back(std::string(f.name), member_value(options.*f.member));
      return true;
    });
    JsonValue::Object sources;
    for (const auto& [name, source] : options.option_sources) sources.emplace_back(name, JsonValue::string(source));
    members.emplace_back("option_sources", JsonValue::object(std::move(sources)));
    JsonValue::Array deferred;
    for (const std::string& name : options.deferred_options) deferred.push_back(JsonValue::string(name));
    members.emplace_back("deferred_options", JsonValue::array(std::move(deferred)));
    // Assigned as the last step inside the guarded block, so the value is present whenever the
    // allocation succeeded and can be dereferenced without a further check.
    value = JsonValue::object(std::move(members));
  });
  if (!allocated) {
    return std::unexpected(
        invariant_failed(project::kProjectOptionsPhase, "compile-options JSON serialization failed: std::bad_alloc"));
  }
  return std::move(*value);
}

DesignResult<DesignCompile> build_design_b0_compile_section(const compiled_design::CompiledDesign& design) {
  using core::JsonValue;
  DesignCompile section;
  section.schema = design.schema;
  auto summary = compiled_design::summarize_compiled_design_model(design);
  if (!summary) return platform::forward_error(summary);
  JsonValue::Object summary_members;
  const auto& s = *summary;
  // The members come from the row's own field list, so a field added to that list reaches the
  // summary with no change here, provided member_value takes its type.
  json_output::all_fields(json_output::kRowFields<compiled_design::CompiledDesignSummary>.fields, [&](const auto& f) {
    summary_members.emplace_back(std::string(f.name), member_value(s.*f.member));
    return true;
  });
  auto summary_map = json_object_to_sorted_map(JsonValue::object(std::move(summary_members)));
  if (!summary_map) return platform::forward_error(summary_map);
  section.summary = std::move(*summary_map);
  auto options = project_options_value(design.options);
  if (!options) return platform::forward_error(options);
  // The options value keeps the declared member order for its other users. Here that order gives
  // way to key order, so "deferred_options" no longer stands last.
  auto options_map = json_object_to_sorted_map(std::move(*options));
  if (!options_map) return platform::forward_error(options_map);
  section.options = std::move(*options_map);
  auto annotation = annotation::write_annotation_state_json(design.annotation);
  if (!annotation) return platform::forward_error(annotation);
  auto annotation_map = json_object_to_sorted_map(std::move(*annotation));
  if (!annotation_map) return platform::forward_error(annotation_map);
  section.annotation = std::move(*annotation_map);
  section.stats = design.compile;
  return section;
}

// Adds to the rows already in the list. A failure partway leaves the earlier ones in place, so a
// caller must discard the list on error. An empty owner id means the owner has no row of its own,
// and the "owner_id" member is then left out instead of being written empty.
DesignResult<void> append_owned_diagnostics(std::vector<SortedJsonObject>& rows, std::string_view owner_kind,
                                            std::string_view owner_id, const std::vector<DesignDiagnostic>& diagnostics) {
  for (const DesignDiagnostic& diagnostic : diagnostics) {
    core::JsonValue json = diagnostic.to_json_value();
    json.set_member("owner_kind", core::JsonValue::string(std::string(owner_kind)));
    if (!owner_id.empty()) json.set_member("owner_id", core::JsonValue::string(std::string(owner_id)));
    auto row = json_object_to_sorted_map(std::move(json));
    if (!row) return platform::forward_error(row);
    rows.push_back(std::move(*row));
  }
  return {};
}

DesignResult<std::vector<SortedJsonObject>> collect_design_b0_diagnostics(const compiled_design::CompiledDesign& design) {
  const std::uint64_t count = compiled_design::count_compiled_design_diagnostics(design);
  std::vector<SortedJsonObject> rows;
  // Reserving up front turns a lack of memory into an error that names the real count. One
  // diagnostic reserves room for 4 and ten reserve 10, while a design with none reserves nothing
  // and yields an empty list.
  if (count && !platform::try_reserve(rows, std::max<std::uint64_t>(4, count))) {
    return std::unexpected(allocation_failed(kDesignB0Phase, "diagnostics", count));
  }
  // The order of these calls is the order of the output: compile, annotation, then the row kinds
  // one after another. Once a call fails, done keeps that first error and the remaining loops run
  // without appending, so a new kind of row needs the same guard or it would overwrite the error.
  DesignResult<void> done = append_owned_diagnostics(rows, "compile", "", design.diagnostics);
  if (done) done = append_owned_diagnostics(rows, "annotation", "", design.annotation.diagnostics);
  for (const auto& row : design.logical_documents) {
    if (done) done = append_owned_diagnostics(rows, "logical_document", row.id, row.diagnostics);
  }
  for (const auto& row : design.physical_documents) {
    if (done) done = append_owned_diagnostics(rows, "physical_document", row.id, row.diagnostics);
  }
  for (const auto& row : design.sheet_symbols) {
    if (done) done = append_owned_diagnostics(rows, "sheet_symbol", row.id, row.diagnostics);
  }
  for (const auto& row : design.components) {
    if (done) done = append_owned_diagnostics(rows, "component", row.id, row.diagnostics);
  }
  for (const auto& row : design.nets) {
    if (done) done = append_owned_diagnostics(rows, "net", row.id, row.diagnostics);
  }
  if (!done) return platform::forward_error(done);
  return rows;
}

}  // namespace norvex::design::design_parts
