#pragma once

// Member paths as the suite writes them on Windows: relative to the project folder or
// absolute, with either separator, dot segments and stray blanks. Pure text work that reads a
// Windows path the same way on every host; '/' and '\' both separate.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace norvex::multiboard::prjmbd {

enum class MemberPathKind : std::uint8_t { relative = 0, drive_absolute = 1, unc = 2, rooted = 3, empty = 4 };

// "relative", "drive_absolute", "unc", "rooted", "empty".
std::string_view member_path_kind_name(MemberPathKind kind);

enum class PrjMbdMemberKind : std::uint8_t {
  system_design = 0,
  assembly = 1,
  board_project = 2,
  harness_project = 3,
  multiboard_project = 4,
  bom = 5,
  library = 6,
  other = 7,
};

std::string_view member_kind_name(PrjMbdMemberKind kind);

// The text without Unicode white space and U+001C to U+001F at both ends.
std::string_view trim_path_text(std::string_view text);

struct WindowsPathPrefix {
  std::size_t length = 0;
  bool has_root = false;
};
WindowsPathPrefix windows_path_prefix(std::string_view text);

// Split at separators, empty pieces and "." dropped, ".." taking back the component before it
// unless there is none or it is itself "..".
std::vector<std::string_view> normalize_path_components(std::string_view text);
// The same without any ".." left: above a root there is nothing to climb to.
std::vector<std::string_view> path_components_without_parents(std::string_view text);

struct NormalizedMemberPath {
  std::string text;
  MemberPathKind kind = MemberPathKind::empty;
};
NormalizedMemberPath normalize_member_path(std::string_view text);

// The last piece that is neither empty nor "."; empty when there is none.
std::string member_file_name(std::string_view text);

PrjMbdMemberKind member_kind_of_path(std::string_view normalized);

// The Windows form of a UNC or drive-rooted path, which can be used as written; none for
// every other path.
std::optional<std::string> absolute_path_as_written(MemberPathKind kind, std::string_view normalized);

// Full Unicode lower-casing, character by character, as every comparison of member paths and
// file names uses it.
std::string lower_path_text(std::string_view text);

}  // namespace norvex::multiboard::prjmbd
