#pragma once

// Test helper: stand-ins for the board-project refactor's services, so the field-map rules run
// on hand-built projects: each project file maps to the compile result a test gives it; document
// references resolve through the file system (to the canonical path relative to the folder, a
// folder refused as no file); a project can be marked changed since admission. Also a builder
// of field-map rows by their execution columns.

#include <cstddef>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "cli/refactor/csv_input/field_map_resolution.hpp"

namespace norvex::cli::refactor::testing {

class FakeProjectServices : public FieldMapProjectServices {
 public:
  // The compile result of the project file at `project` (made canonical; the file must exist).
  void add_project(const std::filesystem::path& project, CompiledFieldMapProject compiled);
  void mark_changed(const std::filesystem::path& project);
  std::size_t admissions() const { return admissions_; }

  std::expected<CompiledFieldMapProject, RefactorError> admit_and_compile(const std::filesystem::path& canonical_project) override;
  std::expected<std::filesystem::path, RefactorError> resolve_project_source_path(const std::filesystem::path& project_folder,
                                                                                  std::string_view reference) const override;
  std::expected<void, RefactorError> check_sources_unchanged(const std::filesystem::path& canonical_project) override;

 private:
  std::map<std::filesystem::path, CompiledFieldMapProject> projects_;
  std::set<std::filesystem::path> changed_;
  std::size_t admissions_ = 0;
};

inline constexpr std::string_view kNotAdmitted = "Native refactor currently requires one .PrjPcb";

// One row by its execution columns, the template columns empty.
struct RowColumns {
  std::string project;
  std::string net_id;
  std::string resolved_name;
  std::string new_netname;
  std::string source_file;
  std::string object_kind;
  std::string field;
  std::string old_value;
  std::string new_value;
  std::string object_uid;
  std::string owner_uid;
};
FieldMapRow field_map_row(const RowColumns& columns);

// A fact of a field in `document` contributing to the nets.
AuthoredFieldFact authored_fact(std::string document, std::string kind, std::string uid, std::string field,
                                std::string value, const std::vector<std::string>& nets);

// The CSV text of rows under the sixteen columns.
std::string field_map_csv_text(const std::vector<FieldMapRow>& rows);

}  // namespace norvex::cli::refactor::testing
