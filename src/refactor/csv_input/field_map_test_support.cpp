/*
 * Implements in-memory project services and the builders that field-map tests use for rows, facts
 * and CSV text. Projects are registered under their canonical path, and admission and the change
 * check look them up by that same key, so a test must create the project file before registering
 * it. Document references go through the real file system instead.
 */
#include "refactor/csv_input/field_map_test_support.hpp"

#include "platform/files.hpp"

namespace norvex::refactor::testing {

namespace fs = std::filesystem;

// fs::canonical throws when the file does not exist. Adding the same project again replaces its
// compile result.
void FakeProjectServices::add_project(const fs::path& project, CompiledFieldMapProject compiled) {
  projects_[fs::canonical(project)] = std::move(compiled);
}

void FakeProjectServices::mark_changed(const fs::path& project) { changed_.insert(fs::canonical(project)); }

// Looks the path up as given, so the caller must pass it canonical. The counter rises before the
// lookup, so refused attempts count too.
std::expected<CompiledFieldMapProject, RefactorError> FakeProjectServices::admit_and_compile(const fs::path& canonical_project) {
  ++admissions_;
  const auto found = projects_.find(canonical_project);
  if (found == projects_.end()) return std::unexpected(RefactorError::rejected(kNotAdmitted));
  return found->second;
}

std::expected<fs::path, RefactorError> FakeProjectServices::resolve_project_source_path(const fs::path& project_folder,
                                                                                        std::string_view reference) const {
  auto canonical = platform::canonical_path(project_folder / reference);
  if (!canonical) return std::unexpected(RefactorError::from_io_error(canonical.error()));
  // Refused by the file the reference leads to, as the refactor's own rule refuses it.
  if (!fs::is_regular_file(*canonical)) return refusal_at(project_folder / reference, "Referenced source is not a file");
  // A document outside the folder keeps its parent steps: from root/other, board's sheet comes
  // back as "../board/a.SchDoc". This needs project_folder to be canonical as well, since the
  // comparison is purely textual.
  return canonical->lexically_relative(project_folder);
}

std::expected<void, RefactorError> FakeProjectServices::check_sources_unchanged(const fs::path& canonical_project) {
  if (changed_.contains(canonical_project)) {
    return std::unexpected(RefactorError::rejected("Source changed since preflight: " + canonical_project.string()));
  }
  return {};
}

FieldMapRow field_map_row(const RowColumns& c) {
  FieldMapRow row;
  row.project = c.project;
  row.net_id = c.net_id;
  row.resolved_name = c.resolved_name;
  row.new_netname = c.new_netname;
  row.source_file = c.source_file;
  row.object_kind = c.object_kind;
  row.field = c.field;
  row.old_value = c.old_value;
  row.new_value = c.new_value;
  row.object_uid = c.object_uid;
  row.owner_uid = c.owner_uid;
  return row;
}

AuthoredFieldFact authored_fact(std::string document, std::string kind, std::string uid, std::string field,
                                std::string value, const std::vector<std::string>& nets) {
  AuthoredFieldFact fact;
  fact.document_path = std::move(document);
  fact.record_kind = std::move(kind);
  fact.unique_id = std::move(uid);
  fact.field = std::move(field);
  // Copied and not moved, because the loop below puts the same value into one context per net.
  fact.raw_value = value;
  for (const std::string& net : nets) fact.contexts.push_back({net, "", value, false});
  return fact;
}

// Writes the header even when there are no rows. Each cell is quoted and inner quotes are doubled,
// so a"b becomes "a""b" and commas or line breaks stay inside their cell.
std::string field_map_csv_text(const std::vector<FieldMapRow>& rows) {
  const auto quoted = [](std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
      if (c == '"') out += '"';
      out += c;
    }
    return out + "\"";
  };
  std::string out;
  for (std::size_t i = 0; i < kFieldMapColumnCount; ++i) out += (i ? "," : "") + std::string(kFieldMapColumns[i]);
  out += "\r\n";
  for (const FieldMapRow& row : rows) {
    for (std::size_t i = 0; i < kFieldMapColumnCount; ++i) out += (i ? "," : "") + quoted(field_map_column(row, i));
    out += "\r\n";
  }
  return out;
}

}  // namespace norvex::refactor::testing
