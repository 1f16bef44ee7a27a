/*
 * Decides which paths a project may refer to and brings them to one form that can be compared.
 * References are first normalised as text, then resolved on the disk; where the two results
 * differ, a link or other alias lies on the way and the path is refused. Project sources must also
 * lie below the project folder, while declared dependencies may lie outside it or not exist yet.
 * The text helpers do not touch the disk.
 */
#include "refactor/source/path_rules.hpp"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "core/unicode_text.hpp"
#include "platform/files.hpp"
#include "platform/forward_error.hpp"
#include "platform/io_error_at.hpp"

namespace norvex::refactor {

namespace fs = std::filesystem;

namespace {

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

// Only "not found" and "a parent is not a directory" mean false. Other failures, such as denied
// access, are passed on, because they do not show that the path is absent.
std::expected<bool, platform::IoError> path_exists(const fs::path& path) {
  auto status = platform::status_following_links(path);
  if (status) return true;
  if (status.error().is(platform::IoErrorKind::NotFound) || status.error().is(platform::IoErrorKind::NotADirectory)) {
    return false;
  }
  return platform::forward_error(status);
}

// Ranks '/' below every other byte, so a folder's contents stay together: "a", "a/b", "a-b", where
// plain byte order would put "a-b" before "a/b". The raw text is compared, so "a//b" and "a/b" are
// different keys.
bool PathComponentLess::operator()(const fs::path& a, const fs::path& b) const {
  const std::string& x = a.native();
  const std::string& y = b.native();
  const std::size_t n = std::min(x.size(), y.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (x[i] == y[i]) continue;
    if (x[i] == '/') return true;
    if (y[i] == '/') return false;
    // Compared unsigned, so that bytes from 0x80 up sort after ASCII whether or not char is
    // signed.
    return static_cast<unsigned char>(x[i]) < static_cast<unsigned char>(y[i]);
  }
  return x.size() < y.size();
}

std::string path_comparison_text(std::string_view text) {
  std::string out = core::utf8_lossy(text);
  std::replace(out.begin(), out.end(), '/', '\\');
  // The longer prefix goes first, as the shorter one matches it too and would leave
  // "UNC\server\share" where "\\server\share" is wanted.
  if (out.size() >= 8 && out.starts_with("\\\\?\\UNC\\")) return "\\\\" + out.substr(8);
  if (out.size() >= 4 && out.starts_with("\\\\?\\")) return out.substr(4);
  return out;
}

// Only ASCII letters are folded; names that differ in the case of an accented letter stay
// different.
bool same_path_ignore_case(std::string_view a, std::string_view b) {
  const std::string x = path_comparison_text(a);
  const std::string y = path_comparison_text(b);
  return x.size() == y.size() && std::equal(x.begin(), x.end(), y.begin(), [](char p, char q) {
           return ascii_lower(p) == ascii_lower(q);
         });
}

bool same_host_path(const fs::path& a, const fs::path& b) {
  return path_comparison_text(a.native()) == path_comparison_text(b.native());
}

// Works on the text alone, so /p/x/../A.SchDoc becomes /p/A.SchDoc even if x is a link; callers
// that care compare the result with the canonical path. A ".." with nothing left to remove is
// dropped, so a relative "../b" becomes "b", and references are joined to their folder beforehand.
fs::path normalize_path_lexically(const fs::path& path) {
  std::vector<fs::path> parts;
  for (const fs::path& part : path.relative_path()) {
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  fs::path out = path.root_path();
  for (const fs::path& part : parts) out /= part;
  return out;
}

std::string forward_slashes(std::string_view reference) {
  std::string out(reference);
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

bool is_absolute_document_reference(std::string_view reference) {
  const std::string text = forward_slashes(reference);
  // "C:\x" counts, "C:x" does not. A share such as "\\server\x" is caught below by its leading
  // slash.
  if (text.size() >= 3 && core::is_ascii_letter(text[0]) && text[1] == ':' && text[2] == '/') return true;
  // Here a root is the whole file system's, as a drive's is: a rooted reference would still
  // name the user's file from a copy of the project, so it is refused like a drive or share.
  return text.starts_with('/');
}

// Compares whole components, so /proj is not taken for a parent of /project/a. From /proj, the
// path /proj/a/b gives a/b, and /proj itself gives an empty path rather than none.
std::optional<fs::path> relative_below(const fs::path& root, const fs::path& path) {
  auto f = root.begin();
  auto p = path.begin();
  for (; f != root.end(); ++f, ++p) {
    if (f->empty()) continue;  // a trailing separator of the root
    if (p == path.end() || *f != *p) return std::nullopt;
  }
  fs::path relative;
  for (; p != path.end(); ++p) {
    if (!p->empty()) relative /= *p;
  }
  return relative;
}

// The comparison is textual, so both paths must be canonical. The folder itself is refused as
// well, since its relative path is empty.
std::expected<fs::path, RefactorError> project_local_relative_path(const fs::path& folder, const fs::path& path) {
  auto relative = relative_below(folder, path);
  if (!relative || relative->empty()) return refusal_at(path, kNotProjectLocal);
  return *relative;
}

std::expected<fs::path, RefactorError> resolve_project_source_path(const fs::path& folder, std::string_view reference) {
  // A path of this host (one the run made below the folder) is taken as it is: a backslash in
  // it is part of a name. A project's own reference separates its parts by backslashes too.
  const fs::path given(reference);
  const fs::path normalized = normalize_path_lexically(given.is_absolute() ? given : folder / fs::path(forward_slashes(reference)));
  auto canonical = platform::canonical_path(normalized);
  if (!canonical) {
    platform::IoError error = canonical.error();
    error.message = "Cannot resolve project source " + std::string(reference) + ": " + error.display();
    error.form = platform::IoError::Form::Simple;
    return std::unexpected(RefactorError::from_io_error(error));
  }
  // Each refusal names the reference as it leads from the project folder: the path the user
  // can find in the project, whatever the disk makes of it.
  if (!same_host_path(normalized, *canonical)) return refusal_at(normalized, kAliasedSource);
  auto status = platform::status_following_links(*canonical);
  if (!status || status->is_directory || !status->is_regular) return refusal_at(normalized, kSourceNotFile);
  // Being below the folder is tested last, on the canonical path: from /w/p the reference
  // "..\q\A.SchDoc" may name a plain file at /w/q/A.SchDoc and is still refused here.
  return project_local_relative_path(folder, *canonical);
}

// Climbs from the path to its nearest existing ancestor and requires that one to be free of
// aliases. For /w/lib/new/x.SchLib with only /w/lib present, two steps up reach /w/lib, which is
// then compared with its canonical form. Refusals name the path asked for, not the ancestor.
std::expected<void, RefactorError> qualify_dependency_path(const fs::path& path) {
  fs::path existing = path;
  for (;;) {
    auto exists = path_exists(existing);
    if (!exists) return std::unexpected(RefactorError::from_io_error(platform::io_error_at(existing, exists.error())));
    if (*exists) break;
    if (!existing.has_relative_path() || existing.parent_path() == existing) {
      return refusal_at(path, kNoExistingAncestor);
    }
    existing = existing.parent_path();
  }
  auto canonical = platform::canonical_path(existing);
  if (!canonical) return std::unexpected(RefactorError::from_io_error(platform::io_error_at(existing, canonical.error())));
  if (!same_host_path(existing, *canonical)) return refusal_at(path, kAliasedDependency);
  return {};
}

std::expected<fs::path, RefactorError> qualify_declared_dependency(const fs::path& base, std::string_view reference) {
  const std::string text = forward_slashes(reference);
  const bool rooted = text.starts_with('/');
  // Two characters are enough here, so a drive-relative "C:lib" is refused too, unlike in
  // is_absolute_document_reference.
  const bool drive = text.size() >= 2 && core::is_ascii_letter(text[0]) && text[1] == ':';
  if (rooted || drive) return refusal_at(fs::path(text), kNotRelocatable);
  const fs::path normalized = normalize_path_lexically(base / fs::path(text));
  if (auto qualified = qualify_dependency_path(normalized); !qualified) return platform::forward_error(qualified);
  auto exists = path_exists(normalized);
  if (!exists) return std::unexpected(RefactorError::from_io_error(platform::io_error_at(normalized, exists.error())));
  // A missing file is accepted under its normalised path; callers must check for existence before
  // reading the result.
  if (!*exists) return normalized;
  auto link = platform::status_of_link(normalized);
  auto status = platform::status_following_links(normalized);
  if (!link || link->is_symlink || !status || status->is_directory || !status->is_regular) {
    return refusal_at(normalized, kDependencyNotFile);
  }
  auto canonical = platform::canonical_path(normalized);
  if (!canonical) return std::unexpected(RefactorError::from_io_error(platform::io_error_at(normalized, canonical.error())));
  return *canonical;
}

// Takes the path as the host spells it, backslashes included, whereas canonicalize_recorded_path
// first turns them into separators.
std::expected<fs::path, RefactorError> canonical_host_path(const fs::path& path) {
  auto canonical = platform::canonical_path(path);
  if (!canonical) return std::unexpected(RefactorError::from_io_error(platform::io_error_at(path, canonical.error())));
  return std::move(*canonical);
}

std::expected<fs::path, RefactorError> canonicalize_recorded_path(std::string_view recorded) {
  const fs::path path(forward_slashes(recorded));
  auto canonical = platform::canonical_path(path);
  if (!canonical) return std::unexpected(RefactorError::from_io_error(platform::io_error_at(path, canonical.error())));
  return *canonical;
}

}  // namespace norvex::refactor
