/*
 * Turns names into portable file names and keeps the names given out in one folder distinct. A
 * name is first cleaned, then moved off reserved device names, then shortened if it is too long; a
 * caller that needs uniqueness passes the result on with its register. Both paths shorten through
 * fit_artifact_name, which cuts the stem and leaves the tail whole. The digest tag added by the
 * first path is recognised by the second, so a counter never costs a name its tag.
 */
#include "core/artifact_name.hpp"

#include <unicode/utf8.h>

#include <array>
#include <string>

#include "core/case_mapping.hpp"
#include "core/error_text.hpp"
#include "core/sha256.hpp"
#include "core/stable_hash.hpp"
#include "core/unicode_text.hpp"
#include "platform/process.hpp"

namespace norvex::core {

namespace {

constexpr const char* kSuffixTooLong = "artifact filename suffix exceeds the portable limit";

// Both measures must hold: "é" takes two bytes but one UTF-16 unit, so 200 of them pass the unit
// limit and fail the byte limit.
bool fits(std::string_view text) {
  return text.size() <= kPortableNameLimit && utf16_length(text) <= kPortableNameLimit;
}

// The parameter is unsigned so that bytes of multi-byte UTF-8 characters, 0x80 and above, are not
// taken for control characters.
bool is_forbidden(unsigned char c) {
  switch (c) {
    case '<': case '>': case ':': case '"': case '/': case '\\': case '|': case '?': case '*':
      return true;
    default:
      return c < 0x20;
  }
}

std::string_view trim_trailing(std::string_view text, std::string_view characters) {
  const std::size_t end = text.find_last_not_of(characters);
  return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

// Expects upper-case text, since the comparison is exact.
bool is_reserved_device_name(std::string_view upper) {
  static constexpr std::array<std::string_view, 30> kReserved = {
      "CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3", "COM4", "COM5",  "COM6",
      "COM7", "COM8", "COM9", "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6",  "LPT7",
      "LPT8", "LPT9", "COM¹", "COM²", "COM³", "LPT¹", "LPT²", "LPT³", "CONIN$", "CONOUT$"};
  for (std::string_view reserved : kReserved) {
    if (upper == reserved) return true;
  }
  return false;
}

// The name split at its last '.', unless that '.' is its first character: stem and suffix
// (the suffix keeps its '.').
std::pair<std::string_view, std::string_view> split_extension(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {name, {}};
  return {name.substr(0, dot), name.substr(dot)};
}

// Matches the 16 lower-case hex digits that portable_artifact_name puts after its '_'.
bool is_hash_tag(std::string_view text) {
  if (text.size() != 16) return false;
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

}  // namespace

std::string ArtifactNameError::structured() const { return tuple_form("ArtifactNameError", quote_text(text)); }

ArtifactNameResult<std::string> fit_artifact_name(std::string_view stem, std::string_view tail) {
  const std::size_t tail_bytes = tail.size();
  const std::size_t tail_units = utf16_length(tail);
  if (tail_bytes > kPortableNameLimit || tail_units > kPortableNameLimit) {
    return std::unexpected(ArtifactNameError{kSuffixTooLong});
  }
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(stem.data());
  const auto length = static_cast<std::int32_t>(stem.size());
  std::int32_t i = 0;
  std::size_t units = 0;
  // Walks whole code points, so the cut never splits a character. With a 24-byte tail, 176 ASCII
  // characters of the stem fit.
  while (i < length) {
    std::int32_t next = i;
    UChar32 c;
    U8_NEXT(bytes, next, length, c);
    const std::size_t char_units = c > 0xFFFF ? 2 : 1;
    if (static_cast<std::size_t>(next) + tail_bytes > kPortableNameLimit ||
        units + char_units + tail_units > kPortableNameLimit) {
      break;
    }
    units += char_units;
    i = next;
  }
  std::string out(stem.substr(0, static_cast<std::size_t>(i)));
  out += tail;
  return out;
}

ArtifactNameResult<std::string> portable_artifact_name(std::string_view name, std::string_view fallback) {
  std::string cleaned(name);
  for (char& c : cleaned) {
    if (is_forbidden(static_cast<unsigned char>(c))) c = '_';
  }
  std::string result(trim_trailing(cleaned, " ."));
  // The fallback comes in after the character replacement, so the caller must supply one without
  // forbidden characters. The device name and length steps below still apply to it.
  if (result.empty()) result = fallback;

  // The device name is looked for before the first '.', not the last: "con.tar.gz" becomes
  // "con_.tar.gz".
  const std::size_t dot = result.find('.');
  const std::string_view part = trim_trailing(std::string_view(result).substr(0, dot), " ");
  if (is_reserved_device_name(full_uppercase_system(part))) {
    const std::string_view rest = dot == std::string::npos ? std::string_view() : std::string_view(result).substr(dot + 1);
    std::string renamed(part);
    renamed += '_';
    if (!rest.empty()) {
      renamed += '.';
      renamed += rest;
    }
    result = std::move(renamed);
  }

  if (fits(result)) return result;
  const auto [stem, suffix] = split_extension(result);
  // The digest covers the full name before shortening, so names that differ only in the part cut
  // off get different tags.
  const std::string tag = "_" + sha256_hex(result).substr(0, 16);
  std::string tail = tag + std::string(suffix);
  // The tag takes 17 bytes, so a suffix of more than 183 bytes cannot stay and is dropped
  // entirely.
  if (!fits(tail)) tail = tag;
  return fit_artifact_name(stem, tail);
}

ArtifactNameResult<std::string> unique_artifact_name(std::string_view name, ArtifactNameRegister& used) {
  const std::string folded = full_case_fold_system(name);
  const auto found = used.find(folded);
  if (found == used.end()) {
    // The stored 2 is the counter the first repeat will try.
    used.emplace(folded, 2);
    return std::string(name);
  }
  const auto [stem, ext] = split_extension(name);
  std::string_view prefix = stem;
  std::string tag_part;
  const std::size_t underscore = stem.rfind('_');
  // The tag moves into the tail, so making room for a counter cuts the prefix and leaves the tag
  // intact.
  if (underscore != std::string_view::npos && is_hash_tag(stem.substr(underscore + 1))) {
    prefix = stem.substr(0, underscore);
    tag_part = "_" + std::string(stem.substr(underscore + 1));
  }
  // Starts at the remembered counter and skips names already taken, for instance by an input that
  // was itself called "a_2.txt".
  for (std::uint64_t i = found->second;; ++i) {
    const std::string tail = tag_part + "_" + std::to_string(i) + std::string(ext);
    auto candidate = fit_artifact_name(prefix, tail);
    // Returns before the register is touched, so a failed call leaves it as it was.
    if (!candidate) return candidate;
    std::string candidate_folded = full_case_fold_system(*candidate);
    if (used.contains(candidate_folded)) continue;
    // The base name is written by key, not through the iterator, and the candidate is registered
    // too, so that a later input spelled the same gets a counter of its own.
    used[folded] = i + 1;
    used.emplace(std::move(candidate_folded), 2);
    return candidate;
  }
}

std::string base36_suffix() {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  // A generator keyed once per thread from the system's random source.
  thread_local std::uint64_t state = platform::random_u64();
  std::string out(8, '\0');
  // Letters come first in this alphabet: remainder 0 gives 'A' and 26 gives '0'.
  for (char& c : out) c = kAlphabet[split_mix_next(state) % 36];
  return out;
}

}  // namespace norvex::core
