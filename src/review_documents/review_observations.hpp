#pragma once

// The observations of a naming review as read: a code, up to three things it concerns (a net
// occurrence, an authored field, a source occurrence; each may be left out but never null) and
// a reason that is never empty. A review holds exactly the observations the program derives, so
// two observations are equal only when every member is, an absent one equalling only an absent.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/json_read/described_rows.hpp"
#include "core/json_read/row_reader.hpp"
#include "core/json_rows/row_fields.hpp"
#include "design/json_documents.hpp"
#include "design/views.hpp"
#include "review_documents/field_explanations.hpp"
#include "review_documents/review_words.hpp"

namespace norvex::review_documents {

enum class ObservationCode : std::uint8_t {
  NamingOriginUnavailable,
  GeneratedNamingOrigin,
  DifferingAuthoredValues,
  TransformedAuthoredValue,
  IncompleteNamingCoverage,
  SharedSourceImpacts,
  UnsupportedExecutionSelector,
  NoEditableField,
  CollisionUnassessed,
  SourceResolutionIssue,
};
inline constexpr std::string_view kObservationCodeNames[] = {
    "naming_origin_unavailable",  "generated_naming_origin", "differing_authored_values",
    "transformed_authored_value", "incomplete_naming_coverage", "shared_source_impacts",
    "unsupported_execution_selector", "no_editable_field",   "collision_unassessed",
    "source_resolution_issue",
};
static_assert(std::size(kObservationCodeNames) == 10);
constexpr const auto& value_names(core::json_rows::RowOf<ObservationCode>) { return kObservationCodeNames; }

struct ReviewObservation {
  ObservationCode code = ObservationCode::NamingOriginUnavailable;
  std::optional<design::NetOccurrence> target;
  std::optional<design::FieldKey> field;
  std::optional<design::SourceOccurrence> source;
  std::string reason;
  bool operator==(const ReviewObservation&) const = default;
};

constexpr auto describe(core::json_rows::RowOf<ReviewObservation>) {
  using R = ReviewObservation;
  using namespace core::json_rows;
  return row_fields("ReviewObservation", field("code", &R::code), omitted("target", &R::target),
                    omitted("field", &R::field), omitted("source", &R::source),
                    checked("reason", &R::reason, refuse_empty_text));
}

}  // namespace norvex::review_documents
