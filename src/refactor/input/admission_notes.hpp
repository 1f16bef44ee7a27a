#pragma once

// What a naming review must say about its explanations and its selection before a rename may
// rest on it: unknown or generated naming origins, naming gaps, nets without an authored naming
// field or whose contributors disagree, fields whose compiled value differs from what was
// written, fields reaching several nets, fields the refactor cannot edit, and the issues met
// while selecting. The observations are derived from the facts alone, in a fixed order and with
// fixed reasons, so a review can neither hide nor reword one, and two reviews of the same facts
// carry the same list.

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "design/views.hpp"
#include "review_documents/review_observations.hpp"

namespace norvex::refactor {

inline constexpr std::string_view kGeneratedNamingOriginReason = "The retained compiler decision has generated naming origin.";
inline constexpr std::string_view kDifferingAuthoredValuesReason =
    "Connected contributors have differing raw names; this is not a collision.";
inline constexpr std::string_view kTransformedAuthoredValueReason =
    "An effective compiled value differs from the authored value.";
inline constexpr std::string_view kIncompleteNamingCoverageReason = "Admitted naming gaps require review.";
inline constexpr std::string_view kSharedSourceImpactsReason =
    "One authored field affects multiple net occurrences; all require explicit intent.";
inline constexpr std::string_view kUnsupportedExecutionSelectorReason =
    "Execution requires an admitted persisted UID and an existing scalar Name/Text family; unsupported/ordinal "
    "selectors remain readable.";
inline constexpr std::string_view kNoEditableFieldReason =
    "No authored naming field was admitted; label insertion is not qualified.";
inline constexpr std::string_view kCollisionUnassessedReason = "Read-only extraction has no native rename compilation witness.";

// First, explanation by explanation: the collision note, then for each reached board-design net
// its origin and coverage notes, then the note on its fields. Then, once per distinct field key
// (placed where the key first occurs, judged on the last explanation given for it): transformed
// values, impacts on several nets, selectors the refactor cannot execute. Last, one note per
// issue of the selection.
std::vector<review_documents::ReviewObservation> derive_admission_notes(
    std::span<const design::NetExplanation> explanations,
    const std::optional<design::SourceSelection>& selection);

// A field the refactor can edit: a nonempty persisted UID on a port, sheet entry or harness
// entry (its Name) or on a net label or power port (its Text). The owner plays no part.
bool is_executable_selector(const design::FieldKey& key);

}  // namespace norvex::refactor
