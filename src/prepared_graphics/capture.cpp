/*
 * Gathers what a page painter needs from a captured design into one context, and sorts the
 * painter's failures into errors of this library. Captured project metadata is checked against the
 * limits before a copy of it enters the context, so a failed read or an oversized project ends the
 * call with an error. An unreadable write time does not end it: the time stays absent, and the
 * stored cause surfaces later, when painter_failure looks up the same document path.
 */
#include "prepared_graphics/capture.hpp"

#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <variant>

#include "core/checked_arithmetic.hpp"
#include "platform/forward_error.hpp"
#include "schematic/page_drawing.hpp"

namespace norvex::prepared_graphics {

namespace {

// Texts are checked one by one and also as a running total that starts at the name's size. The
// total is compared after each pair: a 12-byte name with pairs of 3+1 and 5+4 bytes gives 16, then
// 25.
SchematicGraphicsResult<void> check_project(const design::ProjectMetadata& project,
                                            const design::ContractLimits& limits) {
  if (auto count = check_graphics_relationships_limit(project.parameters.size(), limits.max_parameter_pairs); !count) {
    return count;
  }
  if (auto name = check_graphics_text_limit(project.name.size(), limits.max_string_bytes); !name) return name;
  std::uint64_t total = project.name.size();
  for (const auto& [name, value] : project.parameters) {
    if (auto n = check_graphics_text_limit(name.size(), limits.max_string_bytes); !n) return n;
    if (auto v = check_graphics_text_limit(value.size(), limits.max_string_bytes); !v) return v;
    // Saturating, so that a huge sum stays at the top of its range instead of wrapping to a small
    // value that would pass.
    core::add_saturating(total, name.size());
    core::add_saturating(total, value.size());
    if (total > limits.max_total_string_bytes) {
      return std::unexpected(graphics_framing("string_limit", "/graphics/project", "prepared project parameters exceed limit"));
    }
  }
  return {};
}

}  // namespace

SchematicGraphicsResult<schematic::PreparedDocumentContext> prepared_page_context(
    const CapturedProject& metadata, const CapturedWriteTimes& modified_times,
    const design::CapturedCompiledDocuments& documents,
    const design::RealizedPageSheetNumber& facts,
    std::string_view document_path, const design::ContractLimits& limits) {
  schematic::PreparedDocumentContext context;
  // There are two layers here: no metadata at all leaves the project absent, while metadata that
  // holds an error refuses the page.
  if (metadata) {
    if (!*metadata) {
      return std::unexpected(SchematicGraphicsError{
          SchematicGraphicsError::ProjectMetadata{std::make_shared<const design::DesignError>(metadata->error())}});
    }
    const design::ProjectMetadata& project = **metadata;
    if (auto checked = check_project(project, limits); !checked) return platform::forward_error(checked);
    context.project = schematic::ProjectRecord{project.name, project.parameters};
  }
  if (facts.page_mark) context.sheet_total = std::to_string(documents.logical_document_ids.size());
  if (documents.auto_sheet_numbering && facts.text) context.sheet_number = facts.text;
  if (const auto time = modified_times.find(document_path); time != modified_times.end() && time->second) {
    const auto nanoseconds = static_cast<std::int64_t>(time->second->time_since_epoch().count());
    context.modified_time =
        static_cast<std::int64_t>(schematic::source_parameter_context::windows_file_time_from_unix_nanoseconds(nanoseconds));
  }
  context.document_path = std::string(document_path);
  return context;
}

SchematicGraphicsError painter_failure(schematic::SourceRenderError error, const CapturedWriteTimes& modified_times,
                                       std::string_view document_path) {
  if (std::holds_alternative<schematic::SourceRenderError::MissingPreparedFact>(error.kind)) {
    const auto time = modified_times.find(document_path);
    // A path with no entry, or one whose time was read, falls through and ends as a paint failure.
    if (time != modified_times.end() && !time->second) {
      return SchematicGraphicsError{SchematicGraphicsError::SourceMetadata{
          std::string(document_path), std::make_shared<const platform::IoError>(time->second.error())}};
    }
  }
  if (std::holds_alternative<schematic::SourceRenderError::UnsupportedAppearance>(error.kind)) {
    return SchematicGraphicsError{SchematicGraphicsError::Unsupported{std::move(error)}};
  }
  return SchematicGraphicsError{SchematicGraphicsError::Paint{std::move(error)}};
}

}  // namespace norvex::prepared_graphics
