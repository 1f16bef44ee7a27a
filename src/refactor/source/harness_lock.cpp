/*
 * Stops a project as soon as one of its expected Harness files on disk holds a locked definition.
 * Each expected file is looked up, read within the input limit, decoded to UTF-8 and scanned line
 * by line, so the line test can compare plain bytes whatever encoding the file had. An expected
 * file that is not found passes. The first read error or locked line ends the run.
 */
#include "refactor/source/harness_lock.hpp"

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <optional>

#include "core/text_decoders.hpp"
#include "core/unicode_text.hpp"
#include "core/windows_1252.hpp"
#include "platform/files.hpp"
#include "platform/forward_error.hpp"

namespace norvex::refactor {

namespace {

bool starts_with_bytes(std::string_view bytes, std::string_view mark) { return bytes.substr(0, mark.size()) == mark; }

// The length of the Unicode white space at `at` of UTF-8 text, 0 when none stands there.
std::size_t white_space_at(std::string_view text, std::size_t at) {
  const auto c = static_cast<unsigned char>(text[at]);
  if (c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == ' ') return 1;
  const std::string_view rest = text.substr(at);
  // Outside ASCII, the white space is matched by its UTF-8 bytes, and the byte length is returned
  // so that the caller steps over a whole character: 2 for U+00A0, 3 for U+3000.
  for (const std::string_view space : {"\u0085", "\u00A0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003", "\u2004",
                                       "\u2005", "\u2006", "\u2007", "\u2008", "\u2009", "\u200A", "\u2028", "\u2029",
                                       "\u202F", "\u205F", "\u3000"}) {
    if (rest.starts_with(space)) return space.size();
  }
  return 0;
}

// In "  Locked;Name=A" two blanks are skipped, the next seven bytes fold to "locked;" and the '='
// completes the match; "Locked;Name" has no '=' and does not count.
bool line_is_locked(std::string_view line) {
  std::size_t at = 0;
  while (at < line.size()) {
    const std::size_t n = white_space_at(line, at);
    if (n == 0) break;
    at += n;
  }
  const std::string_view rest = line.substr(at);
  if (rest.size() < 7) return false;
  std::string head(rest.substr(0, 7));
  for (char& c : head) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return head == "locked;" && line.find('=') != std::string_view::npos;
}

// The expected file itself, or on this case-sensitive host the entry of its folder whose name
// equals it ignoring ASCII case (the name a project written elsewhere declares), or none.
std::optional<std::filesystem::path> existing_harness_file(const std::filesystem::path& path) {
  if (platform::status_following_links(path)) return path;
  auto names = platform::list_directory(path.parent_path());
  if (!names) return std::nullopt;
  std::sort(names->begin(), names->end());  // the same entry whatever order the folder lists
  const std::string wanted = path.filename().native();
  for (const std::string& name : *names) {
    // The result carries the name as the folder spells it, since a case-sensitive host opens the
    // file by no other.
    if (same_path_ignore_case(name, wanted)) return path.parent_path() / name;
  }
  return std::nullopt;
}

}  // namespace

std::string decode_harness_text(std::string_view bytes) {
  using core::ByteOrder;
  // Drops the mark, then the bytes that do not fill a unit: 7 bytes with a 2-byte mark and 2-byte
  // units leave 5, of which 4 are decoded.
  const auto whole = [&](std::size_t mark, std::size_t unit) {
    const std::string_view body = bytes.substr(mark);
    return body.substr(0, body.size() - body.size() % unit);
  };
  // This test must come before the UTF-16 one, because the mark FF FE 00 00 begins with the UTF-16
  // mark FF FE. The length 4 is given explicitly since the mark holds zero bytes, at which a plain
  // literal would end.
  if (bytes.size() >= 4 && starts_with_bytes(bytes, std::string_view("\xFF\xFE\0\0", 4))) {
    return core::decode_utf32_bytes(whole(4, 4), ByteOrder::Little);
  }
  if (bytes.size() >= 4 && starts_with_bytes(bytes, std::string_view("\0\0\xFE\xFF", 4))) {
    return core::decode_utf32_bytes(whole(4, 4), ByteOrder::Big);
  }
  if (starts_with_bytes(bytes, "\xFF\xFE")) return core::decode_utf16_bytes(whole(2, 2), ByteOrder::Little);
  if (starts_with_bytes(bytes, "\xFE\xFF")) return core::decode_utf16_bytes(whole(2, 2), ByteOrder::Big);
  if (starts_with_bytes(bytes, "\xEF\xBB\xBF")) return core::utf8_lossy(bytes.substr(3));
  return core::decode_windows_1252(bytes);
}

bool harness_text_has_locked_line(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    const bool last = end == std::string_view::npos;
    if (last) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!last && line.ends_with('\r')) line.remove_suffix(1);
    if (line_is_locked(line)) return true;
    // After a last line without '\n' this is size + 1, which ends the loop.
    start = end + 1;
  }
  return false;
}

std::expected<void, RefactorError> check_harness_definitions_unlocked(const AdmittedProject& project,
                                                                      std::uint64_t max_input_bytes) {
  for (const auto& relative : project.expected_harness_files) {
    const auto path = existing_harness_file(project.project_folder / relative);
    if (!path) continue;
    auto bytes = read_refactor_source(*path, relative.native(), max_input_bytes);
    if (!bytes) return platform::forward_error(bytes);
    if (harness_text_has_locked_line(decode_harness_text(*bytes))) {
      return refusal_at(*path, kLockedHarness);
    }
  }
  return {};
}

}  // namespace norvex::refactor
