#pragma once

// The observations of a naming review as read: a code, up to three things it concerns (a net
// occurrence, an authored field, a source occurrence; each may be left out but never null) and
// a reason that is never empty. A review holds exactly the observations the program derives, so
// two observations are equal only when every member is, an absent one equalling only an absent.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/json_read/row_reader.hpp"
#include "design/compiled_view/queries/query_rows.hpp"
#include "design/json_output/source_key_types.hpp"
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

struct ReviewObservation {
  ObservationCode code = ObservationCode::NamingOriginUnavailable;
  std::optional<design::json_output::NetOccurrence> target;
  std::optional<design::compiled_view::FieldKey> field;
  std::optional<design::json_output::SourceOccurrence> source;
  std::string reason;
  bool operator==(const ReviewObservation&) const = default;
};

}  // namespace norvex::review_documents

namespace norvex::core::json_read {

template <>
struct JsonEnum<rd::ObservationCode> {
  static constexpr std::span<const std::string_view> names = rd::kObservationCodeNames;
};

template <>
struct JsonRow<rd::ReviewObservation> {
  static constexpr std::string_view kMembers[] = {"code", "target", "field", "source", "reason"};
  static constexpr RowShape shape{"ReviewObservation", kMembers, optional_members({1, 2, 3})};
  template <class In>
  static bool member(In& in, std::size_t i, rd::ReviewObservation& r, ReadContext& ctx) {
    switch (i) {
      case 0: return read_value(in, r.code, ctx);
      case 1: return read_present(in, r.target, ctx);
      case 2: return read_present(in, r.field, ctx);
      case 3: return read_present(in, r.source, ctx);
      default: return rd::deserialize_nonempty_string(in, r.reason, ctx);
    }
  }
};

}  // namespace norvex::core::json_read
