/*
 * Tests that the records of a rename template are read from JSON in their object and array forms,
 * and that malformed ones are refused with the expected text. Small JSON fragments for an
 * endpoint, an object, a connection and a board net are joined into a list holding one system net,
 * which is the value every test reads. The first test checks the values deep inside that list, and
 * the second puts one faulty fragment at a time into otherwise well-formed surroundings.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "review_documents/review_documents.hpp"
#include "review_documents/review_reading_test_support.hpp"

namespace norvex::review_documents {
namespace {

using testing::expect_refused;
using testing::read_text_as;

// The port, the pin name and the reason are null but still present, because a nullable member may
// not be left out. The fragments below embed this text, so it has to be defined first: strings at
// namespace scope in one file are initialized in the order of their definitions.
const std::string kEndpoint =
    R"({"module":"M1","board":"B","connector":"J1","port":null,"pin":"1","pin_name":null,"board_net":"VCC","binding":"exact","reason":null})";
const std::string kObject =
    R"({"sheet":"Power.SchDoc","kind":"net_label","field":"Text","value":"VCC","object_uid":null,"owner_uid":null,"review":[],"new_value":""})";
// The signal has no name of its own and a derived name origin, so the test sees a value other than
// the record's default of Defined.
const std::string kConnection =
    R"({"designator":null,"kind":"cable","signals":[{"kind":"wire","name":null,"name_origin":"derived","endpoints":[)" + kEndpoint + "]}]}";

// Supplies the first seven of a board net's twelve members, up to the aliases. The caller gives
// the rest without a leading comma, and must give at least one, since the fixed part ends in a
// comma. Passing fewer than the other five is how the tests stop at a chosen fault.
std::string board_net_with(const std::string& members) {
  return R"({"instance_id":"I1","module":null,"board":"B","project":"B.PrjPcb","net_id":"N1","net_name":"VCC","aliases":[],)" + members + "}";
}
const std::string kBoardNet = board_net_with(R"("auto_named":false,"review":["x"],"connector_pins":[)" + kEndpoint +
                                             R"(],"new_netname":"","naming_objects":[)" + kObject + "]");

// Both arguments are complete JSON values with their own brackets, so an empty list is passed as
// [].
std::string system_net(const std::string& connections, const std::string& board_nets) {
  return R"([{"system_net_id":"S1","names":["VCC"],"connections":)" + connections + R"(,"board_nets":)" + board_nets + "}]";
}

TEST(RenameTemplateRecords, ReadsSystemNetsWithEveryNestedRecord) {
  const auto read = read_text_as<std::vector<RenameTemplateSystemNet>>(system_net("[" + kConnection + "]", "[" + kBoardNet + "]"));
  ASSERT_TRUE(read.has_value()) << read.error().text();
  const RenameTemplateSystemNet& net = read->front();
  ASSERT_EQ(net.connections.size(), 1u);
  const InspectionSignal& signal = net.connections[0].signals.at(0);
  EXPECT_EQ(signal.name_origin, SignalNameOrigin::Derived);
  // Comparing with a whole record also checks that each text landed in its own member. If port and
  // pin were exchanged, for example, the null and the "1" would change places and the comparison
  // would fail.
  EXPECT_EQ(signal.endpoints.at(0),
            (InspectionEndpoint{"M1", "B", "J1", std::nullopt, "1", std::nullopt, "VCC", InspectionBinding::Exact, std::nullopt}));
  const RenameTemplateBoardNet& board_net = net.board_nets.at(0);
  EXPECT_FALSE(board_net.module.has_value());
  EXPECT_EQ(board_net.naming_objects.at(0),
            (RenameTemplateObject{"Power.SchDoc", "net_label", "Text", "VCC", std::nullopt, std::nullopt, {}, ""}));

  // The positional forms read the same records.
  const auto positional = read_text_as<std::vector<RenameTemplateSystemNet>>(
      R"([["S1",["VCC"],[[null,"cable",[["wire",null,{"derived":null},[["M1","B","J1",null,"1",null,"VCC",{"exact":null},null]]]]]],)"
      R"([["I1",null,"B","B.PrjPcb","N1","VCC",[],false,["x"],[["M1","B","J1",null,"1",null,"VCC","exact",null]],"",)"
      R"([["Power.SchDoc","net_label","Text","VCC",null,null,[],""]]]]]])");
  // This text mixes two spellings of an enum value: the plain word, as in "exact", and an object
  // with the word as its key and null as its value, as in {"exact":null}. Both must give the same
  // value, or the comparison with the object form fails.
  ASSERT_TRUE(positional.has_value()) << positional.error().text();
  EXPECT_EQ(*positional, *read);
  // Empty lists are valid values for connections and board nets; only leaving the members out is a
  // fault.
  const auto empty = read_text_as<std::vector<RenameTemplateSystemNet>>(system_net("[]", "[]"));
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->front().connections.empty());
}

TEST(RenameTemplateRecords, RefusesEachRecordsFaults) {
  // Puts one naming object into a complete board net, so the object is the only possible cause of
  // a refusal.
  const auto with_object = [](const std::string& object) {
    return system_net("[]", "[" + board_net_with(R"("auto_named":false,"review":[],"connector_pins":[],"new_netname":"","naming_objects":[)" + object + "]") + "]");
  };
  const auto with_endpoint = [](const std::string& endpoint) {
    return system_net("[]", "[" + board_net_with(R"("auto_named":false,"review":[],"connector_pins":[)" + endpoint + R"(],"new_netname":"","naming_objects":[])") + "]");
  };
  // The connection around the signal has an empty kind, which is accepted: in this template only
  // the project text is checked for being empty.
  const auto with_signal = [](const std::string& signal) {
    return system_net(R"([{"designator":"C1","kind":"","signals":[)" + signal + "]}]", "[]");
  };
  // Each pair holds a text and the refusal it must cause. Faults show in reading order:
  // {"new_value":null} is refused for its null although seven other members are missing, because
  // missing members are looked for only once the object ends. The first one missing in declared
  // order is then named, so a board net with only instance_id reports module. An array that is too
  // short reports its length, as with 7 of 8 elements, while one that is too long reports trailing
  // characters. Enum words are case-sensitive, so "Derived" is unknown.
  expect_refused<std::vector<RenameTemplateSystemNet>>({
      {with_object(R"(["s","k","f","v",null,null,[]])"), "invalid length 7, expected struct RenameTemplateObject with 8 elements"},
      {with_object(R"(["s","k","f","v",null,null,[],"",""])"), "trailing characters"},
      {with_object(R"({"sheet":"s","kind":"k","field":"f","value":"v","object_uid":null,"review":[],"new_value":""})"),
       "missing field `owner_uid`"},
      {with_object(R"({"new_value":null})"), "invalid type: null, expected a string"},
      {with_object(R"({"review":[null]})"), "invalid type: null, expected a string"},
      {with_object(R"({"uid":1})"),
       "unknown field `uid`, expected one of `sheet`, `kind`, `field`, `value`, `object_uid`, `owner_uid`, `review`, "
       "`new_value`"},
      {with_endpoint(R"(["M","B","J",null,"1",null,"N","exact"])"),
       "invalid length 8, expected struct InspectionEndpoint with 9 elements"},
      {with_endpoint(R"({"module":null,"board":null,"connector":null,"port":null,"pin":null,"pin_name":null,"board_net":null,"binding":null})"),
       "expected value"},
      {with_endpoint(R"({"module":null,"board":null,"connector":null,"port":null,"pin":null,"pin_name":null,"board_net":null,"binding":"unresolved"})"),
       "missing field `reason`"},
      {with_endpoint(R"({"binding":"partial"})"), "unknown variant `partial`, expected one of `exact`, `unresolved`, `not_applicable`"},
      {with_endpoint(R"({"module":5})"), "invalid type: integer `5`, expected a string"},
      {with_signal(R"({"kind":"wire","name":null,"name_origin":"Derived","endpoints":[]})"),
       "unknown variant `Derived`, expected `defined` or `derived`"},
      {with_signal(R"({"kind":"wire","name":null,"name_origin":"derived","endpoints":[],"x":1})"),
       "unknown field `x`, expected one of `kind`, `name`, `name_origin`, `endpoints`"},
      {with_signal(R"(["wire",null,"defined"])"), "invalid length 3, expected struct InspectionSignal with 4 elements"},
      {with_signal("null"), "invalid type: null, expected struct InspectionSignal"},
      {system_net(R"([{"kind":"cable","signals":[]}])", "[]"), "missing field `designator`"},
      {system_net(R"([{"designator":null,"kind":"cable","signals":null}])", "[]"), "invalid type: null, expected a sequence"},
      {system_net(R"([[null,"cable"]])", "[]"), "invalid length 2, expected struct InspectionConnection with 3 elements"},
      {system_net("[]", R"([{"instance_id":"I1"}])"), "missing field `module`"},
      {system_net("[]", "[" + board_net_with(R"("auto_named":0)") + "]"), "invalid type: integer `0`, expected a boolean"},
      {system_net("[]", "[" + board_net_with(R"("auto_named":false,"review":[],"connector_pins":[],"new_netname":null)") + "]"),
       "invalid type: null, expected a string"},
      {R"([["S1",[],[],[],1]])", "trailing characters"},
      {R"([{"system_net_id":"S1","names":[],"connections":[],"board_nets":[],"x":1}])",
       "unknown field `x`, expected one of `system_net_id`, `names`, `connections`, `board_nets`"},
      {R"([["S1",[],[]]])", "invalid length 3, expected struct RenameTemplateSystemNet with 4 elements"},
      {R"([{"system_net_id":"S1","names":[],"connections":[],"board_nets":[[]]}])",
       "invalid length 0, expected struct RenameTemplateBoardNet with 12 elements"},
  });
}

}  // namespace
}  // namespace norvex::review_documents
