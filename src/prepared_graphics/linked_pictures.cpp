#include "prepared_graphics/linked_pictures.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "design/source_names.hpp"
#include "platform/directory_handle.hpp"
#include "platform/files.hpp"
#include "schematic/source/source_image/image_resources.hpp"

namespace norvex::prepared_graphics {
namespace {

namespace fs = std::filesystem;

// The trailing parts of an absolute name that are looked for: more folders than any project
// nests its pictures in, and few enough that a hostile name costs a bounded number of looks.
constexpr std::size_t kLinkedTrailParts = 32;

// A normalized path without its root ("//", "C:/", "C:" or "/"); none when it has no root.
std::optional<std::string_view> below_root(std::string_view path) {
  if (path.starts_with("//")) return path.substr(2);
  if (path.size() >= 2 && path[1] == ':') return path.substr(path.size() >= 3 && path[2] == '/' ? 3 : 2);
  if (path.starts_with('/')) return path.substr(1);
  return std::nullopt;
}

// What became of one candidate: nothing there, the file's bytes, or a refusal.
enum class Lookup { Absent, Read, Refused };

Lookup read_inside(const fs::path& project_folder, const fs::path& relative, std::string& bytes) {
  auto canonical = platform::canonical_path(project_folder / relative);
  if (!canonical) {
    const bool absent = canonical.error().is(platform::IoErrorKind::NotFound) ||
                        canonical.error().is(platform::IoErrorKind::NotADirectory);
    return absent ? Lookup::Absent : Lookup::Refused;
  }
  // Links are resolved first, so a link that leads out of the folder is seen to.
  const auto inside = platform::path_inside(*canonical, project_folder);
  if (!inside) return Lookup::Refused;
  // Then read from the folder down, one name at a time and through no link, so that nothing
  // swapped in meanwhile leads the read anywhere else; only a regular file is read, and not
  // beyond the bytes one picture may come from.
  auto root = platform::DirectoryHandle::open(project_folder);
  if (!root) return Lookup::Refused;
  auto folder = root->descend(inside->parent_path(), false);
  if (!folder) return Lookup::Refused;
  auto read = folder->read_at_most(inside->filename().native(), schematic::kImageEncodedByteLimit);
  if (!read || read->exceeded) return Lookup::Refused;
  bytes = std::move(read->bytes);
  return Lookup::Read;
}

}  // namespace

std::vector<fs::path> linked_picture_candidates(std::string_view file_name, const fs::path& sheet_folder) {
  std::vector<fs::path> candidates;
  if (file_name.find('\0') != std::string_view::npos) return candidates;
  // The one normalization of the paths a project names its files by.
  const std::string normalized = design::normalize_source_identity_path(file_name);
  if (const auto rest = below_root(normalized)) {
    // Each trail is the rest after one more of its separators, the longest first.
    std::vector<std::string_view> trails;
    for (std::size_t at = 0; !rest->empty() && at != std::string_view::npos; at = rest->find('/', at)) {
      if (at != 0) ++at;
      trails.push_back(rest->substr(at));
    }
    const std::size_t first = trails.size() - std::min(trails.size(), kLinkedTrailParts);
    for (std::size_t i = first; i < trails.size(); ++i) candidates.emplace_back(trails[i]);
    return candidates;
  }
  const std::string resolved = design::resolve_source_path(sheet_folder.generic_string(), normalized);
  if (resolved.empty() || resolved == ".." || resolved.starts_with("../")) return candidates;
  candidates.emplace_back(resolved);
  return candidates;
}

schematic::LinkedImageReader linked_picture_reader(fs::path project_folder, const fs::path& sheet_path) {
  std::optional<fs::path> sheet_folder;
  if (!project_folder.empty()) {
    const fs::path folder = sheet_path.parent_path();
    if (folder == project_folder) {
      sheet_folder = fs::path();
    } else if (auto inside = platform::path_inside(folder, project_folder)) {
      sheet_folder = std::move(*inside);
    }
  }
  return [project_folder = std::move(project_folder),
          sheet_folder = std::move(sheet_folder)](std::string_view file_name) -> std::optional<std::string> {
    if (!sheet_folder) return std::nullopt;
    for (const fs::path& candidate : linked_picture_candidates(file_name, *sheet_folder)) {
      std::string bytes;
      switch (read_inside(project_folder, candidate, bytes)) {
        case Lookup::Absent: continue;
        case Lookup::Read: return bytes;
        case Lookup::Refused: return std::nullopt;
      }
    }
    return std::nullopt;
  };
}

}  // namespace norvex::prepared_graphics
