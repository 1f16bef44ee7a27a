#pragma once

// Field-map rows checked against freshly admitted and compiled board projects and turned into
// one plan per project that receives an edit: the physical field edits per document and the
// project's net name decisions. Every row must name a current net by its canonical id and its
// current name, every edited field must be the one current authored field its selector names
// with the stated old value, and every net such a field reaches, in every project sharing the
// document, must carry an explicit decision. Nothing is written; the result is the plans or
// the first error, and the same rows always give the same error.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "refactor/authored_field_fact.hpp"
#include "refactor/field_map_plan.hpp"
#include "refactor/field_map_row.hpp"
#include "refactor/net_name_decision.hpp"
#include "refactor/refactor_error.hpp"
#include "refactor/source/path_rules.hpp"

namespace norvex::refactor {

// An authored field within a project: its document (the project folder joined with the
// resolved reference, normalised), the record kind, uid, owner uid and field. Ordered by the
// document path component by component, then by the texts.
struct FieldSelector {
  std::filesystem::path document_path;
  std::string object_kind;
  std::string object_uid;
  std::string owner_uid;
  std::string field;
  bool operator==(const FieldSelector&) const = default;
  bool operator<(const FieldSelector& other) const;
};

// One net as the compile reports it: its canonical id and its current name (none when nameless).
struct CurrentProjectNet {
  std::string net_id;
  std::optional<std::string> name;
};

// What admitting and compiling one board project gives the resolution.
struct CompiledFieldMapProject {
  std::filesystem::path project_folder;
  std::vector<CurrentProjectNet> nets;
  std::vector<AuthoredFieldFact> fields;  // in the compile's order
  std::vector<std::string> coverage_gaps;
  // What the sources lost on their way into the compile, as every command tells it: the reason
  // a refusal for the gaps gives, as a lost pin leaves its net without a terminal.
  std::vector<std::string> source_losses;
};

// A project ready for its rows: its folder, its fields indexed once by selector (more than one
// fact under a selector makes it ambiguous) and its nets by id (a later report of an id wins).
struct AdmittedFieldMapProject {
  std::filesystem::path project_folder;
  std::map<FieldSelector, std::vector<AuthoredFieldFact>> fields;
  std::map<std::string, std::optional<std::string>, std::less<>> nets;
};
using AdmittedFieldMapProjects = std::map<std::filesystem::path, AdmittedFieldMapProject, PathComponentLess>;

// The board-project refactor's services the resolution stands on: admitting and compiling a
// project, resolving a document reference against a project folder (to the path relative to
// it), and checking at the end that nothing admitted has changed.
class FieldMapProjectServices {
 public:
  virtual ~FieldMapProjectServices() = default;
  virtual std::expected<CompiledFieldMapProject, RefactorError> admit_and_compile(
      const std::filesystem::path& canonical_project) = 0;
  virtual std::expected<std::filesystem::path, RefactorError> resolve_project_source_path(
      const std::filesystem::path& project_folder, std::string_view reference) const = 0;
  virtual std::expected<void, RefactorError> check_sources_unchanged(const std::filesystem::path& canonical_project) = 0;
};

// The (old value, new value) decided for each selected field; ordered, so the first failing
// entry is always the same one.
using PhysicalFieldDecisions = std::map<FieldSelector, std::pair<std::string, std::string>>;
// The net name decisions keyed by (canonical project path, net id).
struct ProjectNetLess {
  bool operator()(const std::pair<std::filesystem::path, std::string>& a,
                  const std::pair<std::filesystem::path, std::string>& b) const;
};
using NetNameDecisionTable = std::map<std::pair<std::filesystem::path, std::string>, NetNameDecision, ProjectNetLess>;

// The plans ordered by project path. `field_map_path` is the canonical path of the field-map
// file (its folder is the base of relative `project` texts); `source_label` names the rows'
// origin in messages ("CSV" or "JSON object") and the first row is reported as record
// `first_record_number`.
std::expected<std::vector<FieldMapProjectPlan>, RefactorError> resolve_field_map_rows(
    const std::filesystem::path& field_map_path, std::span<const FieldMapRow> rows,
    std::span<const std::filesystem::path> allowed_project_paths, std::string_view source_label,
    std::uint64_t first_record_number, FieldMapProjectServices& services);

// The steps after admission, on projects already admitted: rows, spread edits, assembly, and
// the check that every rename has an edit in its project.
std::expected<std::vector<FieldMapProjectPlan>, RefactorError> plan_admitted_field_map_rows(
    const std::filesystem::path& field_map_path, std::span<const FieldMapRow> rows,
    const AdmittedFieldMapProjects& projects, std::string_view source_label, std::uint64_t first_record_number,
    const FieldMapProjectServices& services);

// A compiled project indexed for its rows, or the coverage or document error that refuses it.
std::expected<AdmittedFieldMapProject, RefactorError> admit_field_map_project(CompiledFieldMapProject compiled,
                                                                              const FieldMapProjectServices& services);

// One row's field rules against its project: on success the row's decision is in the table.
std::expected<void, RefactorError> check_field_row(const FieldMapRow& row, const AdmittedFieldMapProject& project,
                                                   PhysicalFieldDecisions& decisions,
                                                   const FieldMapProjectServices& services);

// Nothing for no gaps, else "Incomplete refactor source/identity coverage: " and the gaps
// joined by "; ", followed by the sources' losses as with_source_losses adds them.
std::expected<void, RefactorError> incomplete_coverage_error(std::span<const std::string> gaps,
                                                             std::span<const std::string> source_losses = {});

// A refusal's message with what the sources lost, which is why a compile lacks what the refusal
// misses, and names the sheets to look at: the message alone when nothing was lost, else the
// message and " (what the sources lost: {losses joined by "; "})".
std::string with_source_losses(std::string_view message, std::span<const std::string> source_losses);

// The next decision of the project at or after `at`, advancing past it; none at the end.
std::optional<NetNameDecision> next_project_net_decision(NetNameDecisionTable::const_iterator& at,
                                                         NetNameDecisionTable::const_iterator end,
                                                         const std::filesystem::path& project);

}  // namespace norvex::refactor
