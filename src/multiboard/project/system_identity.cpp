/*
 * Reduces a tag and key, or a board path, to a UUID that depends on the text alone, and brings
 * paths to the spelling that text needs. canonical_project_path resolves the path, strips a
 * verbatim prefix and admits only UTF-8; definition_identity folds such a text and digests it
 * through system_identity_uuid.
 */
#include "multiboard/project/system_identity.hpp"

#include <fmt/format.h>

#include "core/checked_reserve.hpp"
#include "core/unicode_tables/unicode_tables.hpp"
#include "core/unicode_text.hpp"
#include "core/uuid.hpp"
#include "platform/forward_error.hpp"

namespace norvex::multiboard::project {

std::string system_identity_uuid(std::string_view tag, std::string_view key) {
  // The name is only digested: built in the buffer's inline bytes, it costs no allocation for the
  // ordinary key.
  constexpr std::string_view kPrefix = "norvex.system.c0:";
  fmt::memory_buffer name;
  name.append(kPrefix);
  name.append(tag);
  name.push_back(':');
  name.append(key);
  return core::format_uuid_hyphenated(
      core::name_based_uuid_v5(core::kUrlNamespace, std::string_view(name.data(), name.size())), false);
}

std::string definition_identity(std::string_view canonical_path) {
  std::string folded;
  core::reserve_bounded(folded, canonical_path.size());
  std::size_t pos = 0;
  while (pos < canonical_path.size()) {
    // next_code_point moves pos on, which ends the loop. One code point may fold to several, as
    // the sharp s does to ss, hence the inner loop.
    const auto mapping = core::unicode_tables::full_case_fold_16_0(core::next_code_point(canonical_path, pos));
    for (const char32_t c : mapping.view()) core::append_utf8(folded, c);
  }
  return system_identity_uuid("definition", folded);
}

std::string without_verbatim_prefix(std::string_view text) {
  // Must come before the shorter test, which matches these texts too: cutting four characters
  // there would leave UNC\server\share.
  if (text.starts_with("\\\\?\\UNC\\")) return "\\\\" + std::string(text.substr(8));
  if (text.starts_with("\\\\?\\")) return std::string(text.substr(4));
  return std::string(text);
}

platform::IoResult<std::filesystem::path> canonical_project_path(const std::filesystem::path& path) {
  auto canonical = platform::canonical_path(path);
  if (!canonical) return platform::forward_error(canonical);
  std::string text = without_verbatim_prefix(canonical->native());
  if (!core::is_valid_utf8(text)) {
    return std::unexpected(platform::IoError::simple(platform::IoErrorKind::InvalidData, "non-Unicode project path"));
  }
  return std::filesystem::path(std::move(text));
}

// Empty and "." parts are dropped, so /w/./Power/ equals /w/Power. A ".." part is kept and the
// disk is not asked, so /w/a/../b and /w/b stay different.
bool same_project_path(const std::filesystem::path& a, const std::filesystem::path& b) {
  if (a == b) return true;
  const auto components = [](const std::filesystem::path& p) {
    std::vector<std::string> parts;
    for (const auto& part : p) {
      const std::string& text = part.native();
      if (text.empty() || text == ".") continue;
      parts.push_back(text);
    }
    return parts;
  };
  return components(a) == components(b);
}

}  // namespace norvex::multiboard::project
