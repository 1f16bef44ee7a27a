/*
 * Reads a JSON input under limits and turns a companion name into a canonical path, stopping at
 * the first failure. Each failure of the platform or contract layer is flattened to its message
 * and wrapped as a refusal.
 */
#include "refactor/input/strict_json_file.hpp"

#include "platform/files.hpp"
#include "platform/io_error_at.hpp"

namespace norvex::refactor {


std::expected<std::string, RefactorError> read_strict_json_file(const std::filesystem::path& path,
                                                                const design::ContractLimits& limits) {
  // The limits are judged before the file is touched, so a bad record fails the same way
  // whether or not the file exists.
  if (auto checked = design::validate_contract_limits(limits); !checked) return refusal(checked.error().message());
  auto read = platform::read_file_at_most(path, limits.max_input_bytes);
  if (!read) return refusal(platform::io_error_at(path, read.error()).display());
  // An oversized file is a successful read with a flag set, so it needs its own test before the
  // bytes are used.
  if (read->exceeded) {
    return refusal(design::SchematicContractError::make("input_too_large", "", "JSON input byte limit exceeded").message());
  }
  if (auto strict = design::validate_strict_json(read->bytes, limits); !strict) return refusal(strict.error().message());
  return std::move(read->bytes);
}

std::expected<std::filesystem::path, RefactorError> resolve_companion_path(const std::filesystem::path& naming_document,
                                                                           std::string_view companion) {
  std::string relative(companion);
  for (char& c : relative) {
    if (c == '\\') c = '/';
  }
  const auto is_ascii_letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  // Checked after the backslashes are turned, so \abs is caught as /abs. C:x without a slash
  // counts as a drive too, and so does any name whose second character is a colon after a letter.
  const bool drive = relative.size() >= 2 && is_ascii_letter(relative[0]) && relative[1] == ':';
  if (drive || relative.starts_with('/')) return refusal(kCompanionNotRelative);
  std::filesystem::path folder = naming_document.parent_path();
  // A bare name such as proposal.json has an empty parent, which stands for the current folder.
  if (folder.empty()) folder = ".";
  auto canonical = platform::canonical_path(folder / relative);
  if (!canonical) return refusal(platform::io_error_at(folder / relative, canonical.error()).display());
  return std::move(*canonical);
}

}  // namespace norvex::refactor
