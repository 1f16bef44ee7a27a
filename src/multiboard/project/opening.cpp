#include "multiboard/project/opening.hpp"

#include <utility>

#include "core/unicode_text.hpp"
#include "multiboard/prjmbd/member_path.hpp"
#include "platform/forward_error.hpp"

namespace norvex::multiboard::project {

const PrjMbdMember* system_design_member(const prjmbd::PrjMbdProject& prjmbd) {
  for (const PrjMbdMember& member : prjmbd.members) {
    if (member.kind == prjmbd::PrjMbdMemberKind::system_design && member.visible) return &member;
  }
  return nullptr;
}

std::vector<MultiboardDiagnostic> check_system_unique_id(std::string_view project_file_name, const PrjMbdMember* member,
                                                         const mbsdoc::MbsDocument* document) {
  std::vector<MultiboardDiagnostic> diagnostics;
  if (member == nullptr || document == nullptr || !member->document_unique_id) return diagnostics;
  if (document->unique_id &&
      prjmbd::lower_path_text(*member->document_unique_id) == prjmbd::lower_path_text(*document->unique_id)) {
    return diagnostics;
  }
  MultiboardDiagnostic diagnostic;
  diagnostic.message = member->section + " DocumentUniqueId " + *member->document_unique_id +
                       " differs from the MbsDoc uniqueId " + document->unique_id.value_or("None");
  diagnostic.document = std::string(project_file_name);
  diagnostic.subject = member->section;
  diagnostic.code = MultiboardCode::system_unique_id_mismatch;
  diagnostic.severity = MultiboardDiagnosticSeverity::warning;
  diagnostics.push_back(std::move(diagnostic));
  return diagnostics;
}

platform::IoResult<MultiboardProject> open_multiboard_project(const std::filesystem::path& path) {
  auto prjmbd = prjmbd::open_prjmbd(path);
  if (!prjmbd) return platform::forward_error(prjmbd);
  MultiboardProject project;
  const PrjMbdMember* member = system_design_member(*prjmbd);
  if (member != nullptr && member->presence == prjmbd::MemberPresence::present && member->resolved_path) {
    auto document = mbsdoc::open_mbsdoc(*member->resolved_path);
    if (!document) return platform::forward_error(document);
    project.system_document = std::move(*document);
  }
  const std::string file_name = core::utf8_lossy(path.filename().native());
  project.diagnostics =
      check_system_unique_id(file_name, member, project.system_document ? &*project.system_document : nullptr);
  auto absolute = platform::absolute_path(path);
  if (!absolute) return platform::forward_error(absolute);
  project.path = std::move(*absolute);
  project.prjmbd = std::move(*prjmbd);
  return project;
}

}  // namespace norvex::multiboard::project
