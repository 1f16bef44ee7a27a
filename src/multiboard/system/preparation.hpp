#pragma once

// A multi-board project prepared as one system: each module's board project resolved and
// prepared once, the net graph, the instances, the endpoints, the composition, the compiled
// view and the checked structural graph, in that order. A board that fails is a message and a
// gap, never a failure; only the endpoints, the composition, the view and the graph check end
// a preparation with an error. An observer hears the four points a command reports progress at.
// Takes: an opened MultiboardProject (or a PrjMbd path). Gives: the PreparedSystem.

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "design/compilation.hpp"
#include "design/errors.hpp"
#include "multiboard/project/system_records.hpp"
#include "multiboard/system/preparation_observer.hpp"
#include "multiboard/system/system_errors.hpp"
#include "sch/storage/auxiliary_stream.hpp"

namespace norvex::multiboard::system {

// The boards behind the resolutions, each distinct canonical path prepared once, with the
// messages of the boards that could not be (one per module) and those boards (one per path).
// The boards' pictures are read as `pictures` says: inflated only for a road that draws the
// boards' pages, so that each page is drawn as the board alone draws it.
struct PreparedBoards {
  std::vector<project::PreparedChildDefinition> children;
  std::vector<std::string> messages;
  std::vector<project::UnpreparedBoard> left_out;
};
PreparedBoards prepare_child_boards(std::span<const project::ModuleResolution> resolutions,
                                    PreparationObserver* observer,
                                    sch::RowBodies pictures = sch::RowBodies::Skipped);

// Why the first system pin that joined no board pin did not, when not one of the pins joined:
// the first join warning of the net graph, else the endpoint's own reason. None when some pin
// joined or the system has none.
struct UnjoinedPins {
  std::uint64_t pins = 0;
  std::string first_cause;
};
std::optional<UnjoinedPins> no_pin_joined(const project::SystemNetGraph& net_graph,
                                          std::span<const project::SystemEndpoint> endpoints);

// The net graph of an opened project over its prepared boards; without a system document its
// diagnostics are the project's own, with one a board project no module places is told too
// (kUnplacedBoardProject).
project::SystemNetGraph system_net_graph_of_project(const project::MultiboardProject& project,
                                                    std::span<const project::ModuleResolution> resolutions,
                                                    std::span<const project::PreparedChildDefinition> children);

// The warnings and errors among multi-board diagnostics added to `lines` (a fatal one as an
// error, a module left out for want of a source as a warning), each under the document it names,
// else under `entry`, its message followed by what it is about where it does not say.
void add_system_findings(design::FindingLines& lines, std::span<const MultiboardDiagnostic> diagnostics,
                         std::string_view entry);

// The code of the warning for a board project the PrjMbd lists that no module of the system
// document places: the subject is its DocumentPath.
inline constexpr std::string_view kUnplacedBoardProject = "board_project_unplaced";

// The findings of the system's own project (the PrjMbd as read), system document and net graph,
// told as a design's are: each warning and error (a fatal one as an error) under the document it
// names, else under the PrjMbd's file name.
design::FindingLines system_findings(const project::MultiboardProject& project,
                                             const project::SystemNetGraph& net_graph);

// The system definition (the composition's first) with the System source, then every
// definition of every board's compiled view, rendered and checked.
SystemCommandResult<design::ValidatedCompiledView> build_system_compiled_view(
    const project::MultiboardProject& project, std::span<const project::ModuleResolution> resolutions,
    const project::SystemNetGraph& net_graph, std::span<const project::SystemEndpoint> endpoints,
    std::span<const project::PreparedChildDefinition> children, const project::SystemComposition& composition);

// The project opened, refused (a Selection error naming the file and the cause) when it has no
// system document that could be read.
SystemCommandResult<project::MultiboardProject> open_system_project(const std::filesystem::path& path);

SystemCommandResult<project::PreparedSystem> prepare_multiboard_system(project::MultiboardProject project,
                                                                      PreparationObserver* observer = nullptr,
                                                                      sch::RowBodies pictures = sch::RowBodies::Skipped);
SystemCommandResult<project::PreparedSystem> open_and_prepare_system(const std::filesystem::path& path,
                                                                    PreparationObserver* observer = nullptr,
                                                                    sch::RowBodies pictures = sch::RowBodies::Skipped);

}  // namespace norvex::multiboard::system
