#pragma once

// The stable identities of a multi-board system: name-based UUIDs of a tag and a key, and the
// canonical path by which a board project is known, so that the same files in the same place
// give the same identities in every run.

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/files.hpp"

namespace norvex::multiboard::project {

// The version-5 UUID (URL namespace) of "norvex.system.c0:{tag}:{key}", lower-case and
// hyphenated.
std::string system_identity_uuid(std::string_view tag, std::string_view key);

// The identity of a prepared board: the "definition" identity of its canonical path's text under
// full case folding, so two spellings that differ only in case are one board.
std::string definition_identity(std::string_view canonical_path);

// The final absolute path of a board project, links and relative parts resolved; fails with
// the system's error, or with "non-Unicode project path".
platform::IoResult<std::filesystem::path> canonical_project_path(const std::filesystem::path& path);

// A final-path text without its verbatim prefix: \\?\UNC\server\share becomes \\server\share
// and \\?\C:\x becomes C:\x.
std::string without_verbatim_prefix(std::string_view text);

// Whether two project paths name the same components, names compared exactly.
bool same_project_path(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace norvex::multiboard::project
