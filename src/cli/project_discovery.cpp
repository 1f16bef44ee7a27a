/*
 * Looks for project files in a root directory, and in its immediate child directories only when
 * the root itself holds none. Both levels go through the same single-directory listing, so a name
 * or entry kind refused at one level is refused at the other. The search then narrows, counts and
 * sorts what it gathered, and ends in one path or a text for the user. A directory that cannot be
 * listed ends the search with its error, while a single entry that cannot be inspected is passed
 * over.
 */
#include "cli/project_discovery.hpp"

#include <algorithm>

#include "cli/extension.hpp"
#include "platform/files.hpp"
#include "platform/forward_error.hpp"

namespace norvex::cli {

namespace fs = std::filesystem;

namespace {

bool is_project_name(const fs::path& path) {
  return has_extension_ignore_case(path, "PrjPcb") || has_extension_ignore_case(path, "PrjMbd");
}

// Orders paths component by component, each component by its bytes.
bool path_less(const fs::path& a, const fs::path& b) {
  // Comparing whole strings would put "a-b/x" before "a/x", because '-' sorts below '/'; by
  // component, "a" comes first. Bytes decide the case too, so "B" precedes "a".
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](const fs::path& x, const fs::path& y) { return x.native() < y.native(); });
}

// Works on the text alone. With root "/w", "/w/a/p.PrjPcb" becomes "a/p.PrjPcb", while
// "/wide/p.PrjPcb" comes back whole because no slash follows the shared prefix.
std::string shown_relative_to(const fs::path& path, const fs::path& root) {
  const std::string& p = path.native();
  std::string r = root.native();
  if (!r.empty() && p.size() > r.size() && p.compare(0, r.size(), r) == 0) {
    std::string rest = p.substr(r.size());
    if (r.back() == '/') return rest;
    if (rest.front() == '/') return rest.substr(1);
  }
  return p;
}

}  // namespace

std::expected<std::vector<fs::path>, platform::IoError> list_project_files(const fs::path& directory) {
  auto names = platform::list_directory(directory);
  if (!names) return platform::forward_error(names);
  std::vector<fs::path> found;
  for (const std::string& name : *names) {
    fs::path candidate = directory / name;
    auto status = platform::status_following_links(candidate);
    if (!status) continue;  // an entry we cannot inspect is simply not a candidate
    // The kind is tested as well as the name, since a directory may be called "Q.PrjPcb".
    if (!status->is_directory && is_project_name(candidate)) found.push_back(std::move(candidate));
  }
  return found;
}

std::expected<fs::path, std::string> discover_project_file(const fs::path& root) {
  auto candidates = list_project_files(root);
  if (!candidates) return std::unexpected(candidates.error().display());

  if (candidates->empty()) {
    auto names = platform::list_directory(root);
    if (!names) return std::unexpected(names.error().display());
    for (const std::string& name : *names) {
      fs::path child = root / name;
      auto status = platform::status_of_link(child);
      if (!status || !status->is_directory) continue;  // links to directories are not entered
      auto inner = list_project_files(child);
      // Skipping this child could hide a second project and make an ambiguous choice look like a
      // single one.
      if (!inner) return std::unexpected(inner.error().display());
      candidates->insert(candidates->end(), inner->begin(), inner->end());
    }
    // This preference applies to child directories only: a PrjPcb beside a PrjMbd in the root
    // stays ambiguous. Several PrjMbd files also all remain and are reported below.
    if (std::any_of(candidates->begin(), candidates->end(),
                    [](const fs::path& p) { return has_extension_ignore_case(p, "PrjMbd"); })) {
      std::erase_if(*candidates, [](const fs::path& p) { return !has_extension_ignore_case(p, "PrjMbd"); });
    }
  }

  if (candidates->empty()) {
    return std::unexpected(std::string(
        "No .PrjPcb or .PrjMbd found in the current directory or its immediate child directories; pass a project "
        "explicitly"));
  }
  if (candidates->size() == 1) return candidates->front();

  // Sorting keeps the message the same whatever order the directories were listed in.
  std::sort(candidates->begin(), candidates->end(), path_less);
  std::string list;
  for (const fs::path& candidate : *candidates) {
    if (!list.empty()) list += ", ";
    list += shown_relative_to(candidate, root);
  }
  return std::unexpected("Multiple projects found; pass one explicitly: " + list);
}

}  // namespace norvex::cli
