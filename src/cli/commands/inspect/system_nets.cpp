/*
 * Carries one system inspection from argument checks to its final status line. The run refuses bad
 * output paths, settles on a project, prepares the System and builds the inspection, then prints
 * the report to standard output before it writes the requested files. Progress and confirmations
 * go to standard error through one sink. A refusal of the System's sources is caught while the
 * inspection is built and kept for the closing line. Failures travel up as text and end the run at
 * once, whereas an incomplete inspection still yields its report and files and comes back as
 * false.
 */
#include "cli/commands/inspect/system_nets.hpp"

#include <cstdio>

#include "cli/commands/inspect/inspected_system.hpp"
#include "cli/commands/inspect/projects/project_listing.hpp"
#include "cli/commands/inspect/stream_lock.hpp"
#include "cli/console.hpp"
#include "multiboard/project/input_kind.hpp"
#include "platform/files.hpp"
#include "platform/forward_error.hpp"
#include "platform/process.hpp"
#include "refactor/system/source_inventory.hpp"
#include "refactor/template/grouped_system_nets.hpp"
#include "refactor/template/template_json.hpp"
#include "system_nets/system_net_building.hpp"
#include "system_nets/system_nets_report.hpp"

namespace norvex::cli::inspect {

TextSink standard_output_sink() {
  return [](std::string_view text) { return write_stream(StreamId::Stdout, text); };
}

using refactor::system::admit_system_source_inventory;
using system_nets::build_system_net_inspection;
using system_nets::collect_intermediary_pins;
using system_nets::format_inspection_issues;
using system_nets::print_system_nets_report;
using system_nets::SystemNetInspection;

namespace {

bool something_exists(const std::filesystem::path& path) { return platform::status_of_link(path).has_value(); }

// Why the System's sources would not be admitted for a refactor: the rule's text, which the
// products carry, and the same naming the file it refuses, which standard error tells.
struct SourceRefusal {
  // Also the key by which incomplete_inspection_line recognises the same refusal among the
  // formatted issues, so it has to stay the exact string handed to the inspection builder.
  std::string text;
  std::string located;
};

// Only the verdict is used: an admitted inventory is dropped and nullopt returned, while a refusal
// keeps both wordings of the one error.
std::optional<SourceRefusal> refused_sources(const multiboard::project::PreparedSystem& system) {
  auto admitted = admit_system_source_inventory(system);
  if (admitted) return std::nullopt;
  return SourceRefusal{admitted.error().message(), admitted.error().located_message()};
}

// The refused source takes one of these places, so with a refusal at most two further issues are
// spelled out.
constexpr std::size_t kIssuesTold = 3;

// The last line of an incomplete inspection, whose status alone would say only that it failed:
// the report and the files are whole and hold what was found; this says what kept the inspection
// from completing, the first issues as the report lists them, the refused source by its file.
std::string incomplete_inspection_line(const SystemNetInspection& inspection,
                                       const std::optional<SourceRefusal>& refusal) {
  std::vector<std::string> told;
  std::size_t more = 0;
  // The refused sources come first, by their file; the issue that lists them without it is not
  // repeated.
  const std::string listed = refusal ? "Source coverage: " + refusal->text + " (" : std::string();
  if (refusal) told.push_back("Source coverage: " + refusal->located);
  for (const std::string& issue : format_inspection_issues(inspection)) {
    // For a refusal text "X" the prefix is "Source coverage: X (", which matches "Source coverage:
    // X (1 occurrences)". The closing " (" keeps a longer text that merely starts with X from
    // being dropped. A skipped issue is not counted in `more` either, since its located form is
    // already told.
    if (refusal && issue.starts_with(listed)) continue;
    if (told.size() < kIssuesTold) {
      told.push_back(issue);
    } else {
      // With a refusal and five issues, one of them the refusal itself, the line tells the located
      // refusal and two issues, and `more` ends at 2.
      ++more;
    }
  }
  std::string line = "Inspection incomplete: ";
  for (std::size_t i = 0; i < told.size(); ++i) line += (i > 0 ? "; " : "") + told[i];
  // Reached when the inspection is incomplete although there is neither a refusal nor a formatted
  // issue, so the line never ends at its colon.
  if (told.empty()) line += "coverage is partial";
  if (more > 0) line += "; and " + std::to_string(more) + " more in the report";
  return line + "\n";
}

// Takes the line without its newline and turns a failed write into display text, the error form
// used throughout this file.
std::expected<void, std::string> confirm(const TextSink& err, std::string line) {
  line.push_back('\n');
  if (auto written = err(line); !written) return std::unexpected(written.error().display());
  return {};
}

std::string path_text(const std::filesystem::path& path) { return path.string(); }

// The object template, then the inspection JSON, each confirmed on standard error. Each document
// gets rows of its own, since its paths are written relative to its own folder.
std::expected<void, std::string> write_requested_files(const SystemNetsOptions& options, const InspectedSystem& system,
                                                       const multiboard::mbsdoc::LogicalGraph* graph,
                                                       const SystemNetInspection& inspection, const TextSink& err) {
  namespace to = refactor::template_output;
  const auto& prepared = system.prepared;
  // One template path feeds both this branch and the JSON one, and its extension picks which runs,
  // so a run writes at most one template.
  if (const auto csv = csv_template_path(options.template_path)) {
    auto rows = to::write_rename_template_csv(prepared, *csv, inspection.sources_admitted);
    if (!rows) return std::unexpected(rows.error().located_message());
    // Confirmed only after the file is written. If the confirmation itself fails, the run stops
    // here and the file just written stays.
    if (auto w = confirm(err, "Object template: " + path_text(*csv) + " (" + std::to_string(*rows) + " rows)"); !w) {
      return w;
    }
  }
  const auto json_template = json_template_path(options.template_path);
  // A run that wants only the CSV ends here and skips collecting pins and issues, which serve the
  // JSON documents alone.
  if (!options.json && !json_template) return {};
  auto pins = collect_intermediary_pins(prepared, graph, system.system_document_path);
  if (!pins) return std::unexpected(pins.error().message());
  const std::vector<std::string> issues = format_inspection_issues(inspection);
  // Pins and issues are gathered once and captured by reference; only the output path differs
  // between the two calls, so both documents describe the same inspection.
  const auto rows_for = [&](const std::filesystem::path& path) {
    return to::build_rename_template_rows({.system = prepared,
                                           .graph = graph,
                                           .output_path = path,
                                           .connection_owned_pin_keys = *pins,
                                           .sources_admitted = inspection.sources_admitted,
                                           .complete = inspection.complete,
                                           .issues = issues});
  };
  if (json_template) {
    auto rows = rows_for(*json_template);
    if (!rows) return std::unexpected(rows.error().located_message());
    auto written = to::write_rename_template_json_file(*json_template, *rows);
    if (!written) return std::unexpected(written.error().located_message());
    if (auto w = confirm(err, "JSON rename template: " + path_text(*json_template) + " (" + std::to_string(*written) +
                                  " system nets)");
        !w) {
      return w;
    }
  }
  if (options.json) {
    auto rows = rows_for(*options.json);
    if (!rows) return std::unexpected(rows.error().located_message());
    auto written = to::write_system_net_inspection_file(*options.json, *rows);
    if (!written) return std::unexpected(written.error().located_message());
    if (auto w = confirm(err, "Grouped JSON: " + path_text(*options.json) + " (" + std::to_string(*written) +
                                  " system nets)");
        !w) {
      return w;
    }
  }
  return {};
}

TextSink standard_error_sink() {
  return [](std::string_view text) { return write_stream(StreamId::Stderr, text); };
}

}  // namespace

std::expected<void, std::string> check_output_paths(const SystemNetsOptions& options) {
  if (options.json && something_exists(*options.json)) {
    return std::unexpected(options.json->string() + ": JSON file already exists; choose a new JSON path");
  }
  // Compared as written, since neither file need exist yet. Without this, two equal free paths
  // would pass both existence checks and the template and the inspection would aim at one file.
  if (options.json && options.template_path && same_written_path(*options.json, *options.template_path)) {
    return std::unexpected(std::string("Template and inspection outputs require different paths"));
  }
  if (options.template_path && something_exists(*options.template_path)) {
    return std::unexpected(options.template_path->string() + ": Object template file already exists; choose a new path");
  }
  return {};
}

std::expected<bool, std::string> run_inspect_system_nets(const SystemNetsOptions& options) {
  if (auto free = check_output_paths(options); !free) return platform::forward_error(free);
  auto project = resolve_inspect_project(options.project);
  if (!project) return platform::forward_error(project);
  // The option parser checks the kind of a project given explicitly; one that was found
  // automatically is first checked here.
  if (multiboard::project::input_kind(*project) != multiboard::project::InputKind::System) {
    return std::unexpected(std::string("System inspection requires a .PrjMbd; pass a multiboard project explicitly"));
  }
  // Held until the function returns, so progress, confirmations and the closing lines stay
  // together. The lock belongs to the thread: stdio writes from this thread pass, those of other
  // threads to stderr wait.
  StreamLock error_lock(stderr);
  const TextSink err = standard_error_sink();
  auto system = prepare_inspected_system(*project, err);
  if (!system) return platform::forward_error(system);
  const multiboard::project::PreparedSystem& prepared = system->prepared;
  const auto& document = prepared.project.system_document;
  // Null when the System has no system document. Otherwise it points into `system`, which has to
  // outlive each use of the graph below.
  const multiboard::mbsdoc::LogicalGraph* graph = document ? &document->graph : nullptr;

  // Taken after preparation, so the "Report" time covers building, printing and writing files,
  // while "total" counts from the start recorded in `system`.
  const std::uint64_t inspection_start = platform::monotonic_nanoseconds();
  std::optional<SourceRefusal> refusal;
  const auto admitted_sources = [&refusal](const multiboard::project::PreparedSystem& checked)
      -> std::optional<std::string> {
    // The builder gets only the text without the path, which keeps the file's location out of the
    // report and JSON. The full refusal stays in the local variable for the last line on standard
    // error.
    refusal = refused_sources(checked);
    if (!refusal) return std::nullopt;
    return refusal->text;
  };
  auto inspection = build_system_net_inspection(prepared, graph, system->system_document_path, admitted_sources);
  if (!inspection) return std::unexpected(inspection.error().message());
  {
    // Scoped so that standard output is released before files are written. The flush happens under
    // the lock, and a failure there ends the run before any requested file is created.
    StreamLock output_lock(stdout);
    if (auto printed = print_system_nets_report(standard_output_sink(), *inspection); !printed) {
      return std::unexpected(printed.error().display());
    }
    if (auto flushed = flush_stream(StreamId::Stdout); !flushed) return std::unexpected(flushed.error().display());
  }
  // Runs for an incomplete inspection too; `complete` affects the contents and the result, not
  // whether files are written.
  if (auto written = write_requested_files(options, *system, graph, *inspection, err); !written) {
    return platform::forward_error(written);
  }
  if (auto w = err("Report (" + seconds_since(inspection_start) + "s); total (" + seconds_since(system->run_start_ns) +
                   "s)\n");
      !w) {
    return std::unexpected(w.error().display());
  }
  if (!inspection->complete) {
    if (auto w = err(incomplete_inspection_line(*inspection, refusal)); !w) return std::unexpected(w.error().display());
  }
  // False means a finished run with partial coverage, distinct from the error text returned when a
  // step fails.
  return inspection->complete;
}

}  // namespace norvex::cli::inspect
