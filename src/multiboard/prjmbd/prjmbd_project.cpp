/*
 * Turns the bytes of a multi-board project into an indexed PrjMbdProject. The text is decoded and
 * split into INI sections, the sections are classified by number, each candidate becomes a member
 * resolved against the disk, and the members are then checked and indexed. Departures are
 * collected in one DiagnosticList in the order the steps run, and the tests compare that order.
 * Checks and indexes both visit visible members first, so a visible member wins a contested path
 * over a hidden one. Only a fatal INI issue ends the reading early, and it still returns a
 * project.
 */
#include "multiboard/prjmbd/prjmbd_project.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <unordered_map>

#include "core/checked_reserve.hpp"
#include "core/error_text.hpp"
#include "core/unicode_text.hpp"
#include "design/budgets.hpp"
#include "design/source_names.hpp"
#include "design/sources.hpp"
#include "multiboard/mbsdoc/json/display_text.hpp"
#include "multiboard/prjmbd/member_sections.hpp"
#include "platform/io_error_at.hpp"
#include "platform/forward_error.hpp"

namespace norvex::multiboard::prjmbd {

namespace {

using Severity = MultiboardDiagnosticSeverity;

// Collects diagnostics that all carry the same document name. It keeps a reference to that name,
// so the optional passed in must outlive the list; a temporary would leave the reference dangling.
class DiagnosticList {
 public:
  explicit DiagnosticList(const std::optional<std::string>& document) : document_(document) {}

  // The level given, or the code's default with the reader's fallback.
  void push(MultiboardCode code, std::optional<Severity> severity, std::string message,
            std::optional<std::string> subject = std::nullopt, std::optional<std::string> detail = std::nullopt) {
    MultiboardDiagnostic diagnostic;
    diagnostic.message = std::move(message);
    diagnostic.document = document_;
    diagnostic.subject = std::move(subject);
    diagnostic.detail = std::move(detail);
    diagnostic.code = code;
    diagnostic.severity = resolve_diagnostic_severity(code, severity, Severity::warning);
    list_.push_back(std::move(diagnostic));
  }
  // Callable only on an rvalue, hence std::move(list).take(): the diagnostics are moved out and
  // the list is finished with.
  std::vector<MultiboardDiagnostic> take() && { return std::move(list_); }

 private:
  const std::optional<std::string>& document_;
  std::vector<MultiboardDiagnostic> list_;
};

// An empty section name shares the malformed-line code, and push_issue tells the two apart by
// severity. The return after the switch covers a value outside the enumerators.
MultiboardCode issue_code(IniIssueKind kind) {
  switch (kind) {
    case IniIssueKind::duplicate_section: return MultiboardCode::ini_duplicate_section;
    case IniIssueKind::duplicate_key: return MultiboardCode::ini_duplicate_key;
    case IniIssueKind::malformed_line:
    case IniIssueKind::empty_section_name: return MultiboardCode::ini_malformed_line;
  }
  return MultiboardCode::ini_malformed_line;
}

void push_issue(DiagnosticList& list, const IniIssue& issue) {
  const Severity severity = issue.kind == IniIssueKind::empty_section_name ? Severity::fatal : Severity::warning;
  list.push(issue_code(issue.kind), severity,
            fmt::format("{} at line {}: {}", ini_issue_word(issue.kind), issue.line, issue.text), issue.section,
            fmt::format("line {}", issue.line));
}

// Matches the key with its exact case and takes the first occurrence, since the parser keeps
// repeated keys: A=1 followed by A=2 yields 1.
std::optional<std::string> first_value(const IniSection& section, std::string_view key) {
  for (const IniEntry& entry : section.entries) {
    if (entry.key == key) return entry.value;
  }
  return std::nullopt;
}

// The exact spelling wins wherever it stands: with documentpath=b before DocumentPath=a the result
// is a. Another casing is used only when the exact key is absent, and a section with neither gives
// an empty string.
std::string document_path_of(const IniSection& section) {
  if (auto exact = first_value(section, "DocumentPath")) return std::move(*exact);
  for (const IniEntry& entry : section.entries) {
    if (lower_path_text(entry.key) == "documentpath") return entry.value;
  }
  return {};
}

// Fills the fields in dependency order: the normalized path and its kind come from the written
// path, the on-disk lookup needs both, and presence follows from the lookup's resolution. Hidden
// candidates are built in full as well and differ only in visible.
PrjMbdMember build_member(const IniSection& section, const MemberCandidate& candidate,
                          const std::optional<std::string>& folder, const FileProbe& probe) {
  PrjMbdMember member;
  member.section = section.name;
  member.document_path = document_path_of(section);
  NormalizedMemberPath normalized = normalize_member_path(member.document_path);
  member.normalized_path = std::move(normalized.text);
  member.path_kind = normalized.kind;
  // All entries are kept, repeated keys included, while the named fields below take the first
  // exact match.
  member.properties = clone_ini_entries(section.entries);
  member.document_unique_id = first_value(section, "DocumentUniqueId");
  member.managed_project_guid = first_value(section, "ManagedProjectGUID");
  member.vault_guid = first_value(section, "VaultGUID");
  member.project_name = first_value(section, "ProjectName");
  member.index = candidate.number;
  member.line = section.line;
  member.visible = !candidate.hidden.has_value();
  MemberOnDisk on_disk = resolve_member_on_disk(member.path_kind, member.normalized_path, folder, probe);
  member.resolved_path = std::move(on_disk.path);
  member.resolution = on_disk.resolution;
  member.presence = presence_of(member.resolution);
  // An empty path has nothing to classify, so it is given the kind other without asking
  // member_kind_of_path.
  member.kind =
      member.path_kind == MemberPathKind::empty ? PrjMbdMemberKind::other : member_kind_of_path(member.normalized_path);
  return member;
}

// Why a visible board project does not carry the managed project identity its member names,
// or none when it does.
std::optional<std::string_view> managed_guid_mismatch(const PrjMbdMember& member) {
  if (member.presence != MemberPresence::present || !member.resolved_path) return "unreadable";
  // This reads the real file system, whichever probe resolved the path.
  const auto bytes = platform::read_file(*member.resolved_path);
  if (!bytes) return "unreadable";
  // The child is read as every command reads a board project, so the check sees the [Design]
  // section the child's own compile sees.
  const auto child = design::parse_project_file(*bytes, std::nullopt, design::DesignLimits{});
  if (!child) return "unreadable";
  // A key the child lacks reads as an empty string, so it differs from any non-empty value the
  // member names.
  const auto design_value = [&](std::string_view key) {
    return std::string(design::project_entry_value(*child, "Design", key).value_or(""));
  };
  const std::string child_managed = design_value("ManagedProjectGUID");
  const std::string child_vault = design_value("VaultGUID");
  // The vault is compared only if the member names one, and before the project GUID, so a child
  // that differs in both is reported as vault_guid. Both comparisons ignore case: ABC-DEF matches
  // abc-def.
  if (member.vault_guid && lower_path_text(*member.vault_guid) != lower_path_text(child_vault)) return "vault_guid";
  if (lower_path_text(member.managed_project_guid.value_or("")) != lower_path_text(child_managed)) {
    return "managed_project_guid";
  }
  return std::nullopt;
}

// Reports everything wrong with one member, in a fixed order: empty path, repeated path, absolute
// or outside path, disk result, kind, managed project. The map is shared by the calls for all
// members of a project, so the order of those calls decides which section counts as the first
// holder of a path.
void check_member(DiagnosticList& list, const PrjMbdMember& member,
                  std::unordered_map<std::string, std::string>& first_by_lowered_path) {
  const std::string& section = member.section;
  if (member.path_kind == MemberPathKind::empty) {
    list.push(MultiboardCode::member_path_empty, std::nullopt, fmt::format("{} has an empty DocumentPath", section),
              section);
  }
  if (!member.normalized_path.empty()) {
    // emplace leaves an existing entry alone, so a third member with the same path is also
    // reported against the first one. Empty paths are kept out, or two members without a path
    // would count as duplicates.
    const auto [first, inserted] = first_by_lowered_path.emplace(lower_path_text(member.normalized_path), section);
    if (!inserted) {
      list.push(MultiboardCode::member_path_duplicate, std::nullopt,
                fmt::format("{} repeats the path of {}: {}", section, first->second, member.normalized_path), section);
    }
  }
  if (member.path_kind == MemberPathKind::drive_absolute || member.path_kind == MemberPathKind::unc ||
      member.path_kind == MemberPathKind::rooted) {
    // A path such as C:\Boards\X.PrjPcb can be used as written, while C:Boards\X.PrjPcb names a
    // drive but no root folder and stays unresolved.
    const bool usable = absolute_path_as_written(member.path_kind, member.normalized_path).has_value();
    list.push(MultiboardCode::member_path_absolute, std::nullopt,
              fmt::format("{} path is {} and is {}: {}", section, member_path_kind_name(member.path_kind),
                          usable ? "used as written" : "not resolved (Norvex expands it natively; rule unknown)",
                          member.document_path),
              section);
  } else if (member.path_kind == MemberPathKind::relative &&
             (member.normalized_path == ".." || member.normalized_path.starts_with("../"))) {
    list.push(MultiboardCode::member_path_outside_project, std::nullopt,
              fmt::format("{} path climbs above the PrjMbd folder: {}", section, member.normalized_path), section);
  }
  switch (member.resolution) {
    case MemberResolution::missing:
      // A resolved path means a concrete place was looked at and held no file. Without one, the
      // path had no form that this host could look up.
      list.push(MultiboardCode::member_missing_on_disk, std::nullopt,
                member.resolved_path
                    ? fmt::format("{} is not an existing file: {}", section, member.normalized_path)
                    : fmt::format("{} is a Windows path and cannot exist on this host: {}", section, member.document_path),
                section);
      break;
    case MemberResolution::ambiguous:
      list.push(MultiboardCode::member_path_case_ambiguous, std::nullopt,
                fmt::format("{} matches several files that differ only in case and is not resolved: {}", section,
                            member.normalized_path),
                section);
      break;
    case MemberResolution::case_insensitive:
      list.push(MultiboardCode::member_path_case_mismatch, std::nullopt,
                fmt::format("{} was found only by ignoring case: {} is {}", section, member.normalized_path,
                            member.resolved_path.value_or("")),
                section);
      break;
    case MemberResolution::exact:
    // Skipped members, such as those with an empty path, were not looked for, so nothing can be
    // said about their presence.
    case MemberResolution::skipped: break;
  }
  // An empty path also has the kind other, but it was already reported above, so it is left out
  // here.
  if (member.kind == PrjMbdMemberKind::other && member.path_kind != MemberPathKind::empty) {
    list.push(MultiboardCode::member_kind_unknown, std::nullopt,
              fmt::format("{} has an unclassified member kind: {}", section, member.normalized_path), section);
  }
  // The visible and kind tests come first so that a child file is read only for a visible board
  // project that names a managed project.
  if (member.visible && member.kind == PrjMbdMemberKind::board_project && member.managed_project_guid) {
    if (const auto reason = managed_guid_mismatch(member)) {
      list.push(MultiboardCode::member_managed_guid_mismatch, std::nullopt,
                fmt::format("{} child project does not carry ManagedProjectGUID {} ({}); Norvex would check the "
                            "project out of its vault instead, which this reader does not do",
                            section, *member.managed_project_guid, *reason),
                section);
    }
  }
}

// The first member of the list is the one used, and each later one gets its own diagnostic.
// Starting at 1 means an empty list never reaches front().
void check_single(DiagnosticList& list, const std::vector<const PrjMbdMember*>& of_kind, MultiboardCode code,
                  std::string_view kind_name) {
  for (std::size_t i = 1; i < of_kind.size(); ++i) {
    list.push(code, std::nullopt,
              fmt::format("additional {} member {}; {} is used", kind_name, quote_for_message(of_kind[i]->document_path),
                          of_kind.front()->section),
              of_kind[i]->section);
  }
}

// Puts one character for the path kind before the lower-cased text, so that paths of different
// kinds cannot share a key. Filling the index and looking it up must both go through here.
std::string declared_key(MemberPathKind kind, std::string_view normalized) {
  std::string key(1, static_cast<char>('0' + static_cast<int>(kind)));
  key += lower_path_text(normalized);
  return key;
}

std::string lossy_text(const std::filesystem::path& path) { return core::utf8_lossy(path.native()); }

}  // namespace

// Two passes keep the member order inside each group: with members 1 visible, 2 hidden and 3
// visible, the positions are 0, 2, 1.
std::vector<std::size_t> order_members_visible_first(const std::vector<PrjMbdMember>& members) {
  std::vector<std::size_t> order;
  core::reserve_bounded(order, members.size());
  for (std::size_t i = 0; i < members.size(); ++i) {
    if (members[i].visible) order.push_back(i);
  }
  for (std::size_t i = 0; i < members.size(); ++i) {
    if (!members[i].visible) order.push_back(i);
  }
  return order;
}

// The pointers refer to elements of the given vector, so they hold only while it is alive and its
// elements stay in place.
std::vector<const PrjMbdMember*> members_of_kind(const std::vector<PrjMbdMember>& members, PrjMbdMemberKind kind) {
  std::vector<const PrjMbdMember*> found;
  for (const PrjMbdMember& member : members) {
    if (member.visible && member.kind == kind) found.push_back(&member);
  }
  return found;
}

// The members are moved in before indexing because the indexes store positions in project.members.
// Reordering or removing members afterwards would make both indexes point at the wrong ones.
PrjMbdProject index_prjmbd_project(IniPairs design, std::vector<PrjMbdMember> members,
                                   std::vector<MultiboardDiagnostic> diagnostics) {
  PrjMbdProject project;
  project.design = std::move(design);
  project.members = std::move(members);
  project.diagnostics = std::move(diagnostics);
  for (const std::size_t position : order_members_visible_first(project.members)) {
    const PrjMbdMember& member = project.members[position];
    if (!member.normalized_path.empty()) {
      // emplace keeps the first position for a key, so with the visible-first order a hidden
      // member gets a path only if no visible one declares it.
      project.declared_path_index.emplace(declared_key(member.path_kind, member.normalized_path), position);
    }
    if (member.resolved_path) {
      // Resolved paths go through the same normalization as a looked-up path, otherwise the two
      // texts might not compare equal.
      const NormalizedMemberPath resolved = normalize_member_path(core::utf8_lossy(*member.resolved_path));
      project.resolved_path_index.emplace(lower_path_text(resolved.text), position);
    }
  }
  return project;
}

PrjMbdProject parse_prjmbd(std::string_view bytes, const std::optional<std::string>& folder,
                           const std::optional<std::string>& file_name, const FileProbe& probe) {
  std::optional<std::string> project_folder;
  if (folder) {
    // An empty folder stands for the current directory. If the path cannot be made absolute, the
    // folder is used as given.
    const std::filesystem::path given = folder->empty() ? std::filesystem::path(".") : std::filesystem::path(*folder);
    auto absolute = platform::absolute_path(given);
    project_folder = absolute ? absolute->native() : *folder;
  }
  DiagnosticList list(file_name);
  const design::DecodedProjectText decoded = design::decode_project_text(bytes);
  // Plain ASCII reads the same in Windows-1252 and UTF-8, so the fallback is worth reporting only
  // when other bytes occur.
  if (decoded.encoding == design::ProjectTextEncoding::Windows1252 && !core::is_ascii_text(bytes)) {
    list.push(MultiboardCode::decode_fallback, std::nullopt,
              "text has no byte order mark and holds non-ASCII bytes; decoded in the ANSI code page as Windows-1252",
              std::nullopt, "cp1252");
  }
  const IniDocument ini = parse_prjmbd_ini(decoded.text);
  for (const IniIssue& issue : ini.issues) push_issue(list, issue);
  // The issues found before the stop are already in the list, and the fatal one follows them. The
  // project returned has no members and no design entries, and no check on members or disk is run.
  if (ini.fatal) {
    push_issue(list, *ini.fatal);
    PrjMbdProject project;
    project.diagnostics = std::move(list).take();
    return project;
  }

  const MemberSections sections = classify_member_sections(ini.sections);
  for (const NumberingGap& gap : sections.gaps) {
    const std::string text = gap_text(gap);
    // The subject names the first missing number and the detail the whole hole: a gap of 3 to 4
    // gives Document3 and Document3..Document4.
    list.push(MultiboardCode::member_index_gap, std::nullopt,
              fmt::format("{} missing from the member numbering; Norvex stops enumerating at the first gap", text),
              fmt::format("Document{}", gap.first), text);
  }
  const auto push_hidden = [&](const std::string& section, HiddenMemberReason reason) {
    const std::string_view reason_text = hidden_member_reason_text(reason);
    list.push(MultiboardCode::member_not_norvex_visible, std::nullopt,
              fmt::format("{} is not enumerated by Norvex ({})", section, reason_text), section,
              std::string(reason_text));
  };
  // These sections have no candidate, so they get a diagnostic here but never become members.
  for (const std::size_t section : sections.out_of_range) {
    push_hidden(ini.sections[section].name, HiddenMemberReason::index_out_of_range);
  }
  for (const MemberCandidate& candidate : sections.candidates) {
    if (candidate.hidden) push_hidden(ini.sections[candidate.section].name, *candidate.hidden);
  }

  // A folder is listed at most once in one reading, however many members it holds.
  const ListingCacheProbe cached(probe);
  std::vector<PrjMbdMember> members;
  core::reserve_bounded(members, sections.candidates.size());
  for (const MemberCandidate& candidate : sections.candidates) {
    members.push_back(build_member(ini.sections[candidate.section], candidate, project_folder, cached));
  }

  std::unordered_map<std::string, std::string> first_by_lowered_path;
  // Visible members go first so that a repeated path is reported on the hidden one: with
  // Document01 and Document1 on the same path, Document01 is named as the repeat even if it stands
  // earlier in the file.
  for (const std::size_t position : order_members_visible_first(members)) {
    check_member(list, members[position], first_by_lowered_path);
  }
  // Hidden members do not count, so a project whose system design is in a hidden section is
  // reported as having none. These pointers are used before members is moved into the project
  // below.
  const auto systems = members_of_kind(members, PrjMbdMemberKind::system_design);
  if (systems.empty()) {
    list.push(MultiboardCode::system_design_missing, std::nullopt,
              "project has no Norvex-visible .MbsDoc system design member");
  }
  check_single(list, systems, MultiboardCode::system_design_multiple, "system_design");
  check_single(list, members_of_kind(members, PrjMbdMemberKind::assembly), MultiboardCode::assembly_multiple,
               "assembly");

  IniPairs design;
  for (const IniSection& section : ini.sections) {
    // The name is compared with its exact case. Repeated [Design] headers were merged by the
    // parser, so the first match holds all their entries.
    if (section.name == "Design") {
      design = clone_ini_entries(section.entries);
      break;
    }
  }
  return index_prjmbd_project(std::move(design), std::move(members), std::move(list).take());
}

PrjMbdProject parse_prjmbd(std::string_view bytes, const std::optional<std::string>& folder,
                           const std::optional<std::string>& file_name) {
  const RealFileProbe probe;
  return parse_prjmbd(bytes, folder, file_name, probe);
}

platform::IoResult<PrjMbdProject> open_prjmbd(const std::filesystem::path& path) {
  // An empty path is refused up front with its own message, before the file system is touched.
  if (path.empty()) {
    return std::unexpected(platform::IoError::simple(platform::IoErrorKind::InvalidInput,
                                                     "cannot make an empty path absolute"));
  }
  auto absolute = platform::absolute_path(path);
  if (!absolute) return platform::forward_error(absolute);
  auto bytes = platform::read_file(*absolute);
  // The error names the path as the caller gave it, not the absolute form used for reading.
  if (!bytes) return std::unexpected(platform::io_error_at(path, bytes.error()));
  std::optional<std::string> folder;
  // A path that is nothing but a root has no containing folder, so the folder stays unset in that
  // case.
  if (absolute->has_relative_path()) folder = absolute->parent_path().native();
  return parse_prjmbd(*bytes, folder, lossy_text(absolute->filename()));
}

std::string quote_for_message(std::string_view text) {
  return core::quote_display_text(text, core::ControlEscape::unicode_braces);
}

// Tries the declared paths first, then, for absolute paths, the places where members were
// resolved. In a project under /p, Sub/Board.PrjPcb is found by declaration and
// /p/Sub/Board.PrjPcb by resolution. An empty path finds nothing because empty paths are not
// indexed. The result points into project.members and lives no longer than the project.
const PrjMbdMember* find_member_by_path(const PrjMbdProject& project, std::string_view path) {
  const NormalizedMemberPath normalized = normalize_member_path(path);
  const auto declared = project.declared_path_index.find(declared_key(normalized.kind, normalized.text));
  if (declared != project.declared_path_index.end()) return &project.members[declared->second];
  if (normalized.kind == MemberPathKind::drive_absolute || normalized.kind == MemberPathKind::unc ||
      normalized.kind == MemberPathKind::rooted) {
    const auto resolved = project.resolved_path_index.find(lower_path_text(normalized.text));
    if (resolved != project.resolved_path_index.end()) return &project.members[resolved->second];
  }
  return nullptr;
}

std::vector<const PrjMbdMember*> board_project_members(const PrjMbdProject& project) {
  return members_of_kind(project.members, PrjMbdMemberKind::board_project);
}

}  // namespace norvex::multiboard::prjmbd
