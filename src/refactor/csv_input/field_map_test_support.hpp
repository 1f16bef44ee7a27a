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

#include "core/testing_temp_dir.hpp"
#include "design/internal/prepared_design/prepared_design.hpp"
#include "refactor/csv_input/field_map_resolution.hpp"

namespace norvex::refactor::testing {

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

// Two board projects in one folder tree: "board" (nets N1 "VCC", N2 "GND", nameless N3; a port
// P1 on N1, a net label L1 on N2 and N1, two facts under D1, a field F3 on N3) and "other",
// which includes board's a.SchDoc, where the same port P1 reaches its net M1 "VCC".
struct TwoProjectFixture {
  norvex::testing::ScopedTempDir dir;
  std::filesystem::path root = std::filesystem::canonical(dir.path());
  std::filesystem::path board = root / "board" / "board.PrjPcb";
  std::filesystem::path other = root / "other" / "other.PrjPcb";
  std::filesystem::path map = root / "map.csv";
  FakeProjectServices services;

  CompiledFieldMapProject board_compile() const {
    CompiledFieldMapProject c;
    c.project_folder = root / "board";
    c.nets = {{"N2", "GND"}, {"N1", "OLD"}, {"N3", std::nullopt}, {"N1", "VCC"}};
    c.fields = {authored_fact("a.SchDoc", "port", "P1", "Name", "VCC", {"N1"}),
                authored_fact("a.SchDoc", "net_label", "L1", "Text", "GND", {"N2", "N1"}),
                authored_fact("b.SchDoc", "port", "D1", "Name", "X", {"N1"}),
                authored_fact("b.SchDoc", "port", "D1", "Name", "X", {"N1"}),
                authored_fact("b.SchDoc", "net_label", "F3", "Text", "", {"N3"})};
    return c;
  }
  CompiledFieldMapProject other_compile(std::string port_value = "VCC") const {
    CompiledFieldMapProject c;
    c.project_folder = root / "other";
    c.nets = {{"M1", "VCC"}};
    c.fields = {authored_fact("../board/a.SchDoc", "port", "P1", "Name", std::move(port_value), {"M1"})};
    return c;
  }

  TwoProjectFixture() {
    for (const std::filesystem::path& file : {board, other, root / "board" / "a.SchDoc", root / "board" / "b.SchDoc", map}) {
      norvex::testing::write_test_file(file, "x");
    }
    std::filesystem::create_directories(root / "board" / "sub.SchDoc");
    services.add_project(board, board_compile());
    services.add_project(other, other_compile());
  }

  std::expected<std::vector<FieldMapProjectPlan>, RefactorError> resolve(const std::vector<FieldMapRow>& rows,
                                                                         std::vector<std::filesystem::path> allowed = {}) {
    if (allowed.empty()) allowed = {board};
    return resolve_field_map_rows(map, rows, allowed, "CSV", 2, services);
  }
};

// The row that edits board's port P1 on N1 (and may rename the net).
inline RowColumns port_row(std::string new_value = "VCC_A", std::string new_netname = "") {
  return {"board/board.PrjPcb", "N1", "VCC", std::move(new_netname), "a.SchDoc", "port", "Name", "VCC",
          std::move(new_value), "P1", ""};
}

}  // namespace norvex::refactor::testing
