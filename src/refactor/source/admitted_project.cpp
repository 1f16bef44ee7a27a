/*
 * Reads a board project and what it refers to into one record in memory, or stops at the first
 * rule that is broken. The canonical project folder is settled first, because later references are
 * resolved against it. The listed sheets are then loaded, the document sections walked, and the
 * companions and Harness definitions checked. The sheets must precede the walk, since they yield
 * the Harness names that a Harness entry is compared with. The steps share one Admission, which
 * holds the record, the read limit and the identities of the files read.
 */
#include "refactor/source/admitted_project.hpp"

#include <array>
#include <optional>
#include <set>
#include <utility>

#include "core/file_extension.hpp"
#include "core/unicode_text.hpp"
#include "design/budgets.hpp"
#include "design/sources.hpp"
#include "multiboard/project/input_kind.hpp"
#include "platform/files.hpp"
#include "refactor/source/harness_lock.hpp"
#include "platform/io_error_at.hpp"
#include "sch/components/sheet_symbol_record.hpp"
#include "sch/schdoc/schdoc_reader.hpp"
#include "platform/forward_error.hpp"

namespace norvex::refactor {

namespace fs = std::filesystem;

namespace {

constexpr std::int64_t kDeviceSheetSymbol = 1;

// Only the last extension is exchanged: sub/b.SchDoc with ".Harness" gives sub/b.Harness.
std::string replaced_extension(const fs::path& path, std::string_view extension) {
  fs::path out = path;
  out.replace_extension(std::string(extension));
  return out.native();
}

bool has_device_sheet_symbol(const sch::schdoc::SchDocument& document) {
  for (const auto& warehouse : document.warehouses) {
    for (const sch::SchRecord& record : warehouse.records) {
      const auto* symbol = record.get_if<sch::SchRecordVariant::SheetSymbol>();
      if (symbol != nullptr && symbol->symbol_type.value == kDeviceSheetSymbol) return true;
    }
  }
  return false;
}

// One admission under way: the record and the input limit every read is held to.
struct Admission {
  AdmittedProject project;
  std::uint64_t max_input_bytes = 0;
  // The file (device and inode) behind each relative path read so far, so that one file
  // reached under two names inside the project, a hard link or a bind mount, is caught.
  std::set<platform::FileIdentity> read_files;

  // Makes sure that the referenced file's bytes are in local_files and returns its path relative
  // to the project folder, which is the key they are stored under.
  std::expected<fs::path, RefactorError> load_local_file(std::string_view reference) {
    auto relative = resolve_project_source_path(project.project_folder, reference);
    if (!relative) return relative;
    // A repeated reference must return here, before the identity test: the file is already in
    // read_files and would be taken for an alias of itself.
    if (project.local_files.contains(*relative)) return relative;
    const fs::path path = project.project_folder / *relative;
    auto identity = platform::file_identity(path);
    if (!identity) return std::unexpected(RefactorError::from_io_error(platform::io_error_at(path, identity.error())));
    // The path is new but the file is not. With a.SchDoc read and hard.SchDoc a hard link to it,
    // the insertion fails and hard.SchDoc is refused.
    if (!read_files.insert(*identity).second) return refusal_at(path, kAliasedSource);
    auto bytes = read_refactor_source(path, relative->native(), max_input_bytes);
    if (!bytes) return platform::forward_error(bytes);
    project.local_files.emplace(*relative, std::move(*bytes));
    return relative;
  }

  std::expected<void, RefactorError> load_schematic_sources(const design::PrjPcbProject& parsed) {
    for (const design::ProjectDocument* document : design::project_schdoc_documents(parsed)) {
      if (!document->normalized_path) continue;
      const std::string identity(*document->normalized_path);
      // Tested before the path is resolved, so an absolute reference is refused even when it leads
      // into the project folder.
      if (is_absolute_document_reference(identity)) return refusal_at(document->document_path, kAbsoluteReference);
      auto relative = resolve_project_source_path(project.project_folder, identity);
      if (!relative) return platform::forward_error(relative);
      bool seen = false;
      // Resolved paths are compared, not recorded spellings, so a sheet listed twice stays one
      // source under the identity it was first listed with.
      for (const AdmittedSource& source : project.sources) seen = seen || source.path == *relative;
      if (seen) continue;
      if (auto loaded = load_local_file(identity); !loaded) return platform::forward_error(loaded);
      // The parsed sheet serves only the checks below; the record keeps the raw bytes, which a
      // compile reads again.
      auto parsed_sheet = sch::schdoc::parse_schdoc_bytes(project.local_files.at(*relative));
      if (!parsed_sheet) {
        return std::unexpected(RefactorError::upstream_at(project.project_folder / *relative, parsed_sheet.error()));
      }
      if (has_device_sheet_symbol(*parsed_sheet)) return refusal_at(project.project_folder / *relative, kDeviceSheet);
      // A sheet that was read with findings is still admitted, and the findings are kept under its
      // path.
      if (!parsed_sheet->reading_findings.empty()) project.partly_read.emplace(*relative, std::move(parsed_sheet->reading_findings));
      // The name is entered without asking whether such a file exists.
      project.expected_harness_files.insert(replaced_extension(*relative, ".Harness"));
      project.sources.push_back({identity, *relative});
    }
    // Named, as every command names a project that gives it nothing to read.
    if (project.sources.empty()) return refusal_at(project.project_path, kNoSchematicSources);
    return {};
  }

  std::expected<void, RefactorError> check_harness_entry(const std::string& reference) {
    const fs::path joined = project.project_folder / fs::path(reference);
    if (!joined.has_parent_path()) return refusal_at(joined, kSourceNoFolder);
    // Only the folder is made canonical, so the entry is judged by its name and the Harness file
    // itself need not exist.
    auto parent = platform::canonical_path(joined.parent_path());
    if (!parent) return std::unexpected(RefactorError::from_io_error(platform::io_error_at(joined.parent_path(), parent.error())));
    if (!joined.has_filename()) return refusal_at(joined, kSourceNoFilename);
    auto relative = project_local_relative_path(project.project_folder, *parent / joined.filename());
    if (!relative) return platform::forward_error(relative);
    for (const fs::path& expected : project.expected_harness_files) {
      // Case is ignored, so an entry sub\B.HARNESS matches the name derived from sub/b.SchDoc.
      if (same_path_ignore_case(relative->native(), expected.native())) return {};
    }
    return refusal_at(joined, kCustomHarness);
  }

  std::expected<void, RefactorError> load_dependency(const std::string& reference) {
    auto resolved = qualify_declared_dependency(project.project_folder, reference);
    if (!resolved) return platform::forward_error(resolved);
    auto status = platform::status_following_links(*resolved);
    if (!status || !status->is_regular) {
      // A missing dependency does not refuse the project. It is recorded by its resolved path, so
      // that the recheck can notice when a file appears there.
      project.unprocessed_dependencies.insert(*resolved);
      return {};
    }
    // A failure here is no error: it only tells that the file lies outside the project folder and
    // belongs with the shared dependencies.
    auto relative = project_local_relative_path(project.project_folder, *resolved);
    auto bytes = read_refactor_source(*resolved, relative ? relative->native() : resolved->native(), max_input_bytes);
    if (!bytes) return platform::forward_error(bytes);
    if (relative) {
      project.local_files.insert_or_assign(*relative, std::move(*bytes));
    } else {
      project.shared_dependencies.insert_or_assign(*resolved, std::move(*bytes));
    }
    return {};
  }

  std::expected<void, RefactorError> walk_document(const design::ProjectDocument& document) {
    // Asked before the empty path, so a device-sheet section is refused even if it names no
    // document.
    if (document.is_device_sheet) return refusal_at(project.project_folder / forward_slashes(document.document_path), kDeviceSheet);
    if (document.document_path.empty()) return {};  // a section without a document names nothing
    const std::string path = forward_slashes(document.document_path);
    // The test runs on the path with forward slashes, but the refusal shows the spelling that the
    // project file holds.
    if (is_absolute_document_reference(path)) return refusal_at(document.document_path, kAbsoluteReference);
    if (core::has_extension_ignore_case(path, "SchDoc")) {
      // A sheet that load_schematic_sources has read is found in local_files and is not read
      // again.
      auto loaded = load_local_file(path);
      if (!loaded) return platform::forward_error(loaded);
      return {};
    }
    if (core::has_extension_ignore_case(path, "Harness")) return check_harness_entry(path);
    return load_dependency(path);
  }

  std::expected<void, RefactorError> load_companions() {
    for (const std::string_view extension : {"PrjPcbStructure", "Annotation"}) {
      // Board.PrjPcb gives Board.PrjPcbStructure and Board.Annotation, both beside the project
      // file.
      const std::string name = replaced_extension(project.project_file_name, "." + std::string(extension));
      if (!platform::status_following_links(project.project_folder / name)) {
        // The absence is recorded too, since a companion created later changes what a compile
        // would be given.
        project.absent_companions.insert(name);
        continue;
      }
      // Companions take the same way as sheets, so a folder or a second name of a file already
      // read is refused here as well.
      auto relative = load_local_file(name);
      if (!relative) return platform::forward_error(relative);
      project.companions.emplace(std::string(extension), *relative);
    }
    return {};
  }
};

}  // namespace

std::expected<std::string, RefactorError> read_refactor_source(const fs::path& path, std::string_view shown,
                                                               std::uint64_t max_input_bytes) {
  auto read = platform::read_file_at_most(path, max_input_bytes);
  if (!read) return std::unexpected(RefactorError::from_io_error(platform::io_error_at(path, read.error())));
  if (read->exceeded) {
    std::string message(kSourceTooLarge);
    // The message must hold "{}", or replace() would throw for a position past its end. The name
    // may not be UTF-8 and is made printable first.
    message.replace(message.find("{}"), 2, core::utf8_lossy(shown));
    return std::unexpected(RefactorError::rejected(message));
  }
  return std::move(read->bytes);
}

namespace {

// The admission's steps on `admission`, which keeps what they found also when one refuses.
std::expected<void, RefactorError> run_admission(Admission& admission, const fs::path& project_path) {
  auto canonical = platform::canonical_path(project_path);
  if (!canonical) return std::unexpected(RefactorError::from_io_error(platform::io_error_at(project_path, canonical.error())));
  if (multiboard::project::input_kind(*canonical) != multiboard::project::InputKind::BoardProject) {
    return refusal_at(*canonical, kNotOnePrjPcb);
  }
  // The parent of the root folder is the root itself, so the second test catches a path that has
  // no folder above it.
  if (!canonical->has_parent_path() || canonical->parent_path() == *canonical) return refusal_at(*canonical, kNoProjectFolder);
  const std::string file_name = canonical->filename().native();
  if (file_name.empty() || !core::is_valid_utf8(file_name)) return refusal_at(*canonical, kProjectNameNotText);

  const std::uint64_t max_input_bytes = admission.max_input_bytes;
  AdmittedProject& project = admission.project;
  project.project_path = *canonical;
  project.project_folder = canonical->parent_path();
  project.project_file_name = file_name;
  auto bytes = read_refactor_source(*canonical, file_name, max_input_bytes);
  if (!bytes) return platform::forward_error(bytes);
  auto parsed = design::parse_project_file(*bytes, file_name, design::DesignLimits{});
  if (!parsed) return std::unexpected(RefactorError::upstream(parsed.error()));
  // The bytes are moved into the record only now, because parsing needed them.
  project.local_files.emplace(file_name, std::move(*bytes));
  // The project file is not read through load_local_file, so its identity is entered here; a sheet
  // or companion that is another name for it is then refused.
  if (auto identity = platform::file_identity(*canonical)) admission.read_files.insert(*identity);

  design::LoaderDiagnostics unusable;
  design::LoaderUsage usage{UINT64_MAX, 0};
  // Sections that name no usable file do not refuse the project; they end up as warnings in the
  // record.
  if (auto reported = design::report_unusable_documents(*parsed, {}, unusable, usage); !reported) {
    return std::unexpected(RefactorError::upstream(reported.error()));
  }
  project.unusable_documents = design::source_loss_warnings(std::move(unusable).finish().diagnostics);
  if (auto loaded = admission.load_schematic_sources(*parsed); !loaded) return platform::forward_error(loaded);
  for (const auto* list : {&parsed->numbered_documents, &parsed->documents}) {
    for (const design::ProjectDocument& document : *list) {
      if (auto walked = admission.walk_document(document); !walked) return platform::forward_error(walked);
    }
  }
  if (auto companions = admission.load_companions(); !companions) return platform::forward_error(companions);
  // Comes last because it needs the complete set of Harness names that the sheets gave.
  return check_harness_definitions_unlocked(project, max_input_bytes);
}

}  // namespace

std::expected<AdmittedProject, RefactorError> admit_project_sources(const fs::path& project_path,
                                                                    std::uint64_t max_input_bytes,
                                                                    AdmittedProject* found_before_refusal) {
  Admission admission;
  admission.max_input_bytes = max_input_bytes;
  auto admitted = run_admission(admission, project_path);
  if (!admitted) {
    // Written only on a refusal, with whatever the steps had gathered up to then; on success the
    // caller's object is left untouched.
    if (found_before_refusal != nullptr) *found_before_refusal = std::move(admission.project);
    return platform::forward_error(admitted);
  }
  return std::move(admission.project);
}

}  // namespace norvex::refactor
