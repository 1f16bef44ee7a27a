/*
 * Checks how net explanations and the records nested in them are read from JSON, covering both the
 * spellings that read and the exact messages for those that don't. Builder functions make filled
 * rows, which are written out in several layouts and compared after reading. Other cases start
 * from hand-written JSON, where a `*_with` function wraps a fragment in fixed text. A record may
 * be an object, its members in free order, or an array in declaration order, and the cases mix
 * both. A read stops at the first fault it meets, so many refused texts are left incomplete after
 * that point.
 */
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "review_documents/review_documents.hpp"
#include "review_documents/review_documents_test_support.hpp"
#include "review_documents/review_reading_test_support.hpp"

namespace norvex::review_documents {
namespace {

namespace jo = design::internal::json_output;
namespace cv = design::internal::compiled_view;
using testing::expect_refused;
using testing::kAllLayouts;
using testing::layout_name;
using testing::node_text;
using testing::read_text_as;
using testing::RecordLayout;
using testing::to_node;

// Sheet, kind and the null before the kind are fixed, so two keys from here differ in their
// ordinal alone: 3 for the winning field of a name, 5 for the key of a field.
jo::SchematicSourceKey label_key(std::int64_t ordinal) {
  return jo::SchematicSourceKey{"Sheets/Power.SchDoc",
                                jo::SourceOrdinalLocator{std::nullopt, jo::SchematicObjectKind::NetLabel, ordinal}};
}

// The pin becomes the last step of the path and the instance path stays empty: `pin_source(2)` has
// the path {0, 2}.
jo::SourceOccurrence pin_source(std::int32_t pin) {
  return jo::SourceOccurrence{{}, jo::SystemSourceKey{"s.MbsDoc", jo::SystemObjectKind::Pin, {0, pin}}};
}

// `known` switches name, original name, origin, `auto_named` and `naming_complete` together, so
// one call with true and one with false cover both origin forms and both states of the nullable
// members set here.
cv::ChildNetSummary child_net(const std::string& net, bool known) {
  cv::ChildNetSummary summary;
  summary.target = jo::NetOccurrence{{"M1"}, net};
  summary.project_path = "boards/A.PrjPcb";
  summary.name = known ? std::optional<std::string>(net) : std::nullopt;
  summary.naming.auto_named = !known;
  // The empty alias must come back as an element of its own, so the list keeps its length of two.
  summary.naming.aliases = {"ALT", ""};
  // An empty text is a present value: reading it back as null would make the rows unequal.
  summary.naming.original_name = known ? std::optional<std::string>("") : std::nullopt;
  if (known) {
    summary.naming.origin =
        jo::KnownNamingOrigin{jo::NamingOriginKind::Authored, jo::LocalWinningField{label_key(3), jo::SourceFieldName::Text}};
  } else {
    summary.naming.origin = jo::UnavailableNamingOrigin{"no source"};
  }
  summary.naming_complete = known;
  return summary;
}

// The endpoint tests search the written form of this row for exact member values, so a change to
// the module, pin name, bindings or child net here has to be repeated in the texts they look for.
cv::EndpointExplanation endpoint(std::int32_t pin) {
  cv::EndpointExplanation e;
  e.source = pin_source(pin);
  e.module = "M1";
  e.connector = "J1";
  e.pin_number = std::to_string(pin);
  e.pin_name = std::nullopt;
  e.snapshot_name = "VCC";
  // This is the four-letter text, written in quotes. Beside the absent pin name it shows that the
  // reader keeps "null" and null apart.
  e.resolved_snapshot_name = "null";
  e.child_binding = cv::ExactTerminalOccurrence{cv::TerminalOccurrence{{"M1"}, "T1"}};
  e.system_net_binding = jo::Ambiguous{""};
  e.child_net = child_net("VCC", true);
  return e;
}

// Every form the explanation's records can take, in one net explanation.
cv::NetExplanation full_explanation() {
  cv::NetExplanation x;
  // The quote inside the reference has to be escaped when written and unescaped when read, or the
  // rows differ.
  x.target = jo::NetOccurrence{{}, "N\"1"};
  x.primary_name = "VCC";
  cv::LinkExplanation link;
  link.source = jo::SourceOccurrence{{}, jo::SystemSourceKey{"s.MbsDoc", jo::SystemObjectKind::Connection, {4}}};
  // The link's own source uses the system key and this one the drawing key, so a single link
  // carries both forms. The -1 takes a negative number through the round trip.
  link.connection_source = jo::SourceOccurrence{{}, jo::SystemDrawingSourceKey{"s.MbsDoc", "page1", -1}};
  link.connection_designator = std::nullopt;
  link.defined_name = "A";
  link.derived_name = "B";
  link.effective_name = "B";
  // Unresolved stands here twice because its pin id may be null or a number; an ambiguous endpoint
  // needs a number, here a negative one.
  link.endpoints = {cv::PresentEndpointExplanation{endpoint(1)}, jo::NoPinEndpoint{},
                    jo::UnresolvedEndpoint{std::nullopt, "lost"}, jo::UnresolvedEndpoint{7, ""},
                    jo::AmbiguousEndpoint{-1, "two"}};
  link.system_net_binding = cv::ExactNetOccurrence{jo::NetOccurrence{{}, "SN1"}};
  // Copied once the first link is complete, so the second differs just in its empty endpoint list
  // and its binding. Together with the ambiguous binding inside the endpoint, the explanation then
  // holds three forms of net binding.
  cv::LinkExplanation second = link;
  second.endpoints.clear();
  second.system_net_binding = jo::NotApplicable{"n/a"};
  x.system_links = {link, second};
  x.design_nets = {child_net("VCC", true), child_net("N$3", false)};
  cv::FieldExplanation field;
  field.key = cv::FieldKey{"D", label_key(5), jo::SourceFieldName::Name};
  field.project_path = "boards/A.PrjPcb";
  field.raw_value = "";
  // The name is absent while the page is "P1". The same impact is listed twice below, so a reader
  // that merged equal entries would fail the comparison.
  cv::FieldImpact impact{jo::NetOccurrence{{"M1"}, "VCC"}, "boards/A.PrjPcb", std::nullopt, "P1", "K1", "VCC", true};
  field.impacts = {impact, impact};
  // The copy is changed after it is taken, so `field` keeps its ordinal locator and two impacts
  // while the copy gets a persisted locator and none. Both locator forms thus appear in one list.
  cv::FieldExplanation persisted = field;
  persisted.key.source_key.locator = jo::PersistedUidLocator{"owner", jo::SchematicObjectKind::Port, "U9"};
  persisted.impacts.clear();
  x.fields = {field, persisted};
  // The issues run from no optional member to all three. The second has an empty page, which must
  // stay distinct from the absent page of the first.
  x.issues = {jo::QueryIssue{std::nullopt, std::nullopt, std::nullopt, "only a reason"},
              jo::QueryIssue{pin_source(2), std::nullopt, "", "source and an empty page"},
              jo::QueryIssue{pin_source(2), jo::NetOccurrence{{}, "N"}, "P", "all four"}};
  return x;
}

// The same explanation written in declaration order, shuffled, positionally and with every tag
// last reads back to the very row.
TEST(NetExplanationDocument, ReadsEveryLayoutBackToTheRow) {
  const cv::NetExplanation expected = full_explanation();
  for (RecordLayout layout : kAllLayouts) {
    // Two copies in one list make the reader find where the first record ends and begin another in
    // the same layout.
    const std::string text = node_text(testing::list_of(std::vector<cv::NetExplanation>{expected, expected}), layout);
    const auto read = read_text_as<std::vector<cv::NetExplanation>>(text);
    // The streamed part is evaluated just when the check fails, which is when the result holds an
    // error to ask for. The layout name tells which pass of the loop failed.
    ASSERT_TRUE(read.has_value()) << layout_name(layout) << ": " << read.error().text();
    ASSERT_EQ(read->size(), 2u);
    EXPECT_EQ(read->front(), expected) << layout_name(layout);
  }
  // Spaces around and between the brackets are skipped, and a list without elements is an empty
  // result, not an error.
  const auto empty = read_text_as<std::vector<cv::NetExplanation>>(" [ ] ");
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->empty());
}

// `members` follows a comma and ends the object, so it must hold at least one member and no comma
// at either end.
std::string explanation_with(const std::string& members) {
  return R"([{"schema":"norvex_tembly.net_explanation.c0","target":{"instance_path":[],"net_ref":"n"},)" + members + "}]";
}

TEST(NetExplanationDocument, RefusesWhatTheRecordDoesNotHold) {
  // The inside of an array without its brackets: schema word, target, null name and four empty
  // lists make seven elements. Closed as it is, it reads; with `,[]` added, the eighth element is
  // refused.
  const std::string seven = R"("norvex_tembly.net_explanation.c0",[[],"n"],null,[],[],[],[])";
  // Missing members are looked for once the object ends, in declaration order: with the schema
  // alone, `target` is named first. Unknown, repeated and wrongly typed members are reported as
  // they are met, which is why `comment` is named although the four lists are missing too.
  expect_refused<std::vector<cv::NetExplanation>>({
      {R"([{"schema":"norvex_tembly.net_explanation.c0"}])", "missing field `target`"},
      {explanation_with(R"("system_links":[],"design_nets":[],"fields":[],"issues":[])"), "missing field `primary_name`"},
      {explanation_with(R"("primary_name":null,"comment":1)"),
       "unknown field `comment`, expected one of `schema`, `target`, `primary_name`, `system_links`, `design_nets`, "
       "`fields`, `issues`"},
      {explanation_with(R"("issues":[],"issues":[])"), "duplicate field `issues`"},
      {explanation_with(R"("primary_name":5)"), "data did not match any variant of untagged enum NullableText"},
      {R"([["norvex_tembly.net_explanation.c0",[[],"n"],null,[],[],[]]])",
       "invalid length 6, expected struct NetExplanationC0 with 7 elements"},
      {"[[" + seven + ",[]]]", "trailing characters"},
      {R"([["Norvex_tembly.net_explanation.c0"]])",
       "unknown variant `Norvex_tembly.net_explanation.c0`, expected `norvex_tembly.net_explanation.c0`"},
      {"[5]", "invalid type: integer `5`, expected struct NetExplanationC0"},
      {"{}", "invalid type: map, expected a sequence"},
      {"[", "EOF while parsing a list"},
  });
  // Reading the same seven elements shows that the refusal above comes from the eighth alone. The
  // null in third place becomes an absent name.
  const auto null_name = read_text_as<std::vector<cv::NetExplanation>>("[[" + seven + "]]");
  ASSERT_TRUE(null_name.has_value()) << null_name.error().text();
  EXPECT_FALSE(null_name->front().primary_name.has_value());
}

// `names` lands between two commas and must therefore hold at least one member. `endpoints` is a
// whole list with its brackets, empty unless a test is about endpoints.
std::string link_with(const std::string& names, const std::string& endpoints = "[]") {
  return R"([{"source":[[],["system","s","connection",[]]],"connection_source":[[],["system","s","physical_connection",[]]],)" +
         names + R"(,"endpoints":)" + endpoints + R"(,"system_net_binding":{"status":"unresolved","reason":""}}])";
}

// The four names may be null but must be present. With them fixed to null, the endpoint list is
// the one thing that varies in the loop, so it decides whether the link reads.
TEST(LinkExplanations, NamesAndEndpointsOfALink) {
  const std::string nulls = R"("connection_designator":null,"defined_name":null,"derived_name":null,"effective_name":null)";
  const auto plain = read_text_as<std::vector<cv::LinkExplanation>>(link_with(nulls));
  ASSERT_TRUE(plain.has_value()) << plain.error().text();
  EXPECT_TRUE(std::holds_alternative<jo::Unresolved>(plain->front().system_net_binding));

  // The endpoint forms, each alone in a link.
  struct Form {
    // One endpoint without list brackets, which the loop adds.
    const char* json;
    bool reads;
  };
  // Unresolved may hold a null pin id but must name it; ambiguous refuses null. The status may be
  // a plain word or an object with that word as key and null as value, and may come last.
  // 2147483648 is one above the largest signed 32-bit integer and 7.0 is not written as an
  // integer, so both are refused. Members or elements beyond those of a form are refused too, and
  // the status word is case-sensitive.
  for (const Form& f : {Form{R"({"status":"no_pin"})", true}, Form{R"(["no_pin"])", true},
                        Form{R"({"status":"no_pin","reason":"x"})", false},
                        Form{R"({"status":"unresolved","source_pin_id":null,"reason":"r"})", true},
                        Form{R"({"status":"unresolved","reason":"r"})", false},
                        Form{R"({"status":"ambiguous","source_pin_id":null,"reason":"r"})", false},
                        Form{R"({"reason":"r","source_pin_id":-1,"status":{"ambiguous":null}})", true},
                        Form{R"(["ambiguous",2147483648,"r"])", false}, Form{R"(["ambiguous",7.0,"r"])", false},
                        Form{R"(["unresolved",null,"r","x"])", false}, Form{R"({"status":"Present"})", false}}) {
    const auto read = read_text_as<std::vector<cv::LinkExplanation>>(link_with(nulls, std::string("[") + f.json + "]"));
    if (f.reads) {
      EXPECT_TRUE(read.has_value()) << f.json << ": " << read.error().text();
    } else {
      // This check has to end the test on failure, because a result that holds a value has no
      // error to read on the next line.
      ASSERT_FALSE(read.has_value()) << f.json;
      // The endpoint is tried against each form in turn, so whatever was wrong, one message for
      // the whole choice remains and the detail is lost.
      EXPECT_EQ(read.error().message, "data did not match any variant of untagged enum ExplainedLinkEndpoint") << f.json;
    }
  }
  // The loop checks just that a text reads. This looks at the value: the null pin id gives an
  // absent id, and the unresolved form is the one chosen.
  const auto unresolved = read_text_as<std::vector<cv::ExplainedLinkEndpoint>>(
      R"([{"status":"unresolved","source_pin_id":null,"reason":"r"}])");
  ASSERT_TRUE(unresolved.has_value());
  EXPECT_EQ(std::get<jo::UnresolvedEndpoint>(unresolved->front()), (jo::UnresolvedEndpoint{std::nullopt, "r"}));

  // The array has two sources, four nulls and the endpoint list, seven elements, so the binding is
  // missing. In the last case the faulty source key ends the read before the absent members
  // matter.
  expect_refused<std::vector<cv::LinkExplanation>>({
      {link_with(R"("connection_designator":null,"defined_name":null,"derived_name":null)"),
       "missing field `effective_name`"},
      {link_with(R"("connection_designator":null,"defined_name":5,"derived_name":null,"effective_name":null)"),
       "data did not match any variant of untagged enum NullableName"},
      {R"([[[[],["system","s","connection",[]]],[[],["system","s","connection",[]]],null,null,null,null,[]]])",
       "invalid length 7, expected struct LinkExplanation with 8 elements"},
      {R"([{"source":[[],{"kind":"system"}]}])", "data did not match any variant of untagged enum CompiledSourceKey"},
  });
}

// The declared layout gives objects with named members in a fixed order, which `with_member`
// relies on to find its text.
std::string endpoint_text(const cv::EndpointExplanation& e) { return node_text(to_node(e), RecordLayout::Declared); }

// Replaces the value of one member of a written endpoint explanation.
std::string with_member(std::string text, const std::string& member, const std::string& old_value,
                        const std::string& new_value) {
  // The searched text includes the opening quote, so `snapshot_name` would not match inside
  // `resolved_snapshot_name`. It has no space after the colon, and the first match is the one
  // replaced.
  const std::string from = "\"" + member + "\":" + old_value;
  const auto at = text.find(from);
  // An ASSERT can't stand in a function that returns a value. After a miss this records the
  // searched text, and `replace` then throws for the position npos, so the test does not go on
  // with an unchanged text.
  EXPECT_NE(at, std::string::npos) << from;
  return text.replace(at, from.size(), "\"" + member + "\":" + new_value);
}

// The text is first shown to read back to its row. Most refusals below change one member of it, so
// each of those failures can be put down to that change.
TEST(EndpointExplanations, PinsOfASelectionAndInsideALink) {
  const std::string good = endpoint_text(endpoint(1));
  const auto pins = read_text_as<std::vector<cv::EndpointExplanation>>("[" + good + "]");
  ASSERT_TRUE(pins.has_value()) << pins.error().text();
  EXPECT_EQ(pins->front(), endpoint(1));

  // Written by the same layout as `good`, so it matches the text inside it exactly. The binding
  // below is typed by hand and has to agree with `endpoint`.
  const std::string summary = node_text(to_node(child_net("VCC", true)), RecordLayout::Declared);
  const std::string binding = R"({"status":"exact","target":{"instance_path":["M1"],"terminal_ref":"T1"}})";
  // A new value may carry a further member with it: `null,"pin_name":null` repeats the member and
  // `null,"comment":null` adds an unknown one. The binding cases fail on a capital letter, a net
  // reference in place of a terminal, an extra reason and a missing one. The short array has a
  // source, six nulls and two bindings, nine elements, and lacks the child net.
  expect_refused<std::vector<cv::EndpointExplanation>>({
      {"[" + with_member(good, "child_net", summary, "5") + "]",
       "data did not match any variant of untagged enum NullableChildNetSummary"},
      {"[" + with_member(good, "child_net", summary, "{}") + "]",
       "data did not match any variant of untagged enum NullableChildNetSummary"},
      {"[" + with_member(good, "module", R"("M1")", "0") + "]",
       "data did not match any variant of untagged enum NullableText"},
      {"[" + with_member(good, "child_binding", binding, R"({"status":"Exact","target":{"instance_path":[],"terminal_ref":"T"}})") + "]",
       "data did not match any variant of untagged enum QueryTerminalBinding"},
      {"[" + with_member(good, "child_binding", binding, R"({"status":"exact","target":{"instance_path":[],"net_ref":"T"}})") + "]",
       "data did not match any variant of untagged enum QueryTerminalBinding"},
      {"[" + with_member(good, "child_binding", binding, R"({"status":"exact","target":{"instance_path":[],"terminal_ref":"T"},"reason":"x"})") + "]",
       "data did not match any variant of untagged enum QueryTerminalBinding"},
      {"[" + with_member(good, "child_binding", binding, R"({"status":"unresolved"})") + "]",
       "data did not match any variant of untagged enum QueryTerminalBinding"},
      {"[" + with_member(good, "system_net_binding", R"({"status":"ambiguous","reason":""})", R"({"status":{},"reason":""})") + "]",
       "data did not match any variant of untagged enum QueryNetBinding"},
      {"[" + with_member(good, "pin_name", "null", R"(null,"pin_name":null)") + "]", "duplicate field `pin_name`"},
      {"[" + with_member(good, "pin_name", "null", R"(null,"comment":null)") + "]",
       "unknown field `comment`, expected one of `source`, `module`, `connector`, `pin_number`, `pin_name`, "
       "`snapshot_name`, `resolved_snapshot_name`, `child_binding`, `system_net_binding`, `child_net`"},
      {R"([{"module":null}])", "missing field `source`"},
      {R"([[[[],["system","s","pin",[]]],null,null,null,null,null,null,{"status":"not_applicable","reason":""},{"status":"not_applicable","reason":""}]])",
       "invalid length 9, expected struct EndpointExplanation with 10 elements"},
      {"[true]", "invalid type: boolean `true`, expected struct EndpointExplanation"},
  });

  // Inside a present link endpoint the explanation is read from the held value: one without its
  // child net, or with one member more than ten, leaves no endpoint form that reads.
  const std::string no_child_net = with_member(good, "child_net", summary, "null");
  // The outer endpoint is an array of status and explanation while the explanation inside is an
  // object, so the two spellings can be nested. The child net may be null, but it has to be there.
  const auto present = read_text_as<std::vector<cv::ExplainedLinkEndpoint>>(R"([["present",)" + no_child_net + "]]");
  ASSERT_TRUE(present.has_value()) << present.error().text();
  EXPECT_FALSE(std::get<cv::PresentEndpointExplanation>(present->front()).endpoint.child_net.has_value());
  // One source, six nulls, two bindings and two more nulls make eleven: the tenth element is the
  // child net and the last is one too many.
  const std::string array_of_eleven =
      R"(["present",[[[],["system","s","pin",[]]],null,null,null,null,null,null,{"status":"not_applicable","reason":""},{"status":"not_applicable","reason":""},null,null]])";
  expect_refused<std::vector<cv::ExplainedLinkEndpoint>>({
      {"[" + array_of_eleven + "]", "data did not match any variant of untagged enum ExplainedLinkEndpoint"},
      {R"([{"status":"present","endpoint":)" + good + R"(,"x":1}])",
       "data did not match any variant of untagged enum ExplainedLinkEndpoint"},
  });
}

// `members` is the inside of the impacts list, so it may hold several impacts parted by commas.
// The field around them is valid, which leaves the impacts to decide the result.
std::string impact_with(const std::string& members) {
  return R"([{"key":["D",["schematic","a",["source_ordinal",null,"port",1]],"Text"],"project_path":"p","raw_value":"v","impacts":[)" +
         members + "]}]";
}

TEST(FieldExplanations, FieldsAndTheirImpacts) {
  // The first impact is an array, the second an object with its members in reverse order; both
  // must fill the same row type.
  const auto read = read_text_as<std::vector<cv::FieldExplanation>>(
      impact_with(R"([[[],"n"],"p",null,null,"K","",false],{"removed":true,"effective_value":"e","physical_document_key":"K","page_ref":"","name":"null","project_path":"p","target":{"net_ref":"n","instance_path":["A"]}})"));
  ASSERT_TRUE(read.has_value()) << read.error().text();
  const auto& impacts = read->front().impacts;
  ASSERT_EQ(impacts.size(), 2u);
  // The two nulls become absent name and page, while the empty effective value stays a text. In
  // the second impact "null" and "" are likewise texts that are present.
  EXPECT_EQ(impacts[0], (cv::FieldImpact{jo::NetOccurrence{{}, "n"}, "p", std::nullopt, std::nullopt, "K", "", false}));
  EXPECT_EQ(impacts[1], (cv::FieldImpact{jo::NetOccurrence{{"A"}, "n"}, "p", "null", "", "K", "e", true}));

  // `page_ref` of an impact may be null but not left out, the reverse of a query issue's.
  // `removed` takes a JSON boolean, so neither 1 nor "true" is converted. Where `raw_value` is
  // null the impacts are missing too, but the wrong type is met first.
  expect_refused<std::vector<cv::FieldExplanation>>({
      {R"([{"key":["D",["schematic","a",["source_ordinal",null,"port",1]],"Text"],"project_path":"p","raw_value":"v"}])",
       "missing field `impacts`"},
      {R"([{"key":["D",["schematic","a",["source_ordinal",null,"port",1]],"Text"],"project_path":"p","raw_value":null}])",
       "invalid type: null, expected a string"},
      {R"([{"value":1}])", "unknown field `value`, expected one of `key`, `project_path`, `raw_value`, `impacts`"},
      {R"([["D","p","v"]])", "invalid type: string \"D\", expected struct FieldKey"},
      {R"([[["D",["schematic","a",["source_ordinal",null,"port",1]],"Text"],"p","v"]])",
       "invalid length 3, expected struct FieldExplanation with 4 elements"},
      {impact_with(R"({"raw_value":"v"})"),
       "unknown field `raw_value`, expected one of `target`, `project_path`, `name`, `page_ref`, "
       "`physical_document_key`, `effective_value`, `removed`"},
      {impact_with(R"({"removed":true})"), "missing field `target`"},
      {impact_with(R"([[[],"n"],"p",null,null,"K","",1])"), "invalid type: integer `1`, expected a boolean"},
      {impact_with(R"([[[],"n"],"p",null,null,"K","","true"])"), "invalid type: string \"true\", expected a boolean"},
      {impact_with(R"([[[],"n"],"p",null,7,"K","",false])"),
       "data did not match any variant of untagged enum NullableIdentity"},
      {impact_with(R"([[[],"n"],"p",null,null,"K",null,false])"), "invalid type: null, expected a string"},
      {impact_with(R"([[[],"n"],"p",null,null,"K",""])"), "invalid length 6, expected struct FieldImpact with 7 elements"},
      {impact_with(R"([[[],"n"],"p",null,null,"K","",false,1])"), "trailing characters"},
      {impact_with(R"({"target":[[],"n"],"project_path":"p","name":null,"physical_document_key":"K","effective_value":"","removed":false})"),
       "missing field `page_ref`"},
  });
}

// Target and project path are given, so a missing-member message names something from `members`,
// which must not be empty.
std::string summary_with(const std::string& members) {
  return R"([{"target":{"instance_path":[],"net_ref":"n"},"project_path":"p",)" + members + "}]";
}
// A complete naming whose known origin leaves out its winning field. The tests that use it are
// about the members around it.
const std::string kNaming =
    R"({"auto_named":false,"aliases":[],"original_name":null,"override_name":null,"origin":{"status":"known","kind":"derived"}})";

TEST(ChildNetSummaries, SummariesAndTheirNaming) {
  const auto read = read_text_as<std::vector<cv::ChildNetSummary>>(
      summary_with(R"("name":null,"naming":)" + kNaming + R"(,"naming_complete":true)"));
  ASSERT_TRUE(read.has_value()) << read.error().text();
  // The left-out winning field is read as absent.
  EXPECT_EQ(std::get<jo::KnownNamingOrigin>(read->front().naming.origin),
            (jo::KnownNamingOrigin{jo::NamingOriginKind::Derived, std::nullopt}));

  const std::string naming_origin = "data did not match any variant of untagged enum NamingOrigin";
  // The origin is the last member of the naming and what stands before it is valid, so a refusal
  // comes from the origin.
  const auto naming_with_origin = [&](const std::string& origin) {
    return summary_with(R"("name":null,"naming":{"auto_named":false,"aliases":[],"original_name":null,"override_name":null,"origin":)" +
                        origin + R"(},"naming_complete":true)");
  };
  // A winning field may be left out but not null. A status object must hold null, so `{"known":0}`
  // fails. The array origin with four elements fails because key and field name have to form one
  // nested pair, and an unavailable origin may not carry a kind. The naming of four elements lacks
  // its origin.
  expect_refused<std::vector<cv::ChildNetSummary>>({
      {summary_with(R"("naming":)" + kNaming + R"(,"naming_complete":true)"), "missing field `name`"},
      {R"([{"target":{"instance_path":[],"net_ref":"n"}}])", "missing field `project_path`"},
      {R"([{"target":{"instance_path":[],"net_ref":"n"},"project_path":null}])", "invalid type: null, expected a string"},
      {summary_with(R"("name":null,"naming":)" + kNaming + R"(,"naming_complete":"false")"),
       "invalid type: string \"false\", expected a boolean"},
      {summary_with(R"("note":1)"),
       "unknown field `note`, expected one of `target`, `project_path`, `name`, `naming`, `naming_complete`"},
      {summary_with(R"("name":null,"naming":{"aliases":null})"), "invalid type: null, expected a sequence"},
      {summary_with(R"("name":null,"naming":{"aliases":["A",5]})"), "invalid type: integer `5`, expected a string"},
      {summary_with(R"("name":null,"naming":{"auto_named":true,"note":1})"),
       "unknown field `note`, expected one of `auto_named`, `aliases`, `original_name`, `override_name`, `origin`"},
      {naming_with_origin(R"({"status":"known","kind":"generated","winning_field":null})"), naming_origin},
      {naming_with_origin(R"({"status":"known","kind":"Authored"})"), naming_origin},
      {naming_with_origin(R"({"status":{"known":0},"kind":"authored"})"), naming_origin},
      {naming_with_origin(R"(["known","derived",["D",["schematic","a",["source_ordinal",null,"port",1]]],"Name"])"), naming_origin},
      {naming_with_origin(R"({"status":"unavailable","reason":"no source","kind":"authored"})"), naming_origin},
      {R"([[{"instance_path":[],"net_ref":"n"},"p",null,[false,[],null,null]]])",
       "invalid length 4, expected struct NetNamingSummary with 5 elements"},
  });

  struct Origin {
    // The origin alone; the loop places it in a full summary.
    const char* json;
    jo::NamingOrigin origin;
  };
  // Has to equal what the third text below spells out: sheet "a", port, ordinal 1 and the field
  // Text.
  const jo::LocalWinningField winner{jo::SchematicSourceKey{"a", jo::SourceOrdinalLocator{std::nullopt, jo::SchematicObjectKind::Port, 1}},
                                     jo::SourceFieldName::Text};
  // Kind and status come in both spellings: the field name `{"Text":null}` means the same as
  // "Text", and `{"known":null}` the same as "known". The last text shows that the status need not
  // come first for the form to be found.
  for (const Origin& o : std::vector<Origin>{
           {R"({"status":"known","kind":"authored"})", jo::KnownNamingOrigin{jo::NamingOriginKind::Authored, std::nullopt}},
           {R"(["known","derived"])", jo::KnownNamingOrigin{jo::NamingOriginKind::Derived, std::nullopt}},
           {R"(["known","generated",[["schematic","a",["source_ordinal",null,"port",1]],{"Text":null}]])",
            jo::KnownNamingOrigin{jo::NamingOriginKind::Generated, winner}},
           {R"({"status":{"known":null},"kind":"authored"})", jo::KnownNamingOrigin{jo::NamingOriginKind::Authored, std::nullopt}},
           {R"({"reason":"no source","status":"unavailable"})", jo::UnavailableNamingOrigin{"no source"}}}) {
    const auto summary = read_text_as<std::vector<cv::ChildNetSummary>>(naming_with_origin(o.json));
    ASSERT_TRUE(summary.has_value()) << o.json << ": " << summary.error().text();
    EXPECT_EQ(summary->front().naming.origin, o.origin) << o.json;
  }
}

TEST(QueryIssues, OptionalEndsAndTheirPositions) {
  // Optional members are left out of the objects, while the array gives all four in order.
  const auto read = read_text_as<std::vector<jo::QueryIssue>>(
      R"([{"reason":"r"},{"page_ref":"","reason":""},[[[],["system","s","pin",[]]],[[],"n"],"P","r"],{"reason":"r"}])");
  ASSERT_TRUE(read.has_value()) << read.error().text();
  ASSERT_EQ(read->size(), 4u);
  EXPECT_EQ((*read)[0], (jo::QueryIssue{std::nullopt, std::nullopt, std::nullopt, "r"}));
  EXPECT_EQ((*read)[1].page_ref, std::optional<std::string>(""));
  // Equal texts before and after a filled issue give equal rows, so nothing of the issue between
  // them is carried over.
  EXPECT_EQ((*read)[0], (*read)[3]);

  // Arrays of zero, one, two and three elements all report length 3: the first three are optional
  // and pass as absent, and the first one required is the reason, at index 3.
  const std::string short_array = "invalid length 3, expected struct QueryIssue with 4 elements";
  // An optional member may be left out, but null is refused with the message of the type it should
  // hold.
  expect_refused<std::vector<jo::QueryIssue>>({
      {"[[]]", short_array},
      {R"([[[[],["system","s","pin",[]]]]])", short_array},
      {R"([[[[],["system","s","pin",[]]],[[],"n"]]])", short_array},
      {R"([[[[],["system","s","pin",[]]],[[],"n"],"P"]])", short_array},
      {R"([[[[],["system","s","pin",[]]],[[],"n"],"P","r","x"]])", "trailing characters"},
      {R"([{"source":null,"reason":"r"}])", "invalid type: null, expected struct SourceOccurrence"},
      {R"([{"target":null,"reason":"r"}])", "invalid type: null, expected struct NetOccurrence"},
      {R"([{"page_ref":null,"reason":"r"}])", "invalid type: null, expected a string"},
      {R"([{"page_ref":"p"}])", "missing field `reason`"},
      {R"([{"code":1}])", "unknown field `code`, expected one of `source`, `target`, `page_ref`, `reason`"},
  });
}

}  // namespace
}  // namespace norvex::review_documents
