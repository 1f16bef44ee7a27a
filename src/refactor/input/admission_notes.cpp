/*
 * Builds the list of observations by appending to one vector, so the order of the calls is the
 * order of the list. Net notes are written while the explanations are walked; fields are only
 * collected then, because a later explanation of the same field replaces an earlier one. Field
 * notes follow once all explanations have been seen, and the selection's issues close the list.
 * The collected fields are pointers into the caller's explanations and are used only during the
 * call.
 */
#include "refactor/input/admission_notes.hpp"

#include <string>
#include <unordered_map>
#include <variant>

#include "review_documents/compact_texts.hpp"

namespace norvex::refactor {

namespace rd = review_documents;
using rd::ObservationCode;
using rd::ReviewObservation;

namespace {

// Fills the target and leaves the field unset; for_field does the reverse, so an observation shows
// which of the two it speaks of.
ReviewObservation for_target(ObservationCode code, const design::NetOccurrence& target, std::string_view reason) {
  ReviewObservation o;
  o.code = code;
  o.target = target;
  o.reason = std::string(reason);
  return o;
}

ReviewObservation for_field(ObservationCode code, const design::FieldExplanation& field, std::string_view reason) {
  ReviewObservation o;
  o.code = code;
  o.field = field.key;
  o.reason = std::string(reason);
  return o;
}

// The collision note is given for every explanation, whatever it holds.
void note_explanation(const design::NetExplanation& explanation, std::vector<ReviewObservation>& out) {
  out.push_back(for_target(ObservationCode::CollisionUnassessed, explanation.target, kCollisionUnassessedReason));
  for (const design::ChildNetSummary& net : explanation.design_nets) {
    if (const auto* unavailable = std::get_if<design::UnavailableNamingOrigin>(&net.naming.origin)) {
      out.push_back(for_target(ObservationCode::NamingOriginUnavailable, net.target, unavailable->reason));
    } else if (std::get<design::KnownNamingOrigin>(net.naming.origin).kind == design::NamingOriginKind::Generated) {
      // std::get throws if the origin is neither unavailable nor known, so a further kind of
      // origin would need its own branch. Authored and derived origins get no note.
      out.push_back(for_target(ObservationCode::GeneratedNamingOrigin, net.target, kGeneratedNamingOriginReason));
    }
    // Independent of the origin: a net with an unavailable origin and naming gaps gets two notes.
    if (!net.naming_complete) {
      out.push_back(for_target(ObservationCode::IncompleteNamingCoverage, net.target, kIncompleteNamingCoverageReason));
    }
  }
  // Has to come before the loop, which reads the first field.
  if (explanation.fields.empty()) {
    out.push_back(for_target(ObservationCode::NoEditableField, explanation.target, kNoEditableFieldReason));
    return;
  }
  for (const design::FieldExplanation& field : explanation.fields) {
    // Comparing with the first value is enough to find any disagreement, and one note covers them
    // all.
    if (field.raw_value != explanation.fields.front().raw_value) {
      out.push_back(for_target(ObservationCode::DifferingAuthoredValues, explanation.target, kDifferingAuthoredValuesReason));
      return;
    }
  }
}

void note_field(const design::FieldExplanation& field, std::vector<ReviewObservation>& out) {
  for (const design::FieldImpact& impact : field.impacts) {
    // One differing impact suffices. The loop is left with break, not return, as the checks below
    // still apply to the field.
    if (impact.effective_value != field.raw_value) {
      out.push_back(for_field(ObservationCode::TransformedAuthoredValue, field, kTransformedAuthoredValueReason));
      break;
    }
  }
  // Two distinct targets exist exactly when some target differs from the first.
  for (const design::FieldImpact& impact : field.impacts) {
    if (impact.target != field.impacts.front().target) {
      out.push_back(for_field(ObservationCode::SharedSourceImpacts, field, kSharedSourceImpactsReason));
      break;
    }
  }
  if (!is_executable_selector(field.key)) {
    out.push_back(for_field(ObservationCode::UnsupportedExecutionSelector, field, kUnsupportedExecutionSelectorReason));
  }
}

}  // namespace

bool is_executable_selector(const design::FieldKey& key) {
  const auto* uid = std::get_if<design::PersistedUidLocator>(&key.source_key.locator);
  // An ordinal locator has no UID, and an empty UID identifies nothing.
  if (uid == nullptr || uid->unique_id.empty()) return false;
  using Kind = design::SchematicObjectKind;
  if (key.field == design::SourceFieldName::Name) {
    return uid->record_kind == Kind::Port || uid->record_kind == Kind::SheetEntry || uid->record_kind == Kind::HarnessEntry;
  }
  return uid->record_kind == Kind::NetLabel || uid->record_kind == Kind::PowerPort;
}

std::vector<ReviewObservation> derive_admission_notes(std::span<const design::NetExplanation> explanations,
                                                      const std::optional<design::SourceSelection>& selection) {
  std::vector<ReviewObservation> out;
  // Distinct field keys in order of first occurrence, each with the last explanation given for it.
  std::vector<const design::FieldExplanation*> fields;
  // From the text of a field key to its position in `fields`.
  std::unordered_map<std::string, std::size_t> field_places;
  for (const design::NetExplanation& explanation : explanations) {
    note_explanation(explanation, out);
    for (const design::FieldExplanation& field : explanation.fields) {
      // The size before the push is the position a new key will take. For the keys P1, L1, P1 the
      // third finds position 0 and replaces the pointer there, leaving P1 (last explanation)
      // before L1.
      const auto [at, inserted] = field_places.try_emplace(rd::field_key_text(field.key), fields.size());
      if (inserted) {
        fields.push_back(&field);
      } else {
        fields[at->second] = &field;
      }
    }
  }
  for (const design::FieldExplanation* field : fields) note_field(*field, out);
  if (selection) {
    for (const design::QueryIssue& issue : selection->issues) {
      ReviewObservation o;
      o.code = ObservationCode::SourceResolutionIssue;
      o.target = issue.target;
      o.source = issue.source;
      // The issue's own wording is kept, unlike the fixed reasons above.
      o.reason = issue.reason;
      out.push_back(std::move(o));
    }
  }
  return out;
}

}  // namespace norvex::refactor
