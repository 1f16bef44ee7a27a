#pragma once

// The rows of the rename templates for one board net of the System: the net's own row (board,
// project, resolved name, aliases, net id) and one row per naming object made from it, each
// with the review reasons a person must weigh before renaming the net; a net without naming
// objects keeps its own row alone, marked "no_editable_field". Also the index that tells when
// one editable field names more than one board net of the System, and the sort orders of the
// rows and of the documents built from them.

#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "design/json_documents.hpp"
#include "refactor/field_map_row.hpp"
#include "refactor/refactor_error.hpp"
#include "refactor/template/board_naming_index.hpp"
#include "refactor/template/module_labels.hpp"
#include "review_documents/rename_template_records.hpp"

namespace norvex::refactor::template_output {

// Document path, kind, object UID, owner UID, field name -> the board nets (instance reference,
// net reference) whose naming objects include that editable field.
using SourceFieldIdentity = std::tuple<std::string, std::string, std::string, std::string, std::string>;
using SharedSourceIndex = std::map<SourceFieldIdentity, std::set<std::pair<std::string, std::string>>>;

// The file name of a project path without its last extension; none for a path without a name.
std::optional<std::string> board_file_stem(const std::filesystem::path& path);

// Over every child-net member of the root's nets (terminal members are passed over here); the
// failure of finding a member's board.
std::expected<SharedSourceIndex, RefactorError> build_shared_source_index(
    std::span<const design::StructuralNet> root_nets, const InstanceDefinitions& instances,
    const BoardIndexes& boards);

// The row every row of the net starts from: board "{module} / {stem}" or the stem, project
// relative to the folder, resolved name, aliases once each joined by " | ", net id; the rest
// empty. "Canonical child net unavailable" for a net the board does not have.
std::expected<FieldMapRow, RefactorError> board_net_template_row(const BoardNamingIndex& board,
                                                                 std::string_view net_ref,
                                                                 const std::filesystem::path& folder,
                                                                 const ModuleLabels& labels,
                                                                 std::string_view instance_ref);

// Editable rows first (the index's order), then read-only rows; or the template alone.
std::expected<std::vector<FieldMapRow>, RefactorError> build_board_net_rows(FieldMapRow net_row,
                                                                            const BoardNamingIndex& board,
                                                                            std::string_view net_ref,
                                                                            bool partial_system_coverage,
                                                                            const SharedSourceIndex* shared);

// The stable sorts of the documents and of the CSV rows.
void sort_system_nets(std::vector<review_documents::RenameTemplateSystemNet>& nets);
void sort_board_nets(std::vector<review_documents::RenameTemplateBoardNet>& nets);
void sort_template_rows(std::vector<FieldMapRow>& rows);
void sort_naming_objects(std::vector<review_documents::RenameTemplateObject>& objects);

}  // namespace norvex::refactor::template_output
