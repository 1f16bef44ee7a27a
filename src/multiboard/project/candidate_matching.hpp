#pragma once

// The first board-project member of a multi-board project whose name is one a module wants.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "multiboard/prjmbd/prjmbd_project.hpp"

namespace norvex::multiboard::project {

// A file name without its final ".PrjPcb" (the extension in any case); other names whole.
std::string_view project_name_stem(std::string_view file_name);

// The first candidate whose file-name stem or project-name stem, lower-cased, is one of the
// wanted names (compared as given).
std::optional<prjmbd::PrjMbdMember> find_candidate_project(std::span<const prjmbd::PrjMbdMember* const> candidates,
                                                           std::span<const std::string> wanted);

}  // namespace norvex::multiboard::project
