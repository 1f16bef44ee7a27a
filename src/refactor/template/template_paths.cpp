/*
 * Turns file locations into the relative, forward-slash paths of the template.
 * resolve_template_folder makes a folder absolute and canonical even when its last parts do not
 * exist yet, and relative_template_path then compares a target with a folder part by part, without
 * touching the disk. Both paths should therefore be resolved in the same way beforehand, or a
 * shared folder is not recognized as shared.
 */
#include "refactor/template/template_paths.hpp"

#include <vector>

#include "core/unicode_text.hpp"
#include "platform/files.hpp"
#include "refactor/source/path_rules.hpp"

namespace norvex::refactor::template_output {

namespace fs = std::filesystem;

namespace {

// The parts of a path, its root first when it has one; the empty part a trailing separator
// leaves is not a part.
std::vector<fs::path> parts_of(const fs::path& path) {
  std::vector<fs::path> parts;
  for (const fs::path& part : path) {
    if (!part.empty()) parts.push_back(part);
  }
  return parts;
}

bool is_name(const fs::path& part) { return part != "." && part != ".." && !part.has_root_directory(); }

}  // namespace

fs::path output_folder_of(const fs::path& output_path) {
  fs::path parent = output_path.parent_path();
  // A bare file name has no parent, and "." stands for the current directory.
  return parent.empty() ? fs::path(".") : parent;
}

std::expected<fs::path, RefactorError> resolve_template_folder(const fs::path& folder) {
  fs::path absolute = folder;
  if (!folder.is_absolute()) {
    auto cwd = platform::current_directory();
    if (!cwd) return std::unexpected(RefactorError::from_io_error(cwd.error()));
    absolute = *cwd / folder;
  }
  fs::path existing = normalize_path_lexically(absolute);
  std::vector<fs::path> missing;
  // Climbs until something exists, collecting names from the innermost outwards: with only /a
  // present, /a/b/c gives c, then b. At a root the file name is empty, which ends the climb with
  // an error instead of looping forever.
  while (!platform::status_following_links(existing)) {
    const fs::path name = existing.filename();
    if (name.empty()) return std::unexpected(RefactorError::rejected("CSV folder has no existing ancestor"));
    missing.push_back(name);
    existing = existing.parent_path();
  }
  auto canonical = platform::canonical_path(existing);
  if (!canonical) return std::unexpected(RefactorError::from_io_error(canonical.error()));
  fs::path resolved = std::move(*canonical);
  // Reversed, since the names were collected from the inside out: b goes back on before c.
  for (auto name = missing.rbegin(); name != missing.rend(); ++name) resolved /= *name;
  return resolved;
}

std::expected<std::string, RefactorError> relative_template_path(const fs::path& target, const fs::path& folder) {
  const std::vector<fs::path> to = parts_of(target);
  const std::vector<fs::path> from = parts_of(folder);
  if (to.empty() && from.empty()) return std::string();
  // Without a common root no chain of ".." leads from one path to the other.
  if (to.empty() || from.empty() || to.front() != from.front()) {
    return std::unexpected(RefactorError::rejected("CSV relative paths cannot cross volumes"));
  }
  std::size_t common = 0;
  while (common < to.size() && common < from.size() && to[common].native() == from[common].native()) ++common;
  std::string text;
  const auto append = [&text](std::string_view part) {
    if (!text.empty() && !text.ends_with('/')) text.push_back('/');
    text.append(part);
  };
  // From /p/out/csv to /p/a/x the parts "/" and "p" are common, so out and csv each add a ".." and
  // the result is ../../a/x. Equal paths give an empty text.
  for (std::size_t i = common; i < from.size(); ++i) {
    if (is_name(from[i])) append("..");
  }
  for (std::size_t i = common; i < to.size(); ++i) {
    append(to[i].has_root_directory() && !to[i].has_filename() ? std::string_view("/") : std::string_view(to[i].native()));
  }
  // Conversion comes first: in valid UTF-8 a backslash byte is never part of a longer character,
  // so the loop can replace single bytes.
  text = core::utf8_lossy(text);
  for (char& c : text) {
    if (c == '\\') c = '/';
  }
  return text;
}

}  // namespace norvex::refactor::template_output
