/*
 * Checks how the decisions of a rename proposal and the observations of a naming review are read
 * from JSON. Each test first reads the accepted spellings, objects and arrays mixed, and compares
 * the rows; it then lists faulty texts with the exact message each one gives. The two shared
 * constants supply a valid field key and net target, so that a case can fail on the member it is
 * about.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "review_documents/review_documents.hpp"
#include "review_documents/review_reading_test_support.hpp"

namespace norvex::review_documents {
namespace {

namespace jo = design::internal::json_output;
namespace cv = design::internal::compiled_view;
using testing::expect_refused;
using testing::read_text_as;

// Written as nested arrays, with a persisted locator whose first member is null. Its field is
// Name, which the action test checks.
const std::string kFieldKey = R"(["D",["schematic","a.SchDoc",["persisted_uid",null,"port","U1"]],"Name"])";
const std::string kTarget = R"({"instance_path":["M1"],"net_ref":"N1"})";

TEST(RenameProposalDecisions, NetDecisions) {
  // The same target is given in an object, in an array and in an object with its members swapped.
  const auto read = read_text_as<std::vector<NetDecision>>(
      "[{\"target\":" + kTarget + ",\"new_name\":null},[" + kTarget + ",\"\"],{\"new_name\":\"VCC\",\"target\":" + kTarget + "}]");
  ASSERT_TRUE(read.has_value()) << read.error().text();
  ASSERT_EQ(read->size(), 3u);
  EXPECT_EQ((*read)[0].new_name, std::nullopt);
  // An empty new name is a value of its own and must not turn into the null of the decision before
  // it.
  EXPECT_EQ((*read)[1].new_name, std::optional<std::string>(""));
  EXPECT_EQ((*read)[2], (NetDecision{jo::NetOccurrence{{"M1"}, "N1"}, "VCC"}));

  // `new_name` may be null but must be named, so leaving it out is refused. A third element is
  // refused even if it is null. The cut-off word `nul` fails as JSON before its type is looked at.
  expect_refused<std::vector<NetDecision>>({
      {"[{\"target\":" + kTarget + "}]", "missing field `new_name`"},
      {R"([{"new_name":"x"}])", "missing field `target`"},
      {"[[" + kTarget + "]]", "invalid length 1, expected struct NetDecision with 2 elements"},
      {"[[" + kTarget + ",null,null]]", "trailing characters"},
      {"[{\"target\":" + kTarget + ",\"new_name\":5}]", "invalid type: integer `5`, expected a string"},
      {"[{\"target\":" + kTarget + ",\"new_name\":nul}]", "expected ident"},
      {R"([{"target":null}])", "invalid type: null, expected struct NetOccurrence"},
      {R"([{"name":"x"}])", "unknown field `name`, expected `target` or `new_name`"},
      {"null", "invalid type: null, expected a sequence"},
      {"[1]", "invalid type: integer `1`, expected struct NetDecision"},
  });
}

TEST(RenameProposalDecisions, FieldDecisionsAndTheirActions) {
  struct Action {
    // The action alone, as a plain word or as an object with the word as key and null as value.
    const char* json;
    FieldDecisionAction action;
  };
  for (const Action& a : {Action{R"("undecided")", FieldDecisionAction::Undecided},
                          Action{R"("retain")", FieldDecisionAction::Retain},
                          Action{R"({"rename": null})", FieldDecisionAction::Rename}}) {
    const auto read = read_text_as<std::vector<FieldDecision>>("[{\"key\":" + kFieldKey + ",\"action\":" + a.json +
                                                               ",\"new_value\":\"x\"}]");
    ASSERT_TRUE(read.has_value()) << a.json << ": " << read.error().text();
    EXPECT_EQ(read->front().action, a.action) << a.json;
    EXPECT_EQ(read->front().key.field, jo::SourceFieldName::Name);
  }
  // One key is the first element of an array, the other the last member of an object; they must be
  // equal wherever they stand.
  const auto mixed = read_text_as<std::vector<FieldDecision>>("[[" + kFieldKey + ",\"rename\",null],{\"new_value\":null,\"action\":\"retain\",\"key\":" + kFieldKey + "}]");
  ASSERT_TRUE(mixed.has_value()) << mixed.error().text();
  EXPECT_EQ((*mixed)[0].key, (*mixed)[1].key);

  // Key and new value are valid, so the message comes from the action.
  const auto with_action = [&](const std::string& action) {
    return "[{\"key\":" + kFieldKey + ",\"action\":" + action + ",\"new_value\":null}]";
  };
  // As an object the action takes exactly one key, and its value must be null: 1 is refused as not
  // a unit, while a second key or no key gives "expected value". Letter case counts both for the
  // action and for the field name inside the key.
  expect_refused<std::vector<FieldDecision>>({
      {with_action(R"("Retain")"), "unknown variant `Retain`, expected one of `undecided`, `retain`, `rename`"},
      {with_action(R"({"rename": 1})"), "invalid type: integer `1`, expected unit"},
      {with_action(R"({"rename": null, "retain": null})"), "expected value"},
      {with_action("null"), "expected value"},
      {with_action("{}"), "expected value"},
      {"[{\"key\":" + kFieldKey + ",\"new_value\":null,\"new_value\":\"x\"}]", "duplicate field `new_value`"},
      {R"([{"value":1}])", "unknown field `value`, expected one of `key`, `action`, `new_value`"},
      {"[[" + kFieldKey + ",\"retain\"]]", "invalid length 2, expected struct FieldDecision with 3 elements"},
      {R"([{"key":["D",["schematic","a.SchDoc",["persisted_uid",null,"port","U1"]],"name"]}])",
       "unknown variant `name`, expected `Name` or `Text`"},
  });
}

TEST(NamingReviewObservations, CodesTargetsAndReasons) {
  // The first leaves out its optional members, the second gives the code as an object after the
  // reason, and the third is an array with all five elements.
  const auto read = read_text_as<std::vector<ReviewObservation>>(
      R"([{"code":"collision_unassessed","reason":"r"},{"reason":"x","code":{"no_editable_field":null},"target":{"instance_path":[],"net_ref":"n"}},)"
      R"(["source_resolution_issue",[[],"n"],)" +
      kFieldKey + R"(,[[],["system_drawing","s","p",1]],"why"]])");
  ASSERT_TRUE(read.has_value()) << read.error().text();
  ASSERT_EQ(read->size(), 3u);
  EXPECT_EQ((*read)[0], (ReviewObservation{ObservationCode::CollisionUnassessed, std::nullopt, std::nullopt, std::nullopt, "r"}));
  // Codes are numbered from zero in the order of the message below, where `collision_unassessed`
  // is the ninth. Adding or moving a code before it would change the number.
  EXPECT_EQ(static_cast<int>((*read)[0].code), 8);
  EXPECT_EQ((*read)[1].code, ObservationCode::NoEditableField);
  EXPECT_TRUE((*read)[2].target && (*read)[2].field && (*read)[2].source);

  const std::string ten =
      "expected one of `naming_origin_unavailable`, `generated_naming_origin`, `differing_authored_values`, "
      "`transformed_authored_value`, `incomplete_naming_coverage`, `shared_source_impacts`, "
      "`unsupported_execution_selector`, `no_editable_field`, `collision_unassessed`, `source_resolution_issue`";
  // One to four elements all give length 4, since target, field and source may be absent and the
  // reason at index 4 is the next one required. An empty array gives length 0 because the code
  // itself is missing.
  const std::string short_array = "invalid length 4, expected struct ReviewObservation with 5 elements";
  // The reason must not be empty, unlike that of a query issue. The number 8 is refused although
  // it is the code's value in the enumeration: codes are read by name. Null does not stand for an
  // absent member, in an object or in an array.
  expect_refused<std::vector<ReviewObservation>>({
      {R"([{"code":"collision_unassessed","reason":""}])", "string must be nonempty"},
      {R"([{"code":"collision_unassessed","reason":null}])", "invalid type: null, expected a string"},
      {R"([{"code":"collision_unassessed"}])", "missing field `reason`"},
      {R"([{"target":{"instance_path":[],"net_ref":"n"}}])", "missing field `code`"},
      {R"([{"code":"collision_unassessed","target":null,"reason":"r"}])", "invalid type: null, expected struct NetOccurrence"},
      {R"([{"code":"collision_unassessed","field":null,"reason":"r"}])", "invalid type: null, expected struct FieldKey"},
      {R"([{"code":8,"reason":"r"}])", "expected value"},
      {R"([{"code":"Collision_unassessed","reason":"r"}])", "unknown variant `Collision_unassessed`, " + ten},
      {R"([{"code":"collision-unassessed","reason":"r"}])", "unknown variant `collision-unassessed`, " + ten},
      {R"([{"code":"auto_named","reason":"r"}])", "unknown variant `auto_named`, " + ten},
      {R"([{"note":1}])", "unknown field `note`, expected one of `code`, `target`, `field`, `source`, `reason`"},
      {"[[]]", "invalid length 0, expected struct ReviewObservation with 5 elements"},
      {R"([["collision_unassessed"]])", short_array},
      {R"([["collision_unassessed",[[],"n"]]])", short_array},
      {R"([["collision_unassessed",[[],"n"],)" + kFieldKey + "]]", short_array},
      {R"([["collision_unassessed",[[],"n"],)" + kFieldKey + R"(,[[],["system","s","pin",[]]]]])", short_array},
      {R"([["collision_unassessed",null,null,null,"r"]])", "invalid type: null, expected struct NetOccurrence"},
      {R"([["collision_unassessed",[[],"n"],)" + kFieldKey + R"(,[[],["system","s","pin",[]]],"r",1]])",
       "trailing characters"},
  });
  // A null document is refused and not taken for an empty list.
  EXPECT_FALSE(read_text_as<std::vector<ReviewObservation>>("null").has_value());
}

}  // namespace
}  // namespace norvex::review_documents
