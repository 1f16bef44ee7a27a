#pragma once

// What a System refactor resolves names against: the System prepared from the admitted PrjMbd,
// with every module resolved to exactly one admitted declared board project and its source
// inventory complete; the compiled definition a proposal occurrence's instance path selects (one
// module level deep at most); and the collections where field edits arriving from several board
// projects are gathered, one authored field at most once, a second arrival only with identical
// content.
// Takes: the AdmittedSystem, a compiled view and instance paths, field edits. Gives: the
// PreparedSystem, a definition copy, the gathered edits.

#include <expected>
#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "design/views.hpp"
#include "refactor/field_map_plan.hpp"
#include "refactor/refactor_error.hpp"
#include "refactor/system/system_admission.hpp"

namespace norvex::multiboard::project {
struct PreparedSystem;
}  // namespace norvex::multiboard::project

namespace norvex::refactor::system {

inline constexpr std::string_view kSystemDocumentUnavailable = "System document source unavailable";
inline constexpr std::string_view kModuleNotResolved = "System module does not resolve to one declared child project";
inline constexpr std::string_view kModuleNotAdmitted = "Resolved System module does not select an admitted declared child project";
inline constexpr std::string_view kMissingRootDefinition = "Missing root definition";
inline constexpr std::string_view kOccurrenceSelectsNothing = "Proposal occurrence does not select a compiled definition";
inline constexpr std::string_view kMissingChildDefinition = "Missing child definition";
inline constexpr std::string_view kNestedProposal = "Nested System proposal execution is not qualified";
inline constexpr std::string_view kConflictingSharedDecisions = "Conflicting decisions for one shared authored field";
inline constexpr std::string_view kConflictingRequestDecisions = "Conflicting shared authored field decisions";

std::expected<multiboard::project::PreparedSystem, RefactorError> prepare_system_refactor_context(const AdmittedSystem& system);

std::expected<design::CompiledDefinition, RefactorError> select_proposal_definition(
    const design::CompiledViewC0& view, std::span<const std::string> instance_path);

// The key one authored field is known by: its document (either separator) and the four identity
// texts of its edit.
using SharedFieldKey = std::tuple<std::string, std::string, std::string, std::string, std::string>;
SharedFieldKey shared_field_key(const std::filesystem::path& document, const FieldEdit& edit);

struct SharedFieldEdit {
  std::filesystem::path document;  // absolute
  FieldEdit edit;
  bool operator==(const SharedFieldEdit&) const = default;
};

// The shared edits in arrival order, indexed by document and identity so that each arrival is
// one lookup.
class SharedFieldEdits {
 public:
  // A second arrival of an equal edit is dropped; of a different one, kConflictingSharedDecisions
  // with the list unchanged.
  std::expected<void, RefactorError> record(std::filesystem::path document, FieldEdit edit);
  const std::vector<SharedFieldEdit>& list() const { return list_; }
  bool contains(const SharedFieldKey& key) const { return index_.contains(key); }

 private:
  std::vector<SharedFieldEdit> list_;
  std::map<SharedFieldKey, std::size_t> index_;
};

// The edits of one request indexed by document and identity, for handing many edits to it.
class RequestFieldEdits {
 public:
  explicit RequestFieldEdits(ProjectEditRequest& request);
  // Into the document's batch (a new one at the end when it has none): an equal edit is
  // dropped, a different one with the same identity is kConflictingRequestDecisions.
  std::expected<void, RefactorError> add(const std::filesystem::path& document, FieldEdit edit);

 private:
  ProjectEditRequest& request_;
  std::map<std::string, std::size_t> batch_of_;
  std::map<SharedFieldKey, std::pair<std::size_t, std::size_t>> edit_of_;
};

std::expected<void, RefactorError> record_shared_field_edit(SharedFieldEdits& edits, std::filesystem::path document,
                                                            FieldEdit edit);
std::expected<void, RefactorError> add_field_edit_to_request(ProjectEditRequest& request,
                                                             const std::filesystem::path& document, FieldEdit edit);

}  // namespace norvex::refactor::system
