/*
 * Checks the exact JSON text written for the design b0 records: a test fills a record, writes it
 * into a growable buffer and compares the bytes. One helper turns a record into its text, and
 * another builds the sorted maps of additional members. Where a test needs a length or a failure
 * text it writes to a byte counter instead, so both sinks must agree on what they accept.
 */
#include "design/internal/json_output/design_b0_members.hpp"

#include <gtest/gtest.h>

#include <string>

namespace norvex::design::internal::json_output {
namespace {

template <class T>
std::string design_b0_text(const T& value) {
  auto buffer = JsonByteVec::growable();
  // EXPECT, since a fatal assertion can't be used in a function that returns a value; after a
  // refused write the caller still compares whatever bytes were gathered.
  EXPECT_TRUE(write_json(buffer, value)) << buffer.failure();
  return buffer.bytes();
}

SortedJsonObject design_b0_map(std::initializer_list<std::pair<const char*, core::JsonValue>> members) {
  std::vector<SortedJsonObject::Entry> entries;
  for (const auto& [name, value] : members) entries.emplace_back(name, value);
  return SortedJsonObject::from_entries(std::move(entries));
}

TEST(DesignB0Members, AbsentMembersLeaveNoTraceAndTriStatesHaveThree) {
  DesignComponent component;
  component.designator = "R1";
  EXPECT_EQ(design_b0_text(component), R"({"designator":"R1"})");
  // Sets the outer optional to an empty inner one, which writes null; left unset, as above, the
  // member is not written at all.
  component.svg_id = std::optional<std::string>{};
  EXPECT_EQ(design_b0_text(component), R"({"designator":"R1","svg_id":null})");
  component.svg_id = std::optional<std::string>{"s"};
  component.dnp = false;
  component.additional_properties = design_b0_map({{"zz", core::JsonValue::integer(1)}});
  EXPECT_EQ(design_b0_text(component), R"({"designator":"R1","svg_id":"s","dnp":false,"zz":1})");
  EXPECT_EQ(design_b0_text(DesignSheet{"a.SchDoc", std::int64_t{-3}}), R"({"filename":"a.SchDoc","sheet_number":-3})");
  // The held type decides the form: the text 3 keeps its quotes, the integer above has none.
  EXPECT_EQ(design_b0_text(DesignSheet{"a.SchDoc", std::string("3")}), R"({"filename":"a.SchDoc","sheet_number":"3"})");
  EXPECT_EQ(design_b0_text(DesignIndexes{}), "{}");
  DesignNet net;
  // A list that is set but empty is written as [], while hierarchy_paths, still unset, is left
  // out.
  net.endpoints.emplace();
  EXPECT_EQ(design_b0_text(net),
            R"({"uid":"","name":"","auto_named":false,"source_sheets":[],"terminals":[],"graphical":{},"aliases":[],"endpoints":[]})");
  net.hierarchy_paths = std::vector<std::vector<DesignHierarchyLevel>>{{DesignHierarchyLevel{2, "", "", "", std::nullopt, "S"}}};
  EXPECT_NE(design_b0_text(net).find(
                R"("hierarchy_paths":[[{"channel_index":2,"channel_name":"","child_filename":"","designator":"",)"
                R"("repeat_value":null,"sheet_symbol_uid":"S"}]])"),
            std::string::npos);
  EXPECT_EQ(design_b0_text(DesignTerminal{"R1", "1", std::nullopt, std::nullopt, {}}), R"({"designator":"R1","pin":"1"})");
}

TEST(DesignB0Members, PlacementsAndTheirAdditionalMembers) {
  DesignPlacements placements{1, "b.PcbDoc", {{"U1", design_b0_map({{"b", core::JsonValue::integer(2)}, {"a", core::JsonValue()}})}}};
  EXPECT_EQ(design_b0_text(placements),
            R"({"units":"mm","position_mode":"component-origin","source_pcbdoc":"b.PcbDoc","placements":[{"designator":"U1","a":null,"b":2}]})");
  placements.position_mode = 7;
  EXPECT_NE(design_b0_text(placements).find("norvex-pick-place"), std::string::npos);
  // The additional name equals a member the record writes itself, which would give the object two
  // of them, so either sink must refuse it.
  DesignPlacement colliding{"U1", design_b0_map({{"designator", core::JsonValue()}})};
  auto buffer = JsonByteVec::growable();
  DesignB0ByteCounter counter(1000);
  EXPECT_FALSE(write_json(buffer, colliding));
  EXPECT_FALSE(write_json(counter, colliding));
  EXPECT_EQ(counter.failure(), "additional property collides with a known field");
  // Names are compared with their case, so this one is no collision, and the counter that just
  // failed takes the record.
  colliding.additional_properties = design_b0_map({{"Designator", core::JsonValue()}});
  EXPECT_TRUE(write_json(counter, colliding));
}

TEST(DesignB0Members, MapsAreInByteOrderAndCountsMatchTheText) {
  DesignIndexes indexes;
  // Capitals sort first by byte: B is 0x42, a is 0x61, b is 0x62.
  indexes.svg_to_component = StringMap::from_entries({{"b", "1"}, {"B", "2"}, {"a", "3"}});
  indexes.component_to_nets = StringListMap::from_entries({{"R1", {"N1", "N2"}}});
  const std::string text = design_b0_text(indexes);
  EXPECT_EQ(text, R"({"svg_to_component":{"B":"2","a":"3","b":"1"},"component_to_nets":{"R1":["N1","N2"]}})");
  DesignB0ByteCounter counter(1 << 20);
  ASSERT_TRUE(write_json(counter, indexes));
  EXPECT_EQ(counter.count(), text.size());

  DesignVariant variant{"V", {"R2"}, std::vector<StringMap>{StringMap::from_entries({{"k", "v"}})}, std::nullopt, std::nullopt,
                        core::SortedNameMap<SortedJsonObject>::from_entries({{"R1", design_b0_map({{"x", core::JsonValue()}})}}),
                        true};
  EXPECT_EQ(design_b0_text(variant),
            R"({"name":"V","dnp":["R2"],"variations":[{"k":"v"}],"parameter_overrides":{"R1":{"x":null}},"is_current":true})");
  // An absent name is still written, as null, whereas the absent last member leaves no trace.
  EXPECT_EQ(design_b0_text(DesignProject{std::nullopt, "p.PrjPcb", {}, std::nullopt}),
            R"({"name":null,"filename":"p.PrjPcb","parameters":{}})");
}

TEST(DesignB0Members, NameSourcesKeepTheirOwnMembersFirst) {
  // Additional members sort only among themselves: alpha comes before zeta, yet after source.
  DesignNameSource source{"GND", "net_label", "L1", design_b0_map({{"zeta", core::JsonValue()}, {"alpha", core::JsonValue()}})};
  EXPECT_EQ(design_b0_text(source), R"({"name":"GND","role":"net_label","source":"L1","alpha":null,"zeta":null})");
}

}  // namespace
}  // namespace norvex::design::internal::json_output
