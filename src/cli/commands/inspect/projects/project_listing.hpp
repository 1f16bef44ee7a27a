#pragma once

// The project of an inspect action and the quick availability listing of its board projects.
// Takes: the project path given on the command line, if any. Gives: the resolved path, and for
// the listing its rows, already checked, so that a failed listing prints nothing on standard
// output. Only the project file is read; nothing is compiled.

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "system_nets/text_table.hpp"

namespace norvex::cli::inspect {

using system_nets::TableRow;
using system_nets::TextSink;

// A given path unchanged; otherwise the one project found from the current directory, announced
// on standard error as "Auto-detected project: {}" relative to it.
std::expected<std::filesystem::path, std::string> resolve_inspect_project(
    const std::optional<std::filesystem::path>& given);

struct ProjectListing {
  std::string shown_path;      // the project path as the user sees it
  std::vector<TableRow> rows;  // Board, Project, Status
  std::size_t available = 0;
  // Why each listed member that names no document cannot be used, and where each one whose path
  // leaves the system's folder stands, in row order.
  std::vector<std::string> notes;
};

// A PrjPcb that is a regular file gives its one row; a PrjMbd gives one row per visible board
// member, and one per visible member whose path names no document at all (unresolved), in member
// order, with a note of the reader's findings for each of those and for each board outside the
// system's folder. The error is the text to show after "Inspection failed: ".
std::expected<ProjectListing, std::string> list_board_projects(const std::filesystem::path& project);

// "Board projects: {}", the table and the summary line; the first write error.
std::expected<void, platform::IoError> print_project_listing(const TextSink& sink, const ProjectListing& listing);

}  // namespace norvex::cli::inspect
