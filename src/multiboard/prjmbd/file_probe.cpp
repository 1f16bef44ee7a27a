/*
 * Turns a member path into a file found through a FileProbe, plus a verdict on how it was found.
 * resolve_member_on_disk picks the text to look for, building relative paths with
 * join_platform_path, and hands it to find_file_ignoring_case, which asks the probe for kinds and,
 * where a spelling fails, for names that lower to the same text. The memory probe answers from two
 * maps that add keeps in step. The caching probe forwards kind questions unchanged and remembers
 * listings alone, so a folder's names stay as first read for the life of that probe.
 */
#include "multiboard/prjmbd/file_probe.hpp"

#include <algorithm>

#include "core/unicode_text.hpp"
#include "platform/files.hpp"

namespace norvex::multiboard::prjmbd {

namespace {

// An empty path yields the bare name, so a relative path stays relative, and "/" gains no second
// slash.
std::string appended(const std::string& path, std::string_view name) {
  std::string result = path;
  if (!result.empty() && result.back() != '/') result += '/';
  result += name;
  return result;
}

// "a/b" gives "a", "a" gives an empty string, and both "/a" and "/" give "/"; add depends on the
// root being its own parent.
std::string parent_of(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return {};
  if (slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

std::string without_trailing_separators(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  return std::string(path);
}

}  // namespace

// Because links are followed, ProbedKind::link is never returned, and whatever exists without
// being a directory counts as a file.
ProbedKind RealFileProbe::probe_kind(const std::string& path) const {
  const auto status = platform::status_following_links(path);
  if (!status) return ProbedKind::missing;
  return status->is_directory ? ProbedKind::directory : ProbedKind::file;
}

std::vector<std::string> RealFileProbe::list_names(const std::string& folder) const {
  auto names = platform::list_directory(folder);
  if (!names) return {};
  std::erase_if(*names, [](const std::string& name) { return !core::is_valid_utf8(name); });
  return std::move(*names);
}

// Enters the path, then climbs to enter each missing folder above it. Adding "a/b.txt" records the
// file, the directory "a", "b.txt" as a child of "a", and "a" as a child of the empty key.
void MemoryFileProbe::add(std::string_view path, ProbedKind kind) {
  std::string key = without_trailing_separators(path);
  while (!key.empty()) {
    const auto [found, inserted] = entries_.emplace(key, kind);
    if (!inserted) {
      // An existing folder stays a folder; a name given as a file becomes one.
      if (kind == ProbedKind::file) found->second = kind;
      // The folders above were entered when this key first was, so stopping here also keeps the
      // name from being listed twice in its parent.
      return;
    }
    std::string parent = parent_of(key);
    // Going on from the root would list it as a child of itself under an empty name.
    if (parent == key) return;
    const std::size_t slash = key.rfind('/');
    children_[parent].push_back(slash == std::string::npos ? key : key.substr(slash + 1));
    key = std::move(parent);
    kind = ProbedKind::directory;
  }
}

void MemoryFileProbe::add_file(std::string_view path) { add(path, ProbedKind::file); }
void MemoryFileProbe::add_directory(std::string_view path) { add(path, ProbedKind::directory); }

ProbedKind MemoryFileProbe::probe_kind(const std::string& path) const {
  const auto found = entries_.find(without_trailing_separators(path));
  // The root exists even in an empty store.
  if (found == entries_.end()) return path == "/" ? ProbedKind::directory : ProbedKind::missing;
  return found->second;
}

std::vector<std::string> MemoryFileProbe::list_names(const std::string& folder) const {
  // Counted before the lookup, so listing an unknown folder counts too.
  ++listings_;
  // Top-level relative names are stored under the empty key, while the walk asks for them as ".".
  const auto found = children_.find(folder == "." ? std::string() : without_trailing_separators(folder));
  if (found == children_.end()) return {};
  return found->second;
}

std::vector<std::string> FileProbe::names_lowering_to(const std::string& folder, std::string_view lowered) const {
  std::vector<std::string> names = list_names(folder);
  std::erase_if(names, [&](const std::string& name) { return lower_path_text(name) != lowered; });
  return names;
}

// The returned reference stays valid while other folders are added, since unordered_map does not
// move its elements and nothing is erased. Empty listings are kept as well. The key is the folder
// text as given, so "a" and "a/" would be listed separately.
const ListingCacheProbe::Listing& ListingCacheProbe::listing(const std::string& folder) const {
  const auto found = listings_.find(folder);
  if (found != listings_.end()) return found->second;
  Listing made{inner_.list_names(folder), {}};
  for (const std::string& name : made.names) made.by_lowered[lower_path_text(name)].push_back(name);
  return listings_.emplace(folder, std::move(made)).first->second;
}

std::vector<std::string> ListingCacheProbe::list_names(const std::string& folder) const { return listing(folder).names; }

std::vector<std::string> ListingCacheProbe::names_lowering_to(const std::string& folder,
                                                              std::string_view lowered) const {
  const Listing& made = listing(folder);
  const auto found = made.by_lowered.find(std::string(lowered));
  return found == made.by_lowered.end() ? std::vector<std::string>{} : found->second;
}

// An ambiguous member counts as missing because no single file was settled on; a skipped one
// leaves the question open.
MemberPresence presence_of(MemberResolution resolution) {
  switch (resolution) {
    case MemberResolution::exact:
    case MemberResolution::case_insensitive: return MemberPresence::present;
    case MemberResolution::ambiguous:
    case MemberResolution::missing: return MemberPresence::missing;
    case MemberResolution::skipped: return MemberPresence::undetermined;
  }
  return MemberPresence::undetermined;
}

// "/w/sys" with "../Power/P.PrjPcb" drops "sys" to leave "/w", then grows to "/w/Power/P.PrjPcb".
// An empty normalized path returns the folder unchanged.
std::string join_platform_path(std::string_view folder, std::string_view normalized) {
  std::string path(folder);
  std::size_t start = 0;
  while (start <= normalized.size()) {
    std::size_t end = normalized.find('/', start);
    if (end == std::string_view::npos) end = normalized.size();
    const std::string_view piece = normalized.substr(start, end - start);
    start = end + 1;
    if (piece.empty()) continue;
    if (piece == "..") {
      // With a trailing slash left on, the last name would read as empty and ".." would be
      // appended instead of taking a folder back.
      path = without_trailing_separators(path);
      const std::size_t slash = path.rfind('/');
      const std::string_view last = slash == std::string::npos ? std::string_view(path) : std::string_view(path).substr(slash + 1);
      if (!last.empty() && last != "..") {
        // "w" shrinks to an empty path and "/w" to "/", so a relative path stays relative and an
        // absolute one absolute.
        path = slash == std::string::npos ? std::string() : (slash == 0 ? std::string("/") : path.substr(0, slash));
        continue;
      }
      // Nothing above a root to take back; a relative folder climbs on.
      if (path == "/") continue;
    }
    path = appended(path, piece);
  }
  return path;
}

MemberOnDisk find_file_ignoring_case(const std::string& path, const FileProbe& probe) {
  // An exact hit wins outright, even when sibling names differ from it only in case.
  if (probe.probe_kind(path) == ProbedKind::file) return {path, MemberResolution::exact};
  // Such a host already ignored case in the probe above, so walking the names could add nothing.
  if (probe.case_insensitive_host()) return {path, MemberResolution::missing};

  std::vector<std::string_view> names;
  std::string current;
  const std::string_view text = path;
  std::size_t start = 0;
  if (!text.empty() && text.front() == '/') {
    current = "/";
    start = 1;
  }
  while (start <= text.size()) {
    std::size_t end = text.find('/', start);
    if (end == std::string_view::npos) end = text.size();
    if (end > start) names.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  // A path that ends in no name (a root, or only dots) names a folder, never a file.
  if (names.empty() || names.back() == "." || names.back() == "..") return {path, MemberResolution::missing};
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string_view name = names[i];
    if (name == "." || name == "..") {
      current = appended(current, name);
      continue;
    }
    // Only the last name may be a file; the ones before it must be directories to be walked
    // through.
    const ProbedKind expected = i + 1 == names.size() ? ProbedKind::file : ProbedKind::directory;
    std::string exact = appended(current, name);
    // The exact spelling is preferred at each level and never reconsidered: if "Power" exists as
    // written but lacks the file, a sibling "power" is not tried.
    if (probe.probe_kind(exact) == expected) {
      current = std::move(exact);
      continue;
    }
    const std::string lowered = lower_path_text(name);
    std::optional<std::string> match;
    bool several = false;
    for (const std::string& entry : probe.names_lowering_to(current.empty() ? "." : current, lowered)) {
      // This spelling was already probed above and is not of the expected kind.
      if (entry == name) continue;
      std::string candidate = appended(current, entry);
      // Entries of the wrong kind are passed over before counting, so a folder named like the file
      // cannot make it ambiguous.
      if (probe.probe_kind(candidate) != expected) continue;
      if (match) {
        several = true;
        break;
      }
      match = std::move(candidate);
    }
    // Looking for "readme.txt" beside "README.txt" and "Readme.txt" ends here, with the path as
    // asked for rather than either candidate.
    if (several) return {path, MemberResolution::ambiguous};
    if (!match) return {path, MemberResolution::missing};
    current = std::move(*match);
  }
  return {current, MemberResolution::case_insensitive};
}

MemberOnDisk resolve_member_on_disk(MemberPathKind kind, std::string_view normalized,
                                    const std::optional<std::string>& project_folder, const FileProbe& probe) {
  // Without a project folder even absolute members are skipped, so their presence comes out as
  // undetermined, not missing.
  if (!project_folder) return {std::nullopt, MemberResolution::skipped};
  if (kind != MemberPathKind::relative) {
    const std::optional<std::string> written = absolute_path_as_written(kind, normalized);
    if (!written) return {std::nullopt, MemberResolution::skipped};
    // A Windows drive or share cannot exist on a host that does not understand them.
    if (!probe.case_insensitive_host()) return {std::nullopt, MemberResolution::missing};
    return find_file_ignoring_case(*written, probe);
  }
  return find_file_ignoring_case(join_platform_path(*project_folder, normalized), probe);
}

}  // namespace norvex::multiboard::prjmbd
