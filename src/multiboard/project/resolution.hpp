#pragma once

// Which board project member of the PrjMbd each module of the system document stands for: by
// its sourceProject path when that names a board member, else by the one board member whose
// project-name stem matches; never by a GUID alone. Every doubt is a diagnostic of the module's
// own resolution; nothing fails.
// Takes: the opened project. Gives: one ModuleResolution per module, in module order.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "multiboard/prjmbd/file_probe.hpp"
#include "multiboard/project/system_net_records.hpp"

namespace norvex::multiboard::project {

struct NormalizedJoin {
  std::string text;
  prjmbd::MemberPathKind kind = prjmbd::MemberPathKind::empty;
};
// A relative text below a base folder, normalized; a rooted or empty text, or an empty base,
// gives the text's own normal form.
NormalizedJoin join_member_path(std::string_view base, std::string_view relative);
std::string join_member_names(std::span<const PrjMbdMember> members);

// The context every module of one project is resolved in: the board members indexed once by
// their stem keys and GUIDs (first match kept in member order), the system folders and name.
struct ResolutionContext {
  const prjmbd::PrjMbdProject* project = nullptr;
  std::vector<const PrjMbdMember*> board_members;
  std::unordered_map<std::string, std::vector<std::size_t>> by_stem_key;
  std::unordered_map<std::string, std::vector<std::size_t>> by_guid;
  std::string system_folder;
  std::optional<std::string> system_disk_folder;
  std::string system_document_name;
  const prjmbd::FileProbe* probe = nullptr;
};

ResolutionContext resolution_context(const prjmbd::PrjMbdProject& project, const PrjMbdMember& system_member,
                                     const prjmbd::FileProbe& probe);

ModuleResolution resolve_module_project(const ResolutionContext& context, const mbsdoc::LogicalModule& module);

std::vector<ModuleResolution> resolve_child_projects(const MultiboardProject& project);

}  // namespace norvex::multiboard::project
