#pragma once

// What the drawing of a prepared design's pages reads later of its compile: the compiler with its
// loaded sources, the project's metadata, the files' write times and the compiled documents. A
// prepared design shares it through a pointer, so only the drawing road includes this header.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "design/internal/assembly_parts/compiler.hpp"
#include "design/errors.hpp"
#include "platform/file_time.hpp"
#include "platform/os_error.hpp"

namespace norvex::design::internal::prepared_design {

// The project's name (its file name) and its parameters in project order.
struct ProjectMetadata {
  std::string name;
  std::vector<std::pair<std::string, std::string>> parameters;
};

// What the drawing of a page reads of the compiled design of the captured compile, which the
// compiler hands over to the prepared design rather than keeping a second copy: whether sheets
// are numbered automatically, the logical documents' ids, and each physical document's id with
// its logical document's id, in the compiled design's order.
struct CapturedCompiledDocuments {
  bool auto_sheet_numbering = false;
  std::vector<std::string> logical_document_ids;
  std::vector<std::pair<std::string, std::string>> physical_documents;
};

// What the drawing of the sources needs later, captured once after the compile and then only
// read: the compiler with its loaded sources, the project's metadata (none without a project,
// or the error met reading its parameters), which loaded sources each document path owns and
// when each of those files was last written (or why that could not be read), the documents of
// the compiled design, and the project's folder (canonical; empty where it could not be
// resolved), the one folder the pages' linked pictures are read from.
struct PreparedGraphicsCapture {
  assembly_parts::Compiler compiler;
  std::optional<std::expected<ProjectMetadata, DesignError>> project_metadata;
  std::map<std::string, std::expected<platform::FileTime, platform::IoError>, std::less<>> modified_times;
  std::map<std::string, std::set<std::uint64_t>, std::less<>> owned_documents;
  std::map<std::string, std::string, std::less<>> source_documents;
  std::optional<CapturedCompiledDocuments> compiled_documents;
  std::filesystem::path project_folder;
};

}  // namespace norvex::design::internal::prepared_design
