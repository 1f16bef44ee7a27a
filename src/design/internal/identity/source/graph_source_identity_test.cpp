#include "design/internal/identity/source/graph_source_identity.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "design/internal/identity/canonical_json.hpp"

namespace norvex::design::internal::identity::source {
namespace {

core::JsonValue parse_source(std::string_view text) { return core::parse_json_strict(text).value(); }

std::string normalized(std::string_view json, const project::DesignLimits& limits = {}) {
  auto value = normalize_graph_source_identity(parse_source(json), limits);
  return value ? core::write_json_compact(*value) : "error: " + value.error().structured();
}

TEST(GraphSourceIdentity, TrimsDropsSortsAndFlattens) {
  EXPECT_EQ(normalized(R"({" b":"  x  ","a":null,"c":[true,false,0,1.5,"  "," y "],"d":{}})"),
            R"({"b":"x","c":["True","1.5","y"]})");
  // Of two keys equal once trimmed, the one sorting later wins, in the place of the first.
  EXPECT_EQ(normalized(R"({"a":1," a":2,"B":false})"), R"({"a":1,"B":false})");
  EXPECT_EQ(normalized(R"({"z":{"k":" "},"y":{"k":0},"x":[]})"), R"({"x":[],"y":{"k":0}})");
  EXPECT_EQ(normalized(R"({"n":[0.0,-0.0,0.00001,1e-7,1e16,-3,18446744073709551615]})"),
            R"({"n":["0.00001","1e-7","1e+16","-3","18446744073709551615"]})");
  EXPECT_EQ(normalized(R"({"s":[[],{}]})"), R"({"s":[]})");
}

TEST(GraphSourceIdentity, RefusesNestedSequencesAndNonObjects) {
  EXPECT_EQ(normalized(R"({"s":[[1]]})"),
            R"(error: Contract { schema: "sch.compiled_schematic_graph.a0", reason: "compiled schematic identity sequences require flat scalar entries" })");
  EXPECT_EQ(normalized("[1]"),
            R"(error: Contract { schema: "sch.compiled_schematic_graph.a0", reason: "compiled schematic source identity must be an object" })");
}

TEST(GraphSourceIdentity, HoldsItsCountsToTheLimits) {
  project::DesignLimits limits;
  limits.total_cross_references = 3;
  EXPECT_EQ(normalized(R"({"a":[1,2]})", limits), R"({"a":["1","2"]})");
  EXPECT_NE(normalized(R"({"a":[1,2,3]})", limits).find("\"total_cross_references\", actual: 4, limit: 3"), std::string::npos);
  limits = {};
  limits.json_recursion_depth = 1;
  EXPECT_EQ(normalized(R"({"a":{"b":1}})", limits), R"({"a":{"b":1}})");
  EXPECT_NE(normalized(R"({"a":{"b":{"c":1}}})", limits).find("\"json_recursion_depth\", actual: 2, limit: 1"), std::string::npos);
  limits = {};
  limits.total_generated_string_bytes = 3;
  EXPECT_EQ(normalized(R"({"ab":"c"})", limits), R"({"ab":"c"})");  // the value, then the key
  EXPECT_NE(normalized(R"({"ab":"cd"})", limits).find("\"total_generated_string_bytes\", actual: 4, limit: 3"), std::string::npos);
  limits = {};
  limits.generated_string_bytes = 2;
  EXPECT_NE(normalized(R"({"a":" xyz "})", limits).find("\"generated_string_bytes\", actual: 3, limit: 2"), std::string::npos);
}

// Read in place only when normalising would give the same members, perhaps in another order;
// either way every check and charge is that of the normalisation, so the same limit trips at
// the same count.
TEST(GraphSourceIdentity, AnIdentityAlreadyNormalIsReadInPlaceWithTheSameChargesAndRefusals) {
  struct Case {
    const char* json;
    bool in_place;
  };
  const std::initializer_list<Case> cases = {
      {R"({"b":"x","a":"y"})", true},
      {R"({"a":"x","b":{"d":"1","c":["p","q"]}})", true},
      {R"({"a":1,"b":false,"c":[],"d":0.5})", true},
      {R"({"a":{"b":{"c":"xy"}}})", true},
      {R"({"a":" x"})", false},
      {R"({" a":"x"})", false},
      {R"({"a":null,"b":"x"})", false},
      {R"({"a":"","b":"x"})", false},
      {R"({"a":{},"b":"x"})", false},
      {R"({"a":[1],"b":"x"})", false},
      {R"({"a":[" p"]})", false},
      {R"({"a":1," a":2})", false},
      {R"({"a":{"b":null,"c":"x"}})", false},
      {R"({"k01":"v","k02":"v","k03":"v","k04":"v","k05":"v","k06":"v","k07":"v","k08":"v","k09":"v",)"
       R"("k10":"v","k11":"v","k12":"v","k13":"v","k14":"v","k15":"v","k16":"v","k17":"v"})",
       false},
  };
  std::vector<project::DesignLimits> limit_sets(5);
  limit_sets[1].total_generated_string_bytes = 3;
  limit_sets[2].generated_string_bytes = 1;
  limit_sets[3].total_cross_references = 2;
  limit_sets[4].json_recursion_depth = 1;
  for (const Case& c : cases) {
    for (std::size_t l = 0; l < limit_sets.size(); ++l) {
      const core::JsonValue source = parse_source(c.json);
      auto full = normalize_graph_source_identity(source, limit_sets[l]);
      auto lean = normalize_graph_source_identity_unless_normal(source, limit_sets[l]);
      const std::string where = std::string(c.json) + " limits " + std::to_string(l);
      if (!full) {
        ASSERT_FALSE(lean.has_value()) << where;
        EXPECT_EQ(lean.error().structured(), full.error().structured()) << where;
        continue;
      }
      ASSERT_TRUE(lean.has_value()) << where << ": " << lean.error().structured();
      EXPECT_EQ(!lean->has_value(), c.in_place) << where;
      const core::JsonValue& read = lean->has_value() ? **lean : source;
      EXPECT_EQ(render_canonical_json(read, {}).value(), render_canonical_json(*full, {}).value()) << where;
    }
  }
}

TEST(GraphSourceIdentity, SelectsThePresentMembers) {
  const auto source = parse_source(R"({"sch.source_key.source_path":"","sch.source_key.source_uuid":"X","z":1})");
  EXPECT_EQ(core::write_json_compact(select_present_identity_members(source, {kSourcePathKey, kSourceUuidKey})),
            R"({"sch.source_key.source_uuid":"X"})");
  const auto falsy = parse_source(R"({"a":false,"b":0,"c":[],"d":{},"e":null,"f":true})");
  EXPECT_EQ(core::write_json_compact(select_present_identity_members(falsy, {"a", "b", "c", "d", "e", "f", "g"})),
            R"({"f":true})");
}

TEST(GraphSourceIdentity, PinIdentities) {
  const auto pin = [](std::optional<std::int64_t> part, std::optional<std::string_view> pin_uid) {
    auto value = build_pin_source_identity(" U7 ", part, "A1", "VCC", pin_uid, {});
    return value ? core::write_json_compact(*value) : "error: " + value.error().structured();
  };
  const std::string on_part_one =
      R"({"sch.source_key.source_uuid":"U7","sch.source_key.source_subobject":"[\"pin\",1,\"A1\",\"VCC\"]"})";
  for (const auto part : {std::optional<std::int64_t>{}, std::optional<std::int64_t>{0}, std::optional<std::int64_t>{1},
                          std::optional<std::int64_t>{-4}}) {
    EXPECT_EQ(pin(part, " "), on_part_one);
  }
  EXPECT_EQ(pin(3, std::nullopt),
            R"({"sch.source_key.source_uuid":"U7","sch.source_key.source_subobject":"[\"pin\",3,\"A1\",\"VCC\"]"})");
  EXPECT_EQ(pin(3, " P9 "), R"({"sch.source_key.source_uuid":"P9"})");
  EXPECT_EQ(core::parse_json_strict(pin(1, std::nullopt))->find("sch.source_key.source_subobject")->as_string().size(), 20u);
  EXPECT_EQ(build_pin_source_identity("  ", 1, "A1", "VCC", std::nullopt, {}).error().structured(),
            R"(Contract { schema: "sch.compiled_schematic_graph.a0", reason: "UID-less compiled schematic pin requires an owning component source UID" })");
  project::DesignLimits limits;
  limits.total_generated_string_bytes = 26;  // U7, A1, VCC and the 20-byte pin text are 27
  EXPECT_EQ(build_pin_source_identity("U7", 1, "A1", "VCC", std::nullopt, limits).error().structured(),
            R"(LimitExceeded { phase: "graph_identity", resource: "total_generated_string_bytes", actual: 27, limit: 26, source_identity: None })");
}

}  // namespace
}  // namespace norvex::design::internal::identity::source
