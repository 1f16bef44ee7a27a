/*
 * Exports the text records of one schematic document from the sources a prepared design still
 * holds in its graphics capture. The caller's limits are checked first, then narrowed by those of
 * the compiled view, and the export runs over the loaded sources and the path ownership recorded
 * by the file preparation.
 */
#include "design/internal/prepared_design/prepared_text_records.hpp"

#include <functional>
#include <map>
#include <string>
#include <utility>

#include "design/compilation.hpp"
#include "design/internal/prepared_design/graphics_capture.hpp"
#include "design/internal/source/loaded_design.hpp"

namespace norvex::design::internal::prepared_design {

source_document_export::SourceExportResult<std::vector<source_document_export::SchematicTextRecord>>
export_prepared_text_records(const PreparedDesign& prepared, std::string_view document_path,
                             const project::ContractLimits& limits) {
  using source_document_export::SourceExportError;
  if (auto checked = project::validate_contract_limits(limits); !checked) {
    return std::unexpected(SourceExportError{SourceExportError::Contract{std::move(checked.error())}});
  }
  // A view prepared with a link limit of 0 keeps 0 even when the caller passes the default.
  const project::ContractLimits narrowed = smaller_contract_limits(prepared.compiled_view.limits, limits);
  const PreparedGraphicsCapture* capture = prepared.graphics_capture.get();
  const source::LoadedDesign* loaded = capture != nullptr ? capture->compiler.loaded_design() : nullptr;
  // Covers both a design without a capture and a capture whose compiler has no loaded design.
  if (loaded == nullptr) return std::unexpected(SourceExportError{SourceExportError::UnavailableOwnership{}});
  // Text records are found by their registered path alone; no page is drawn here.
  static const std::map<std::string, std::string, std::less<>> kNoPages;
  const source_document_export::RetainedSourceStore store{loaded->schematic_sources, &capture->owned_documents,
                                                          &kNoPages};
  return source_document_export::check_source_document_export_limits(store, document_path, narrowed);
}

}  // namespace norvex::design::internal::prepared_design
