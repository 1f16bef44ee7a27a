/*
 * Turns a rename-template JSON document into field-map rows and hands them to the shared resolver,
 * so both input formats end in one set of rules. A read runs one way, from canonical path through
 * strict read, typed parse and flattening to resolution, and the first step that fails ends it
 * with that step's error.
 */
#include "refactor/csv_input/field_map_template.hpp"

#include "core/checked_reserve.hpp"
#include "core/unicode_text.hpp"
#include "platform/files.hpp"
#include "platform/forward_error.hpp"
#include "platform/io_error_at.hpp"
#include "refactor/input/parse_document.hpp"
#include "refactor/input/strict_json_file.hpp"

namespace norvex::refactor {

namespace rd = review_documents;

std::vector<FieldMapRow> rename_template_rows(const rd::SystemRenameTemplate& rename_template) {
  std::vector<FieldMapRow> rows;
  for (const rd::RenameTemplateSystemNet& system_net : rename_template.system_nets) {
    for (const rd::RenameTemplateBoardNet& board_net : system_net.board_nets) {
      FieldMapRow base;
      base.project = board_net.project;
      base.resolved_name = board_net.net_name;
      base.new_netname = board_net.new_netname;
      base.net_id = board_net.net_id;
      base.system_net_id = system_net.system_net_id;
      // A net without objects still yields its base row, so a rename given only as new_netname
      // reaches the resolver. The move is fine because base is rebuilt for the next net.
      if (board_net.naming_objects.empty()) {
        rows.push_back(std::move(base));
        continue;
      }
      core::reserve_bounded(rows, rows.size() + board_net.naming_objects.size());
      for (const rd::RenameTemplateObject& object : board_net.naming_objects) {
        // Each object's row starts as a copy of base, so a net with three objects repeats its
        // new_netname in three rows.
        FieldMapRow& row = rows.emplace_back(base);
        row.source_file = object.sheet;
        row.object_kind = object.kind;
        row.field = object.field;
        row.old_value = object.value;
        row.new_value = object.new_value;
        // A null uid and an empty one become the same empty column, since rows have no null.
        row.object_uid = object.object_uid.value_or("");
        row.owner_uid = object.owner_uid.value_or("");
      }
    }
  }
  return rows;
}

bool is_rename_template_path(const std::filesystem::path& path) {
  return core::ascii_lower(path.extension().string()) == ".json";
}

std::expected<std::vector<FieldMapProjectPlan>, RefactorError> read_field_map_json(
    const std::filesystem::path& path, std::span<const std::filesystem::path> allowed_project_paths,
    FieldMapProjectServices& services) {
  auto canonical = platform::canonical_path(path);
  // The error carries the path as the caller gave it, because no canonical form exists when this
  // step fails.
  if (!canonical) return std::unexpected(RefactorError::from_io_error(platform::io_error_at(path, canonical.error())));
  auto bytes = read_strict_json_file(*canonical, design::ContractLimits{});
  if (!bytes) return platform::forward_error(bytes);
  auto rename_template = parse_document<rd::SystemRenameTemplate>(*bytes);
  if (!rename_template) return platform::forward_error(rename_template);
  bytes->clear();
  const std::vector<FieldMapRow> rows = rename_template_rows(*rename_template);
  return resolve_field_map_rows(*canonical, rows, allowed_project_paths, "JSON object", 1, services);
}

}  // namespace norvex::refactor
