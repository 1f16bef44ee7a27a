#pragma once

// Opening a multi-board project: its PrjMbd read and parsed, its first numbered system design
// member opened, the two checked to agree on the system's identity, and the project's absolute
// path kept. Only a file that cannot be read stops the opening; content problems are
// diagnostics of the parsed objects.
// Takes: a PrjMbd path as the caller gave it. Gives: the MultiboardProject.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "multiboard/project/system_net_records.hpp"
#include "platform/files.hpp"

namespace norvex::multiboard::project {

platform::IoResult<MultiboardProject> open_multiboard_project(const std::filesystem::path& path);

// Why an opened project has no system document to work on, naming the file and the cause: the
// PrjMbd lists no system design member, the one it lists is not on disk, or reading the
// document met a fatal problem or damaged bytes (a member that cannot be read or is not JSON).
// None when the document was read. The commands that build a system refuse such a project:
// an empty system is not what the files hold.
std::optional<std::string> unusable_system_document(const MultiboardProject& project);

// The first numbered system design member, in member order.
const PrjMbdMember* system_design_member(const prjmbd::PrjMbdProject& prjmbd);

// None or one system_unique_id_mismatch when the member's DocumentUniqueId and the document's
// uniqueId differ ignoring case (or the document has none).
std::vector<MultiboardDiagnostic> check_system_unique_id(std::string_view project_file_name, const PrjMbdMember* member,
                                                         const mbsdoc::MbsDocument* document);

}  // namespace norvex::multiboard::project
