/*
 * Builds small schematic documents from record texts, runs the component and pin extraction on
 * them and checks the rows and errors that come back. The document and extract helpers carry the
 * component tests: one makes the document, the other prepares the ignore state and calls the code
 * with default or given limits. The last test calls collect_named_items directly on an empty set
 * of sources. Expected limit errors are compared as full structured text, so their phase, resource
 * and numbers are all fixed here.
 */
#include "design/internal/local_scalar/extract/components_and_pins.hpp"

#include <gtest/gtest.h>

#include "design/internal/local_scalar/extract/named_items.hpp"
#include "design/internal/source/source_ignore.hpp"
#include "sch/schdoc/schdoc_test_support.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::local_scalar::extract {
namespace {

using sch::schdoc::SchDocument;

// A document of FileHeader records after the sheet (which OwnerIndex counts as 0).
SchDocument document(std::vector<std::string> records) {
  // With the sheet in front, the first record listed by a test has index 1, and the numbers
  // written beside the records are the values OwnerIndex refers to.
  records.insert(records.begin(), std::string(sch::schdoc::testing::kSheet));
  return sch::schdoc::testing::read_schdoc({{"FileHeader", sch::schdoc::testing::warehouse(records)}});
}

DesignResult<LocalScalarSources> extract(const SchDocument& d, const project::DesignLimits& limits = {}) {
  const auto ignore = source::prepare_source_ignore(d, {});
  EXPECT_TRUE(ignore);

  LocalScalarSources sources;
  // The context points at the document and the ignore state, so both must stay alive until the
  // extraction returns.
  const source::SourceExtractionContext context{"doc", &d, &*ignore};
  if (auto extracted = extract_components_and_pins(context, sources, limits); !extracted) {
    return platform::forward_error(extracted);
  }
  return sources;
}

// Covers an ignored component, a part with pin parameters, a component of kind 2 and one whose
// comment names no parameter. The parameter value comes after the comment that uses it, and after
// another component, so resolution cannot depend on record order.
TEST(ComponentExtraction, RowsCountIgnoredComponentsAndResolveTheirTexts) {
  const SchDocument d = document({
      "|RECORD=1|OwnerIndex=0|IgnoreOnLoad=T|UniqueID=GONE",                                     // 1
      "|RECORD=1|OwnerIndex=0|PartCount=2|CurrentPartId=1|UniqueID=CA|DesignItemId=RES",         // 2
      "|RECORD=34|OwnerIndex=2|Name=Designator|Text=R1",                                         // 3
      "|RECORD=41|OwnerIndex=2|Name=Comment|Text==Value",                                        // 4
      "|RECORD=2|OwnerIndex=2|OwnerPartId=1|Designator=1|Name=A|UniqueID=PA|PinConglomerate=4",  // 5
      "|RECORD=41|OwnerIndex=5|Name=DefaultNet|Text=VCC",                                        // 6
      "|RECORD=41|OwnerIndex=5|Name=hiddennetname|Text=GND",                                     // 7
      "|RECORD=41|OwnerIndex=5|Name=PinUniqueId|Text=PINKEY",                                    // 8
      "|RECORD=1|OwnerIndex=0|PartCount=1|ShowHiddenPins=T|UniqueID=CB|ComponentKind=2",         // 9
      "|RECORD=2|OwnerIndex=9|Designator=1|PinConglomerate=4",                                   // 10
      "|RECORD=41|OwnerIndex=10|Name=HiddenNetName|Text=AGND",                                   // 11
      "|RECORD=41|OwnerIndex=2|Name=value|Text=4k7",                                             // 12
      "|RECORD=1|OwnerIndex=0|PartCount=1",                                                      // 13
      "|RECORD=41|OwnerIndex=13|Name=Comment|Text==Missing",                                     // 14
  });
  auto sources = extract(d);
  ASSERT_TRUE(sources) << sources.error().structured();
  // Four component records give three rows: the ignored one is left out but still takes an id.
  ASSERT_EQ(sources->components.size(), 3u);
  const LocalComponent& r1 = sources->components[0];
  EXPECT_EQ(r1.source_object_id, 2u);  // the ignored component before it counts
  EXPECT_EQ(r1.designator, "R1");
  EXPECT_EQ(r1.comment, "=Value");
  EXPECT_EQ(r1.display_value, "4k7");
  EXPECT_EQ(r1.description, "RES");  // no description: the design item id
  // The part count is 2, so the result is 2 - 1 and the scan is not consulted.
  EXPECT_EQ(r1.implemented_part_count, 1);
  EXPECT_EQ(r1.uid, "CA");
  const LocalComponent& graphic = sources->components[1];
  // A part count of 1 gives 1 - 1.
  EXPECT_EQ(graphic.implemented_part_count, 0);
  EXPECT_FALSE(graphic.electrical);
  EXPECT_TRUE(graphic.excluded_kind);
  EXPECT_EQ(graphic.comment, "");  // neither a comment nor a design item id
  EXPECT_EQ(graphic.display_value, "");
  // A comment naming nothing shows as written.
  EXPECT_EQ(sources->components[2].display_value, "=Missing");

  ASSERT_EQ(sources->pins.size(), 2u);
  // The pin's own unique id is PA; the PinUniqueId parameter replaces it.
  EXPECT_EQ(sources->pins[0].uid, "PINKEY");
  EXPECT_EQ(sources->pins[0].hidden_net_name, "GND");  // the later of the two, names ignoring case
  // Both pins carry the same PinConglomerate, so the different results for hidden come from
  // ShowHiddenPins on the second component.
  EXPECT_TRUE(sources->pins[0].hidden);
  EXPECT_EQ(sources->pins[0].source_object_id, 1u);
  EXPECT_EQ(sources->pins[1].component, 1u);
  EXPECT_FALSE(sources->pins[1].hidden);  // shown by its component, but keeping its net name
  EXPECT_EQ(sources->pins[1].hidden_net_name, "AGND");
  EXPECT_EQ(sources->pin_source_handles.size(), 2u);
}

// A part count of 4 makes the scan decide, and the records try the ways a part can count, repeat
// or be passed over.
TEST(ComponentExtraction, MultiPartComponentsCountThePartsTheirRecordsImplement) {
  const SchDocument d = document({
      "|RECORD=1|OwnerIndex=0|PartCount=4|CurrentPartId=1|DisplayMode=0",  // 1
      "|RECORD=2|OwnerIndex=1|OwnerPartId=1",                              // 2 part 1
      "|RECORD=4|OwnerIndex=1|OwnerPartId=2",                              // 3 part 2 (a label)
      "|RECORD=4|OwnerIndex=1|OwnerPartId=2",                              // 4 part 2 again
      "|RECORD=4|OwnerIndex=1|OwnerPartId=3|OwnerPartDisplayMode=1",       // 5 another display mode
      "|RECORD=41|OwnerIndex=1|OwnerPartId=3|Name=Net|Text=x",             // 6 a compiler field
      "|RECORD=4|OwnerIndex=1|OwnerPartId=-1",                             // 7 every part
  });
  auto sources = extract(d);
  ASSERT_TRUE(sources) << sources.error().structured();
  // Parts 1 and 2 count, the second label on part 2 adds nothing, and part 3 is named just by a
  // label in display mode 1 and by a Net parameter, neither of which counts. The -1 label stands
  // for no single part.
  EXPECT_EQ(sources->components[0].implemented_part_count, 2);
  // The labels and the parameter share the owner but are not pins, so the one pin record is the
  // whole group.
  EXPECT_EQ(sources->components[0].raw_pins.size(), 1u);
}

// A component's raw pins are every pin it owns, of any part, in document order, however the pins
// of the sheet's components are interleaved; each takes its identity as the active pins do.
TEST(ComponentExtraction, RawPinsStayWithTheirComponentInDocumentOrder) {
  const SchDocument d = document({
      "|RECORD=1|OwnerIndex=0|PartCount=3|CurrentPartId=1|UniqueID=CA",        // 1
      "|RECORD=1|OwnerIndex=0|PartCount=1|UniqueID=CB",                        // 2
      "|RECORD=2|OwnerIndex=1|OwnerPartId=2|Designator=2|UniqueID=A2",         // 3 the first's other part
      "|RECORD=2|OwnerIndex=2|Designator=1|UniqueID=B1",                       // 4
      "|RECORD=2|OwnerIndex=1|OwnerPartId=1|Designator=1|UniqueID=A1",         // 5
      "|RECORD=41|OwnerIndex=5|Name=PinUniqueId|Text=A1KEY",                   // 6
      "|RECORD=2|OwnerIndex=2|Designator=2",                                   // 7 no identity
  });
  auto sources = extract(d);
  ASSERT_TRUE(sources) << sources.error().structured();
  ASSERT_EQ(sources->components.size(), 2u);
  // Writes a component's raw pins as designator=uid, so one comparison checks membership, order
  // and identity together.
  const auto raw = [&](std::size_t c) {
    std::vector<std::string> out;
    for (const RawPin& pin : sources->components[c].raw_pins) out.push_back(pin.designator + "=" + pin.uid);
    return out;
  };
  // A2 comes first because its record does, although it belongs to part 2; the identity A1KEY
  // replaces A1.
  EXPECT_EQ(raw(0), (std::vector<std::string>{"2=A2", "1=A1KEY"}));
  EXPECT_EQ(raw(1), (std::vector<std::string>{"1=B1", "2="}));
  std::vector<std::string> active;
  for (const LocalPin& pin : sources->pins) active.push_back(std::to_string(pin.component) + ":" + pin.uid);
  // The active pins are grouped by component rather than left in record order, and the pin of part
  // 2 is absent while the current part is 1. A pin without an identity keeps its place with an
  // empty uid.
  EXPECT_EQ(active, (std::vector<std::string>{"0:A1KEY", "1:B1", "1:"}));
}

// The limits are tightened step by step on one document, so that each expected error is the first
// one reached.
TEST(ComponentExtraction, RawPinTextsAreChargedToTheGeneratedBudget) {
  const SchDocument d = document({"|RECORD=1|OwnerIndex=0|PartCount=1", "|RECORD=2|OwnerIndex=1|Name=ABCDE"});
  project::DesignLimits limits;
  limits.generated_string_bytes = 4;
  // The pin has no unique id, so its empty uid passes and the five bytes of ABCDE exceed the limit
  // of 4.
  EXPECT_EQ(extract(d, limits).error().structured(),
            "LimitExceeded { phase: \"local_scalar_extract\", resource: \"raw_pin_name\", actual: 5, limit: 4, "
            "source_identity: None }");
  // A text as long as its limit is accepted, so the name now passes its own check and is stopped
  // by the total of 4 instead.
  limits.generated_string_bytes = 5;
  limits.total_generated_string_bytes = 4;
  EXPECT_EQ(extract(d, limits).error().structured(),
            "LimitExceeded { phase: \"local_scalar_extract\", resource: \"total_generated_string_bytes\", actual: 5, "
            "limit: 4, source_identity: None }");
  // The total is still too small, but the component count is checked before any text is copied, so
  // that error is reported.
  limits.components = 0;
  EXPECT_EQ(extract(d, limits).error().structured(),
            "LimitExceeded { phase: \"local_scalar_extract\", resource: \"components\", actual: 1, limit: 0, "
            "source_identity: None }");
}

TEST(NamedItemCollection, IdsDefaultAndPositionsCount) {
  LocalScalarSources sources;
  // Four items go in first so that the next one has index 4, which keeps its index and its id
  // apart in the checks below.
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(collect_named_items(sources, NamedItemKind::Port, "", {}, "X", "Y"));
  auto only_element = collect_named_items(sources, NamedItemKind::NetLabel, "A", {1, 2, 0, 0}, "E", std::nullopt);
  ASSERT_TRUE(only_element);
  // The returned index counts from 0 while source_object_id counts from 1, hence 4 here and 5
  // below.
  EXPECT_EQ(*only_element, 4u);
  const NamedItem& item = sources.named_items[4];
  // No object id was given, so the element id is used in its place.
  EXPECT_EQ(item.object_id, "E");
  EXPECT_EQ(item.source_object_id, 5u);
  EXPECT_EQ(item.anchor, (ConnectivityPoint{1, 2, 0, 0}));
  // With neither id given there is nothing to fall back on, and both stay empty.
  ASSERT_TRUE(collect_named_items(sources, NamedItemKind::PowerPort, "", {}, std::nullopt, std::nullopt));
  EXPECT_TRUE(sources.named_items.back().element_id.empty() && sources.named_items.back().object_id.empty());
  EXPECT_TRUE(sources.named_items.back().name.empty());
}

}  // namespace
}  // namespace norvex::design::internal::local_scalar::extract
