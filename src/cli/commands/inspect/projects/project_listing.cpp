/*
 * Settles which project to inspect and builds the whole listing in memory before a separate
 * function prints it. A board project becomes one row after a check of the file; a system project
 * is read, its findings are told on standard error, and its members are filtered into rows and
 * notes. The available count is kept while rows are added, and the printed summary and the
 * command's exit status both rest on it. A failure while the listing is built therefore leaves
 * standard output empty.
 */
#include "cli/commands/inspect/projects/project_listing.hpp"

#include <algorithm>

#include "cli/console.hpp"
#include "cli/project_discovery.hpp"
#include "core/checked_reserve.hpp"
#include "core/unicode_text.hpp"
#include "design/sources.hpp"
#include "multiboard/prjmbd/member_path.hpp"
#include "multiboard/prjmbd/prjmbd_project.hpp"
#include "multiboard/project/input_kind.hpp"
#include "multiboard/system/preparation.hpp"
#include "platform/files.hpp"
#include "platform/forward_error.hpp"
#include "system_nets/system_net_building.hpp"

namespace norvex::cli::inspect {

using system_nets::file_stem_text;
using system_nets::write_text_table;

namespace fs = std::filesystem;

std::expected<fs::path, std::string> resolve_inspect_project(const std::optional<fs::path>& given) {
  // A given path is not checked here; a missing file or a wrong extension is found when the
  // listing is built.
  if (given) return *given;
  auto here = platform::current_directory();
  if (!here) return std::unexpected(here.error().display());
  auto found = discover_project_file(*here);
  if (!found) return platform::forward_error(found);
  // Falls back to the full path when no path relative to the current directory can be given.
  const auto shown = platform::path_inside(*found, *here);
  print_error_line("Auto-detected project: " + core::utf8_lossy((shown ? *shown : *found).native()));
  return *found;
}

namespace {

std::string_view availability_word(multiboard::prjmbd::MemberPresence presence) {
  using multiboard::prjmbd::MemberPresence;
  switch (presence) {
    case MemberPresence::present: return "available";
    case MemberPresence::missing: return "missing";
    // Leaves the switch for the last return, so an undetermined member counts as unavailable.
    case MemberPresence::undetermined: break;
  }
  return "unresolved";
}

// A visible member whose path names no document of any kind (it is empty, ends in "..", or its
// file name has no extension): it may be a board project whose path was damaged, which the
// listing shows rather than leaves out.
bool names_no_document(const multiboard::prjmbd::PrjMbdMember& member) {
  if (!member.visible || member.kind != multiboard::prjmbd::PrjMbdMemberKind::other) return false;
  const std::string name = multiboard::prjmbd::member_file_name(member.normalized_path);
  // The search for a dot starts at the second character, so a name like ".hidden" has no
  // extension, while "Notes.OutJob" matches at 5 and is left out. ".." needs its own test because
  // its second dot would otherwise pass for the start of an extension.
  return name.empty() || name == ".." || name.find('.', 1) == std::string::npos;
}

// What the reader found about a member, its findings joined.
std::string member_findings(const multiboard::prjmbd::PrjMbdProject& project, const std::string& section) {
  std::string text;
  for (const auto& diagnostic : project.diagnostics) {
    // Findings are matched by section name, such as Document3, and keep the reader's order.
    if (diagnostic.subject != section) continue;
    if (!text.empty()) text += "; ";
    text += diagnostic.message;
  }
  // The fallback keeps a note from being empty when the reader reported nothing for the member.
  return text.empty() ? section + " names no document" : text;
}

std::expected<void, std::string> list_system_members(const fs::path& project, ProjectListing& listing) {
  auto opened = multiboard::prjmbd::open_prjmbd(project);
  if (!opened) return std::unexpected(opened.error().display());
  // What the reader found in the project is told as every command built on it tells it.
  design::FindingLines findings;
  multiboard::system::add_system_findings(findings, opened->diagnostics, core::utf8_lossy(project.filename().native()));
  for (const design::FindingLine& finding : std::move(findings).take()) {
    print_error_line(design::console_finding_line(finding));
  }
  // These pointers lead into opened->members, which has to stay unchanged and alive until the rows
  // are built.
  std::vector<const multiboard::prjmbd::PrjMbdMember*> listed;
  for (const auto& member : opened->members) {
    if ((member.visible && member.kind == multiboard::prjmbd::PrjMbdMemberKind::board_project) ||
        names_no_document(member)) {
      listed.push_back(&member);
    }
  }
  // The findings have already been told by now, so a project without boards shows its warnings
  // before this error.
  if (listed.empty()) return std::unexpected(listing.shown_path + ": Project has no visible board-project members");
  core::reserve_bounded(listing.rows, listed.size());
  for (const auto* member : listed) {
    std::string forward = member->document_path;
    // The stem is taken from a copy with forward slashes, so "IO\IO.PrjPcb" gives "IO"; the row
    // itself keeps the stored spelling.
    std::replace(forward.begin(), forward.end(), '\\', '/');
    std::string board = file_stem_text(forward);
    std::string_view status = availability_word(member->presence);
    if (names_no_document(*member)) {
      // A path that names no file names no board either.
      const std::string name = multiboard::prjmbd::member_file_name(member->normalized_path);
      if (name.empty() || name == "..") board.clear();
      // Replaces whatever the presence said: a path without an extension may well exist on disk,
      // but it must not count as an available board.
      status = "unresolved";
      listing.notes.push_back(core::utf8_lossy(member_findings(*opened, member->section)));
    } else if (member->normalized_path == ".." || member->normalized_path.starts_with("../")) {
      // A board outside the system's folder is listed as it is found, and said to be outside.
      listing.notes.push_back(core::utf8_lossy(member_findings(*opened, member->section)));
    }
    // Counted after the status has its final value, and at most once per row, so the count cannot
    // exceed the number of rows.
    if (status == "available") ++listing.available;
    listing.rows.push_back({std::move(board), core::utf8_lossy(member->document_path), std::string(status)});
  }
  return {};
}

}  // namespace

std::expected<ProjectListing, std::string> list_board_projects(const fs::path& project) {
  ProjectListing listing;
  listing.shown_path = core::utf8_lossy(project.native());
  const auto kind = multiboard::project::input_kind(project);
  // The kind is decided first, and a board project is then only confirmed to be a file; its
  // contents are not read here.
  if (kind == multiboard::project::InputKind::BoardProject) {
    auto status = platform::status_following_links(project);
    // Links are followed, so a link to a regular file is accepted. A folder, an absent file and a
    // failed status query share this message.
    if (!status || !status->is_regular) return std::unexpected("Board project not found: " + listing.shown_path);
    listing.rows.push_back({file_stem_text(project.native()), listing.shown_path, "available"});
    listing.available = 1;
    return listing;
  }
  if (kind == multiboard::project::InputKind::System) {
    if (auto listed = list_system_members(project, listing); !listed) return platform::forward_error(listed);
    return listing;
  }
  return std::unexpected(std::string("Project inspection requires a .PrjMbd or .PrjPcb"));
}

// Stops at the first failed write, so the summary line appears only after the table and all notes
// were accepted.
std::expected<void, platform::IoError> print_project_listing(const TextSink& sink, const ProjectListing& listing) {
  if (auto written = sink("Board projects: " + listing.shown_path + "\n"); !written) return written;
  if (auto written = write_text_table(sink, {"Board", "Project", "Status"}, listing.rows); !written) return written;
  for (const std::string& note : listing.notes) {
    if (auto written = sink(note + "\n"); !written) return written;
  }
  const std::size_t total = listing.rows.size();
  // Missing and unresolved rows are both counted as unavailable: 4 rows with 1 available give 3.
  return sink(std::to_string(total) + " board projects; " + std::to_string(listing.available) + " available; " +
              std::to_string(total - listing.available) + " unavailable\n");
}

}  // namespace norvex::cli::inspect
