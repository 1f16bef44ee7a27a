/*
 * Turns the action's arguments into options in a single pass and answers questions about the paths
 * they hold. The template path's extension decides between CSV and JSON output, and two output
 * paths are compared by their written components, without touching the file system.
 */
#include "cli/commands/inspect/system_nets_options.hpp"

#include "core/file_extension.hpp"
#include "multiboard/project/input_kind.hpp"

namespace norvex::cli::inspect {

namespace fs = std::filesystem;

// Stops at the first mistake. A missing project is no error: the field stays unset and is resolved
// later in the run.
std::expected<SystemNetsOptions, std::string> parse_system_nets_options(const std::vector<std::string>& args) {
  SystemNetsOptions options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg.empty()) return std::unexpected(std::string("empty argument"));
    if (arg == "--json" || arg == "--template") {
      auto& slot = arg == "--json" ? options.json : options.template_path;
      if (slot) return std::unexpected(arg + " given twice");
      // A value starting with a dash is taken for the next option, so "--json --template t.csv"
      // reports that --json needs a value. Such a file name can still be given as "./-name".
      if (i + 1 >= args.size() || args[i + 1].empty() || args[i + 1].front() == '-') {
        return std::unexpected(arg + " needs a value");
      }
      // Steps past the value, which would otherwise be read as the project on the next turn.
      slot = args[++i];
      continue;
    }
    if (arg.front() == '-') return std::unexpected("unknown option " + arg);
    if (options.project) return std::unexpected(std::string("a second project"));
    if (multiboard::project::input_kind(arg) != multiboard::project::InputKind::System) {
      return std::unexpected(std::string("the project must be a .PrjMbd"));
    }
    options.project = arg;
  }
  return options;
}

bool is_json_path(const fs::path& path) { return core::has_extension_ignore_case(path, "json"); }

// For a given path exactly one of this and json_template_path returns it; without a path both
// return nullopt.
std::optional<fs::path> csv_template_path(const std::optional<fs::path>& path) {
  if (path && !is_json_path(*path)) return path;
  return std::nullopt;
}

std::optional<fs::path> json_template_path(const std::optional<fs::path>& path) {
  if (path && is_json_path(*path)) return path;
  return std::nullopt;
}

namespace {

// The components of a written path; a leading separator is kept as its own component so that
// "/a" and "a" differ.
std::vector<std::string_view> written_components(std::string_view text) {
  std::vector<std::string_view> parts;
  if (!text.empty() && (text.front() == '/' || text.front() == '\\')) parts.emplace_back("/");
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view part = text.substr(start, end - start);
    // Dropping empty and "." parts makes "out//./a.json" and "out\a.json" both yield "out",
    // "a.json". A ".." is kept as it stands, and case counts, so "A.json" and "a.json" differ.
    if (!part.empty() && part != ".") parts.push_back(part);
    start = end + 1;
  }
  return parts;
}

}  // namespace

bool same_written_path(const fs::path& a, const fs::path& b) {
  return written_components(a.native()) == written_components(b.native());
}

}  // namespace norvex::cli::inspect
