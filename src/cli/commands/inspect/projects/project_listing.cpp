#include "cli/commands/inspect/projects/project_listing.hpp"

#include <algorithm>

#include "cli/console.hpp"
#include "cli/project_discovery.hpp"
#include "core/checked_reserve.hpp"
#include "core/unicode_text.hpp"
#include "multiboard/prjmbd/prjmbd_project.hpp"
#include "multiboard/project/input_kind.hpp"
#include "platform/files.hpp"
#include "platform/forward_error.hpp"
#include "system_nets/system_net_building.hpp"

namespace norvex::cli::inspect {

using system_nets::file_stem_text;
using system_nets::write_text_table;

namespace fs = std::filesystem;

std::expected<fs::path, std::string> resolve_inspect_project(const std::optional<fs::path>& given) {
  if (given) return *given;
  auto here = platform::current_directory();
  if (!here) return std::unexpected(here.error().display());
  auto found = discover_project_file(*here);
  if (!found) return platform::forward_error(found);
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
    case MemberPresence::undetermined: break;
  }
  return "unresolved";
}

std::expected<void, std::string> list_system_members(const fs::path& project, ProjectListing& listing) {
  auto opened = multiboard::prjmbd::open_prjmbd(project);
  if (!opened) return std::unexpected(opened.error().display());
  const auto members = multiboard::prjmbd::board_project_members(*opened);
  if (members.empty()) return std::unexpected(std::string("Project has no visible board-project members"));
  core::reserve_bounded(listing.rows, members.size());
  for (const auto* member : members) {
    std::string forward = member->document_path;
    std::replace(forward.begin(), forward.end(), '\\', '/');
    const std::string_view status = availability_word(member->presence);
    if (status == "available") ++listing.available;
    listing.rows.push_back({file_stem_text(forward), core::utf8_lossy(member->document_path), std::string(status)});
  }
  return {};
}

}  // namespace

std::expected<ProjectListing, std::string> list_board_projects(const fs::path& project) {
  ProjectListing listing;
  listing.shown_path = core::utf8_lossy(project.native());
  const auto kind = multiboard::project::input_kind(project);
  if (kind == multiboard::project::InputKind::BoardProject) {
    auto status = platform::status_following_links(project);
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

std::expected<void, platform::IoError> print_project_listing(const TextSink& sink, const ProjectListing& listing) {
  if (auto written = sink("Board projects: " + listing.shown_path + "\n"); !written) return written;
  if (auto written = write_text_table(sink, {"Board", "Project", "Status"}, listing.rows); !written) return written;
  const std::size_t total = listing.rows.size();
  return sink(std::to_string(total) + " board projects; " + std::to_string(listing.available) + " available; " +
              std::to_string(total - listing.available) + " unavailable\n");
}

}  // namespace norvex::cli::inspect
