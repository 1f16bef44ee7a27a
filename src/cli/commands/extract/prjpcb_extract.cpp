#include "cli/commands/extract/prjpcb_extract.hpp"

#include <fmt/format.h>

#include "cli/commands/extract/path_text.hpp"
#include "cli/commands/extract/pcbdoc_extract.hpp"
#include "cli/commands/extract/schdoc_extract.hpp"
#include "cli/console.hpp"
#include "design/budgets.hpp"
#include "design/sources.hpp"
#include "platform/forward_error.hpp"
#include "platform/published_files.hpp"

namespace norvex::cli {

namespace fs = std::filesystem;

std::expected<bool, std::string> extract_prjpcb_project(const fs::path& project, const ExtractOptions& options) {
  if (!project.has_parent_path()) return std::unexpected(std::string("Project has no parent directory"));
  auto root = design::canonicalize_project_root(project.parent_path());
  if (!root) return std::unexpected(root.error().structured());
  if (!project.has_filename()) return std::unexpected(std::string("Project has no filename"));
  const design::DesignLimits limits;
  auto parsed = design::read_project_file_at_root(*root, lossy_path_text(project.filename()), limits);
  if (!parsed) {
    // A project that cannot be read is a sentence about its file; the other failures keep the
    // structured form that says which rule the project broke.
    if (const auto* io = std::get_if<design::DesignError::Io>(&parsed.error().kind)) {
      return std::unexpected(fmt::format("Cannot read project {}: {}", io->path, io->source.display()));
    }
    return std::unexpected(parsed.error().structured());
  }
  auto schematics =
      design::resolve_native_documents(*root, *parsed, design::project_schdoc_documents(*parsed));
  if (!schematics) return std::unexpected(schematics.error().structured());
  auto boards = design::resolve_native_documents(*root, *parsed, design::project_pcb_documents(*parsed));
  if (!boards) return std::unexpected(boards.error().structured());
  // The documents the project names that cannot be read are told, as every command that reads
  // the project tells them: their symbols are missing from what is extracted. So is what the
  // reading of the project found (a key given twice).
  auto unreadable = design::unreadable_document_findings(*root, *parsed);
  if (!unreadable) return std::unexpected(unreadable.error().structured());
  for (const design::FindingLine& finding : design::finding_lines(*unreadable, lossy_path_text(project.filename()))) {
    print_error_line(design::console_finding_line(finding));
  }
  if (schematics->empty() && boards->empty()) {
    return std::unexpected("No SchDoc or PcbDoc files found in project: " + project.string());
  }

  // A project's libraries are one product: a run that fails part-way takes back what it
  // published, so that no library of it passes for a whole extraction.
  platform::PublishedFiles published;
  ExtractOptions recorded = options;
  recorded.published = &published;
  const auto failed = [&published] {
    published.take_back();
    if (!published.files().empty()) {
      print_error_line(fmt::format("Removed the {} file(s) this extraction wrote, as it did not succeed",
                                   published.files().size()));
    }
  };
  bool success = true;
  if (!schematics->empty()) {
    print_error_line(fmt::format("Found {} SchDoc file(s) in project", schematics->size()));
    auto extracted = extract_schdoc_documents(*schematics, options.output_dir / "schlib", recorded);
    if (!extracted) {
      failed();
      return platform::forward_error(extracted);
    }
    success = *extracted;
  }
  if (!boards->empty()) {
    print_error_line(fmt::format("Found {} PcbDoc file(s) in project", boards->size()));
    auto extracted =
        extract_pcbdoc_documents(*boards, options.output_dir / "pcblib", options.split, options.combined, &published);
    if (!extracted) {
      failed();
      return platform::forward_error(extracted);
    }
    success = success && *extracted;
  }
  if (!success) failed();
  return success;
}

}  // namespace norvex::cli
