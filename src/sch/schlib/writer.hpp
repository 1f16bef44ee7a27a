#pragma once

// Turning a library into the bytes of a SchLib file, keeping every unchanged stream byte for
// byte, and the FileHeader of a new library.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "sch/schlib/library.hpp"

namespace norvex::sch::schlib {

// The complete file, proven readable by the library reader before it is returned.
std::expected<std::string, SchError> build_schlib(const SchLibrary& library);

// A new, empty library with the FileHeader of a new library and a fresh UniqueID.
std::expected<SchLibrary, SchError> default_schlib_header();

// The check of staged SchLib bytes: they parse as a compound file and read as a library.
std::expected<void, SchError> validate_staged_schlib(std::string_view bytes);

// Builds the library's bytes and publishes them at the path by staged replacement.
std::expected<void, SchError> write_schlib_file(const SchLibrary& library, const std::filesystem::path& path);

}  // namespace norvex::sch::schlib
