/*
 * Picks the first board-project member whose name matches one of a caller's wanted names.
 * project_name_stem cuts a ".PrjPcb" ending off a name, and find_candidate_project applies it to a
 * candidate's file name and then to its project name. The wanted names are not lower-cased here,
 * so one that holds a capital ASCII letter finds nothing.
 */
#include "multiboard/project/candidate_matching.hpp"

#include <algorithm>

#include "multiboard/prjmbd/member_path.hpp"

namespace norvex::multiboard::project {

std::string_view project_name_stem(std::string_view file_name) {
  // Only the last component's extension counts, and leading dots are part of the name: ".PrjPcb"
  // stays as it is.
  const std::size_t separator = file_name.find_last_of("/\\");
  std::size_t start = separator == std::string_view::npos ? 0 : separator + 1;
  while (start < file_name.size() && file_name[start] == '.') ++start;
  // The search covers the whole text, so dot < start also turns down a dot in a folder name: in
  // "a.PrjPcb/Main" the dot is at 1 and start is 9.
  const std::size_t dot = file_name.rfind('.');
  if (dot == std::string_view::npos || dot < start || prjmbd::lower_path_text(file_name.substr(dot + 1)) != "prjpcb") {
    return file_name;
  }
  return file_name.substr(0, dot);
}

std::optional<prjmbd::PrjMbdMember> find_candidate_project(std::span<const prjmbd::PrjMbdMember* const> candidates,
                                                           std::span<const std::string> wanted) {
  const auto is_wanted = [&](std::string_view name) {
    if (name.empty()) return false;
    const std::string lowered = prjmbd::lower_path_text(name);
    return std::ranges::find(wanted, lowered) != wanted.end();
  };
  for (const prjmbd::PrjMbdMember* candidate : candidates) {
    const std::string_view path = candidate->normalized_path;
    const std::size_t slash = path.rfind('/');
    const std::string_view file_name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (is_wanted(project_name_stem(file_name)) ||
        (candidate->project_name && is_wanted(project_name_stem(*candidate->project_name)))) {
      return *candidate;
    }
  }
  return std::nullopt;
}

}  // namespace norvex::multiboard::project
