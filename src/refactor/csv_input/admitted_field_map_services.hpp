#pragma once

// The field-map rules on real board projects: each project is admitted and compiled in memory
// from its admitted bytes, its document references resolve by the refactor's path rules, and
// the final check compares the disk with what that admission read. Asked to, the services keep
// each compile, so that a plan on the same admission takes it over instead of compiling the same
// bytes again.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "refactor/csv_input/field_map_resolution.hpp"
#include "refactor/source/admitted_project.hpp"

namespace norvex::refactor {

// What a compiled board design gives the field map: its nets (an empty name is a nameless
// net), the authored fields of its source trace and its coverage gaps.
CompiledFieldMapProject compiled_field_map_project(const design::PreparedDesign& prepared,
                                                   const std::filesystem::path& project_folder);

class AdmittedFieldMapServices : public FieldMapProjectServices {
 public:
  explicit AdmittedFieldMapServices(std::uint64_t max_input_bytes = design::ContractLimits{}.max_input_bytes,
                                    bool keep_compiles = false);
  ~AdmittedFieldMapServices() override;

  std::expected<CompiledFieldMapProject, RefactorError> admit_and_compile(
      const std::filesystem::path& canonical_project) override;
  std::expected<std::filesystem::path, RefactorError> resolve_project_source_path(
      const std::filesystem::path& project_folder, std::string_view reference) const override;
  std::expected<void, RefactorError> check_sources_unchanged(const std::filesystem::path& canonical_project) override;

  // The admission of a project admitted here, or null.
  const AdmittedProject* admitted(const std::filesystem::path& canonical_project) const;
  // Every project admitted here and not handed over, by path, then what the admission of a
  // refused project had found before it refused (its unusable documents and sheets read in part).
  std::vector<const AdmittedProject*> admitted_projects() const;

  // The admission of a project admitted here and the compile of its admitted bytes, both
  // handed over (the project is then no longer admitted here); none when the compile was not
  // kept.
  std::optional<std::pair<AdmittedProject, design::PreparedDesign>> take_admitted_compile(
      const std::filesystem::path& canonical_project);

 private:
  std::uint64_t max_input_bytes_;
  bool keep_compiles_;
  std::map<std::filesystem::path, AdmittedProject, PathComponentLess> admitted_;
  std::map<std::filesystem::path, design::PreparedDesign, PathComponentLess> compiled_;
  std::vector<AdmittedProject> refused_;
};

}  // namespace norvex::refactor
