/*
 * Maps a path to an InputKind by trying three extensions in turn; a name with none of them,
 * "notes.txt" for instance, falls through to Other.
 */
#include "multiboard/project/input_kind.hpp"

#include "core/file_extension.hpp"

namespace norvex::multiboard::project {

InputKind input_kind(const std::filesystem::path& path) {
  if (core::has_extension_ignore_case(path, "SchDoc")) return InputKind::Schematic;
  if (core::has_extension_ignore_case(path, "PrjPcb")) return InputKind::BoardProject;
  if (core::has_extension_ignore_case(path, "PrjMbd")) return InputKind::System;
  return InputKind::Other;
}

}  // namespace norvex::multiboard::project
