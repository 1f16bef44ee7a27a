#pragma once

// Which reviewed authored fields the refactor can change: a scalar field of one object known by
// its persisted unique id, in one of five record families (a net label's or power port's Text, a
// port's, sheet entry's or harness entry's Name). For such a field the selector finds the one
// fresh authored field of the current sources that an edit will change; any other stays
// review-only.

#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "design/views.hpp"
#include "refactor/authored_field_fact.hpp"
#include "refactor/refactor_error.hpp"

namespace norvex::refactor {

inline constexpr std::string_view kReviewOnlySelector = "Unsupported execution selector remains review-only";
inline constexpr std::string_view kNoFreshEvidence = "Fresh exact scalar source/owner evidence is unavailable";
inline constexpr std::string_view kSourceProjectNoFolder = "Source project has no folder";

struct ExecutionSelector {
  std::filesystem::path document_path;  // canonical
  std::string source_kind;
  std::string source_uid;
  std::string owner_uid;
  std::string property;
  bool operator==(const ExecutionSelector&) const = default;
};

// The kind name and property text of an executable field's family, or none: the key's locator
// must be a persisted uid, not empty, of one of the five families.
struct ExecutableFamily {
  std::string_view kind;
  std::string_view property;
};
std::optional<ExecutableFamily> execution_candidate(const design::FieldKey& key);

// The key with its document path made the canonical path of the document: an absolute path
// as it is, a relative one against the folder of the canonical `project_path`.
std::expected<design::FieldKey, RefactorError> resolve_full_field_locator(
    const design::FieldKey& key, std::string_view project_path);
std::expected<design::FieldKey, RefactorError> resolve_full_field_locator(
    const design::FieldExplanation& reviewed);

std::expected<ExecutionSelector, RefactorError> admit_execution_selector(std::span<const AuthoredFieldFact> evidence,
                                                                         const design::FieldExplanation& reviewed);

}  // namespace norvex::refactor
