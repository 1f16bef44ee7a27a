#pragma once

// What a command's input is, told by its file name alone: a schematic sheet, a board project or
// a multi-board System. Every command asks this one question before it opens anything, so that
// a name means the same road to all of them. The extension counts in any ASCII case; a name that
// is only an extension, or a path without a final name, is none of them.

#include <filesystem>

namespace norvex::multiboard::project {

enum class InputKind {
  Other,         // none of the three
  Schematic,     // .SchDoc
  BoardProject,  // .PrjPcb
  System,        // .PrjMbd
};

InputKind input_kind(const std::filesystem::path& path);

}  // namespace norvex::multiboard::project
