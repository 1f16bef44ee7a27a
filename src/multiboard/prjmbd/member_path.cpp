/*
 * Turns a member path written for Windows into one normalized text with '/' separators and a kind,
 * and derives file names, member kinds and Windows spellings from such text. normalize_member_path
 * trims the text, lets windows_path_prefix measure the drive or share at its front, then splits
 * the rest and joins it again behind that prefix. Whether a leading ".." survives depends on
 * whether the prefix has a root. The functions share no state and touch no file system.
 */
#include "multiboard/prjmbd/member_path.hpp"

#include <algorithm>

#include "core/unicode_text.hpp"
#include "design/source_names.hpp"
#include "multiboard/mbsdoc/json/text_utilities.hpp"

namespace norvex::multiboard::prjmbd {

namespace {

constexpr bool is_separator(char c) { return c == '/' || c == '\\'; }

// With no components the head comes back unchanged, even when separator_first is set, so "//srv"
// gains no trailing separator.
std::string joined(std::string head, const std::vector<std::string_view>& components, bool separator_first) {
  for (std::size_t i = 0; i < components.size(); ++i) {
    if (i > 0 || separator_first) head += '/';
    head += components[i];
  }
  return head;
}

// Length in bytes of the first character, so that a drive character outside ASCII is stepped over
// whole before the colon is looked for.
std::size_t first_char_length(std::string_view text) {
  std::size_t pos = 0;
  core::next_code_point(text, pos);
  return pos;
}

}  // namespace

std::string_view member_path_kind_name(MemberPathKind kind) {
  switch (kind) {
    case MemberPathKind::relative: return "relative";
    case MemberPathKind::drive_absolute: return "drive_absolute";
    case MemberPathKind::unc: return "unc";
    case MemberPathKind::rooted: return "rooted";
    case MemberPathKind::empty: return "empty";
  }
  return "empty";
}

std::string_view member_kind_name(PrjMbdMemberKind kind) {
  switch (kind) {
    case PrjMbdMemberKind::system_design: return "system_design";
    case PrjMbdMemberKind::assembly: return "assembly";
    case PrjMbdMemberKind::board_project: return "board_project";
    case PrjMbdMemberKind::harness_project: return "harness_project";
    case PrjMbdMemberKind::multiboard_project: return "multiboard_project";
    case PrjMbdMemberKind::bom: return "bom";
    case PrjMbdMemberKind::library: return "library";
    case PrjMbdMemberKind::other: return "other";
  }
  return "other";
}

std::string_view trim_path_text(std::string_view text) {
  return mbsdoc::trim_code_points_if(
      text, [](char32_t c) { return core::is_unicode_white_space(c) || (c >= 0x1C && c <= 0x1F); });
}

// Measures the part that ".." may not climb out of. "C:\x" gives length 2 with a root, "C:x"
// length 2 without one, "\x" length 0 with a root, and "\\srv\share\x" length 11 with a root.
WindowsPathPrefix windows_path_prefix(std::string_view text) {
  if (text.empty()) return {};
  if (text.size() >= 2 && is_separator(text[0]) && is_separator(text[1])) {
    std::size_t server = 2;
    // Behind the eight characters "\\?\UNC\", in any case and with either separator, the server
    // name starts at 8. Without this step "?" and "UNC" would be taken for server and share.
    if (text.size() >= 8) {
      std::string head(text.substr(0, 8));
      std::ranges::replace(head, '/', '\\');
      if (core::ascii_lower(head) == "\\\\?\\unc\\") server = 8;
    }
    const auto next_separator = [&](std::size_t from) {
      for (std::size_t i = from; i < text.size(); ++i) {
        if (is_separator(text[i])) return i;
      }
      return std::string_view::npos;
    };
    const std::size_t server_end = next_separator(server);
    const std::size_t share_end = server_end == std::string_view::npos ? server_end : next_separator(server_end + 1);
    if (share_end != std::string_view::npos) return {share_end, true};
    // No separator follows the share, or there is no share at all, so the whole text is prefix and
    // nothing is left to split.
    return {text.size(), false};
  }
  if (is_separator(text[0])) return {0, true};
  const std::size_t first = first_char_length(text);
  // Whatever character stands before the colon counts as a drive; it need not be a letter.
  if (first < text.size() && text[first] == ':') {
    return {first + 1, first + 1 < text.size() && is_separator(text[first + 1])};
  }
  return {};
}

// The pieces are views into the given text, which must outlive them. For "a/../../x" the first
// ".." removes "a", the second finds nothing to remove and is kept, and the result is "..", "x".
std::vector<std::string_view> normalize_path_components(std::string_view text) {
  std::vector<std::string_view> components;
  std::size_t start = 0;
  // The bound includes text.size() so that the last piece, which no separator ends, is still
  // handled; start then moves past the size and the loop stops.
  while (start <= text.size()) {
    std::size_t end = start;
    while (end < text.size() && !is_separator(text[end])) ++end;
    const std::string_view piece = text.substr(start, end - start);
    start = end + 1;
    if (piece.empty() || piece == ".") continue;
    if (piece == ".." && !components.empty() && components.back() != "..") {
      components.pop_back();
    } else {
      components.push_back(piece);
    }
  }
  return components;
}

std::vector<std::string_view> path_components_without_parents(std::string_view text) {
  std::vector<std::string_view> components = normalize_path_components(text);
  // After normalizing, a ".." can only stand at the front, so erasing them all never separates a
  // name from a ".." that should have cancelled it.
  std::erase(components, std::string_view(".."));
  return components;
}

NormalizedMemberPath normalize_member_path(std::string_view text) {
  const std::string_view path = trim_path_text(text);
  if (path.empty()) return {"", MemberPathKind::empty};
  const WindowsPathPrefix prefix = windows_path_prefix(path);
  const std::string_view head = path.substr(0, prefix.length);
  const std::string_view rest = path.substr(prefix.length);
  // This test has to come before the drive branch, because a UNC prefix also has a length above
  // zero.
  if (path.size() >= 2 && is_separator(path[0]) && is_separator(path[1])) {
    std::string unc(head);
    std::ranges::replace(unc, '\\', '/');
    while (!unc.empty() && unc.back() == '/') unc.pop_back();
    // The prefix lost its trailing separators above, and joined puts one back only when components
    // follow.
    const auto components = path_components_without_parents(rest);
    return {joined(std::move(unc), components, true), MemberPathKind::unc};
  }
  if (prefix.length > 0) {
    if (prefix.has_root) {
      // The '/' belongs to the head here, so a bare "C:\" still reads "C:/" and stays distinct
      // from "C:".
      return {joined(std::string(head) + '/', path_components_without_parents(rest), false),
              MemberPathKind::drive_absolute};
    }
    // Without a root the path starts at the drive's current folder, so a leading ".." has a
    // meaning and is kept: "C:..\x" becomes "C:../x".
    return {joined(std::string(head), normalize_path_components(rest), false), MemberPathKind::drive_absolute};
  }
  if (prefix.has_root) return {joined("/", path_components_without_parents(path), false), MemberPathKind::rooted};
  // The text can be empty while the kind is relative: ".\." names the folder itself, unlike blank
  // input, which returned earlier as empty.
  return {joined("", normalize_path_components(path), false), MemberPathKind::relative};
}

// The prefix is cut off first, so a drive or a bare share never passes for a file name. A ".." is
// not resolved: "a/.." gives "..".
std::string member_file_name(std::string_view text) {
  const WindowsPathPrefix prefix = windows_path_prefix(text);
  std::string_view rest = text.substr(prefix.length);
  if (prefix.has_root && !rest.empty()) rest.remove_prefix(1);
  std::string_view last;
  std::size_t start = 0;
  while (start <= rest.size()) {
    std::size_t end = start;
    while (end < rest.size() && !is_separator(rest[end])) ++end;
    const std::string_view piece = rest.substr(start, end - start);
    if (!piece.empty() && piece != ".") last = piece;
    start = end + 1;
  }
  return std::string(last);
}

PrjMbdMemberKind member_kind_of_path(std::string_view normalized) {
  const std::string name = member_file_name(normalized);
  // Leading dots do not begin an extension, so ".PrjPcb" has none and ends as other.
  std::string_view stem = name;
  while (!stem.empty() && stem.front() == '.') stem.remove_prefix(1);
  const std::size_t dot = stem.rfind('.');
  if (dot == std::string_view::npos) return PrjMbdMemberKind::other;
  const std::string extension = lower_path_text(stem.substr(dot));
  // Each extension in the table is seven bytes with its dot. An entry of another length would
  // never match unless this check changes too. The length is taken after lower-casing, which can
  // alter the byte count.
  if (extension.size() != 7) return PrjMbdMemberKind::other;
  static constexpr std::pair<std::string_view, PrjMbdMemberKind> kKinds[] = {
      {".mbsdoc", PrjMbdMemberKind::system_design},     {".mbadoc", PrjMbdMemberKind::assembly},
      {".prjpcb", PrjMbdMemberKind::board_project},     {".prjhar", PrjMbdMemberKind::harness_project},
      {".prjmbd", PrjMbdMemberKind::multiboard_project}, {".bomdoc", PrjMbdMemberKind::bom},
      {".schlib", PrjMbdMemberKind::library},           {".pcblib", PrjMbdMemberKind::library},
  };
  for (const auto& [text, kind] : kKinds) {
    if (extension == text) return kind;
  }
  return PrjMbdMemberKind::other;
}

// Expects text that is already normalized, as only '/' is accepted after the colon.
std::optional<std::string> absolute_path_as_written(MemberPathKind kind, std::string_view normalized) {
  const auto windows_form = [&] {
    std::string text(normalized);
    std::ranges::replace(text, '/', '\\');
    return text;
  };
  if (kind == MemberPathKind::unc) return windows_form();
  if (kind == MemberPathKind::drive_absolute) {
    const std::size_t colon = first_char_length(normalized);
    // The drive kind also covers "C:dir" and "C:", which depend on the drive's current folder and
    // therefore have no form usable as written.
    if (colon + 1 < normalized.size() && normalized[colon] == ':' && normalized[colon + 1] == '/') {
      return windows_form();
    }
  }
  return std::nullopt;
}

std::string lower_path_text(std::string_view text) {
  // No ceiling applies to a text already in memory, so only running out of memory could fail.
  auto lowered = design::lowercase_with_limit(text, "prjmbd", "member_path", design::kNoLimit);
  // If lowering fails the text is returned with its case as it was.
  return lowered ? std::move(*lowered) : std::string(text);
}

}  // namespace norvex::multiboard::prjmbd
