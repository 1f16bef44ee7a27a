/*
 * Checks the derived observations on hand-built explanations, with no compile and no files. Small
 * builders fill in only what the derivation reads, and `seen` reduces each observation to its code
 * and what it names, so that a whole list can be compared in order. The tests go from empty input,
 * through one large example that meets all three passes, to an example that must stay quiet. The
 * last one checks the rule for editable fields by itself.
 */
#include "refactor/input/admission_notes.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace norvex::refactor {
namespace {

namespace cv = design::internal::compiled_view;
namespace jo = design::internal::json_output;
using review_documents::ObservationCode;
using review_documents::ReviewObservation;
using C = ObservationCode;

// The path is empty unless given. Its length appears after the "@" in `seen`: net("C1", {"S1"})
// becomes "net:C1@1".
jo::NetOccurrence net(std::string ref, std::vector<std::string> path = {}) { return {std::move(path), std::move(ref)}; }

// The first text and the document are fixed, so two keys differ only by kind, UID and field. The
// default, Name, suits ports and entries; a net label or power port needs Text to be editable.
cv::FieldKey key(jo::SchematicObjectKind kind, std::string uid, jo::SourceFieldName field = jo::SourceFieldName::Name) {
  return cv::FieldKey{"root", jo::SchematicSourceKey{"a.SchDoc", jo::PersistedUidLocator{std::nullopt, kind, std::move(uid)}},
                      field};
}

cv::FieldImpact impact(jo::NetOccurrence target, std::string effective) {
  cv::FieldImpact i;
  i.target = std::move(target);
  i.physical_document_key = "a.SchDoc";
  i.effective_value = std::move(effective);
  return i;
}

// Without impacts a field can be neither transformed nor shared, which leaves its raw value and
// its key to be judged.
cv::FieldExplanation field(cv::FieldKey k, std::string raw, std::vector<cv::FieldImpact> impacts = {}) {
  return cv::FieldExplanation{std::move(k), "board.PrjPcb", std::move(raw), std::move(impacts)};
}

cv::ChildNetSummary child(jo::NetOccurrence target, jo::NamingOrigin origin, bool complete) {
  cv::ChildNetSummary c;
  c.target = std::move(target);
  c.naming.origin = std::move(origin);
  c.naming_complete = complete;
  return c;
}

cv::NetExplanation explanation(jo::NetOccurrence target, std::vector<cv::ChildNetSummary> nets,
                               std::vector<cv::FieldExplanation> fields) {
  cv::NetExplanation e;
  e.target = std::move(target);
  e.design_nets = std::move(nets);
  e.fields = std::move(fields);
  return e;
}

// What matters of an observation for ordering: its code and what it names.
struct Seen {
  C code;
  std::string named;
  bool operator==(const Seen&) const = default;
};
// The parts are joined, so an observation that wrongly filled both target and field would read
// "net:N1@0field:P1" and fail the comparison. Fields must have a persisted UID locator here, as
// std::get throws on any other.
std::vector<Seen> seen(const std::vector<ReviewObservation>& observations) {
  std::vector<Seen> out;
  for (const auto& o : observations) {
    std::string named;
    if (o.target) named += "net:" + o.target->net_ref + "@" + std::to_string(o.target->instance_path.size());
    if (o.field) named += "field:" + std::get<jo::PersistedUidLocator>(o.field->source_key.locator).unique_id;
    if (o.source) named += "+source";
    out.push_back({o.code, named});
  }
  return out;
}

const jo::NamingOrigin kAuthored = jo::KnownNamingOrigin{jo::NamingOriginKind::Authored, std::nullopt};
const jo::NamingOrigin kDerived = jo::KnownNamingOrigin{jo::NamingOriginKind::Derived, std::nullopt};
const jo::NamingOrigin kGenerated = jo::KnownNamingOrigin{jo::NamingOriginKind::Generated, std::nullopt};

// Without explanations the list holds just the selection's issues, and without a selection it is
// empty. The issue names a net but no source, and the missing source must stay missing in the
// note.
TEST(AdmissionNotes, NothingToSayOfNothing) {
  EXPECT_TRUE(derive_admission_notes({}, std::nullopt).empty());
  cv::SourceSelection selection;
  jo::QueryIssue issue;
  issue.target = net("N9");
  issue.page_ref = "PG";
  issue.reason = "page reference unavailable";
  selection.issues = {issue};
  const auto notes = derive_admission_notes({}, selection);
  // Stops the test here if the list is empty, as the lines below index into it.
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].code, C::SourceResolutionIssue);
  EXPECT_EQ(notes[0].reason, "page reference unavailable");
  EXPECT_EQ(notes[0].target, net("N9"));
  EXPECT_FALSE(notes[0].source.has_value());
  EXPECT_FALSE(notes[0].field.has_value());
}

// The three passes in order, each code with its reason and only the member it fills; a field
// named under two explanations is judged once, where it first occurs, on its last explanation.
TEST(AdmissionNotes, PassesCodesReasonsAndMembers) {
  const auto port = key(jo::SchematicObjectKind::Port, "P1");
  // A net label is edited through its Text, so pairing it with Name makes a selector that cannot
  // be executed.
  const auto label_name = key(jo::SchematicObjectKind::NetLabel, "L1", jo::SourceFieldName::Name);
  // N1's two fields read "VCC" and "vcc", which counts as differing. The port's first explanation
  // alone would give no field note: one impact, same value. Its two notes below therefore prove
  // that the last explanation is judged, and their place before L1 proves that the first position
  // is kept.
  std::vector<cv::NetExplanation> explanations = {
      explanation(net("N1"),
                  {child(net("C1", {"S1"}), jo::UnavailableNamingOrigin{"compiler decision not retained"}, false),
                   child(net("C2", {"S1"}), kDerived, true), child(net("C3", {"S2"}), kGenerated, true)},
                  {field(port, "VCC", {impact(net("N1"), "VCC")}), field(label_name, "vcc")}),
      explanation(net("N2"), {child(net("C4", {"S1"}), kAuthored, false)}, {}),
      // The port again: its impacts now reach two occurrences differing only in the path, and
      // one effective value differs from what was written.
      explanation(net("N3"), {},
                  {field(port, "VCC", {impact(net("N3"), "VCC"), impact(net("N3", {"S1"}), "S1_VCC")})}),
  };
  cv::SourceSelection selection;
  jo::QueryIssue issue;
  // This issue has a source and no target, the reverse of the one in the test above.
  issue.source = jo::SourceOccurrence{{}, jo::CompiledSourceKey{port.source_key}};
  issue.reason = "System selection has no schematic page";
  selection.issues = {issue};

  const auto notes = derive_admission_notes(explanations, selection);
  // Nine net notes, three field notes and one issue. C1 appears twice, for its origin and for its
  // gaps; C2, derived and complete, does not appear at all.
  EXPECT_EQ(seen(notes), (std::vector<Seen>{
                             {C::CollisionUnassessed, "net:N1@0"},
                             {C::NamingOriginUnavailable, "net:C1@1"},
                             {C::IncompleteNamingCoverage, "net:C1@1"},
                             {C::GeneratedNamingOrigin, "net:C3@1"},
                             {C::DifferingAuthoredValues, "net:N1@0"},
                             {C::CollisionUnassessed, "net:N2@0"},
                             {C::IncompleteNamingCoverage, "net:C4@1"},
                             {C::NoEditableField, "net:N2@0"},
                             {C::CollisionUnassessed, "net:N3@0"},
                             {C::TransformedAuthoredValue, "field:P1"},
                             {C::SharedSourceImpacts, "field:P1"},
                             {C::UnsupportedExecutionSelector, "field:L1"},
                             {C::SourceResolutionIssue, "+source"},
                         }));
  // The comparison above lets the test go on after a failure, so the size is asserted before
  // positions up to 12 are read.
  ASSERT_EQ(notes.size(), 13u);
  // An unavailable origin brings its own reason; the fixed ones below are written out in full, so
  // that a change of wording in the constants is noticed.
  EXPECT_EQ(notes[1].reason, "compiler decision not retained");
  EXPECT_EQ(notes[2].reason, "Admitted naming gaps require review.");
  EXPECT_EQ(notes[3].reason, "The retained compiler decision has generated naming origin.");
  EXPECT_EQ(notes[4].reason, "Connected contributors have differing raw names; this is not a collision.");
  EXPECT_EQ(notes[7].reason, "No authored naming field was admitted; label insertion is not qualified.");
  EXPECT_EQ(notes[8].reason, "Read-only extraction has no native rename compilation witness.");
  EXPECT_EQ(notes[9].reason, "An effective compiled value differs from the authored value.");
  EXPECT_EQ(notes[10].reason, "One authored field affects multiple net occurrences; all require explicit intent.");
  EXPECT_EQ(notes[11].reason,
            "Execution requires an admitted persisted UID and an existing scalar Name/Text family; unsupported/ordinal "
            "selectors remain readable.");
  EXPECT_EQ(notes[12].reason, "System selection has no schematic page");
  // `seen` shows only the UID of a field; this compares the whole key.
  EXPECT_EQ(notes[9].field, port);
}

// Two different objects with the same raw value do not disagree, and two impacts on the same net
// are not shared impacts. The second field has no impacts, so both loops over them are skipped.
// What remains is the collision note.
TEST(AdmissionNotes, SameRawValuesAndOneTargetSayNothing) {
  const auto port = key(jo::SchematicObjectKind::Port, "P1");
  const auto entry = key(jo::SchematicObjectKind::SheetEntry, "E1");
  const auto notes = derive_admission_notes(
      std::vector{explanation(net("N1"), {}, {field(port, "VCC", {impact(net("N1"), "VCC"), impact(net("N1"), "VCC")}),
                                             field(entry, "VCC")})},
      std::nullopt);
  EXPECT_EQ(seen(notes), (std::vector<Seen>{{C::CollisionUnassessed, "net:N1@0"}}));
}

TEST(AdmissionNotes, ExecutableSelectors) {
  using K = jo::SchematicObjectKind;
  using F = jo::SourceFieldName;
  struct Case {
    K kind;
    F field;
    std::string uid;
    bool executable;
  };
  // The five accepted pairs come first. Then each row breaks one condition: a label by its Name, a
  // port by its Text, an empty UID, and a kind that is never editable.
  for (const Case& c : std::vector<Case>{
           {K::Port, F::Name, "U", true},       {K::SheetEntry, F::Name, "U", true}, {K::HarnessEntry, F::Name, "U", true},
           {K::NetLabel, F::Text, "U", true},   {K::PowerPort, F::Text, "U", true},  {K::NetLabel, F::Name, "U", false},
           {K::Port, F::Text, "U", false},      {K::Port, F::Name, "", false},       {K::Component, F::Name, "U", false},
       }) {
    EXPECT_EQ(is_executable_selector(key(c.kind, c.uid, c.field)), c.executable)
        << jo::schematic_object_kind_name(c.kind) << " " << static_cast<int>(c.field) << " " << c.uid;
  }
  // Starts from an accepted key and changes only the locator, so the refusal can come from nothing
  // else.
  cv::FieldKey ordinal = key(K::Port, "U");
  ordinal.source_key.locator = jo::SourceOrdinalLocator{std::nullopt, K::Port, 3};
  EXPECT_FALSE(is_executable_selector(ordinal));
  // The same accepted key with an owner added: still executable.
  cv::FieldKey owned = key(K::Port, "U");
  std::get<jo::PersistedUidLocator>(owned.source_key.locator).owner_source_key = "anything";
  EXPECT_TRUE(is_executable_selector(owned));
}

}  // namespace
}  // namespace norvex::refactor
