#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/checked_arithmetic.hpp"
#include "core/special_members.hpp"
#include "design/annotation/annotation_file.hpp"
#include "design/design_diagnostic.hpp"
#include "design/project/design_limits.hpp"
#include "design/project/prjpcb.hpp"
#include "design/project/project_options.hpp"
#include "design/project/saved_structure.hpp"
#include "design/source/source_ignore.hpp"
#include "sch/schdoc/schdoc_document.hpp"
#include "sch/storage/auxiliary_stream.hpp"

namespace norvex::design::source {

// The identities of the project's documents, other than its schematic documents, that name
// nothing on disk a design can use. A load tells the folders only: the boards are told by the
// commands that read them, beside the board rows of their products.
struct UnusableDocuments {
  std::vector<std::string> folders;         // whose paths name a folder
  std::vector<std::string> missing_boards;  // board documents whose paths name no file
};

// The sources of one design held in memory: schematic documents by source identity, and the
// project file with its two companion files, all optional.
struct DesignSourceBundle {
  std::vector<std::pair<std::string, std::string>> sources;  // (identity, bytes), caller's order
  std::optional<std::string> project_identity;
  std::optional<std::string> project_bytes;
  std::optional<std::string> saved_structure_bytes;
  std::optional<std::string> annotation_bytes;
  // Whether the sheets' pictures are inflated: only a road that draws the sheets shows them, so
  // every other road leaves them compressed in the sheets' streams.
  sch::RowBodies pictures = sch::RowBodies::Skipped;
  // The identities of the project's documents, other than its schematic documents, that name a
  // folder on disk: found by the loader that reads the files, told as the bundle is loaded.
  std::vector<std::string> folder_documents;
};

// One loaded schematic document with what its admission set aside.
struct LoadedSchematicSource {
  std::string source_identity;
  sch::schdoc::SchDocument document;
  SourceIgnore source_ignore;
};

// The loader's running count of the text it creates for a design; it saturates and is only
// compared with its limit by the compiler.
struct LoaderUsage {
  std::uint64_t limit = 0;
  std::uint64_t used = 0;

  void add(std::uint64_t bytes) { used = core::add_wraps(used, bytes, &used) ? UINT64_MAX : used; }
};

// The documents' reading totals summed over the loaded sources, each saturating.
struct LoadedSourceCounts {
  std::uint64_t framed_records = 0;
  std::uint64_t field_pairs = 0;
  std::uint64_t storage_row_bytes = 0;
  std::uint64_t document_records = 0;
  bool operator==(const LoadedSourceCounts&) const = default;
};

// What the loaders hand to the compiler. Document lists hold positions in `schematic_sources`.
struct LoadedDesign {
  std::optional<std::size_t> top_level_document;
  std::vector<LoadedSchematicSource> schematic_sources;
  std::vector<std::size_t> referenced_documents;
  std::vector<std::size_t> referenced_document_copy;
  std::vector<std::size_t> saved_structure_order;
  std::vector<std::size_t> compile_order;
  std::vector<DesignDiagnostic> diagnostics;
  std::optional<project::PrjPcbProject> project;
  std::optional<project::SavedStructure> saved_structure;
  std::optional<annotation::AnnotationFile> annotation_state;
  std::optional<project::RawProjectOptions> raw_options;
  project::DesignLimits limits;
  std::uint64_t diagnostic_bytes = 0;
  std::uint64_t generated_string_bytes = 0;
  LoadedSourceCounts source_counts;
  // The hierarchy mode the compile runs with: the project's own value when it gives one other
  // than 0, which may be a value no mode has; else 1, 2 or 3 as the documents suggest.
  std::uint32_t effective_hierarchy_mode = 0;

  // Defined once in loaded_design.cpp: the design is destroyed and moved in many sources.
  LoadedDesign() = default;
  NORVEX_DECLARE_MOVE_ONLY(LoadedDesign);
};

// One loaded source as later stages read it.
struct SourceView {
  const std::string* source_identity = nullptr;
  const sch::schdoc::SchDocument* document = nullptr;
  const SourceIgnore* source_ignore = nullptr;
};

}  // namespace norvex::design::source
