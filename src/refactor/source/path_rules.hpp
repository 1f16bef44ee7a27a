#pragma once

// The path rules every refactor stage shares. A refactor copies a project into a fresh folder
// and recompiles it there, so every file it depends on must be reachable under exactly one
// name, relative to the project, and keep its meaning when copied. Recorded paths may spell
// '\' or '/'; on this host a path names one file only when its spelling matches the disk's
// exactly (the file system is case-sensitive, so two spellings are two files), and the same
// file reached under two names (a hard link, a bind mount) is caught by device and inode.

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "refactor/refactor_error.hpp"

namespace norvex::refactor {

inline constexpr std::string_view kAliasedSource = "Aliased authored source paths are not qualified for staging";
inline constexpr std::string_view kNotProjectLocal = "First-stage native refactor requires project-local sources";
inline constexpr std::string_view kAbsoluteReference =
    "Absolute project document references are not qualified for isolated refactoring";
inline constexpr std::string_view kSourceNotFile = "Referenced source is not a file";
inline constexpr std::string_view kNotRelocatable = "Dependency references must be relative and relocatable";
inline constexpr std::string_view kNoExistingAncestor = "Dependency has no existing ancestor";
inline constexpr std::string_view kAliasedDependency = "Aliased dependency paths are not qualified for staging";
inline constexpr std::string_view kDependencyNotFile = "Declared dependency is not a file";

// Paths without "." or ".." parts or doubled separators, ordered component by component: the
// order of their texts with the separator below every other byte, so no path is taken apart.
struct PathComponentLess {
  bool operator()(const std::filesystem::path& a, const std::filesystem::path& b) const;
};

// The path's text (invalid sequences replaced) with every '/' made '\' and one verbatim
// prefix ("\\?\UNC\" to "\\", else "\\?\") removed; nothing else normalised.
std::string path_comparison_text(std::string_view text);
// Comparison texts equal ignoring the case of the ASCII letters only: the rule for paths
// recorded on a case-insensitive system (C:\Work\A\b.txt is c:/work/a/B.TXT).
bool same_path_ignore_case(std::string_view a, std::string_view b);
// The host's form of "one spelling of one file": comparison texts equal byte for byte.
bool same_host_path(const std::filesystem::path& a, const std::filesystem::path& b);

// "." parts dropped and ".." taking the previous part away (never climbing above the root or
// the start); the disk is not consulted.
std::filesystem::path normalize_path_lexically(const std::filesystem::path& path);
// The reference text with every '\' made '/'.
std::string forward_slashes(std::string_view reference);
// A document reference with a drive ("C:/") or share ("//server") before its root, or on this
// host rooted at all ("/x"): from a copy of the project it would still reach the original.
bool is_absolute_document_reference(std::string_view reference);

// The path relative to `root` when `root` is a whole-component prefix of it (empty for the root
// itself), else none: folder ab is not below a.
std::optional<std::filesystem::path> relative_below(const std::filesystem::path& root, const std::filesystem::path& path);

// The path relative to `folder` when `folder` is a whole-component prefix of it, else
// "First-stage native refactor requires project-local sources".
std::expected<std::filesystem::path, RefactorError> project_local_relative_path(const std::filesystem::path& folder,
                                                                                const std::filesystem::path& path);

// The existing regular file a project document reference names, relative to the canonical
// `folder`: joined (a relative reference's backslashes read as separators; an absolute path of
// this host taken as it is), normalised, made canonical ("Cannot resolve project source {}: {}"
// on failure), spelt exactly as on disk (else the alias refusal), a file, inside the folder.
std::expected<std::filesystem::path, RefactorError> resolve_project_source_path(const std::filesystem::path& folder,
                                                                                std::string_view reference);

// Qualifies an absolute path through its nearest existing ancestor: that ancestor must be
// spelt as its canonical path.
std::expected<void, RefactorError> qualify_dependency_path(const std::filesystem::path& path);
// A dependency reference declared by a project file, relative and relocatable, resolved under
// `base`: the canonical path of an existing regular file, or the normalised path when nothing
// is there.
std::expected<std::filesystem::path, RefactorError> qualify_declared_dependency(const std::filesystem::path& base,
                                                                                std::string_view reference);

// Present, absent (nothing there, or a part of the way is no folder), or why it cannot be told.
std::expected<bool, platform::IoError> path_exists(const std::filesystem::path& path);

// The canonical path of a path of this host, or the file system's error as Upstream.
std::expected<std::filesystem::path, RefactorError> canonical_host_path(const std::filesystem::path& path);

// The canonical path of a path recorded in a review, proposal or view (either separator).
std::expected<std::filesystem::path, RefactorError> canonicalize_recorded_path(std::string_view recorded);

}  // namespace norvex::refactor
