#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "design/errors.hpp"
#include "design/budgets.hpp"
#include "sch/schdoc/schdoc_document.hpp"

namespace norvex::design::internal::source {
struct LoadedSchematicSource;  // loaded_design.hpp
}  // namespace norvex::design::internal::source

namespace norvex::design::internal::source_document_export {

using compile_errors::SourceExportError;
using compile_errors::SourceExportResult;

// The schematic sources a prepared design keeps, each registered under the document path that
// its products name it by.
struct RetainedSourceStore {
  std::span<const source::LoadedSchematicSource> sources;
  // Document path to the positions, among the sources, of the documents registered under it.
  const std::map<std::string, std::set<std::uint64_t>, std::less<>>* registrations = nullptr;
  // Logical document path to the document path it is registered under.
  const std::map<std::string, std::string, std::less<>>* registered_paths = nullptr;
};

// One text annotation of a document: a note, a text frame or a label.
struct SchematicTextRecord {
  enum class Kind { Note, TextFrame, Label };
  Kind kind = Kind::Label;
  std::pair<double, double> location;
  std::optional<std::pair<double, double>> corner;  // notes and text frames only
  std::string text;
  std::optional<std::string> unique_id;
  std::optional<std::string> author;  // notes only
  std::int64_t owner_index = 0;
  bool operator==(const SchematicTextRecord&) const = default;
};

// The one document registered under a path; a path registered twice names no document.
SourceExportResult<const sch::schdoc::SchDocument*> resolve_registered_source_document(const RetainedSourceStore& store,
                                                                                      std::string_view document_path);

// The document of a drawn page, when its logical document is registered under the page's path.
SourceExportResult<const sch::schdoc::SchDocument*> source_document_for_page(const RetainedSourceStore& store,
                                                                            std::string_view logical_document_path,
                                                                            std::string_view document_path);

// The whole document as tagged interop JSON, held to the output limit and read back strictly.
SourceExportResult<std::string> render_source_document_json(const RetainedSourceStore& store,
                                                            std::string_view document_path,
                                                            const project::ContractLimits& limits);

// The document's notes, text frames and labels in the order they stand, each counted and its
// texts measured before it is copied, so that an oversized document fails having copied no
// more than the limits allow. The limits are used as given.
SourceExportResult<std::vector<SchematicTextRecord>> check_source_document_export_limits(
    const RetainedSourceStore& store, std::string_view document_path, const project::ContractLimits& limits);

}  // namespace norvex::design::internal::source_document_export
