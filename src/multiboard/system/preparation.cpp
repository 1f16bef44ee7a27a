/*
 * Runs the whole preparation of a multiboard system, from opening the project to the rendered
 * structural graph and compiled view. Boards come first, because the net graph, instances and
 * endpoints are all resolved against the list of prepared boards; composition then joins these,
 * and the view is built from the composition. A board that cannot be prepared is left out with a
 * message and the run goes on, while a failure in the endpoints, composition or rendering ends it.
 * An optional observer is told of progress and findings along the way.
 */
#include "multiboard/system/preparation.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "core/unicode_text.hpp"
#include "design/products.hpp"
#include "design/sources.hpp"
#include "design/views.hpp"
#include "multiboard/netlist/system_net_graph.hpp"
#include "multiboard/project/opening.hpp"
#include "multiboard/project/resolution.hpp"
#include "multiboard/project/system_identity.hpp"
#include "multiboard/system/accessors.hpp"
#include "multiboard/system/composition.hpp"
#include "multiboard/system/endpoints.hpp"
#include "multiboard/system/instances.hpp"
#include "multiboard/system/source_rows.hpp"
#include "platform/forward_error.hpp"
#include "platform/io_error_at.hpp"

namespace norvex::multiboard::system {

namespace {


// For module sys\1 and the cause "x" this gives "sys\1: child preparation failed (x)".
std::string child_failure(const mbsdoc::ObjectId& module, std::string_view text) {
  return mbsdoc::format_object_id(module) + ": child preparation failed (" + std::string(text) + ")";
}

// A board project left out: kept with its cause and told to the observer.
void note_left_out(PreparedBoards& boards, PreparationObserver* observer, const std::filesystem::path& project_path,
                   const std::string& cause) {
  // The record is kept whether or not there is an observer, since it later becomes the system's
  // list of unprepared boards.
  boards.left_out.push_back({project_path, cause});
  if (observer != nullptr) observer->board_unavailable(project_path, cause);
}

// The board left out, as its module's message too.
void leave_out(PreparedBoards& boards, PreparationObserver* observer, const mbsdoc::ObjectId& module,
               const std::filesystem::path& project_path, const std::string& cause) {
  boards.messages.push_back(child_failure(module, cause));
  note_left_out(boards, observer, project_path, cause);
}

// Why a board project member of the PrjMbd cannot be opened; none when it can.
std::optional<std::string> unopened_cause(const prjmbd::PrjMbdMember& member) {
  using prjmbd::MemberResolution;
  // Two outcomes mean the member can be opened and give no cause. A missing member leaves the
  // switch, and the checks below find a more exact reason for it.
  switch (member.resolution) {
    case MemberResolution::exact:
    case MemberResolution::case_insensitive: return std::nullopt;
    case MemberResolution::ambiguous: return "several files differ from its path only in letter case";
    case MemberResolution::skipped: return "its path cannot be resolved: " + member.document_path;
    case MemberResolution::missing: break;
  }
  if (!member.resolved_path) return "a Windows path cannot exist on this host: " + member.document_path;
  // If the path cannot be made canonical, that error is the cause. If it can, something does exist
  // there, so what remains is that it is not a regular file.
  auto canonical = project::canonical_project_path(*member.resolved_path);
  if (!canonical) return canonical.error().display();
  return std::string("not a regular file");
}

// The board projects the PrjMbd lists that cannot be opened and that no module's preparation
// told of already (a module names another member, or no module names it): each is a board the
// system lacks, told as the boards that failed to prepare are.
void leave_out_unopened_members(const prjmbd::PrjMbdProject& prjmbd, PreparedBoards& boards,
                                PreparationObserver* observer) {
  // Starts with the boards already left out, so this must run after prepare_child_boards;
  // otherwise the same board could be reported twice.
  std::unordered_set<std::string> told;
  for (const project::UnpreparedBoard& board : boards.left_out) told.insert(board.project_path.native());
  for (const prjmbd::PrjMbdMember* member : prjmbd::board_project_members(prjmbd)) {
    const std::optional<std::string> cause = unopened_cause(*member);
    if (!cause) continue;
    // A member with no place on disk is identified by the path written in the document.
    const std::string path = member->resolved_path.value_or(member->document_path);
    // Inserting here also covers two members listing the same path: the second is passed over.
    if (!told.insert(path).second) continue;
    boards.messages.push_back(member->section + ": board project " + path + " cannot be opened (" + *cause + ")");
    note_left_out(boards, observer, path, *cause);
  }
}

std::unexpected<SystemCommandError> graph_error(design::GraphContractError error) {
  return std::unexpected(SystemCommandError{SystemCommandError::Graph{std::move(error)}});
}

}  // namespace

// Prepares each distinct board once, in the order the modules first name it. A path passes three
// filters before the costly design step: its text must become canonical, the canonical path must
// be new, and its definition identity must be unused. Whatever fails is left out and the loop goes
// on, so the result may hold fewer boards than there are modules, or none.
PreparedBoards prepare_child_boards(std::span<const project::ModuleResolution> resolutions,
                                    PreparationObserver* observer, sch::RowBodies pictures) {
  PreparedBoards boards;
  // One canonicalization per path text; the canonical paths already taken, and the path each
  // definition identity was first prepared for.
  std::unordered_map<std::string, platform::IoResult<std::filesystem::path>> canonical;
  std::unordered_map<std::string, std::string> taken;
  std::unordered_map<std::string, std::string> identities;
  std::unordered_set<std::string> failed;
  for (const project::ModuleResolution& resolution : resolutions) {
    if (!resolution.resolved || !resolution.resolved->resolved_path) continue;
    const std::string& disk = *resolution.resolved->resolved_path;
    auto slot = canonical.find(disk);
    // A failed attempt is cached as well, so later modules with the same text get the same error
    // without touching the disk again.
    if (slot == canonical.end()) slot = canonical.emplace(disk, project::canonical_project_path(disk)).first;
    if (!slot->second) {
      // The message names the path, which the system's own text does not; the board project is
      // noted once, however many modules name it.
      boards.messages.push_back(child_failure(resolution.module_id, platform::io_error_at(disk, slot->second.error()).display()));
      if (failed.insert(disk).second) note_left_out(boards, observer, disk, slot->second.error().display());
      continue;
    }
    const std::filesystem::path& path = *slot->second;
    // Two spellings such as A/./A.PrjPcb and A//A.PrjPcb have the same canonical path, so the
    // second stops here. The path is taken before the design is prepared, so a board that fails is
    // not tried again for a later module, nor is its failure repeated.
    if (!taken.emplace(path.native(), path.native()).second) continue;
    std::string identity = project::definition_identity(path.native());
    // On a host that tells case apart two boards can differ only in case; they would share one
    // identity and every later lookup by identity would reach the first, so the second is left
    // out and said so.
    if (const auto [first, fresh] = identities.emplace(identity, path.native()); !fresh) {
      leave_out(boards, observer, resolution.module_id, path,
                "definition identity " + identity + " is already prepared for " + first->second);
      continue;
    }
    // Boards dropped by the checks above are never announced as started, so from here on a start
    // is followed by a finish.
    if (observer != nullptr) observer->board_started(path);
    const auto start = std::chrono::steady_clock::now();
    auto design = design::prepare_project_design(path, identity, {}, {}, pictures);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // The finish is reported for a failed design too, ahead of the cause that leave_out gives.
    if (observer != nullptr) {
      observer->board_finished(std::max(std::chrono::nanoseconds(0), std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed)),
                               path, design.has_value());
    }
    if (!design) {
      leave_out(boards, observer, resolution.module_id, path, design.error().message());
      continue;
    }
    // What the board's compile found is told once for the board, however many modules use it;
    // what its sheets lost the system keeps as a note too, as a gap of its coverage.
    for (const std::string& loss : design::source_loss_warnings(design->compiled_design.diagnostics)) {
      boards.messages.push_back(path.string() + ": " + loss);
    }
    if (observer != nullptr) {
      const auto told = observer->board_losses_told() ? design::FindingLines::Told::Findings
                                                      : design::FindingLines::Told::BesideLosses;
      for (const design::FindingLine& finding : design::compiled_design_findings(
               design->compiled_design, core::utf8_lossy(path.filename().native()), told)) {
        observer->board_finding(path, finding);
      }
    }
    // The identity can be moved because the map above holds its own copy, while the path is copied
    // because the cache still owns it. The position a board gets here is the child index instances
    // refer to, so the list must not be reordered later.
    boards.children.push_back({path, std::move(identity), std::move(*design)});
  }
  return boards;
}

// Tells whether the system has pins but none of them reached a board terminal, and gives one cause
// to show for it. A single joined pin, or a system with no endpoints, gives nullopt.
std::optional<UnjoinedPins> no_pin_joined(const project::SystemNetGraph& net_graph,
                                          std::span<const project::SystemEndpoint> endpoints) {
  if (endpoints.empty()) return std::nullopt;
  const project::SystemEndpoint* first = nullptr;
  for (const project::SystemEndpoint& endpoint : endpoints) {
    if (*project::endpoint_child_terminal(endpoint)) return std::nullopt;
    if (first == nullptr) first = &endpoint;
  }
  UnjoinedPins unjoined{endpoints.size(), {}};
  // An unresolved join recorded by the net graph is the preferred cause, and the first one is
  // enough.
  for (const MultiboardDiagnostic& diagnostic : net_graph.diagnostics) {
    if (diagnostic.code != MultiboardCode::child_join_unresolved) continue;
    unjoined.first_cause = diagnostic.line();
    return unjoined;
  }
  // Without such a diagnostic the first endpoint speaks for all. For a pin with key K and no
  // reason of its own the text is "K: the pin's module has no prepared board".
  const std::optional<std::string>& reason = *project::endpoint_reason(*first);
  unjoined.first_cause =
      first->pin_key + ": " + (reason ? *reason : std::string("the pin's module has no prepared board"));
  return unjoined;
}

// Builds the net graph and completes its diagnostics with what the project alone can tell. The
// lookup lives for this one build, so path texts repeated across modules are made canonical once.
project::SystemNetGraph system_net_graph_of_project(const project::MultiboardProject& project,
                                                    std::span<const project::ModuleResolution> resolutions,
                                                    std::span<const project::PreparedChildDefinition> children) {
  ChildDefinitionLookup lookup(children);
  const mbsdoc::MbsDocument* document = project.system_document ? &*project.system_document : nullptr;
  project::SystemNetGraph graph = netlist::build_system_net_graph(document, resolutions, lookup);
  // Without a system document the graph's diagnostics are replaced by the project's, not added to.
  // system_findings relies on this and does not add the project's own again in that case.
  if (document == nullptr) {
    graph.diagnostics = project.prjmbd.diagnostics;
    graph.diagnostics.insert(graph.diagnostics.end(), project.diagnostics.begin(), project.diagnostics.end());
    return graph;
  }
  // A board project the PrjMbd lists that no module places is in no product of the system.
  for (const prjmbd::PrjMbdMember* member : prjmbd::board_project_members(project.prjmbd)) {
    // Members are compared by section and not by path, so a module counts as placing its member
    // even when the member's file could not be found.
    const bool placed = std::any_of(resolutions.begin(), resolutions.end(), [&](const project::ModuleResolution& r) {
      return r.resolved && r.resolved->section == member->section;
    });
    if (placed) continue;
    MultiboardDiagnostic diagnostic;
    diagnostic.code = MultiboardDiagnosticCode::free_text(std::string(kUnplacedBoardProject));
    diagnostic.severity = MultiboardDiagnosticSeverity::warning;
    diagnostic.message = "no module of the system document places this board project";
    diagnostic.document = core::utf8_lossy(project.path.filename().native());
    diagnostic.subject = member->document_path;
    graph.diagnostics.push_back(std::move(diagnostic));
  }
  return graph;
}

namespace {

// Whether a text reads as a file's path: its last part has an extension.
bool names_a_file(std::string_view text) {
  // With no separator find_last_of gives npos, and adding one wraps to zero, so the whole text is
  // the name.
  const std::string_view name = text.substr(text.find_last_of("/\\") + 1);
  // The search starts at the second character, so a leading dot is not taken for an extension:
  // Power.PrjPcb counts as a file, while .config and dir.x/name do not. An empty name finds
  // nothing.
  return name.find('.', 1) != std::string_view::npos;
}

}  // namespace

// Turns multiboard diagnostics into finding lines in the order given, adjusting severity and
// adding the file concerned where the message omits it.
void add_system_findings(design::FindingLines& lines, std::span<const MultiboardDiagnostic> diagnostics,
                         std::string_view entry) {
  for (const MultiboardDiagnostic& diagnostic : diagnostics) {
    using Level = MultiboardDiagnosticSeverity;
    // A module with no source to resolve is a note by its code, but its board is left out of the
    // system all the same: it is told as a warning is.
    const bool leaves_module_out = diagnostic.code == MultiboardCode::module_source_empty;
    // Info stays info except for a module left out, which joins the warnings; any level other than
    // info and warning is told as an error.
    const design::DiagnosticSeverity severity =
        diagnostic.severity == Level::info && !leaves_module_out ? design::DiagnosticSeverity::Info
        : diagnostic.severity == Level::info || diagnostic.severity == Level::warning ? design::DiagnosticSeverity::Warning
                                                                                      : design::DiagnosticSeverity::Error;
    // Absent fields stay as empty lines, so an object id with no module id does not read the same
    // as a module id with no object id.
    const std::string occurrence = fmt::format("{}\n{}\n{}\n{}", diagnostic.module_id.value_or(""),
                                               diagnostic.object_id.value_or(""), diagnostic.subject.value_or(""),
                                               diagnostic.detail.value_or(""));
    // The subject, else the detail, names the file the finding is about (a module's source
    // project, a member's path), where the message does not.
    const std::optional<std::string>& about = diagnostic.subject ? diagnostic.subject : diagnostic.detail;
    // A message "cannot open" with the subject Boards/Power.PrjPcb becomes "cannot open:
    // Boards/Power.PrjPcb". A subject that does not look like a file, or that the message already
    // contains, is not added.
    const bool about_told = !about || !names_a_file(*about) || diagnostic.message.find(*about) != std::string::npos;
    const std::string message = about_told ? diagnostic.message : diagnostic.message + ": " + *about;
    lines.add(severity, diagnostic_code_name(diagnostic.code), diagnostic.document, message, entry, occurrence);
  }
}

design::FindingLines system_findings(const project::MultiboardProject& project,
                                             const project::SystemNetGraph& net_graph) {
  const std::string entry = core::utf8_lossy(project.path.filename().native());
  design::FindingLines lines;
  // With no system document, the net graph holds the project's findings (above).
  if (project.system_document) {
    // The project's findings come before those of the net graph. Adding them without this
    // condition would tell them twice when there is no system document.
    add_system_findings(lines, project.prjmbd.diagnostics, entry);
    add_system_findings(lines, project.diagnostics, entry);
  }
  add_system_findings(lines, net_graph.diagnostics, entry);
  return lines;
}

// Builds one view holding the system's definition followed by the definitions of its boards, then
// renders it.
SystemCommandResult<design::ValidatedCompiledView> build_system_compiled_view(
    const project::MultiboardProject& project, std::span<const project::ModuleResolution> resolutions,
    const project::SystemNetGraph& net_graph, std::span<const project::SystemEndpoint> endpoints,
    std::span<const project::PreparedChildDefinition> children, const project::SystemComposition& composition) {
  // The composition must hold at least one definition, with the system's own first.
  const auto& system = composition.structural_graph.definitions.front();
  design::CompiledViewC0 view;
  design::CompiledDefinition& root = view.definitions.emplace_back();
  root.id = system.id;
  root.instances = system.instances;
  root.terminals = system.terminals;
  root.nets = system.nets;
  root.source = design::DefinitionSource{project_system_sources(project, resolutions, net_graph, endpoints, composition)};
  // A board contributes all the definitions of its own compiled view, copied in board order,
  // because the prepared boards still belong to the caller.
  for (const project::PreparedChildDefinition& child : children) {
    const auto& definitions = child.design.compiled_view.view.definitions;
    view.definitions.insert(view.definitions.end(), definitions.begin(), definitions.end());
  }
  view.root_definition_ref = system.id;
  // The view is given up here; the reference to the system definition stays valid because it
  // points into the composition.
  auto rendered = design::render_compiled_view_c0_json(std::move(view), {});
  if (!rendered) return graph_error(std::move(rendered.error()));
  return std::move(*rendered);
}

// Carries out the preparation steps in the order their inputs require and collects the results
// into one PreparedSystem. It takes the project by value because the project ends up inside that
// result.
SystemCommandResult<project::PreparedSystem> prepare_multiboard_system(project::MultiboardProject project,
                                                                      PreparationObserver* observer,
                                                                      sch::RowBodies pictures) {
  const std::vector<project::ModuleResolution> resolutions = project::resolve_child_projects(project);
  PreparedBoards boards = prepare_child_boards(resolutions, observer, pictures);
  // Comes after the boards, whose list of those left out it reads, and before the messages are
  // gathered, so that its own are among them.
  leave_out_unopened_members(project.prjmbd, boards, observer);
  if (observer != nullptr) observer->resolving_connectors();
  project::SystemNetGraph net_graph = system_net_graph_of_project(project, resolutions, boards.children);
  if (observer != nullptr) {
    for (const design::FindingLine& finding : system_findings(project, net_graph).take()) {
      observer->system_finding(finding);
    }
  }
  // Instances store positions in boards.children and endpoints are built over the same list, so it
  // must stay as it is from here on.
  std::vector<project::SystemInstance> instances = assign_system_instances(resolutions, boards.children);
  const mbsdoc::MbsDocument* document = project.system_document ? &*project.system_document : nullptr;
  auto endpoints = build_system_endpoints(document, resolutions, net_graph, boards.children);
  if (!endpoints) return platform::forward_error(endpoints);
  if (observer != nullptr) {
    // Having no joined pin is worth telling but is not an error; the preparation continues.
    if (const auto unjoined = no_pin_joined(net_graph, *endpoints)) observer->no_pin_joined(unjoined->pins, unjoined->first_cause);
  }
  // Messages about the boards come first, followed by those about joins and nets.
  std::vector<std::string> messages = std::move(boards.messages);
  for (std::string& text : collect_system_messages(net_graph, boards.children, *endpoints, document)) {
    messages.push_back(std::move(text));
  }
  if (observer != nullptr) observer->building_system_graph();
  // Copied before the call below, which takes the messages over; the system keeps its own notes
  // beside the composition.
  std::vector<std::string> notes = messages;
  auto composition = compose_system(net_graph, boards.children, instances, *endpoints, std::move(messages));
  if (!composition) return platform::forward_error(composition);
  auto view = build_system_compiled_view(project, resolutions, net_graph, *endpoints, boards.children, *composition);
  if (!view) return platform::forward_error(view);
  // Rendered while the composition is still in place; it is moved into the system further down.
  auto graph = design::render_structural_graph_c0_json(composition->structural_graph, {});
  if (!graph) return graph_error(std::move(graph.error()));

  // Nothing below can return an error, so the parts are moved only once every step has succeeded.
  // The project goes last, and after that move the document pointer taken from it above must not
  // be used.
  project::PreparedSystem system;
  system.structural_graph = std::move(*graph);
  system.net_graph = std::move(net_graph);
  system.endpoints = std::move(*endpoints);
  system.children = std::move(boards.children);
  system.instances = std::move(instances);
  system.composition = std::move(*composition);
  system.compiled_view = std::move(*view);
  system.system_notes = std::move(notes);
  system.unprepared_boards = std::move(boards.left_out);
  system.project = std::move(project);
  return system;
}

// Opens the project and refuses one whose system document cannot be used, before any board is
// prepared. A failure to open is an Io error and an unusable document a Selection error, so a
// caller can tell the two apart.
SystemCommandResult<project::MultiboardProject> open_system_project(const std::filesystem::path& path) {
  auto project = project::open_multiboard_project(path);
  if (!project) return std::unexpected(SystemCommandError{SystemCommandError::Io{std::move(project.error())}});
  if (auto unusable = project::unusable_system_document(*project)) {
    return std::unexpected(SystemCommandError{SystemCommandError::Selection{std::move(*unusable)}});
  }
  return std::move(*project);
}

// Joins opening and preparation for callers that need nothing in between; an error from opening is
// passed on before the observer has heard anything.
SystemCommandResult<project::PreparedSystem> open_and_prepare_system(const std::filesystem::path& path,
                                                                    PreparationObserver* observer,
                                                                    sch::RowBodies pictures) {
  auto project = open_system_project(path);
  if (!project) return platform::forward_error(project);
  return prepare_multiboard_system(std::move(*project), observer, pictures);
}

}  // namespace norvex::multiboard::system
