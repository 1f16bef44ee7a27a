/*
 * Opens a PrjMbd together with its system document and explains why a project cannot be worked on.
 * open_multiboard_project parses the project, picks the system design member, opens that document
 * if it is present on disk and compares the two unique ids. A missing member or document does not
 * fail the opening; it leaves system_document empty. unusable_system_document later turns that
 * state, or a damaged document, into one message, so a caller that needs the document asks it
 * after opening.
 */
#include "multiboard/project/opening.hpp"

#include <algorithm>
#include <utility>

#include "core/unicode_text.hpp"
#include "multiboard/prjmbd/member_path.hpp"
#include "platform/forward_error.hpp"

namespace norvex::multiboard::project {

// The pointer leads into prjmbd.members, so it holds only while that vector is neither changed nor
// destroyed. A member that is not visible is passed over even if it comes first.
const PrjMbdMember* system_design_member(const prjmbd::PrjMbdProject& prjmbd) {
  for (const PrjMbdMember& member : prjmbd.members) {
    if (member.kind == prjmbd::PrjMbdMemberKind::system_design && member.visible) return &member;
  }
  return nullptr;
}

std::vector<MultiboardDiagnostic> check_system_unique_id(std::string_view project_file_name, const PrjMbdMember* member,
                                                         const mbsdoc::MbsDocument* document) {
  std::vector<MultiboardDiagnostic> diagnostics;
  // Without a member, a document or a DocumentUniqueId there is nothing to compare, and that is no
  // mismatch. A document without a uniqueId does count as one and is shown as "None".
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

namespace {

using Severity = MultiboardDiagnosticSeverity;

// A text without a line feed holds one line however many carriage returns it has; the reader
// then meets the whole file as one malformed line.
bool read_as_one_line_of_carriage_returns(const prjmbd::PrjMbdProject& prjmbd) {
  return std::any_of(prjmbd.diagnostics.begin(), prjmbd.diagnostics.end(), [](const MultiboardDiagnostic& d) {
    return d.code == MultiboardCode::ini_malformed_line && d.message.find('\r') != std::string::npos;
  });
}

std::string no_system_design(const MultiboardProject& project) {
  const std::string prefix = project.path.string() + ": ";
  // A fatal diagnostic of the PrjMbd comes first, because a missing member may be just the
  // consequence of a project that was not read.
  for (const MultiboardDiagnostic& diagnostic : project.prjmbd.diagnostics) {
    if (diagnostic.severity == Severity::fatal) return prefix + diagnostic.line();
  }
  std::string text = prefix + "project has no Norvex-visible .MbsDoc system design member";
  if (read_as_one_line_of_carriage_returns(project.prjmbd)) {
    text += "; its lines end in a carriage return alone, and only a line feed ends a line of a PrjMbd";
  }
  return text;
}

std::string system_design_not_found(const MultiboardProject& project, const PrjMbdMember& member) {
  const std::string prefix = project.path.string() + ": ";
  // A diagnostic already recorded for this member's section tells more than the general text
  // below, for example that the path is ambiguous by case.
  for (const MultiboardDiagnostic& diagnostic : project.prjmbd.diagnostics) {
    if (diagnostic.subject != member.section) continue;
    if (diagnostic.code == MultiboardCode::member_missing_on_disk ||
        diagnostic.code == MultiboardCode::member_path_case_ambiguous ||
        diagnostic.code == MultiboardCode::member_path_empty) {
      return prefix + diagnostic.line();
    }
  }
  return prefix + "system design member " + member.section + " (" + member.document_path + ") was not found on disk";
}

// These two codes count whatever their severity: with bytes that cannot be read or parsed, the
// document's content is incomplete even if the diagnostic is not fatal.
bool makes_document_unreadable(const MultiboardDiagnostic& diagnostic) {
  return diagnostic.severity == Severity::fatal || diagnostic.code == MultiboardCode::container_member_unreadable ||
         diagnostic.code == MultiboardCode::json_malformed;
}

}  // namespace

std::optional<std::string> unusable_system_document(const MultiboardProject& project) {
  const PrjMbdMember* member = system_design_member(project.prjmbd);
  if (member == nullptr) return no_system_design(project);
  // The order of the checks matters: the document's diagnostics can be read only once the document
  // is known to exist.
  if (!project.system_document) return system_design_not_found(project, *member);
  for (const MultiboardDiagnostic& diagnostic : project.system_document->diagnostics) {
    if (!makes_document_unreadable(diagnostic)) continue;
    return "System document " + member->resolved_path.value_or(member->document_path) +
           " cannot be read: " + diagnostic.line();
  }
  return std::nullopt;
}

platform::IoResult<MultiboardProject> open_multiboard_project(const std::filesystem::path& path) {
  auto prjmbd = prjmbd::open_prjmbd(path);
  if (!prjmbd) return platform::forward_error(prjmbd);
  MultiboardProject project;
  const PrjMbdMember* member = system_design_member(*prjmbd);
  // A member that is not present on disk is skipped here and leaves system_document empty, while
  // one that is present but fails to open ends the whole opening with that error.
  if (member != nullptr && member->presence == prjmbd::MemberPresence::present && member->resolved_path) {
    auto document = mbsdoc::open_mbsdoc(*member->resolved_path);
    if (!document) return platform::forward_error(document);
    project.system_document = std::move(*document);
  }
  const std::string file_name = core::utf8_lossy(path.filename().native());
  // The check runs before the project is moved below, as member still points into *prjmbd. It gets
  // a null document if none was opened and then reports nothing.
  project.diagnostics =
      check_system_unique_id(file_name, member, project.system_document ? &*project.system_document : nullptr);
  auto absolute = platform::absolute_path(path);
  if (!absolute) return platform::forward_error(absolute);
  project.path = std::move(*absolute);
  // Moved last, since member and the id check above use the parsed project in its old place.
  project.prjmbd = std::move(*prjmbd);
  return project;
}

}  // namespace norvex::multiboard::project
