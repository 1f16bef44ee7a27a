/*
 * Builds small schematic documents from record lines, runs the identity builder on them and checks
 * the look-up tables it returns against the handles of the records that went in. Three tests go
 * through one helper that keeps the document beside its state, because the state's keys view the
 * document's texts. Record positions count from 1, so the first line given is record 1. The last
 * test needs no document: it compares the identity text written from a pin's fields with the
 * rendered identity value, refusals included.
 */
#include "design/internal/compilation/native/pin_graphical_identities.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <map>
#include <string>
#include <vector>

#include "design/internal/compilation/native/native_test_support.hpp"
#include "design/internal/identity/canonical_json.hpp"
#include "design/internal/identity/source/graph_source_identity.hpp"
#include "design/internal/project/project_test_support.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::compilation {
namespace {

using json_output::SchematicObjectKind;
using sch::schdoc::ObjectHandle;
using sch::schdoc::SchDocument;

using testing::record_at;
using testing::sheet_document;

// The document is declared first, so it is destroyed last: the keys in the state view its texts
// and must not outlive them.
struct Built {
  SchDocument document;
  PinGraphicalIdentities state;
};

// Takes the records in order, so the line at index i becomes record i + 1. The state is built from
// the document already in its place in b, not from a temporary one. A refusal at either step has
// no value to take, so it stops the test instead of giving an empty state.
Built build(const std::vector<std::string>& records) {
  Built b{sheet_document(records), {}};
  const source::SourceIgnore ignore = source::prepare_source_ignore(b.document, {}).value();
  b.state = build_pin_graphical_identities(b.document, ignore, {}).value();
  return b;
}

// The pins of each identity text, as the look-up by that text gives them, in text order.
std::vector<std::vector<GraphicalIdentityPin>> identity_groups(const PinGraphicalIdentities& state) {
  std::vector<std::vector<GraphicalIdentityPin>> out;
  const std::vector<std::string_view>& texts = state.pin_identity_texts;
  // EXPECT rather than ASSERT, because a fatal assertion can only stand in a function that returns
  // void. A failure is recorded and the walk goes on.
  EXPECT_EQ(texts.size(), state.pin_identity_pins.size());
  EXPECT_TRUE(std::is_sorted(texts.begin(), texts.end()));
  for (std::size_t i = 0; i < texts.size(); ++i) {
    // In sorted order the rows of one text lie side by side, so a text equal to the one before
    // belongs to a group already taken. For the texts a, a, b the look-up runs at rows 0 and 2 and
    // gives two groups; unsorted rows could give one group twice.
    if (i > 0 && texts[i] == texts[i - 1]) continue;
    const auto pins = state.pins_with_identity(texts[i]);
    out.emplace_back(pins.begin(), pins.end());
  }
  return out;
}

// The group each pin landed in, by record position; -1 for none.
std::map<std::size_t, int> group_of(const Built& b, std::size_t records) {
  std::map<std::size_t, int> out;
  // Every position gets an entry, so at() finds any record from 1 to records, and a record that is
  // no pin reads -1 just like a pin without an identity.
  for (std::size_t i = 1; i <= records; ++i) out[i] = -1;
  int g = 0;
  for (const auto& pins : identity_groups(b.state)) {
    // Group numbers follow the order of the identity texts, so they mean nothing by themselves.
    // The test compares them with each other or with -1, not with fixed numbers.
    for (const GraphicalIdentityPin& p : pins) {
      for (std::size_t i = 1; i <= records; ++i) {
        if (record_at(b.document, i) == p.pin) out[i] = g;
      }
    }
    ++g;
  }
  return out;
}

// The three groups expected are pin 2 through its component's UID, pin 4 through its PinUniqueId
// parameter, and the loose pins 7 and 8 together. Pin 6 has only a component with a blank UID and
// pin 10 has an ignored component, so neither is in a group. Owner indexes in the records refer to
// positions in this list, so a record put in the middle shifts both them and the numbers checked
// below.
TEST(PinGraphicalIdentities, PinsTakeTheirIdentityFromTheComponentOrTheirOwnUid) {
  const std::vector<std::string> records{
      "|RECORD=1|OwnerIndex=0|UniqueID=CU|CurrentPartId=0|DisplayMode=0",  // 1 component with a UID
      "|RECORD=2|OwnerIndex=1|Designator=1|Name=A",                          // 2   pin without its own UID
      "|RECORD=1|OwnerIndex=0|UniqueID=   |CurrentPartId=1",                // 3 component with a blank UID
      "|RECORD=2|OwnerIndex=3|Designator=1|Name=A",                          // 4   pin with a PinUniqueId
      "|RECORD=41|OwnerIndex=4|Name=pinuniqueid|Text=PIN4",                  // 5
      "|RECORD=2|OwnerIndex=3|Designator=2|Name=B",                          // 6   pin without any basis
      "|RECORD=2|OwnerIndex=0|UniqueID=LOOSE|Designator=9",                  // 7 loose pins of one UID
      "|RECORD=2|OwnerIndex=0|UniqueID=LOOSE|Designator=9",                  // 8
      "|RECORD=1|OwnerIndex=0|UniqueID=GONE|IgnoreOnLoad=T",                 // 9 an ignored component
      "|RECORD=2|OwnerIndex=9|UniqueID=P10",                                 // 10  and its pin
      "|RECORD=4|OwnerIndex=0|UniqueID=TEXT|Text=t",                         // 11 a label
  };
  const Built b = build(records);
  const std::map<std::size_t, int> groups = group_of(b, records.size());
  EXPECT_NE(groups.at(2), -1);
  EXPECT_NE(groups.at(4), -1);
  EXPECT_EQ(groups.at(6), -1);
  EXPECT_EQ(groups.at(10), -1);
  EXPECT_EQ(groups.at(7), groups.at(8));
  EXPECT_EQ(identity_groups(b.state).size(), 3u);
  // A text that no pin has gives an empty span, not an error.
  EXPECT_TRUE(b.state.pins_with_identity("{}").empty());
  // Loose pins share one group in pin order and have no owner.
  for (const auto& pins : identity_groups(b.state)) {
    if (pins.size() != 2) continue;
    EXPECT_EQ(pins[0], (GraphicalIdentityPin{false, {}, record_at(b.document, 7)}));
    EXPECT_EQ(pins[1], (GraphicalIdentityPin{false, {}, record_at(b.document, 8)}));
  }
  // Only the pin without any basis is an issue; the pin of the ignored component is not even that.
  ASSERT_EQ(b.state.issues.size(), 1u);
  EXPECT_EQ(b.state.issues[0].reason, kPinWithoutGraphicalIdentity);
  EXPECT_FALSE(b.state.issues[0].source_key.has_value());

  // Ownership does not depend on identity: pin 10 has no identity text, yet its ignored component
  // is still found as its owner. The null checks are fatal because the next line dereferences the
  // pointer.
  ASSERT_NE(b.state.owner_of(record_at(b.document, 2)), nullptr);
  EXPECT_EQ(*b.state.owner_of(record_at(b.document, 2)), record_at(b.document, 1));
  ASSERT_NE(b.state.owner_of(record_at(b.document, 10)), nullptr);
  EXPECT_EQ(*b.state.owner_of(record_at(b.document, 10)), record_at(b.document, 9));
  EXPECT_EQ(b.state.owner_of(record_at(b.document, 7)), nullptr);

  // Part 0 is indexed as part 1.
  const auto key = b.state.components_with_key(ComponentIdentityView{"CU", 1, 0});
  ASSERT_EQ(key.size(), 1u);
  // The look-up gives positions in the component list, not record numbers, so the handle is
  // reached through that list.
  EXPECT_EQ(b.state.components[key[0]].component.handle, record_at(b.document, 1));

  // Labels, parameters and the sheet record are not looked up by UniqueID; pins of one UID keep document order.
  const std::vector<RecordUidView>& keys = b.state.uid_keys;
  ASSERT_EQ(keys.size(), b.state.uid_records.size());
  for (const RecordUidView& k : keys) {
    EXPECT_TRUE(k.kind == SchematicObjectKind::Component || k.kind == SchematicObjectKind::Pin ||
                k.kind == SchematicObjectKind::Sheet)
        << k.unique_id;
  }
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end(), IdentityKeyLess{}));
  const auto loose = b.state.records_with_uid(SchematicObjectKind::Pin, "LOOSE");
  EXPECT_EQ(std::vector<ObjectHandle>(loose.begin(), loose.end()),
            (std::vector<ObjectHandle>{record_at(b.document, 7), record_at(b.document, 8)}));
  // These are pins 2, 4 and 6, which have no UniqueID field of their own and are listed under the
  // empty text. The parameter of pin 4 serves its graphical identity but not this table.
  EXPECT_EQ(b.state.records_with_uid(SchematicObjectKind::Pin, "").size(), 3u);
  EXPECT_TRUE(b.state.records_with_uid(SchematicObjectKind::Pin, "ABSENT").empty());
  EXPECT_EQ(b.state.records_with_uid(SchematicObjectKind::Component, "CU").size(), 1u);
  // Keys sort by kind before UniqueID, so a first and last key of different kinds show that the
  // table holds more than one kind.
  EXPECT_LT(keys.front().kind, keys.back().kind);
}

TEST(PinGraphicalIdentities, ListByUniqueIdTheKindsTheRealizationLooksUp) {
  // Each record with its own UniqueID: the kinds of drawn bodies, contacts and sheet symbols are
  // found by it, the wiring and labels are not listed.
  struct Case {
    std::string record;
    SchematicObjectKind kind;
    bool listed;
  };
  // Row i must carry the UID U(i + 1), because the loop below works out both the UID and the
  // record position from i: row 0 is U1 at record 1. A new row has to continue that numbering.
  const std::vector<Case> cases = {
      {"|RECORD=1|OwnerIndex=0|UniqueID=U1|CurrentPartId=1", SchematicObjectKind::Component, true},
      {"|RECORD=2|OwnerIndex=0|UniqueID=U2|Designator=1", SchematicObjectKind::Pin, true},
      {"|RECORD=15|OwnerIndex=0|UniqueID=U3", SchematicObjectKind::SheetSymbol, true},
      {"|RECORD=16|OwnerIndex=0|UniqueID=U4|Name=E", SchematicObjectKind::SheetEntry, true},
      {"|RECORD=17|OwnerIndex=0|UniqueID=U5|Text=GND", SchematicObjectKind::PowerPort, true},
      {"|RECORD=18|OwnerIndex=0|UniqueID=U6|Name=P", SchematicObjectKind::Port, true},
      {"|RECORD=216|OwnerIndex=0|UniqueID=U7|Name=H", SchematicObjectKind::HarnessEntry, true},
      {"|RECORD=25|OwnerIndex=0|UniqueID=U8|Text=N", SchematicObjectKind::NetLabel, false},
      {"|RECORD=27|OwnerIndex=0|UniqueID=U9|LocationCount=2|X1=0|Y1=0|X2=10|Y2=0", SchematicObjectKind::Wire, false},
      {"|RECORD=29|OwnerIndex=0|UniqueID=U10|Location.X=10|Location.Y=0", SchematicObjectKind::Junction, false},
  };
  std::vector<std::string> records;
  for (const Case& c : cases) records.push_back(c.record);
  const Built b = build(records);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const std::string uid = "U" + std::to_string(i + 1);
    const auto found = b.state.records_with_uid(cases[i].kind, uid);
    if (cases[i].listed) {
      EXPECT_EQ(std::vector<ObjectHandle>(found.begin(), found.end()), (std::vector<ObjectHandle>{record_at(b.document, i + 1)}))
          << cases[i].record;
    } else {
      EXPECT_TRUE(found.empty()) << cases[i].record;
    }
  }
  // Seven of the ten rows are marked as listed. The total also catches a record filed under a kind
  // or UID that the look-ups above do not ask for.
  EXPECT_EQ(b.state.uid_keys.size(), static_cast<std::size_t>(std::ranges::count_if(cases, [](const Case& c) { return c.listed; })));
}

// The second record has no CurrentPartId and shares the key of the first, so a missing part counts
// as part 1. Part 1 therefore gives positions 0 and 1, and part 2 gives position 2.
TEST(PinGraphicalIdentities, ComponentsOfOneKeyAreListedTogether) {
  const Built b = build({
      "|RECORD=1|OwnerIndex=0|UniqueID=SAME|CurrentPartId=1",
      "|RECORD=1|OwnerIndex=0|UniqueID=SAME",
      "|RECORD=1|OwnerIndex=0|UniqueID=SAME|CurrentPartId=2",
  });
  // Copies the span into a vector, since std::span has no equality operator to compare with.
  const auto listed = [&](ComponentIdentityView key) {
    const auto positions = b.state.components_with_key(key);
    return std::vector<std::size_t>(positions.begin(), positions.end());
  };
  EXPECT_EQ(listed({"SAME", 1, 0}), (std::vector<std::size_t>{0, 1}));
  EXPECT_EQ(listed({"SAME", 2, 0}), (std::vector<std::size_t>{2}));
  EXPECT_TRUE(listed({"SAME", 3, 0}).empty());
  EXPECT_TRUE(listed({"SAME", 1, 1}).empty());
}

// A pin's identity text written from its fields against the identity value rendered: the same
// bytes, or the same refusal, for every pin of the table under every ceiling from nothing to a
// little above what the text needs, so that a length reckoned one byte off shows.
TEST(PinGraphicalIdentities, TheWrittenTextIsTheRenderedIdentityValue) {
  struct Pin {
    std::string_view component_uid;
    std::optional<std::int64_t> part;
    std::string_view designator;
    std::string_view name;
    std::optional<std::string_view> pin_uid;
  };
  // The rows vary one thing at a time where a written length could go wrong: pin UIDs with blanks
  // around them or nothing else, a part that is absent, zero, negative or the largest, characters
  // that JSON escapes, multi-byte characters and a stray byte. The last two rows have neither a
  // component UID nor a pin UID to build on.
  const Pin pins[] = {
      {"C1", 1, "1", "VCC", "PU1"},
      {"C1", 1, "1", "VCC", "  PU1\t"},
      {"C1", 3, "1", "VCC", "   "},
      {"C1", std::nullopt, "A1", "GND", std::nullopt},
      {" C7 ", 0, "2", "IN", std::nullopt},
      {"C7", 2, "2", "IN", std::nullopt},
      {"C7", -5, "2", "IN", std::nullopt},
      {"C7", std::numeric_limits<std::int64_t>::max(), "2", "IN", std::nullopt},
      {"C\"2\\", 1, "A\"1\\", "line\nbreak\ttab\x01", std::nullopt},
      {"C3", 1, "\xce\xa9", "V\xc3\xa9 \xf0\x9f\x98\x80 \xff", std::nullopt},
      {"C3", 1, "", "", std::nullopt},
      {"C3", 1, "1", "VCC", "\xc3\xbc-\"1\""},
      {"  ", 1, "1", "VCC", std::nullopt},
      {"", 1, "1", "VCC", ""},
  };
  // Turns a text or a refusal into one string, so a single comparison covers both, and a
  // difference in the details of an error shows as well.
  const auto outcome = [](const DesignResult<std::string>& text) {
    return text ? *text : "error: " + text.error().structured();
  };
  // One scratch serves every pin and every ceiling, so text left over from an earlier or refused
  // call would show up as a mismatch.
  std::string scratch;
  for (const Pin& pin : pins) {
    const auto both = [&](const project::DesignLimits& limits, const std::string& where) {
      // This road can refuse in two places, when the value is built and when it is rendered.
      // Forwarding the first error into the result type of the second lets both be compared with
      // the single refusal of the direct road.
      auto value = identity::source::build_pin_source_identity(pin.component_uid, pin.part, pin.designator, pin.name,
                                                               pin.pin_uid, limits);
      const std::string rendered = outcome(value ? identity::render_canonical_json(*value, limits)
                                                 : DesignResult<std::string>(platform::forward_error(value)));
      const std::string written = outcome(pin_graphical_identity_text(pin.component_uid, pin.part, pin.designator,
                                                                      pin.name, pin.pin_uid, limits, scratch));
      EXPECT_EQ(written, rendered) << where;
      return rendered;
    };
    // The run under default limits gives the length around which the ceilings are chosen. If the
    // pin is refused even there, the length is that of its error text.
    const std::string full = both({}, std::string(pin.name));
    project::for_each_text_ceiling(full.size(), std::string(pin.name), both);
  }
}

}  // namespace
}  // namespace norvex::design::internal::compilation
