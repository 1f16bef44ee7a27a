#pragma once

// The options of `inspect system-nets` and the rules of its output paths.
// Takes: the arguments after the action word. Gives: the options, or an argument error.

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace norvex::cli::inspect {

struct SystemNetsOptions {
  std::optional<std::filesystem::path> project;   // a PrjMbd when given
  std::optional<std::filesystem::path> template_path;  // CSV, or the rename-template JSON
  std::optional<std::filesystem::path> json;      // the grouped inspection JSON
};

// Fails (with a short reason, for tests; the user sees the usage) on an empty argument, a
// repeated option, an option without a value or with one beginning with "-", a second project,
// any other option, and a project whose extension is not PrjMbd.
std::expected<SystemNetsOptions, std::string> parse_system_nets_options(const std::vector<std::string>& args);

// The extension of the final name (its only leading dot does not count) is "json" in any case.
bool is_json_path(const std::filesystem::path& path);
std::optional<std::filesystem::path> csv_template_path(const std::optional<std::filesystem::path>& path);
std::optional<std::filesystem::path> json_template_path(const std::optional<std::filesystem::path>& path);

// Equal as written paths: "/" and "\" separate alike, repeated separators and "." components do
// not count, letter case does. Nothing is looked up.
bool same_written_path(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace norvex::cli::inspect
