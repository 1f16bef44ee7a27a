/*
 * Builds two parts of the design b0 document from a compiled design: the compile section, and one
 * flat list of the diagnostics scattered over the design and its rows. Both copy out of the design
 * and leave it unchanged. Failures come back as error results, with a refused allocation turned
 * into a design error at the step that met it.
 */
#include "design/internal/project/project_options.hpp"
#include "design/internal/annotation/annotation_file.hpp"
#include "design/internal/design_parts/compile_section.hpp"

#include <optional>
#include <string>

#include "platform/fallible_alloc.hpp"
#include "design/products.hpp"
#include "design/model.hpp"
#include "design/internal/design_parts/design_b0_format.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::design_parts {

DesignResult<DesignCompile> build_design_b0_compile_section(const compiled_design::CompiledDesign& design) {
  DesignCompile section;
  section.schema = design.schema;
  auto summary = compiled_design::summarize_compiled_design_model(design);
  if (!summary) return platform::forward_error(summary);
  section.summary.row = *summary;
  // Copying the options can fail only for want of memory, which the products report as a failed
  // serialization.
  if (!platform::try_allocating([&] { static_cast<project::ProjectOptions&>(section.options.row) = design.options; })) {
    // Reported as a broken invariant under the project options phase, not as allocation_failed
    // like the diagnostics below.
    return std::unexpected(
        invariant_failed(project::kProjectOptionsPhase, "compile-options JSON serialization failed: std::bad_alloc"));
  }
  // The copy can fail by itself, so it is checked before its value is moved into the section.
  auto annotation = annotation::copy_annotation_state(design.annotation);
  if (!annotation) return platform::forward_error(annotation);
  section.annotation.row = std::move(*annotation);
  section.stats = design.compile;
  return section;
}

namespace {

// The rows are reserved for every diagnostic beforehand.
void append_owned_diagnostics(std::vector<DesignOwnedDiagnostic>& rows, std::string_view owner_kind,
                              std::string_view owner_id, const std::vector<DesignDiagnostic>& diagnostics) {
  // Appending keeps the order of the source list. An empty owner id becomes an absent one, so the
  // compile and annotation rows, passed "", carry only their kind.
  for (const DesignDiagnostic& diagnostic : diagnostics) {
    rows.push_back(DesignOwnedDiagnostic{
        diagnostic.code, diagnostic.message,
        owner_id.empty() ? std::nullopt : std::optional<std::string>(std::string(owner_id)), owner_kind,
        diagnostic_severity_name(diagnostic.severity), diagnostic.source_id});
  }
}

}  // namespace

DesignResult<std::vector<DesignOwnedDiagnostic>> collect_design_b0_diagnostics(
    const compiled_design::CompiledDesign& design) {
  // Counted first so that the rows can be reserved in one go; the count also serves as the
  // requested amount in both allocation errors.
  const std::uint64_t count = compiled_design::count_compiled_design_diagnostics(design);
  std::vector<DesignOwnedDiagnostic> rows;
  // With no diagnostics nothing is reserved and the result is an empty list. Otherwise room is
  // made for at least 4 rows: a count of 1 reserves 4, a count of 9 reserves 9.
  if (count && !platform::try_reserve(rows, std::max<std::uint64_t>(4, count))) {
    return std::unexpected(allocation_failed(kDesignB0Phase, "diagnostics", count));
  }
  // The reserve covers the rows but not the texts copied into them, so filling can still run out
  // of memory and is guarded too. The order of the calls is the order of the output: the design's
  // own diagnostics, annotation, documents, sheet symbols, components, then nets.
  if (!platform::try_allocating([&] {
    append_owned_diagnostics(rows, "compile", "", design.diagnostics);
    append_owned_diagnostics(rows, "annotation", "", design.annotation.diagnostics);
    for (const auto& row : design.logical_documents) {
      append_owned_diagnostics(rows, "logical_document", row.id, row.diagnostics);
    }
    for (const auto& row : design.physical_documents) {
      append_owned_diagnostics(rows, "physical_document", row.id, row.diagnostics);
    }
    for (const auto& row : design.sheet_symbols) append_owned_diagnostics(rows, "sheet_symbol", row.id, row.diagnostics);
    for (const auto& row : design.components) append_owned_diagnostics(rows, "component", row.id, row.diagnostics);
    for (const auto& row : design.nets) append_owned_diagnostics(rows, "net", row.id, row.diagnostics);
  })) {
    // The partly filled list is discarded with the error, so a caller gets the full list or none.
    return std::unexpected(allocation_failed(kDesignB0Phase, "diagnostics", count));
  }
  return rows;
}

}  // namespace norvex::design::internal::design_parts
