/*
 * Reads a PrjMbd and the files its visible members lead to into one in-memory snapshot, the
 * AdmittedSystem. Members are admitted one by one, then the files of the child projects are folded
 * into the same path-to-bytes map, in which a path can have only one content. Paths that are
 * absent are remembered too, because their later appearance counts as a change. The staging root
 * is computed once all paths are known, and a final rereading compares the snapshot with the disk.
 * The first refusal or read error ends the admission, and no partial system is returned.
 */
#include "refactor/system/system_admission.hpp"

#include <fmt/format.h>

#include <vector>

#include "core/checked_reserve.hpp"
#include "multiboard/prjmbd/prjmbd_project.hpp"
#include "multiboard/project/input_kind.hpp"
#include "platform/files.hpp"
#include "platform/forward_error.hpp"
#include "refactor/source/harness_project.hpp"
#include "refactor/source/path_rules.hpp"
#include "refactor/source/preflight_recheck.hpp"
#include "refactor/source/staging_root.hpp"
#include "platform/io_error_at.hpp"

namespace norvex::refactor::system {

namespace fs = std::filesystem;
namespace pm = multiboard::prjmbd;

namespace {

// Kinds whose file may be missing without a refusal. admit_member asks this only for a missing or
// skipped member; one that was found is read and recorded like any other source.
bool is_unprocessed_kind(pm::PrjMbdMemberKind kind) {
  return kind == pm::PrjMbdMemberKind::assembly || kind == pm::PrjMbdMemberKind::bom ||
         kind == pm::PrjMbdMemberKind::library || kind == pm::PrjMbdMemberKind::other;
}

// Either outcome is recorded: an existing file becomes a source with its bytes, an absent one goes
// into unprocessed_dependencies, where the final check refuses it if it has since appeared. The
// path is qualified before the disk is touched.
std::expected<void, RefactorError> add_unprocessed_if_absent(AdmittedSystem& system, const fs::path& path) {
  if (auto qualified = qualify_dependency_path(path); !qualified) return qualified;
  auto exists = path_exists(path);
  if (!exists) return std::unexpected(RefactorError::from_io_error(platform::io_error_at(path, exists.error())));
  if (!*exists) {
    system.unprocessed_dependencies.insert(path);
    return {};
  }
  auto bytes = read_refactor_source(path, path.string(), system.max_input_bytes);
  if (!bytes) return platform::forward_error(bytes);
  return record_source_bytes(system.sources, path, std::move(*bytes));
}

// Refusals that need only the declaration (an absolute path, a nested project) come before the
// probe result is looked at. A member enters system.members only once its path is settled.
std::expected<void, RefactorError> admit_member(AdmittedSystem& system, const pm::PrjMbdMember& member,
                                                const fs::path& folder) {
  // A member is refused by the path it declares, as written, or as it leads from the folder.
  if (member.path_kind != pm::MemberPathKind::relative) return refusal_at(member.document_path, kAbsoluteMember);
  // Slashes are converted first because on a host where a backslash is an ordinary character, ".."
  // would not be seen as a step up. From /w/System, "..\Boards\Power.PrjPcb" becomes
  // /w/Boards/Power.PrjPcb.
  const fs::path normalized = normalize_path_lexically(folder / forward_slashes(member.document_path));
  if (member.kind == pm::PrjMbdMemberKind::multiboard_project) return refusal_at(normalized, kNestedProject);
  // The reader keeps the path it probed also for a member it did not find.
  const bool found = member.resolution == pm::MemberResolution::exact ||
                     member.resolution == pm::MemberResolution::case_insensitive;
  // There is no resolved path to use here, so a tolerated member is recorded under its normalized
  // declared path. Any other kind, such as a board project or the system document, is refused.
  if (member.resolution == pm::MemberResolution::missing || member.resolution == pm::MemberResolution::skipped) {
    if (is_unprocessed_kind(member.kind)) {
      if (auto qualified = qualify_dependency_path(normalized); !qualified) return qualified;
      system.members.insert_or_assign(member.section, normalized);
      system.unprocessed_dependencies.insert(normalized);
      return {};
    }
    return refusal(fmt::format(fmt::runtime(kMemberMissing), normalized.string()));
  }
  // Catches any remaining resolution state, and a found member without a path, before
  // resolved_path is dereferenced below.
  if (!found || !member.resolved_path) return refusal_at(normalized, kMemberUnresolved);
  auto path = canonical_host_path(fs::path(*member.resolved_path));
  if (!path) return platform::forward_error(path);
  // On this host two spellings are two files: only the exact canonical spelling is the member.
  if (!same_host_path(normalized, *path)) return refusal_at(normalized, kAliasedMember);
  // If a section name occurs twice, the later member replaces the earlier path.
  system.members.insert_or_assign(member.section, *path);
  switch (member.kind) {
    case pm::PrjMbdMemberKind::harness_project: {
      // A harness project brings a set of files of its own. They go through record_source_bytes
      // because another member may already have recorded the same file.
      auto harness = read_harness_project_dependencies(*path, system.max_input_bytes);
      if (!harness) return platform::forward_error(harness);
      for (auto& [file, bytes] : harness->files) {
        if (auto recorded = record_source_bytes(system.sources, file, std::move(bytes)); !recorded) return recorded;
      }
      system.unprocessed_dependencies.merge(harness->unprocessed_dependencies);
      return {};
    }
    case pm::PrjMbdMemberKind::board_project: {
      // A project named by two members is read once. The second member still has its entry in
      // system.members, which was made above.
      if (system.child_projects.contains(*path)) return {};
      auto child = admit_project_sources(*path, system.max_input_bytes);
      if (!child) return platform::forward_error(child);
      system.child_projects.emplace(*path, std::move(*child));
      return {};
    }
    // Everything else that was found, the system document included, is kept as plain bytes.
    default: {
      auto bytes = read_refactor_source(*path, path->string(), system.max_input_bytes);
      if (!bytes) return platform::forward_error(bytes);
      return record_source_bytes(system.sources, *path, std::move(*bytes));
    }
  }
}

}  // namespace

// Keeps the rule of one content per path. A file reached twice, say a library shared by two
// boards, is accepted when the bytes are equal. Different bytes are refused, since neither reading
// could be preferred, and the first entry is never overwritten.
std::expected<void, RefactorError> record_source_bytes(AdmittedFiles& sources, fs::path path, std::string bytes) {
  const auto found = sources.find(path);
  if (found != sources.end()) {
    if (found->second != bytes) return refusal_at(path, kConflictingBytes);
    return {};
  }
  sources.emplace(std::move(path), std::move(bytes));
  return {};
}

std::expected<AdmittedSystem, RefactorError> admit_system_project(const fs::path& project, std::uint64_t max_input_bytes) {
  AdmittedSystem system;
  // Set before any member is admitted, because the helpers take their read limit from the system.
  system.max_input_bytes = max_input_bytes;
  auto project_path = canonical_host_path(project);
  if (!project_path) return platform::forward_error(project_path);
  if (multiboard::project::input_kind(*project_path) != multiboard::project::InputKind::System) {
    return refusal_at(*project_path, kRequiresPrjMbd);
  }
  auto parsed = pm::open_prjmbd(*project_path);
  if (!parsed) return std::unexpected(RefactorError::from_io_error(parsed.error()));
  auto bytes = read_refactor_source(*project_path, project_path->string(), max_input_bytes);
  if (!bytes) return platform::forward_error(bytes);
  system.project_path = *project_path;
  system.sources.emplace(*project_path, std::move(*bytes));

  // For /w/System/Main.PrjMbd this gives /w/System/Main.PrjMbdStructure. The file is optional, but
  // its presence or absence becomes part of the snapshot.
  fs::path companion = *project_path;
  companion.replace_extension("PrjMbdStructure");
  if (auto added = add_unprocessed_if_absent(system, companion); !added) return platform::forward_error(added);

  bool has_system_document = false;
  for (const pm::PrjMbdMember& member : parsed->members) {
    // A member that is not visible is skipped entirely: it is not read, cannot cause a refusal,
    // and does not count as the system document.
    if (!member.visible) continue;
    if (!project_path->has_parent_path()) return refusal_at(*project_path, kSystemNoFolder);
    if (auto admitted = admit_member(system, member, project_path->parent_path()); !admitted) {
      return platform::forward_error(admitted);
    }
    has_system_document = has_system_document || member.kind == pm::PrjMbdMemberKind::system_design;
  }
  // Checked after the loop because child_projects is filled by it. At least one board project and
  // one visible system document are needed.
  if (system.child_projects.empty() || parsed->members.empty() || !has_system_document) {
    return refusal_at(*project_path, kNoSystemOrChildren);
  }

  // Local files are keyed relative to their project folder and are joined to it here, while shared
  // dependencies already carry their full path. Two boards that hold different bytes for one
  // shared file are refused at this point.
  for (const auto& [path, child] : system.child_projects) {
    for (const auto& [relative, file_bytes] : child.local_files) {
      if (auto recorded = record_source_bytes(system.sources, child.project_folder / relative, file_bytes); !recorded) {
        return platform::forward_error(recorded);
      }
    }
    for (const auto& [shared, file_bytes] : child.shared_dependencies) {
      if (auto recorded = record_source_bytes(system.sources, shared, file_bytes); !recorded) return platform::forward_error(recorded);
    }
    system.unprocessed_dependencies.insert(child.unprocessed_dependencies.begin(), child.unprocessed_dependencies.end());
  }

  // Gathered only after the children are folded in, and with the absent paths included, so that
  // the staging root takes account of every recorded path.
  std::vector<fs::path> paths;
  core::reserve_bounded(paths, system.sources.size() + system.unprocessed_dependencies.size());
  for (const auto& [path, file_bytes] : system.sources) paths.push_back(path);
  paths.insert(paths.end(), system.unprocessed_dependencies.begin(), system.unprocessed_dependencies.end());
  auto root = find_common_root_of_paths(paths);
  if (!root) return platform::forward_error(root);
  system.staging_root = std::move(*root);
  // The files were read one after another, so one may have changed in the meantime. This second
  // reading refuses such a mix before the system is handed out.
  if (auto unchanged = check_system_unchanged_since_preflight(system); !unchanged) return platform::forward_error(unchanged);
  return system;
}

// Changes nothing in the system, so it can be repeated later against the same snapshot. A source
// that has been deleted fails in the read, and one with other bytes is refused by its path.
std::expected<void, RefactorError> check_system_unchanged_since_preflight(const AdmittedSystem& system) {
  for (const auto& [path, bytes] : system.sources) {
    if (auto qualified = qualify_dependency_path(path); !qualified) return qualified;
    auto now = read_refactor_source(path, path.string(), system.max_input_bytes);
    if (!now) return platform::forward_error(now);
    if (*now != bytes) return refusal_at(path, kSystemSourceChanged);
  }
  for (const auto& [path, child] : system.child_projects) {
    if (auto unchanged = check_sources_unchanged_since_preflight(child, system.max_input_bytes); !unchanged) return unchanged;
  }
  for (const fs::path& path : system.unprocessed_dependencies) {
    if (auto qualified = qualify_dependency_path(path); !qualified) return qualified;
    auto exists = path_exists(path);
    if (!exists) return std::unexpected(RefactorError::from_io_error(platform::io_error_at(path, exists.error())));
    // For an absent path, existing is the change: a parts list that was missing at admission and
    // has been written since leads to a refusal here.
    if (*exists) return refusal_at(path, kSystemUnprocessedChanged);
  }
  return {};
}

}  // namespace norvex::refactor::system
