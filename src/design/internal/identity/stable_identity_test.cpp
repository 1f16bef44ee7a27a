/*
 * Drives StableIdentityRegistry through both of its roads, allocate on a parsed value and
 * allocate_written on canonical text, and checks identities, charges, counts and refusals. Most
 * cases go through Fixture, which pairs one registry with one running byte count, so state carries
 * over between calls in a test but not between fixtures. One fixed identity pins the digest's
 * input. The tests of kept state compare a registry shared by many texts with a fresh one per
 * text, which has nothing kept to reuse. Refusals are compared as whole structured error texts, so
 * the phase, the resource and the numbers are held as well.
 */
#include "design/internal/identity/stable_identity.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "design/internal/identity/canonical_json.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::identity {
namespace {

// There is no error return: the result is unwrapped at once, so callers must pass well-formed
// JSON, and a refusal expected by a test has to come from the registry rather than from the
// parser.
core::JsonValue parse_identity_json(std::string_view text) { return core::parse_json_strict(text).value(); }

// An identity as the text its holders write.
DesignResult<std::string> text_of(const DesignResult<core::Uuid>& uuid) {
  // The error is passed on unchanged, so a test reading structured() sees exactly what the
  // registry reported.
  if (!uuid) return platform::forward_error(uuid);
  return core::format_uuid_hyphenated(*uuid, false);
}

// One registry with its own running count. Identities already handed out, counts and kept digest
// states live as long as the fixture, so a test that needs a registry without a past makes a
// second one.
struct Fixture {
  explicit Fixture(std::string_view scope = R"({"project":"p"})", project::DesignLimits limits = {})
      : registry(StableIdentityRegistry::create(parse_identity_json(scope), limits).value()) {}
  StableIdentityRegistry registry;
  // The rule names the phase "graph_projection", yet the refusals expected below say
  // "graph_identity": the registry puts its own stage in the error, whatever the caller's rule
  // says.
  RunningCount budget{CountRule{"graph_projection", "total_generated_string_bytes", "total_generated_string_bytes", 8589934592}};

  // The identity is parsed before it reaches the registry, so spacing in the literal has no effect
  // on the digest. Tests of allocate_written go to the registry member directly instead.
  DesignResult<std::string> allocate(StableIdentityKind kind, std::string_view type, std::string_view identity) {
    return text_of(registry.allocate(kind, type, parse_identity_json(identity), budget));
  }
};

TEST(StableIdentity, DigestsTheCanonicalIdentityText) {
  Fixture f;
  // The digest of {"design_scope":{"project":"p"},"identity":{"a":1},"namespace":
  // "sch.compiled_schematic_graph.a0","object_type":"sch.page_occurrence"}, 133 bytes.
  EXPECT_EQ(f.allocate(StableIdentityKind::PageOccurrence, "sch.page_occurrence", R"({"a":1})").value(),
            "019fd985-0000-70ac-97ac-cb3f21720874");
  // The charge is the length of the whole canonical text, not of the identity object: 43 bytes up
  // to the object, 7 for {"a":1} and 83 after it make 133.
  EXPECT_EQ(f.budget.used, 133u);
  EXPECT_EQ(f.registry.count(StableIdentityKind::PageOccurrence), 1u);
}

TEST(StableIdentity, EveryIdentityHasTheFixedPrefixAndVariant) {
  Fixture f;
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    const std::string id =
        f.allocate(StableIdentityKind::TerminalOccurrence, "sch.terminal_occurrence", "{\"n\":" + std::to_string(i) + "}")
            .value();
    ASSERT_EQ(id.size(), 36u);
    EXPECT_TRUE(id.starts_with("019fd985-0000-7")) << id;
    // Index 19 is the first digit of the fourth group (8+1+4+1+4+1 characters stand before it).
    // The UUID variant fixes its top two bits to 10, which leaves 8, 9, a or b.
    EXPECT_NE(std::string("89ab").find(id[19]), std::string::npos) << id;
    EXPECT_EQ(id, [&] { std::string lower = id; for (char& c : lower) c = static_cast<char>(std::tolower(c)); return lower; }());
    seen.insert(id);
  }
  // The identities share their first 15 characters, so the set's size shows that the remaining
  // digits tell the 200 objects apart.
  EXPECT_EQ(seen.size(), 200u);
}

TEST(StableIdentity, EveryIdentityHandedOutIsRefusedAgainAfterTheRegistryGrew) {
  Fixture f;
  // More than one block of 2048 kept digests: positions 0 to 2047 fill the first block and 2048 to
  // 2999 go to the second, so the refusals below must find digests in both, after the lookup slots
  // have grown.
  constexpr int kCount = 3000;
  for (int i = 0; i < kCount; ++i) {
    ASSERT_TRUE(f.allocate(StableIdentityKind::TerminalOccurrence, "sch.terminal_occurrence",
                           "{\"n\":" + std::to_string(i) + "}"));
  }
  const auto budget = f.budget.used;
  for (int i = 0; i < kCount; ++i) {
    // The added spaces vanish in parsing, so this is the same object and must meet the digest from
    // the first loop.
    const auto again = f.allocate(StableIdentityKind::TerminalOccurrence, "sch.terminal_occurrence",
                                  "{ \"n\" : " + std::to_string(i) + " }");
    ASSERT_FALSE(again.has_value()) << i;
    EXPECT_NE(again.error().structured().find("duplicate stable schematic identity address"), std::string::npos) << i;
  }
  EXPECT_EQ(f.budget.used, budget);
  EXPECT_EQ(f.registry.count(StableIdentityKind::TerminalOccurrence), static_cast<std::uint64_t>(kCount));
}

TEST(StableIdentity, RefusesASecondAllocationAndChangesNothing) {
  Fixture f;
  ASSERT_TRUE(f.allocate(StableIdentityKind::ComponentOccurrence, "sch.component_occurrence", R"({"u":"U1"})"));
  const auto budget = f.budget.used;
  // The spaces around the type are trimmed before digesting. Without that, this would be a
  // different text and would be given a new identity instead of a refusal.
  const auto again = f.allocate(StableIdentityKind::ComponentOccurrence, " sch.component_occurrence ", R"({"u":"U1"})");
  ASSERT_FALSE(again.has_value());
  EXPECT_EQ(again.error().structured(),
            R"(Contract { schema: "sch.compiled_schematic_graph.a0", reason: "duplicate stable schematic identity address" })");
  EXPECT_EQ(f.budget.used, budget);
  EXPECT_EQ(f.registry.count(StableIdentityKind::ComponentOccurrence), 1u);
}

TEST(StableIdentity, TypesAndScopesSeparateIdentities) {
  Fixture a;
  Fixture b(R"({"project":"q"})");
  const auto first = a.allocate(StableIdentityKind::UnitDefinition, "sch.unit_definition", R"({"x":1})").value();
  EXPECT_NE(first, a.allocate(StableIdentityKind::UnitOccurrence, "sch.unit_occurrence", R"({"x":1})").value());
  EXPECT_NE(first, b.allocate(StableIdentityKind::UnitDefinition, "sch.unit_definition", R"({"x":1})").value());
  // A third registry is needed because the first would refuse the repeated object. It also shows
  // that an identity depends on scope, type and object, not on which registry gave it.
  Fixture c;
  EXPECT_EQ(first, c.allocate(StableIdentityKind::UnitDefinition, "\tsch.unit_definition ", R"({"x":1})").value());
}

// One registry that meets several object types in turn, each written differently (one needs an
// escape), hands out the identity and charge a registry of that type alone would.
TEST(StableIdentity, TypesMetInTurnGiveTheIdentitiesOfEachAlone) {
  struct Case {
    StableIdentityKind kind;
    const char* type;
    const char* identity;
  };
  // The order matters. A kind remembers the type of its last allocation, so PageOccurrence going
  // from sch.p to sch.q and back must drop that shortcut twice, and " sch.unit_definition" differs
  // from the remembered trimmed text although it means the same type.
  const Case cases[] = {{StableIdentityKind::UnitDefinition, "sch.unit_definition", R"({"x":1})"},
                        {StableIdentityKind::TerminalOccurrence, "sch.terminal_\"quoted\"", R"({"x":2})"},
                        {StableIdentityKind::UnitDefinition, " sch.unit_definition", R"({"x":3})"},
                        {StableIdentityKind::PageOccurrence, "sch.p", R"({"x":4})"},
                        {StableIdentityKind::TerminalOccurrence, "sch.terminal_\"quoted\"", R"({"x":5})"},
                        {StableIdentityKind::PageOccurrence, "sch.q", R"({"x":6})"},
                        {StableIdentityKind::PageOccurrence, "sch.p", R"({"x":7})"}};
  Fixture shared;
  for (const Case& c : cases) {
    Fixture alone;
    const auto before = shared.budget.used;
    EXPECT_EQ(shared.allocate(c.kind, c.type, c.identity).value(), alone.allocate(c.kind, c.type, c.identity).value())
        << c.type << " " << c.identity;
    // The lone registry starts from zero, so its total is the charge of this one text. The shared
    // total has to be taken as a difference.
    EXPECT_EQ(shared.budget.used - before, alone.budget.used) << c.type << " " << c.identity;
  }
}

TEST(StableIdentity, RefusesBadTypesAndIdentities) {
  Fixture f;
  const std::string contract =
      R"(Contract { schema: "sch.compiled_schematic_graph.a0", reason: "identity requires a sch.* object type and nonempty identity object" })";
  // The pairs cover both halves of the rule: an upper-case prefix, a type that trims to "sch"
  // without its dot, an empty object, an array and a string. One message serves them all.
  for (const auto& [type, identity] : std::initializer_list<std::pair<const char*, const char*>>{
           {"SCH.unit", R"({"x":1})"}, {" sch ", R"({"x":1})"}, {"sch.x", "{}"}, {"sch.x", "[1]"}, {"sch.x", "\"a\""}}) {
    EXPECT_EQ(f.allocate(StableIdentityKind::UnitDefinition, type, identity).error().structured(), contract) << type;
  }
}

TEST(StableIdentity, CountsEachKindAgainstItsOwnLimit) {
  project::DesignLimits limits;
  limits.components = 2;
  Fixture f(R"({"p":1})", limits);
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(f.allocate(StableIdentityKind::ComponentOccurrence, "sch.component_occurrence", "{\"i\":" + std::to_string(i) + "}"));
  }
  EXPECT_EQ(f.allocate(StableIdentityKind::ComponentOccurrence, "sch.component_occurrence", R"({"i":9})").error().structured(),
            R"(LimitExceeded { phase: "graph_identity", resource: "components", actual: 3, limit: 2, source_identity: None })");
  // These two kinds are also held to the components limit, but by their own counts: four
  // allocations succeed here under a limit of 2, since no single kind goes past it.
  EXPECT_TRUE(f.allocate(StableIdentityKind::UnitDefinition, "sch.unit_definition", R"({"i":9})"));
  EXPECT_TRUE(f.allocate(StableIdentityKind::UnitOccurrence, "sch.unit_occurrence", R"({"i":9})"));
}

TEST(StableIdentity, HoldsDepthLengthAndBudget) {
  project::DesignLimits limits;
  limits.json_recursion_depth = 3;
  Fixture deep(R"({"p":1})", limits);
  // The identity object stands at depth 1: an array in it at 2, a number in that array at 3.
  EXPECT_TRUE(deep.allocate(StableIdentityKind::UnitDefinition, "sch.u", R"({"a":[1]})"));
  // The inner array stands at 3 and its number at 4, one past the limit.
  EXPECT_EQ(deep.allocate(StableIdentityKind::UnitDefinition, "sch.u", R"({"a":[[1]]})").error().structured(),
            R"(LimitExceeded { phase: "graph_identity", resource: "json_recursion_depth", actual: 4, limit: 3, source_identity: None })");

  Fixture budgeted;
  // One byte under the 133 that this text needs. The running total and the length of a single text
  // are separate ceilings, so the same text is tried against each and the error names a different
  // resource.
  budgeted.budget.rule.limit = 132;
  EXPECT_EQ(budgeted.allocate(StableIdentityKind::PageOccurrence, "sch.page_occurrence", R"({"a":1})").error().structured(),
            R"(LimitExceeded { phase: "graph_identity", resource: "total_generated_string_bytes", actual: 133, limit: 132, source_identity: None })");
  limits = {};
  limits.generated_string_bytes = 132;
  Fixture short_texts(R"({"project":"p"})", limits);
  EXPECT_EQ(short_texts.allocate(StableIdentityKind::PageOccurrence, "sch.page_occurrence", R"({"a":1})").error().structured(),
            R"(LimitExceeded { phase: "graph_identity", resource: "generated_string_bytes", actual: 133, limit: 132, source_identity: None })");
}

// Texts of one kind that begin alike, or alike up to some byte near the end of the first block
// they fill, or that are shorter than that block, met in turn by one registry on both roads,
// give the identities a registry meeting each alone gives.
TEST(StableIdentity, TextsBeginningAlikeGiveTheIdentitiesOfEachAlone) {
  // Long enough to run past the end of the prefix's last block. Under the first scope the prefix
  // is 43 bytes, leaving 21 in its block. The text's opening {"k":" takes 6 of them, so a changed
  // letter at index 0 to 14 falls in that block and a later one falls beyond it.
  const std::string same(100, 'a');
  std::vector<std::string> texts;
  for (std::size_t differs = 0; differs <= same.size(); differs += 3) {
    // One position moves forward from the start and the other back from the end: for differs = 30
    // they are 30 and 84.
    for (const std::size_t at : {differs, same.size() - 1 - differs / 2}) {
      std::string text = same;
      if (at < text.size()) text[at] = 'b';
      // The first text stops right after the changed letter and the second keeps the full length,
      // so both an early end and a differing byte are met. The running number in "n" keeps the
      // objects distinct; a repeat would be refused as a duplicate.
      texts.push_back(R"({"k":")" + text.substr(0, at + 1) + R"(","n":")" + std::to_string(texts.size()) + R"("})");
      texts.push_back(R"({"k":")" + text + R"(","n":")" + std::to_string(texts.size()) + R"("})");
    }
    // About nine bytes, too short to fill the 21 left under the first scope, so no complete block
    // exists to start from.
    texts.push_back(R"({"n":")" + std::to_string(texts.size()) + R"("})");
  }
  for (const std::string_view scope : {R"({"project":"p"})", R"({"project":"a longer project name"})"}) {
    Fixture shared(scope);
    for (std::size_t t = 0; t < texts.size(); ++t) {
      Fixture alone(scope);
      const auto expected = alone.allocate(StableIdentityKind::LocalNetOccurrence, "sch.local_net_occurrence", texts[t]);
      // Even texts go in as values and odd ones as written text, so both roads use and replace the
      // same kept states. The texts are already canonical, as allocate_written requires, and their
      // strings stand at depth 2.
      const auto met = t % 2 == 0
                           ? shared.allocate(StableIdentityKind::LocalNetOccurrence, "sch.local_net_occurrence", texts[t])
                           : text_of(shared.registry.allocate_written(StableIdentityKind::LocalNetOccurrence,
                                                                      "sch.local_net_occurrence", texts[t], 2,
                                                                      shared.budget));
      EXPECT_EQ(met.value(), expected.value()) << scope << " " << texts[t];
    }
  }
}

// Each text, met in turn by one registry, gets the identity a registry meeting it alone gives,
// under two scopes: the prefix before the identity text leaves 21 and 60 bytes of its last block.
void expect_in_turn_as_alone(StableIdentityKind kind, std::string_view type, const std::vector<std::string>& texts) {
  for (const std::string_view scope : {R"({"project":"p"})", R"({"project":"abcdefghijklmnopqrstuvwxyz"})"}) {
    Fixture shared(scope);
    for (const std::string& text : texts) {
      // A new registry for each text gives the reference answer, since it has no earlier beginning
      // to start from.
      Fixture alone(scope);
      EXPECT_EQ(shared.allocate(kind, type, text).value(), alone.allocate(kind, type, text).value())
          << scope << " " << text;
    }
  }
}

// Texts of one kind that begin in more ways than a registry keeps the beginnings of, met again
// and again in turn, give the identities a registry meeting each alone gives. The texts differ
// at a byte at, just before or just after the end of the first block they fill.
TEST(StableIdentity, TextsBeginningInManyWaysInTurnGiveTheIdentitiesOfEachAlone) {
  std::vector<std::string> texts;
  for (int round = 0; round < 3; ++round) {
    // The differing byte stands at offset 2 + alike in the text, after {" and the k's. Offsets 20
    // and 21 lie on either side of the block end when 21 bytes are left, and 59 and 60 do so when
    // 60 are left.
    for (const std::size_t alike : {0u, 18u, 19u, 57u, 58u}) {
      // Four beginnings are kept per kind, so 5 and 7 ways force replacements while 1 and 2 fit.
      for (const std::size_t ways : {1u, 2u, 5u, 7u}) {
        for (std::size_t way = 0; way < ways; ++way) {
          texts.push_back(R"({")" + std::string(alike, 'k') + static_cast<char>('a' + way) + R"(":")" +
                          std::to_string(texts.size()) + R"("})");
        }
      }
    }
  }
  expect_in_turn_as_alone(StableIdentityKind::GraphicalArtifactLink, "sch.graphical_artifact_link", texts);
}

// Texts of one kind that share several whole blocks with the texts met before them, then differ
// in a byte anywhere in a later block or end in it, met in turn (a second round meeting the
// beginnings its first round left), give the identities a registry meeting each alone gives.
TEST(StableIdentity, TextsSharingSeveralBlocksInTurnGiveTheIdentitiesOfEachAlone) {
  const std::string same(300, 'a');
  std::vector<std::string> texts;
  // The number in "n" makes the otherwise equal long texts different objects, so the registry does
  // not refuse them.
  const auto add = [&](const std::string& text) {
    texts.push_back(R"({"k":")" + text + R"(","n":")" + std::to_string(texts.size()) + R"("})");
  };
  for (const char changed : {'b', 'c'}) {
    for (std::size_t at = 0; at < same.size(); at += 5) {
      std::string text = same;
      text[at] = changed;
      add(text);
      // Ends at the point where the text before it changed, so the closing bytes begin at varying
      // places within a block. The full text after it brings the unchanged beginning back.
      add(same.substr(0, at));
      add(same);
    }
  }
  expect_in_turn_as_alone(StableIdentityKind::TerminalOccurrence, "sch.terminal_occurrence", texts);
}

TEST(StableIdentity, AWrittenTextAllocatesAsItsValue) {
  // Each identity is offered twice, as a value and as its canonical text, to registries under
  // the same limits: the same id or refusal, the same charge and count, every time. The second
  // offer of each meets the identity handed out already.
  struct Case {
    // Parsed for the value road; the written road is given the canonical rendering of the same
    // value, not this literal.
    const char* identity;
    std::uint64_t depth;  // of its deepest value, the object itself at 1
  };
  const Case cases[] = {
      {R"({"a":1})", 2},
      {R"({"b":[],"a":"x"})", 2},
      {R"({"owner_refs":["P1","P2"],"source_identity":{"sch.source_key.source_uuid":"U1"}})", 3},
      {R"({"owner_refs":[],"source_identity":{"k":"line\nbreak \"q\" \u00e9 \ud83d\ude00 \u001f"}})", 3},
  };
  // Folds success and refusal into one string, so a single comparison covers both. The "error: "
  // mark keeps a refusal from passing for an identity.
  const auto outcome = [](const DesignResult<core::Uuid>& uuid) {
    const auto id = text_of(uuid);
    return id ? *id : "error: " + id.error().structured();
  };
  for (const Case& c : cases) {
    const core::JsonValue value = parse_identity_json(c.identity);
    const std::string text = render_canonical_json(value, {}).value();
    Fixture probe;
    ASSERT_TRUE(probe.allocate(StableIdentityKind::UnitDefinition, "sch.unit_definition", c.identity));
    // The probe's charge is the full text length under default limits, which sets how far the
    // ceilings below must run to cross from refusal to success.
    const std::uint64_t length = probe.budget.used;
    struct Limits {
      project::DesignLimits design;
      std::uint64_t total = 8589934592;
      std::string where;
    };
    std::vector<Limits> all;
    // Runs from zero to just past the length, so the exact turning point is tested. For {"a":1}
    // the length is 133, giving 136 ceilings with three limit sets each.
    for (std::uint64_t ceiling = 0; ceiling <= length + 2; ++ceiling) {
      for (std::uint64_t project::DesignLimits::*field :
           {&project::DesignLimits::generated_string_bytes, &project::DesignLimits::json_output_bytes}) {
        Limits limits;
        limits.design.*field = ceiling;
        limits.where = "text ceiling " + std::to_string(ceiling);
        all.push_back(limits);
      }
      Limits total;
      // The running total's ceiling belongs to the fixture's budget rather than to DesignLimits,
      // so it is kept apart here and set after the fixtures are built.
      total.total = ceiling;
      total.where = "total " + std::to_string(ceiling);
      all.push_back(total);
    }
    for (const std::uint64_t depth : {0, 1, 2, 3, 4}) {
      Limits limits;
      limits.design.json_recursion_depth = depth;
      limits.where = "depth " + std::to_string(depth);
      all.push_back(limits);
    }
    // With 0 the first offer is already refused. With 1 the second offer is both over the count
    // and a duplicate, so equal outcomes also show that the two roads check in the same order.
    for (const std::uint64_t count : {0, 1}) {
      Limits limits;
      limits.design.components = count;
      limits.where = "count " + std::to_string(count);
      all.push_back(limits);
    }
    for (const Limits& limits : all) {
      Fixture by_value(R"({"project":"p"})", limits.design);
      Fixture written(R"({"project":"p"})", limits.design);
      by_value.budget.rule.limit = limits.total;
      written.budget.rule.limit = limits.total;
      // The second offer repeats the object: a duplicate if the first succeeded, otherwise another
      // refusal that must leave the same state on both roads.
      for (int offer = 0; offer < 2; ++offer) {
        const std::string where = std::string(c.identity) + " at " + limits.where + ", offer " + std::to_string(offer);
        EXPECT_EQ(outcome(written.registry.allocate_written(StableIdentityKind::UnitDefinition, "sch.unit_definition",
                                                            text, c.depth, written.budget)),
                  outcome(by_value.registry.allocate(StableIdentityKind::UnitDefinition, "sch.unit_definition", value,
                                                     by_value.budget)))
            << where;
        // Compared after refusals too, so a road that charged before failing would show here.
        EXPECT_EQ(written.budget.used, by_value.budget.used) << where;
        EXPECT_EQ(written.registry.count(StableIdentityKind::UnitDefinition),
                  by_value.registry.count(StableIdentityKind::UnitDefinition))
            << where;
      }
    }
  }
  Fixture f;
  // The written road must refuse what is not a nonempty object, the empty text included, with the
  // same message as the value road.
  for (const char* text : {"{}", "", "[1]", "\"a\""}) {
    EXPECT_EQ(outcome(f.registry.allocate_written(StableIdentityKind::UnitDefinition, "sch.unit_definition", text, 1,
                                                  f.budget)),
              R"(error: Contract { schema: "sch.compiled_schematic_graph.a0", reason: "identity requires a sch.* object type and nonempty identity object" })")
        << text;
  }
}

}  // namespace
}  // namespace norvex::design::internal::identity
