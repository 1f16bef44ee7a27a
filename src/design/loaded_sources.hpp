#pragma once

// The front door of the sources of a design once they are in memory, for the libraries above
// design and for the stages inside it that read them: what it gives is defined and declared here,
// and this door includes nothing of design's stages and nothing of the file system.
//
// Takes: sources already in memory and the design limits. Gives:
// - the loaded design (`LoadedDesign`, its sources `LoadedSchematicSource` and what their
//   admission set aside, `SourceIgnore`), from a bundle of sources (`validate_source_bundle`,
//   `DesignSourceBundle`, `load_project_source`);
// - a load's findings (`LoaderDiagnostics`, `LoaderUsage`, `report_unusable_documents`);
// - which records of a sheet the compile admits (`prepare_source_ignore`);
// - the harness file of a document, regenerated from its connectors (`analyse_schdoc_harnesses`).
// The project file's model is project_file.hpp and the names of sources source_names.hpp, both
// included here; the loads from the files on disk are sources.hpp.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/checked_arithmetic.hpp"
#include "core/special_members.hpp"
#include "design/budgets.hpp"
#include "design/errors.hpp"
#include "design/project_file.hpp"
#include "design/source_names.hpp"
#include "sch/schdoc/schdoc_document.hpp"
#include "sch/schdoc/schdoc_index.hpp"

namespace norvex::sch::schdoc {
class SharedStorageRows;
}  // namespace norvex::sch::schdoc
#include "sch/storage/auxiliary_stream.hpp"

namespace norvex::design::internal::source {

using sch::schdoc::ObjectHandle;

// A set of object handles, asked of nearly every record by every stage of a compile. The
// handles a set holds are nearly always one document's, whose serials the reader gives from 1
// up without gaps, so they are kept as one bit per serial and a lookup is a single load. A
// handle of another document, or one whose serial lies beyond kDenseSerials, is kept in a hash
// set beside the bits. Where a handle is kept depends only on the handle and on the document of
// the first handle kept as a bit, so a handle is looked for in one place only.
class HandleSet {
 public:
  using ObjectHandle = sch::schdoc::ObjectHandle;
  using value_type = ObjectHandle;
  using size_type = std::size_t;

  // The bits are grown to the largest serial held, up to this many (512 KiB of bits).
  static constexpr std::uint64_t kDenseSerials = std::uint64_t{1} << 22;

  HandleSet() = default;
  HandleSet(std::initializer_list<ObjectHandle> handles) {
    for (const ObjectHandle& handle : handles) insert(handle);
  }

  bool contains(const ObjectHandle& handle) const {
    if (held_as_bit(handle)) {
      const std::uint64_t word = handle.serial >> 6;
      return word < bits_.size() && ((bits_[word] >> (handle.serial & 63)) & 1) != 0;
    }
    return !others_.empty() && others_.contains(handle);
  }

  // Adds the handle; true when it was not held yet.
  bool insert(const ObjectHandle& handle) {
    if (!has_document_ && handle.serial < kDenseSerials) {
      document_ = handle.document_id;
      has_document_ = true;
    }
    if (!held_as_bit(handle)) return others_.insert(handle).second;
    const std::uint64_t word = handle.serial >> 6;
    if (word >= bits_.size()) bits_.resize(std::bit_ceil(static_cast<std::size_t>(word) + 1), 0);
    const std::uint64_t bit = std::uint64_t{1} << (handle.serial & 63);
    if ((bits_[word] & bit) != 0) return false;
    bits_[word] |= bit;
    ++bit_count_;
    return true;
  }

  size_type size() const { return bit_count_ + others_.size(); }
  bool empty() const { return size() == 0; }
  // Room is taken as handles come: their serials, not their number, say how many bits they need.
  void reserve(size_type) {}
  size_type max_size() const { return others_.max_size(); }

 private:
  bool held_as_bit(const ObjectHandle& handle) const {
    return has_document_ && handle.document_id == document_ && handle.serial < kDenseSerials;
  }

  bool has_document_ = false;
  std::uint64_t document_ = 0;
  std::vector<std::uint64_t> bits_;
  size_type bit_count_ = 0;
  std::unordered_set<ObjectHandle, sch::schdoc::ObjectHandleHash> others_;
};

struct BindingCache;          // source_fields.hpp
struct ParameterNameClasses;  // source_ignore.hpp

// The records of a document that take no part in a compile: `ignored` holds every record
// marked IgnoreOnLoad and everything attached below it; `unattached` every parameter named
// after a compiler field (but the one Comment a component keeps) and everything below it.
struct SourceIgnore {
  HandleSet ignored;
  HandleSet unattached;
  // Where the document's components bound under these sets are kept once a stage binds them, so
  // that every later stage reads that binding instead of binding the document again. The sets
  // prepared for a document keep one; any other set binds afresh on each call.
  std::shared_ptr<BindingCache> bindings;
  // The class of each parameter's name, told as the sets were prepared, for the later walks over
  // the same document; without it they read the names.
  std::shared_ptr<const ParameterNameClasses> parameter_names;

  bool excludes(const ObjectHandle& handle) const { return ignored.contains(handle) || unattached.contains(handle); }
};

DesignResult<SourceIgnore> prepare_source_ignore(const sch::schdoc::SchDocument& document,
                                                 const project::DesignLimits& limits);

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
  // Where the inflated pictures are shared with another reader of the same sheets in the run.
  sch::schdoc::SharedStorageRows* shared_storage = nullptr;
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

// The diagnostics of one project load: one per code and source identity (identities compared
// under full lower-casing), in the order raised, with their byte total.
class LoaderDiagnostics {
 public:
  // Adds the diagnostic unless one of the same code and identity is held; its message is the
  // code's prefix, the detail and the identity. Only a failed allocation is an error.
  DesignResult<void> push(DiagnosticSeverity severity, std::string_view code, std::string_view source_identity,
                          LoaderUsage& usage, std::string_view detail = {});

  struct Finished {
    std::vector<DesignDiagnostic> diagnostics;
    std::uint64_t diagnostic_bytes = 0;
  };
  Finished finish() &&;

 private:
  std::vector<DesignDiagnostic> entries_;
  std::vector<std::optional<std::size_t>> previous_;  // the previous entry with the same key hash
  std::unordered_map<std::uint64_t, std::size_t> newest_;
  std::uint64_t bytes_ = 0;
};

// Normalizes every identity of a bundle and refuses an inconsistent one: a project identity
// without project bytes or the reverse, an identity that normalizes to nothing, two identities
// equal under full lower-casing (the project's included), and a bundle beyond the limits on
// entries, documents, project bytes and identity bytes.
DesignResult<DesignSourceBundle> validate_source_bundle(std::optional<std::string> project_identity,
                                                        std::optional<std::string> project_bytes,
                                                        std::vector<std::pair<std::string, std::string>> sources,
                                                        std::optional<std::string> saved_structure_bytes,
                                                        std::optional<std::string> annotation_bytes,
                                                        const project::DesignLimits& limits);

// The documents the project lists that name nothing a load can read, each kind as one
// diagnostic naming them and the project: its "[Document" sections that name no file
// ("project document names no file: Document2, in Board.PrjPcb"), then its documents other than
// schematic documents whose paths name folders, then its board documents that name no file
// (`unusable`, found by the loader that reads the files). Any of the first two may be a sheet the
// design lacks, and the last a board its products lack, so they are told with the sheets that did
// not resolve. The keys a section gives twice are told after the first kind ("project file gives
// a key twice: DocumentPath of [Document1], in Board.PrjPcb").
DesignResult<void> report_unusable_documents(const project::PrjPcbProject& project, const UnusableDocuments& unusable,
                                             LoaderDiagnostics& diagnostics, LoaderUsage& usage);

// Loads a project bundle held in memory: parses its project file first.
DesignResult<LoadedDesign> load_project_source(DesignSourceBundle bundle, const project::DesignLimits& limits);

}  // namespace norvex::design::internal::source

namespace norvex::design::internal::local_aggregate {

// The harness file of one document, as Windows-1252 bytes: one line per harness type the
// document's connectors state, types sorted ignoring case, each "Type=" and the merged entries
// separated by "," (an entry with a nested type as "{name:Type}"), every line ending in CR LF.
// None when the document states no harness type.
DesignResult<std::optional<std::string>> analyse_schdoc_harnesses(const sch::schdoc::SchDocument& document);

}  // namespace norvex::design::internal::local_aggregate

namespace norvex::design {

using internal::local_aggregate::analyse_schdoc_harnesses;
using internal::source::DesignSourceBundle;
using internal::source::load_project_source;
using internal::source::LoadedDesign;
using internal::source::LoadedSchematicSource;
using internal::source::LoaderDiagnostics;
using internal::source::LoaderUsage;
using internal::source::prepare_source_ignore;
using internal::source::report_unusable_documents;
using internal::source::SourceIgnore;
using internal::source::validate_source_bundle;

}  // namespace norvex::design
