/*
 * Tests the building, writing and checking of paint bindings on one small drawing made from real
 * raw sources. A shared fixture reads a sheet in memory, draws a group per source, renders the
 * drawing to JSON, hashes that text and builds the bindings from it. The tests then alter a copy
 * of one of these parts and expect a particular refusal, so a message that changes means a
 * different check fired. The order of the fixture's groups matters, because the tests address
 * bindings by index.
 */
#include "prepared_graphics/checker.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/sha256.hpp"
#include "prepared_graphics/paint_json.hpp"
#include "sch/schdoc/schdoc_test_support.hpp"

namespace norvex::prepared_graphics {
namespace {

namespace jo = design::internal::json_output;
using schematic::paint_ir::BeginGroup;
using schematic::paint_ir::EndGroup;
using schematic::paint_ir::PaintCommand;
using schematic::paint_ir::PaintGroupKind;
using schematic::paint_ir::PaintIrDocument;
using schematic::paint_ir::PaintSource;
using schematic::paint_ir::SharedPaintSource;

constexpr std::string_view kCheckedPath = "/p/Sheet.SchDoc";

// The raw sources of a sheet (its record has no UniqueID) holding one rectangle with a UniqueID
// and one line without.
RawSourceMap two_sources() {
  // The sheet record counts as a source too, so the map ends up with three entries rather than
  // two.
  const auto document = sch::schdoc::testing::read_schdoc(
      {{"FileHeader", sch::schdoc::testing::warehouse({std::string(sch::schdoc::testing::kSheet),
                                                       "|RECORD=14|UniqueID=RECT", "|RECORD=13"})}});
  return collect_raw_schematic_sources(document, kCheckedPath, {}).value();
}

// Finds the one record that is located by a persisted unique id, here the rectangle. The result
// refers into the map passed in, so that map must stay alive as long as the entry is used.
// Throwing on a miss keeps a broken fixture from being mistaken for a failed check.
const RawSourceMap::value_type& persisted_of(const RawSourceMap& sources) {
  for (const auto& entry : sources) {
    if (std::holds_alternative<jo::PersistedUidLocator>(entry.second.source_key.locator)) return entry;
  }
  throw std::logic_error("no persisted source");
}

// Builds the claim that a drawn group would make for a raw source, copying the map key and the
// locator so that the claim resolves back to the same record. A test that needs a wrong claim has
// to change the result.
PaintSource claim_for(const RawSourceMap::value_type& entry) {
  PaintSource source;
  source.source_key = entry.first;
  std::visit(
      [&](const auto& l) {
        source.locator = l;
        source.record_kind = l.record_kind;
        // Not every locator type has a unique id. The compile-time test lets one lambda serve them
        // all and leaves the field unset where there is none.
        if constexpr (requires { l.unique_id; }) source.unique_id = l.unique_id;
      },
      entry.second.source_key.locator);
  return source;
}

// Fills in just what the bindings depend on: the id, the role and the source. Leaving out the
// source makes a source-less group, whose expected status then follows from its role.
PaintCommand group(std::string id, PaintGroupKind role, SharedPaintSource source = std::nullopt) {
  return PaintCommand{BeginGroup{std::move(id), "g", role, {}, std::nullopt, std::move(source)}, {}};
}
PaintCommand end(std::string id) { return PaintCommand{EndGroup{std::move(id)}, {}}; }

// A root group around one sourced group per raw source and one source-less derived group.
PaintIrDocument drawing_of(const RawSourceMap& sources) {
  // With three sources the groups begin in the order root, s0, s1, s2, derived. That gives the
  // bindings indexes 0 to 4, which the tests below rely on: 0 and 4 have no source, 1 to 3 have
  // one.
  PaintIrDocument document;
  document.commands.push_back(group("root", PaintGroupKind::Root));
  int n = 0;
  for (const auto& entry : sources) {
    const std::string id = "s" + std::to_string(n++);
    document.commands.push_back(group(id, PaintGroupKind::Source, claim_for(entry)));
    document.commands.push_back(end(id));
  }
  document.commands.push_back(group("derived", PaintGroupKind::DerivedSource));
  document.commands.push_back(end("derived"));
  document.commands.push_back(end("root"));
  return document;
}

// The last member, the page member, is left empty. One case below sets it to show that an extra
// member alone is a scope mismatch.
const jo::PaintBindingScope kScope{{"A", "B"}, std::string(kCheckedPath), "PD1", std::nullopt};

// The members initialize one another in the order they are declared: sources, drawing, text,
// digest, bindings. Moving one above a member it uses would read that member before it is
// constructed. The calls to value() throw if a step fails, so a test does not go on with a
// half-made fixture.
struct Drawn {
  RawSourceMap sources = two_sources();
  PaintIrDocument document = drawing_of(sources);
  std::string json = render_schematic_paint_ir_json(document, {}).value();
  std::string digest = core::sha256_hex(json);
  jo::PaintBindingsC0 bindings =
      build_paint_bindings(document.commands, digest, kScope, sources, 1000, 1000).value();

  // Keeps the drawing, digest, scope and sources fixed, so that a different verdict can come just
  // from the bindings or the link limit passed in.
  std::string check(const jo::PaintBindingsC0& b, std::uint64_t links = 1000) const {
    auto result = check_paint_bindings(document.commands, digest, b, kScope, sources, links);
    return result ? "ok" : result.error().message();
  }
};

TEST(PaintBindings, EveryGroupIsBoundByItsRoleAndSource) {
  const Drawn drawn;
  ASSERT_EQ(drawn.sources.size(), 3u);
  // Five groups were begun, and the closing commands add no bindings of their own.
  ASSERT_EQ(drawn.bindings.bindings.size(), 5u);
  using S = jo::SourceBindingStatus;
  // The root does not claim a source and is not applicable, whereas the derived group at index 4
  // claims one that it lacks and is unresolved.
  EXPECT_EQ(drawn.bindings.bindings[0].source_binding_status, S::NotApplicable);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(drawn.bindings.bindings[i].source_binding_status, S::Exact);
    ASSERT_EQ(drawn.bindings.bindings[i].source_keys.size(), 1u);
    EXPECT_TRUE(drawn.bindings.bindings[i].issues.empty());
  }
  EXPECT_EQ(drawn.bindings.bindings[4].source_binding_status, S::Unresolved);
  EXPECT_EQ(drawn.bindings.paint_sha256, core::sha256_hex(drawn.json));
  const auto positions = check_paint_bindings(drawn.document.commands, drawn.digest, drawn.bindings, kScope,
                                              drawn.sources, 1000);
  ASSERT_TRUE(positions) << positions.error().message();
  // The two source-less bindings are left out of the positions, so just the three exact ones
  // appear, under the same key text as in the raw sources.
  ASSERT_EQ(positions->size(), 3u);
  for (const auto& [key, list] : *positions) EXPECT_TRUE(drawn.sources.contains(key));
}

TEST(PaintBindings, TheWrittenDocumentsKeepTheirMemberOrder) {
  const Drawn drawn;
  jo::PaintBindingsC0 small = drawn.bindings;
  // Keeps the two source-less bindings, whose JSON holds no locator, so the whole expected text
  // can be spelled out. The empty page member does not appear in it, and the unresolved binding
  // carries a reason.
  small.bindings = {small.bindings[0], small.bindings[4]};
  const std::string json = render_paint_bindings_c0_json(small, {}).value();
  EXPECT_EQ(json, R"({"schema":"norvex_tembly.paint_bindings.c0","paint_sha256":")" + drawn.bindings.paint_sha256 +
                      R"(","scope":{"instance_path":["A","B"],"document_path":"/p/Sheet.SchDoc","page_ref":"PD1"},)"
                      R"("bindings":[{"occurrence_id":"root","source_binding_status":"not_applicable","source_keys":[],"issues":[]},)"
                      R"({"occurrence_id":"derived","source_binding_status":"unresolved","source_keys":[],"issues":[)"
                      R"({"reason":"Drawing occurrence has no supported exact retained source locator"}]}],"issues":[]})");
  EXPECT_TRUE(drawn.json.starts_with(
      R"({"schema":"urn:norvex-tembly:schema:sch-paint-ir:a0","source_kind":"schdoc","profile":"onscreen",)"))
      << drawn.json.substr(0, 100);
  std::vector<std::string> members;
  for (const char* name : {"\"realization\":\"canonical_storage_snapshot\"", "\"coordinate_space\":{\"unit\":\"mil\"",
                           "\"viewport_mil\":null", "\"geometry_bounds_mil\":null", "\"commands\":[",
                           "\"resources\":[]", "\"extensions\":{}}"}) {
    members.push_back(name);
  }
  std::size_t at = 0;
  for (const auto& member : members) {
    // The search starts where the previous member was found, so a member written earlier than its
    // predecessor is not found and fails the test.
    const auto found = drawn.json.find(member, at);
    ASSERT_NE(found, std::string::npos) << member;
    at = found;
  }
  // The last member must also end the text, which rules out anything written after it.
  EXPECT_EQ(at + std::string_view("\"extensions\":{}}").size(), drawn.json.size());
}

TEST(PaintBindings, WritersStopAtTheOutputLimit) {
  const Drawn drawn;
  design::internal::project::ContractLimits limits;
  // The limit is inclusive: a text of exactly this many bytes passes, and one byte less refuses
  // it.
  limits.max_output_bytes = drawn.json.size();
  EXPECT_TRUE(render_schematic_paint_ir_json(drawn.document, limits));
  limits.max_output_bytes -= 1;
  EXPECT_EQ(render_schematic_paint_ir_json(drawn.document, limits).error().message(),
            "output_too_large at <root>: JSON byte limit exceeded");
  limits.max_output_bytes = 10;
  EXPECT_EQ(render_paint_bindings_c0_json(drawn.bindings, limits).error().message(),
            "output_too_large at <root>: JSON byte limit exceeded");
  // The read-back runs under the same limits.
  limits = {};
  // The digest alone has 64 characters, more than the 40 allowed, so the refusal comes from the
  // string limit and not from the output size.
  limits.max_string_bytes = 40;
  const auto refused = render_paint_bindings_c0_json(drawn.bindings, limits);
  ASSERT_FALSE(refused);
  EXPECT_TRUE(std::holds_alternative<SchematicGraphicsError::Framing>(refused.error().kind)) << refused.error().message();
}

TEST(PaintBindings, BuildingRefusesBadOccurrencesAndTooManyGroups) {
  const Drawn drawn;
  // Always passes the fixture's digest, even for an altered drawing. Building is expected to judge
  // the groups and the limits here, not whether the digest fits.
  const auto built = [&](const PaintIrDocument& d, std::uint64_t links, std::uint64_t text) {
    auto result = build_paint_bindings(d.commands, drawn.digest, kScope, drawn.sources, links, text);
    return result ? std::string("ok") : result.error().message();
  };
  // Building counts source-less groups as well, so five groups need a limit of 5. The check counts
  // exact bindings alone and would need just 3 for the same drawing.
  EXPECT_EQ(built(drawn.document, 5, 1000), "ok");
  EXPECT_EQ(built(drawn.document, 4, 1000), "collection_limit at /graphics: graphics relationships exceed limit");
  EXPECT_EQ(built(drawn.document, 5, 7), "ok");  // "derived" is the longest id
  EXPECT_EQ(built(drawn.document, 5, 6), "string_limit at /graphics: graphics text exceeds limit");
  PaintIrDocument twice = drawn.document;
  // The repeated id comes after the root was closed and under another role, and is still refused:
  // ids must be unique across the whole drawing.
  twice.commands.push_back(group("s0", PaintGroupKind::Synthetic));
  EXPECT_EQ(built(twice, 1000, 1000), "duplicate or empty paint occurrence ID");
  PaintIrDocument empty = drawn.document;
  empty.commands.push_back(group("", PaintGroupKind::Synthetic));
  EXPECT_EQ(built(empty, 1000, 1000), "duplicate or empty paint occurrence ID");
}

TEST(PaintBindings, TheCheckRefusesWhatTheDrawingDoesNotProve) {
  const Drawn drawn;
  EXPECT_EQ(drawn.check(drawn.bindings), "ok");
  struct Case {
    const char* name;
    jo::PaintBindingsC0 bindings;
    const char* error;
  };
  std::vector<Case> cases;
  // Changes a fresh copy for each case, so the cases cannot influence one another and each differs
  // from the good bindings in one respect.
  const auto with = [&](const char* name, const char* error, auto&& change) {
    jo::PaintBindingsC0 b = drawn.bindings;
    change(b);
    cases.push_back(Case{name, std::move(b), error});
  };
  with("another page member", "paint bindings scope or exact artifact digest mismatch",
       [](auto& b) { b.scope.page_member = "m"; });
  with("no page", "paint bindings scope or exact artifact digest mismatch", [](auto& b) { b.scope.page_ref.reset(); });
  // Caught by the count, 4 against 5, before any single binding is looked at.
  with("one missing", "paint bindings do not cover every actual occurrence", [](auto& b) { b.bindings.pop_back(); });
  // Overwriting a binding keeps the count at 5, so it is the repeated id that must be noticed. The
  // foreign id below works the same way.
  with("bound twice", "duplicate paint binding occurrence", [](auto& b) { b.bindings[4] = b.bindings[1]; });
  with("foreign", "foreign paint binding occurrence", [](auto& b) { b.bindings[4].occurrence_id = "elsewhere"; });
  // The derived role claims a source, so calling it not applicable would hide that the source is
  // missing.
  with("derived not applicable", "source-less paint binding has invented source authority",
       [](auto& b) { b.bindings[4].source_binding_status = jo::SourceBindingStatus::NotApplicable; });
  with("root with a key", "source-less paint binding has invented source authority",
       [&](auto& b) { b.bindings[0].source_keys = b.bindings[1].source_keys; });
  with("partial", "paint binding contradicts its exact retained locator",
       [](auto& b) { b.bindings[1].source_binding_status = jo::SourceBindingStatus::Partial; });
  // Both keys are the right one, yet an exact binding must have a single key.
  with("two keys", "paint binding contradicts its exact retained locator",
       [](auto& b) { b.bindings[1].source_keys.push_back(b.bindings[1].source_keys[0]); });
  // The borrowed key belongs to a real record in the same sources. It is refused because the group
  // in the drawing names a different one.
  with("another record's key", "paint binding contradicts its exact retained locator",
       [](auto& b) { b.bindings[1].source_keys = b.bindings[2].source_keys; });
  for (const Case& c : cases) EXPECT_EQ(drawn.check(c.bindings), c.error) << c.name;
  // The same verdicts where the check takes the proofs the building made; proofs of these raw
  // sources are not taken for others.
  PaintSourceProofs proofs(drawn.sources);
  // Building fills the proofs and the check then reuses them. Running the cases again shows that
  // this shortcut does not weaken a verdict.
  ASSERT_TRUE(build_paint_bindings(drawn.document.commands, drawn.digest, kScope, drawn.sources, 1000, 1000, &proofs));
  const auto checked = [&](const jo::PaintBindingsC0& b, const RawSourceMap& sources) {
    auto result = check_paint_bindings(drawn.document.commands, drawn.digest, b, kScope, sources, 1000, &proofs);
    return result ? std::string("ok") : result.error().message();
  };
  EXPECT_EQ(checked(drawn.bindings, drawn.sources), "ok");
  for (const Case& c : cases) EXPECT_EQ(checked(c.bindings, drawn.sources), c.error) << c.name;
  // The proofs were made for the fixture's sources, so with an empty map they must not vouch for a
  // record the map does not hold.
  EXPECT_EQ(checked(drawn.bindings, RawSourceMap{}), "paint source locator is not retained raw source evidence");

  // One changed byte of the drawing's text breaks the digest.
  std::string changed = drawn.json;
  // Replaces the second of the two closing braces from the end. The commands themselves are
  // unchanged, so the digest is the sole difference.
  changed[changed.size() - 2] = ' ';
  EXPECT_EQ(check_paint_bindings(drawn.document.commands, core::sha256_hex(changed), drawn.bindings, kScope,
                                 drawn.sources, 1000)
                .error()
                .message(),
            "paint bindings scope or exact artifact digest mismatch");
  // Two groups with one occurrence id in the drawing itself.
  PaintIrDocument doubled = drawn.document;
  // The commands are indexed before the counts are compared, so the repeated root is reported as
  // such. The digest passed in is still the fixture's, which lets the call get past the first
  // comparison.
  doubled.commands.push_back(group("root", PaintGroupKind::Root));
  EXPECT_EQ(check_paint_bindings(doubled.commands, drawn.digest, drawn.bindings, kScope, drawn.sources, 1000)
                .error()
                .message(),
            "duplicate actual paint occurrence");
}

TEST(PaintBindings, TheCheckCountsExactBindingsAgainstTheLimit) {
  const RawSourceMap sources = two_sources();
  const auto& persisted = persisted_of(sources);
  // Five groups naming one record: each is one relationship, listed in order under its key.
  PaintIrDocument document;
  // The groups are never closed, which does not matter here, as the check reads just the commands
  // that begin a group.
  for (int i = 0; i < 5; ++i) document.commands.push_back(group("g" + std::to_string(i), PaintGroupKind::Source, claim_for(persisted)));
  const std::string digest = core::sha256_hex(render_schematic_paint_ir_json(document, {}).value());
  const auto bindings = build_paint_bindings(document.commands, digest, kScope, sources, 1000, 1000).value();
  const auto passed = check_paint_bindings(document.commands, digest, bindings, kScope, sources, 5);
  ASSERT_TRUE(passed) << passed.error().message();
  // All five bindings share one key, so the result has a single list. With a limit of 4 the fifth
  // binding is the one refused.
  EXPECT_EQ(passed->at(persisted.first), (std::vector<std::uint64_t>{0, 1, 2, 3, 4}));
  EXPECT_EQ(check_paint_bindings(document.commands, digest, bindings, kScope, sources, 4).error().message(),
            "collection_limit at /graphics: graphics relationships exceed limit");
}

TEST(PaintBindings, ADrawingWithoutGroupsBindsNothing) {
  const RawSourceMap sources = two_sources();
  const PaintIrDocument document;
  const std::string digest = core::sha256_hex(render_schematic_paint_ir_json(document, {}).value());
  const auto bindings = build_paint_bindings(document.commands, digest, kScope, sources, 1000, 1000).value();
  EXPECT_TRUE(bindings.bindings.empty());
  EXPECT_EQ(bindings.paint_sha256.size(), 64u);
  // A limit of 0 passes, because the limit is compared only when an exact binding has been
  // counted.
  EXPECT_TRUE(check_paint_bindings(document.commands, digest, bindings, kScope, sources, 0).value().empty());
}

}  // namespace
}  // namespace norvex::prepared_graphics
