#pragma once

// A rename proposal is only as good as the naming review it was decided on. Before any decision
// is looked at, the review must still describe the sources as they are: the freshly compiled
// standalone Design has the same compile context, every reviewed net explains the same way, and
// every authored field the review names has the same impacts and the same authored value. Rows
// recorded with another spelling of a path compare equal, as every recorded path is made
// canonical first; the order of rows within a list never matters.

#include <expected>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "design/views.hpp"
#include "refactor/input/rename_proposal.hpp"
#include "refactor/refactor_error.hpp"

namespace norvex::refactor {

inline constexpr std::string_view kNestedProposal = "Nested and repeated project-set proposals are not supported yet";
inline constexpr std::string_view kNotStandaloneDesign = "Native proposal execution currently requires one standalone Design";
inline constexpr std::string_view kContextChanged = "Affected Design compile context changed since review";
inline constexpr std::string_view kNestedOccurrence = "System, nested and repeated net occurrences are not supported yet";
inline constexpr std::string_view kRelationshipsChanged = "Affected compiled relationships changed since review";
inline constexpr std::string_view kImpactsChanged = "Complete source-field impacts changed since review";
inline constexpr std::string_view kValueChanged = "Expected authored field value changed since review";
inline constexpr std::string_view kFreshNotDesign = "Fresh source-field definition is not a Design";
inline constexpr std::string_view kDefinitionChanged = "Source-field definition changed since review";
inline constexpr std::string_view kNotOneFreshLocator = "Reviewed source field does not match exactly one fresh full locator";
inline constexpr std::string_view kDuplicateNetOccurrence = "Duplicate reviewed Design net occurrence";
inline constexpr std::string_view kDuplicateImpactFact = "Duplicate source-field impact fact";
inline constexpr std::string_view kDuplicateFullLocator = "Duplicate source-field full locator";

// A copy of the view's one definition when it is a standalone Design: the root, with no child
// definitions and a Design source.
std::expected<design::CompiledDefinition, RefactorError> select_standalone_design(
    const design::CompiledViewC0& view);

// One reviewed row per distinct field key, at its first place, holding its last row.
std::vector<const design::FieldExplanation*> collect_distinct_field_keys(
    std::span<const design::NetExplanation> explanations);

// The rows in normal form (recorded paths canonical, impacts in fact order), keyed by their
// compact texts; a repeated key is refused.
std::expected<std::map<std::string, design::ChildNetSummary>, RefactorError> index_child_net_summaries(
    std::span<const design::ChildNetSummary> rows);
std::expected<std::map<std::string, design::FieldImpact>, RefactorError> index_field_impacts(
    std::span<const design::FieldImpact> rows);
std::expected<std::map<std::string, design::FieldExplanation>, RefactorError> index_field_explanations(
    std::span<const design::FieldExplanation> rows);

std::expected<bool, RefactorError> child_net_summaries_unchanged(std::span<const design::ChildNetSummary> a,
                                                                 std::span<const design::ChildNetSummary> b);
std::expected<bool, RefactorError> field_impacts_unchanged(std::span<const design::FieldImpact> a,
                                                           std::span<const design::FieldImpact> b);
std::expected<bool, RefactorError> field_explanations_unchanged(std::span<const design::FieldExplanation> a,
                                                                std::span<const design::FieldExplanation> b);

// The fresh authored fields of a standalone Design indexed once by their full locators, so each
// reviewed field is one look-up.
class FreshFieldIndex {
 public:
  static std::expected<FreshFieldIndex, RefactorError> build(const design::CompiledDefinition& fresh);
  // The fresh key of the field a reviewed row is (its own source key, not the canonical form),
  // with the field: the only one of the Design whose full locator is the row's.
  struct Match {
    design::FieldKey key;
    const design::AuthoredField* field = nullptr;
  };
  std::expected<Match, RefactorError> match(const design::FieldExplanation& reviewed) const;

 private:
  const design::CompiledDefinition* fresh_ = nullptr;
  const design::DesignSource* source_ = nullptr;
  std::map<std::string, std::vector<std::size_t>, std::less<>> by_full_key_;  // positions in the source's fields
};

std::expected<void, RefactorError> check_design_review_unchanged(const CheckedRenameProposal& proposal,
                                                                 const design::ValidatedCompiledView& fresh);

}  // namespace norvex::refactor
