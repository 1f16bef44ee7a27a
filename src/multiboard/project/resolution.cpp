/*
 * Finds the board project behind each logical module of a system document. resolve_child_projects
 * builds one ResolutionContext, with the board members indexed by stem and by GUID, and passes it
 * to resolve_module_project for one module after another. The module's source path is tried first,
 * then its name stems; a GUID match is reported but never resolves. For a resolved module that
 * names a board file, check_board_file tests whether that file lies in the child project's folder.
 * Findings go through Recorder into the module's own diagnostics, so one unresolved module does
 * not stop the rest.
 */
#include "multiboard/project/resolution.hpp"

#include <algorithm>
#include <utility>

#include "core/checked_reserve.hpp"
#include "core/unicode_text.hpp"
#include "multiboard/prjmbd/member_path.hpp"
#include "multiboard/project/candidate_matching.hpp"
#include "multiboard/project/opening.hpp"

namespace norvex::multiboard::project {

namespace {

using prjmbd::MemberPathKind;

std::string fold(std::string_view text) { return prjmbd::lower_path_text(text); }

bool blank(std::string_view text) { return core::trim_unicode_white_space(text).empty(); }

// A path without a slash gives an empty folder, which split turns into zero parts.
std::string_view before_last_slash(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
}

std::string_view after_last_slash(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::vector<std::string_view> split(std::string_view path) {
  std::vector<std::string_view> parts;
  // An empty path has no parts rather than one empty part. A project at the top level thus has
  // folder depth 0, and the prefix test in check_board_file passes without comparing a part.
  if (path.empty()) return parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t slash = path.find('/', start);
    parts.push_back(path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return parts;
}

// The stem keys of a board member: its file's and its ProjectName's, case-folded, non-empty.
std::vector<std::string> member_keys(const PrjMbdMember& member) {
  std::vector<std::string> keys;
  const auto add = [&](std::string_view text) {
    std::string key = fold(project_name_stem(text));
    if (!key.empty() && std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(std::move(key));
  };
  add(after_last_slash(member.normalized_path));
  if (member.project_name && !member.project_name->empty()) add(*member.project_name);
  return keys;
}

// Appends a diagnostic to the resolution it refers to. Both fields are references, so context and
// resolution must outlive it, and resolution.module_id must be set before the first call because
// the id is formatted at each call.
struct Recorder {
  const ResolutionContext& context;
  ModuleResolution& resolution;
  void operator()(MultiboardCode code, std::string message, std::optional<std::string> detail) const {
    MultiboardDiagnostic diagnostic;
    diagnostic.message = std::move(message);
    diagnostic.document = context.system_document_name;
    diagnostic.module_id = mbsdoc::format_object_id(resolution.module_id);
    diagnostic.detail = std::move(detail);
    diagnostic.code = code;
    diagnostic.severity = resolve_diagnostic_severity(code, std::nullopt, MultiboardDiagnosticSeverity::error);
    resolution.diagnostics.push_back(std::move(diagnostic));
  }
};

// Requires board_file_name and resolution.resolved to hold values, as both are read unchecked. The
// board path is compared with the folder the module itself names, and what remains below that
// folder is then looked up beside the resolved member. Example: with system folder "sys", source
// "Child/C.PrjPcb" and board "Child/Main.PcbDoc", the folder is "sys/Child" and the remainder
// "Main.PcbDoc"; a member at "boards/C.PrjPcb" then gives "boards/Main.PcbDoc".
void check_board_file(const ResolutionContext& context, const mbsdoc::ExternalSource& source, bool source_usable,
                      ModuleResolution& resolution, const Recorder& record) {
  const std::string& board_file = *source.board_file_name;
  const PrjMbdMember& member = *resolution.resolved;
  const NormalizedJoin board = join_member_path(context.system_folder, board_file);
  std::string child_folder;
  MemberPathKind child_kind = member.path_kind;
  if (source_usable) {
    const NormalizedJoin joined = join_member_path(context.system_folder, *source.source_project);
    child_folder = before_last_slash(joined.text);
    child_kind = joined.kind;
  } else {
    // Without a source path the resolved member's own folder and path kind stand in for the child
    // folder.
    child_folder = before_last_slash(member.normalized_path);
  }
  const auto board_parts = split(board.text);
  const auto folder_parts = split(child_folder);
  // The board path needs at least one part more than the folder, its file name. Comparing part by
  // part, not as text, keeps "sys/Child2/x" from passing as inside "sys/Child".
  bool inside = board.kind == child_kind && board_parts.size() > folder_parts.size();
  for (std::size_t i = 0; inside && i < folder_parts.size(); ++i) inside = fold(folder_parts[i]) == fold(board_parts[i]);
  // A matching prefix is not enough: with an empty child folder, "../Main.PcbDoc" has nothing to
  // compare, yet its first part leaves the folder.
  if (inside) inside = board_parts[folder_parts.size()] != "..";
  const auto mismatch = [&](std::string_view reason) {
    record(MultiboardCode::board_file_mismatch,
           "boardFileName " + prjmbd::quote_for_message(board_file) + " does not match the child project folder of " +
               member.section + " (" + std::string(reason) + ")",
           std::string(reason));
  };
  if (!inside) {
    resolution.board_file_in_child_folder = Examined::no;
    mismatch("outside_project_folder");
    return;
  }
  std::string remainder;
  for (std::size_t i = folder_parts.size(); i < board_parts.size(); ++i) {
    if (!remainder.empty()) remainder.push_back('/');
    remainder.append(board_parts[i]);
  }
  // The remainder is joined to the member's folder in the project, which differs from the folder
  // the module names if the member was found by its stem.
  const std::string_view member_folder = before_last_slash(member.normalized_path);
  resolution.board_file_path =
      prjmbd::normalize_member_path(member_folder.empty() ? remainder : std::string(member_folder) + "/" + remainder).text;
  resolution.board_file_in_child_folder = Examined::yes;
  // Without a resolved member path or a probe the disk cannot be asked; the folder answer stands
  // and the two disk fields stay untouched.
  if (!member.resolved_path || context.probe == nullptr) return;
  const std::string& disk = *member.resolved_path;
  const std::size_t slash = disk.rfind('/');
  const std::string parent = slash == std::string::npos ? disk : disk.substr(0, slash == 0 ? 1 : slash);
  const prjmbd::MemberOnDisk found =
      prjmbd::find_file_ignoring_case(prjmbd::join_platform_path(parent, remainder), *context.probe);
  resolution.board_file_disk_state = found.resolution;
  const bool present = prjmbd::presence_of(found.resolution) == prjmbd::MemberPresence::present;
  resolution.board_file_on_disk = present ? Examined::yes : Examined::no;
  // A missing file is reported with the same code as one outside the folder, told apart by the
  // detail text. board_file_in_child_folder stays yes.
  if (!present) mismatch("missing");
}

}  // namespace

// Joins a relative path to base and normalizes the result. A path of another kind ignores base and
// keeps its kind, so a caller can still tell an empty or absolute source from a relative one. The
// relative part is normalized before the join to learn its kind, and the whole again after it,
// since its leading ".." parts may now cancel folders of base.
NormalizedJoin join_member_path(std::string_view base, std::string_view relative) {
  const prjmbd::NormalizedMemberPath normalized = prjmbd::normalize_member_path(relative);
  if (normalized.kind != MemberPathKind::relative || base.empty()) return {normalized.text, normalized.kind};
  const prjmbd::NormalizedMemberPath joined = prjmbd::normalize_member_path(std::string(base) + "/" + normalized.text);
  return {joined.text, MemberPathKind::relative};
}

std::string join_member_names(std::span<const PrjMbdMember> members) {
  std::string text;
  for (const PrjMbdMember& member : members) {
    if (!text.empty()) text.append(", ");
    text.append(member.section);
  }
  return text;
}

// Gathers once what resolving needs for every module. The context keeps pointers to project, its
// members and probe, so these must outlive it and the member list must not change meanwhile.
ResolutionContext resolution_context(const prjmbd::PrjMbdProject& project, const PrjMbdMember& system_member,
                                     const prjmbd::FileProbe& probe) {
  ResolutionContext context;
  context.project = &project;
  context.probe = &probe;
  context.board_members = prjmbd::board_project_members(project);
  for (std::size_t i = 0; i < context.board_members.size(); ++i) {
    const PrjMbdMember& member = *context.board_members[i];
    // The indexes hold positions in board_members, not members. Several members may share a key,
    // and their positions stand in ascending order.
    for (std::string& key : member_keys(member)) context.by_stem_key[std::move(key)].push_back(i);
    if (member.managed_project_guid) context.by_guid[fold(*member.managed_project_guid)].push_back(i);
  }
  const bool relative = system_member.path_kind == MemberPathKind::relative;
  // A system member whose path is not relative lends its folder only if it was resolved on disk;
  // otherwise system_folder is not set here.
  if (relative || system_member.resolved_path) context.system_folder = before_last_slash(system_member.normalized_path);
  if (system_member.resolved_path) {
    const std::string& disk = *system_member.resolved_path;
    const std::size_t slash = disk.rfind('/');
    // A path without a slash lies in the current folder, "."; for "/S.MbsDoc" the slash at 0 is
    // kept, so the folder is "/" and not empty.
    context.system_disk_folder = slash == std::string::npos ? std::string(".") : disk.substr(0, slash == 0 ? 1 : slash);
  }
  context.system_document_name = prjmbd::member_file_name(system_member.document_path);
  return context;
}

// Tries the source path, then the name stems, and stops at the first step that decides. The result
// holds copies of the members, so it stays valid after the context is gone.
ModuleResolution resolve_module_project(const ResolutionContext& context, const mbsdoc::LogicalModule& module) {
  ModuleResolution resolution;
  resolution.module_id = module.id;
  const Recorder record{context, resolution};
  const mbsdoc::ExternalSource* source = module.external_source ? &*module.external_source : nullptr;
  // A source path of white space alone counts as not given, while the GUID and the name are tested
  // just for being empty.
  const bool source_usable = source != nullptr && source->source_project && !blank(*source->source_project);
  const bool guid_usable = source != nullptr && source->project_guid && !source->project_guid->empty();
  const bool name_usable = source != nullptr && source->project_name && !source->project_name->empty();
  if (source != nullptr) resolution.source_project = source->source_project;
  if (!source_usable && !guid_usable && !name_usable) {
    record(MultiboardCode::module_source_empty, "module has no child project source; nothing to resolve", std::nullopt);
    resolution.outcome = ResolutionOutcome::no_source;
    resolution.method = ResolutionMethod::source_empty;
    return resolution;
  }

  if (source_usable) {
    const NormalizedJoin joined = join_member_path(context.system_folder, *source->source_project);
    if (joined.kind != MemberPathKind::empty) {
      resolution.source_project_path = joined.text;
      resolution.source_project_path_form = joined.kind;
      if (const PrjMbdMember* member = prjmbd::find_member_by_path(*context.project, joined.text)) {
        // The member at the path is kept even if it is hidden or no board project. In that case it
        // does not resolve the module, and the stems below are tried.
        resolution.source_project_member = *member;
        if (member->kind == prjmbd::PrjMbdMemberKind::board_project && member->visible) {
          resolution.outcome = ResolutionOutcome::resolved;
          resolution.method = ResolutionMethod::source_project;
          resolution.resolved = *member;
        }
      }
    }
    // Asked only if the path names no member: the answer tells whether the file exists outside the
    // project's list. It informs the diagnosis and does not change the outcome.
    if (!resolution.source_project_member && context.system_disk_folder && context.probe != nullptr) {
      const prjmbd::NormalizedMemberPath normalized = prjmbd::normalize_member_path(*source->source_project);
      const prjmbd::MemberOnDisk found =
          prjmbd::resolve_member_on_disk(normalized.kind, normalized.text, context.system_disk_folder, *context.probe);
      if (found.path) {
        resolution.source_project_disk_state = found.resolution;
        resolution.source_project_on_disk =
            prjmbd::presence_of(found.resolution) == prjmbd::MemberPresence::present ? Examined::yes : Examined::no;
      }
    }
  }

  if (!resolution.resolved) {
    const auto add_key = [&](std::string_view text) {
      std::string key = fold(project_name_stem(text));
      if (!key.empty() && std::find(resolution.stem_keys.begin(), resolution.stem_keys.end(), key) == resolution.stem_keys.end()) {
        resolution.stem_keys.push_back(std::move(key));
      }
    };
    // The project name's key comes before the file's, and equal keys are kept once. "Main" with
    // "x/Main.PrjPcb" gives one key, "main"; with "x/Main_v2.PrjPcb" it gives "main" and
    // "main_v2".
    if (name_usable) add_key(*source->project_name);
    if (source_usable) add_key(after_last_slash(prjmbd::normalize_member_path(*source->source_project).text));
    std::vector<std::size_t> matches;
    for (const std::string& key : resolution.stem_keys) {
      const auto found = context.by_stem_key.find(key);
      if (found != context.by_stem_key.end()) matches.insert(matches.end(), found->second.begin(), found->second.end());
    }
    // One member can be found under both keys, say by its ProjectName and by its file name.
    // Without removing the repeat, positions {2, 2} would look like two candidates and make a
    // clear match ambiguous. Sorting is needed for unique and also puts the candidates in member
    // order.
    std::sort(matches.begin(), matches.end());
    matches.erase(std::unique(matches.begin(), matches.end()), matches.end());
    for (const std::size_t i : matches) resolution.stem_candidates.push_back(*context.board_members[i]);
    if (resolution.stem_candidates.size() == 1) {
      resolution.outcome = ResolutionOutcome::resolved;
      resolution.method = ResolutionMethod::project_name_stem;
      resolution.resolved = resolution.stem_candidates.front();
    } else if (resolution.stem_candidates.size() > 1) {
      // Several candidates are listed, not chosen between; resolved stays empty, and returning
      // here keeps the checks below from reading it.
      resolution.outcome = ResolutionOutcome::ambiguous;
      resolution.method = ResolutionMethod::project_name_stem;
      const std::string names = join_member_names(resolution.stem_candidates);
      record(MultiboardCode::module_source_ambiguous, "project-name stem matches several board members: " + names, names);
      return resolution;
    } else {
      if (guid_usable) {
        // Reached when neither the path nor a stem led to a member. The GUID candidates are kept
        // for the reader, and the module is still reported as unresolved right after.
        if (const auto found = context.by_guid.find(fold(*source->project_guid)); found != context.by_guid.end()) {
          for (const std::size_t i : found->second) resolution.guid_candidates.push_back(*context.board_members[i]);
          record(MultiboardCode::module_source_guid_unproven,
                 "only a GUID links this module to " + join_member_names(resolution.guid_candidates) +
                     "; GUID resolution is not proven and is not used",
                 *source->project_guid);
        }
      }
      record(MultiboardCode::module_source_unresolved, "module source matches no board-project member",
             source_usable ? source->source_project : source->project_name);
      return resolution;
    }
  }

  // From here on resolved holds a member, because the other outcomes have returned. A module that
  // gave just a project name is not stale, as it had no path that could fail.
  if (source_usable && resolution.method != ResolutionMethod::source_project) {
    record(MultiboardCode::module_source_stale,
           "sourceProject is not a member; resolved by project_name_stem to " + resolution.resolved->section,
           *source->source_project);
  }
  if (source->board_file_name && !source->board_file_name->empty()) {
    check_board_file(context, *source, source_usable, resolution, record);
  }
  return resolution;
}

// Gives one resolution per module, in the order of the graph, or an empty list if there is no
// system document or no system design member to resolve against.
std::vector<ModuleResolution> resolve_child_projects(const MultiboardProject& project) {
  std::vector<ModuleResolution> resolutions;
  const PrjMbdMember* system_member = system_design_member(project.prjmbd);
  if (!project.system_document || system_member == nullptr) return resolutions;
  const prjmbd::RealFileProbe disk;
  // One probe serves all the modules. It is built over disk, and context keeps its address, so the
  // three must be declared in this order and live until the loop ends.
  const prjmbd::ListingCacheProbe probe(disk);
  const ResolutionContext context = resolution_context(project.prjmbd, *system_member, probe);
  core::reserve_bounded(resolutions, project.system_document->graph.modules.size());
  for (const mbsdoc::LogicalModule& module : project.system_document->graph.modules) {
    resolutions.push_back(resolve_module_project(context, module));
  }
  return resolutions;
}

}  // namespace norvex::multiboard::project
