/*
 * Turns a project or sheet path under a root folder into a loaded design by gathering files into a
 * source bundle for the bundle loaders. Paths are normalized to source identities before any read,
 * and document paths are resolved against the project's identity. A project load parses the
 * project file, reads its sheets and companion files, then validates the bundle and hands it on.
 * Files that are not there are mostly skipped, while failed reads and exceeded limits end the load
 * with an error. Separate helpers report the skipped documents, parse the project alone or list
 * document paths.
 */
#include "design/internal/source/native_loader.hpp"

#include <limits>
#include <unordered_set>

#include "platform/fallible_alloc.hpp"
#include "design/internal/budget.hpp"
#include "design/internal/project/project_documents.hpp"
#include "design/internal/source/loader.hpp"
#include "design/internal/source/loader_diagnostics.hpp"
#include "design/internal/source/source_bundle.hpp"
#include "design/source_names.hpp"
#include "platform/files.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::source {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kNativeIoPhase = "native_io";

// The one cap, limits.project_bytes, serves both the project file and each companion file; sheets
// are read without passing through here.
DesignResult<std::string> read_project_bytes(const fs::path& root, std::string_view identity,
                                             const project::DesignLimits& limits) {
  return read_design_source(root, identity, limits.project_bytes, "project_bytes");
}

// Every native load checks its limits before it reads the path it was given.
DesignResult<std::string> checked_source_identity(std::string_view path, const project::DesignLimits& limits) {
  // The limits come first, so a call with both bad limits and a bad path reports the limits.
  auto valid = project::validate_design_limits(limits);
  if (!valid) return platform::forward_error(valid);
  return project::normalize_source_identity(path);
}

// The identities of the project's documents, other than its schematic documents, whose path
// names a folder under the root (no document of any kind, so possibly a sheet whose path lost its
// file name), and of its board documents whose path names no file under it.
DesignResult<UnusableDocuments> unusable_documents(const fs::path& root, const project::PrjPcbProject& project) {
  UnusableDocuments unusable;
  for (const project::ProjectDocument& document : project.documents) {
    // Schematic documents are left out because both callers deal with them in their own loops. A
    // document without a normalized path gives nothing to look up.
    if (!document.normalized_path || project::document_has_extension(document, "schdoc")) continue;
    std::string identity = resolve_project_document(project.source_identity, *document.normalized_path);
    bool folder = false;
    bool file = false;
    // When the path cannot be resolved or its status cannot be read, both flags stay false. A
    // board then counts as missing, while a document of another kind is left out of both lists.
    if (const auto canonical = platform::canonical_path(root / fs::path(identity))) {
      if (const auto status = platform::status_of_link(*canonical)) {
        folder = status->is_directory;
        file = status->is_regular;
      }
    }
    std::vector<std::string>* list = nullptr;
    // The folder test goes first and covers every kind, so a PcbDoc entry whose path turns out to
    // be a directory lands in folders and not in missing_boards.
    if (folder) {
      list = &unusable.folders;
    } else if (!file && project::document_has_extension(document, "pcbdoc")) {
      list = &unusable.missing_boards;
    }
    if (list == nullptr) continue;
    if (auto room = push_item(*list, std::move(identity), kNativeIoPhase, "unusable_documents"); !room) {
      return platform::forward_error(room);
    }
  }
  return unusable;
}

}  // namespace

// An empty path or one that is no directory gives InvalidSourceBundle; a path that cannot be
// resolved gives Io with the platform's own error. The directory test is made on the canonical
// path, which is also what the caller gets back.
DesignResult<fs::path> canonicalize_project_root(const fs::path& root) {
  if (root.empty()) {
    return std::unexpected(
        DesignError{DesignError::InvalidSourceBundle{"project_root", "native project root must be explicit"}});
  }
  auto canonical = platform::canonical_path(root);
  if (!canonical) {
    return std::unexpected(DesignError{DesignError::Io{"canonicalize project root", root.string(), canonical.error()}});
  }
  const auto status = platform::status_of_link(*canonical);
  if (!status || !status->is_directory) {
    return std::unexpected(
        DesignError{DesignError::InvalidSourceBundle{"project_root", "native project root must be a directory"}});
  }
  return *canonical;
}

// Every failure folds into nullopt: a path that does not resolve, a status that cannot be read, or
// something other than a regular file. Callers can only learn that no usable file was found, not
// why.
std::optional<fs::path> canonical_file_under_root(const fs::path& root, std::string_view identity) {
  auto canonical = platform::canonical_path(root / fs::path(identity));
  if (!canonical) return std::nullopt;
  const auto status = platform::status_of_link(*canonical);
  if (!status || !status->is_regular) return std::nullopt;
  return *canonical;
}

DesignResult<std::optional<std::string>> read_optional_companion(const fs::path& root, std::string_view identity,
                                                                 const project::DesignLimits& limits) {
  // Looking before reading separates two outcomes: a companion that is not there is a success
  // holding nullopt, while one that is there but is too large or fails to read is an error.
  if (!canonical_file_under_root(root, identity)) return std::nullopt;
  auto bytes = read_project_bytes(root, identity, limits);
  if (!bytes) return platform::forward_error(bytes);
  return std::move(*bytes);
}

// The text built from the project's identity is normalized like a path from a caller, so this can
// fail too.
DesignResult<std::string> companion_file_identity(std::string_view project_identity, std::string_view extension) {
  return project::normalize_source_identity(companion_file_text(project_identity, extension));
}

DesignResult<LoadedDesign> load_native_project(const fs::path& root, std::string_view project_path,
                                               const project::DesignLimits& limits, sch::RowBodies pictures,
                                               sch::schdoc::SharedStorageRows* shared_storage) {
  auto identity = checked_source_identity(project_path, limits);
  if (!identity) return platform::forward_error(identity);
  auto project_bytes = read_project_bytes(root, *identity, limits);
  if (!project_bytes) return platform::forward_error(project_bytes);
  auto project = project::parse_project_file(*project_bytes, *identity, limits);
  if (!project) return platform::forward_error(project);

  std::vector<std::pair<std::string, std::string>> sources;
  // Two checks keep a sheet from being read twice. keys holds lowercased identities, so
  // "Main.SchDoc" followed by "main.SCHDOC" tries only the first spelling. taken catches different
  // identities that lead to one file, for example through a link.
  std::unordered_set<std::string> keys;
  std::unordered_set<std::string> taken;  // canonical paths already read
  for (const project::ProjectDocument* document : project::project_schdoc_documents(*project)) {
    std::string document_identity = resolve_project_document(*identity, *document->normalized_path);
    // The largest 64-bit value stands in for a limit, so the length of an identity is in effect
    // unbounded here.
    auto key = lowercase_with_limit(document_identity, kNativeIoPhase, "schematic_source_index",
                                    std::numeric_limits<std::uint64_t>::max());
    if (!key) return platform::forward_error(key);
    if (!keys.insert(std::move(*key)).second) continue;
    const std::optional<fs::path> canonical = canonical_file_under_root(root, document_identity);
    // A listed sheet without a regular file does not fail the load at this point;
    // unreadable_document_findings is what names such sheets.
    if (!canonical) continue;
    if (taken.contains(canonical->string())) continue;
    // The documents a project may hold are counted before another one is read.
    if (sources.size() + 1 > limits.schematic_documents) {
      return std::unexpected(limit_exceeded(kNativeIoPhase, "schematic_documents", sources.size() + 1, limits.schematic_documents,
                                            document_identity));
    }
    // Unlike the project file, a sheet is read without the project_bytes cap.
    auto bytes = read_design_source(root, document_identity);
    if (!bytes) return platform::forward_error(bytes);
    taken.insert(canonical->string());
    sources.emplace_back(std::move(document_identity), std::move(*bytes));
  }

  auto unusable = unusable_documents(root, *project);
  if (!unusable) return platform::forward_error(unusable);

  std::optional<std::string> companions[2];
  // The order matters: index 0 and index 1 are passed by position to validate_source_bundle below.
  const std::string_view extensions[2] = {"PrjPcbStructure", "Annotation"};
  for (int i = 0; i < 2; ++i) {
    auto companion = companion_file_identity(*identity, extensions[i]);
    if (!companion) return platform::forward_error(companion);
    auto bytes = read_optional_companion(root, *companion, limits);
    if (!bytes) return platform::forward_error(bytes);
    companions[i] = std::move(*bytes);
  }
  auto bundle = validate_source_bundle(*identity, std::move(*project_bytes), std::move(sources), std::move(companions[0]),
                                       std::move(companions[1]), limits);
  if (!bundle) return platform::forward_error(bundle);
  // These are set after validation because validate_source_bundle does not take them.
  // shared_storage is a plain pointer that may be null; the caller owns its target and must keep
  // it alive while the load runs.
  bundle->pictures = pictures;
  bundle->shared_storage = shared_storage;
  // Only the folders travel with the bundle. The missing boards are reported by
  // unreadable_document_findings, which passes both lists on.
  bundle->folder_documents = std::move(unusable->folders);
  if (auto again = project::validate_design_limits(limits); !again) return platform::forward_error(again);
  return load_project_from_bundle(std::move(*bundle), std::move(*project), limits);
}

// Loads one sheet without a project: the bundle gets no project identity, project bytes or
// companions, and its single source is the sheet itself.
DesignResult<LoadedDesign> load_native_schematics(const fs::path& root, std::string_view schdoc_path,
                                                  const project::DesignLimits& limits, sch::RowBodies pictures,
                                                  sch::schdoc::SharedStorageRows* shared_storage) {
  auto identity = checked_source_identity(schdoc_path, limits);
  if (!identity) return platform::forward_error(identity);
  auto bytes = read_design_source(root, *identity);
  if (!bytes) return platform::forward_error(bytes);
  std::vector<std::pair<std::string, std::string>> sources;
  sources.emplace_back(std::move(*identity), std::move(*bytes));
  auto bundle = validate_source_bundle(std::nullopt, std::nullopt, std::move(sources), std::nullopt, std::nullopt, limits);
  if (!bundle) return platform::forward_error(bundle);
  bundle->pictures = pictures;
  bundle->shared_storage = shared_storage;
  return load_standalone_source(std::move(*bundle), limits);
}

// Stricter than load_native_project, which it calls first: a sheet noted there only as an
// unreadable-schematic diagnostic becomes an error here, and so does a project with neither a
// sheet nor a board to read.
DesignResult<LoadedDesign> load_native_project_whole(const fs::path& root, std::string_view project_path,
                                                     const project::DesignLimits& limits, sch::RowBodies pictures,
                                                     sch::schdoc::SharedStorageRows* shared_storage) {
  auto loaded = load_native_project(root, project_path, limits, pictures, shared_storage);
  if (!loaded) return loaded;
  for (const DesignDiagnostic& diagnostic : loaded->diagnostics) {
    // A diagnostic without a source id names no file to read again. If the sheet loads on its own
    // after all, the loop goes on and the first result is kept, diagnostics included.
    if (diagnostic.code != kUnreadableProjectSchematic || !diagnostic.source_id) continue;
    // The load dropped the reader's error; reading the sheet alone gives it back.
    auto alone = load_native_schematics(root, *diagnostic.source_id, limits, pictures);
    if (!alone) return platform::forward_error(alone);
  }
  // A project that names nothing a command can read would give an empty product that looks
  // like a design without parts; it is refused instead, naming the project.
  if (loaded->schematic_sources.empty()) {
    const project::PrjPcbProject& project = *loaded->project;
    auto boards = resolve_native_documents(root, project, project::project_pcb_documents(project));
    if (!boards) return platform::forward_error(boards);
    if (boards->empty()) {
      // A file counts as empty only when parsing left neither preamble lines nor sections;
      // otherwise the message blames the documents it names.
      const bool empty = project.preamble_lines.empty() && project.sections.empty();
      return std::unexpected(DesignError{DesignError::ProjectParse{
          project.source_identity,
          empty ? "project file is empty" : "project names no readable schematic or board document"}});
    }
  }
  return loaded;
}

// Works from the parsed project and file lookups alone, without reading any sheet. Sheets that
// resolve to no file are pushed first, then the folders and missing boards.
DesignResult<std::vector<DesignDiagnostic>> unreadable_document_findings(const fs::path& root,
                                                                        const project::PrjPcbProject& project) {
  LoaderDiagnostics findings;
  LoaderUsage usage{UINT64_MAX, 0};
  for (const project::ProjectDocument* document : project::project_schdoc_documents(project)) {
    const std::string identity = resolve_project_document(project.source_identity, *document->normalized_path);
    if (canonical_file_under_root(root, identity)) continue;
    if (auto ok = findings.push(DiagnosticSeverity::Error, kUnresolvedProjectSchematic, identity, usage); !ok) {
      return platform::forward_error(ok);
    }
  }
  auto unusable = unusable_documents(root, project);
  if (!unusable) return platform::forward_error(unusable);
  if (auto ok = report_unusable_documents(project, *unusable, findings, usage); !ok) return platform::forward_error(ok);
  return std::move(findings).finish().diagnostics;
}

// Takes the same first steps as load_native_project but stops at the parsed project, so no sheet
// or companion is touched.
DesignResult<project::PrjPcbProject> read_project_file_at_root(const fs::path& root, std::string_view project_path,
                                                               const project::DesignLimits& limits) {
  auto identity = checked_source_identity(project_path, limits);
  if (!identity) return platform::forward_error(identity);
  auto bytes = read_project_bytes(root, *identity, limits);
  if (!bytes) return platform::forward_error(bytes);
  return project::parse_project_file(*bytes, *identity, limits);
}

// The result keeps the order of documents but not their positions, since entries without a path or
// a file are dropped. Of three documents with the second missing, two paths come back and paths[1]
// belongs to the third. Repeats are kept, and the pointers must not be null.
DesignResult<std::vector<fs::path>> resolve_native_documents(const fs::path& root, const project::PrjPcbProject& project,
                                                             std::vector<const project::ProjectDocument*> documents) {
  if (!project.source_identity) {
    return std::unexpected(DesignError{DesignError::InvalidSourceBundle{
        "project_source", "native document resolution requires a project source identity"}});
  }
  std::vector<fs::path> paths;
  // Room for every document is reserved up front, so running out of memory comes back as an error
  // here and push_back below never has to grow the vector.
  if (auto room = reserve_items(paths, documents.size(), kNativeIoPhase, "schematic_documents"); !room) {
    return platform::forward_error(room);
  }
  for (const project::ProjectDocument* document : documents) {
    if (!document->normalized_path) continue;
    if (auto canonical = canonical_file_under_root(root, resolve_project_document(project.source_identity,
                                                                                  *document->normalized_path))) {
      paths.push_back(std::move(*canonical));
    }
  }
  return paths;
}

}  // namespace norvex::design::internal::source
