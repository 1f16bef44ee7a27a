#pragma once

// The pictures a page links to by file name instead of embedding them, read from the project's
// folder and from nowhere else. The name is the one the suite stored, a Windows path: relative
// to the sheet's folder, or absolute on the machine that drew the sheet, where the project's
// folder stood under another name. An absolute name is therefore looked for inside the project's
// folder by its trailing folders and file name (at most 32 of them), the longest trail first, so
// that a project moved to another machine with its pictures still finds them. The first path
// that names an existing entry decides: it is read when it is, links resolved, a regular file
// inside the project's folder of at most the bytes one picture may have; otherwise (outside,
// through a link out of the folder, a folder, a pipe or a device, too large) the picture is
// refused.

#include <filesystem>
#include <string_view>
#include <vector>

#include "schematic/source/source_view/source_view.hpp"

namespace norvex::prepared_graphics {

// The paths, relative to the project's folder, that a linked name may name, in the order they
// are tried; `sheet_folder` is the sheet's folder relative to the project's (empty for the
// project's folder itself). None for an empty name, a name holding a zero byte, or a relative
// name that climbs out of the project's folder.
std::vector<std::filesystem::path> linked_picture_candidates(std::string_view file_name,
                                                             const std::filesystem::path& sheet_folder);

// The reader of the linked pictures of the sheet at `sheet_path` (canonical), for a project whose
// canonical folder is `project_folder`; it reads nothing when the folder is empty or the sheet
// lies outside it.
schematic::LinkedImageReader linked_picture_reader(std::filesystem::path project_folder,
                                                   const std::filesystem::path& sheet_path);

}  // namespace norvex::prepared_graphics
