/*
 * Exercises build_component_render_overrides on one hand-made sheet and a compiled page assembled
 * beside it. The Parts fixture parses the sheet and collects its raw sources; a test then adds
 * occurrences to the graph and bodies to the definition, joined by a common id, and builds the
 * page. A test controls what a body claims apart from what its record stores, so agreement,
 * contradiction and missing links can each be set up. Results are compared as a whole map or as an
 * exact error message.
 */
#include "prepared_graphics/render_overrides.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sch/schdoc/schdoc_test_support.hpp"

namespace norvex::prepared_graphics {
namespace {

namespace jo = design::internal::json_output;
using sch::schdoc::SchDocument;
using sch::schdoc::Warehouse;

constexpr std::string_view kOverridePath = "/p/Parts.SchDoc";
constexpr std::string_view kPage = "PAGE1";

// Record 1: U1 (part 0 stored, display mode 0); record 2: U2 (part 2, display mode 1); records 3
// and 4: two copies sharing the UniqueID CP; record 5: a component without UniqueID; record 6: a
// rectangle.
struct Parts {
  SchDocument document = sch::schdoc::testing::read_schdoc(
      {{"FileHeader",
        sch::schdoc::testing::warehouse(
            {std::string(sch::schdoc::testing::kSheet), "|RECORD=1|UniqueID=U1|CurrentPartId=0|PartCount=2",
             "|RECORD=1|UniqueID=U2|CurrentPartId=2|PartCount=3|DisplayMode=1", "|RECORD=1|UniqueID=CP",
             "|RECORD=1|UniqueID=CP", "|RECORD=1", "|RECORD=14|UniqueID=R"})}});
  // Built from `document`, so it must stay declared after it: members are initialized in
  // declaration order.
  RawSourceMap sources = collect_raw_schematic_sources(document, kOverridePath, {}).value();
  design::internal::compiled_graph::CompiledSchematicGraph graph;
  jo::CompilationDefinition definition;

  // body() dereferences this optional, so it has to hold a value before a test adds its first
  // body.
  Parts() { definition.schematic.emplace(); }

  // The exact source of the record at `i`: its raw source's key, or a made-up key for a record
  // with none.
  jo::ObservedSourceBinding source_of(std::size_t i) const {
    for (const auto& [key, source] : sources) {
      // Matched by handle and not by UniqueID, because records 3 and 4 share CP and the id alone
      // could not tell them apart.
      if (source.handle == document.in(Warehouse::FileHeader).handles[i]) return jo::ObservedExact{source.source_key};
    }
    return jo::ObservedExact{jo::SchematicSourceKey{std::string(kOverridePath),
                                                    jo::PersistedUidLocator{std::nullopt, jo::SchematicObjectKind::Component, "CP"}}};
  }
  // The part, mode and page are the body's own claims and are not checked here against the record,
  // which lets a test state a false one.
  void body(std::string id, std::size_t record, std::int32_t part, std::int32_t mode, std::string page = std::string(kPage)) {
    definition.schematic->bodies.push_back(jo::SchematicBody{id, std::move(page), source_of(record), {}, part, mode, {}});
  }
  // Appends without looking for an equal id, so a test can give one body several occurrences in a
  // chosen order.
  void occurrence(std::string id, std::string designator, std::string page = std::string(kPage)) {
    jo::GraphComponentOccurrence o;
    o.id = std::move(id);
    o.page_occurrence_ref = std::move(page);
    o.display_designator = std::move(designator);
    graph.component_occurrences.push_back(std::move(o));
  }
  SchematicGraphicsResult<ComponentRenderOverrides> build(std::uint64_t max_components = 100,
                                                          std::uint64_t max_string_bytes = 100) const {
    return build_component_render_overrides(definition, kPage, document, sources, &graph, max_components,
                                            max_string_bytes);
  }
  std::string failure(std::uint64_t max_components = 100, std::uint64_t max_string_bytes = 100) const {
    auto built = build(max_components, max_string_bytes);
    return built ? "ok" : built.error().message();
  }
};

TEST(ComponentRenderOverrides, EachTracedBodyShowsItsOccurrencesDesignator) {
  Parts p;
  p.occurrence("B1", "R1-stale");
  p.occurrence("B2", "C7");
  p.occurrence("B1", "R1A");  // the last occurrence of an id stands
  p.occurrence("B3", "X1");
  p.occurrence("B4", "N1");
  p.body("B1", 1, 1, 0);  // part 0 stored counts as the first part
  p.body("B2", 2, 2, 1);
  p.body("B3", 3, 1, 0);  // a copy: no handle tells it apart
  p.body("B4", 5, 1, 0);  // no UniqueID: no handle at all
  // Record 6 is a rectangle and B9 has no occurrence, either of which would end the page if this
  // body were examined.
  p.body("B9", 6, 1, 0, "OTHER");  // another page's body is not looked at
  // B5 has no occurrence either, yet the page succeeds: a body without an exact source is passed
  // over before its display facts are required.
  jo::SchematicBody untraced{"B5", std::string(kPage), jo::ObservedUnavailable{{std::string(kOverridePath), jo::SchematicObjectKind::Component, std::nullopt, "none"}}, {}, 1, 0, {}};
  p.definition.schematic->bodies.push_back(untraced);
  const auto built = p.build();
  ASSERT_TRUE(built) << built.error().message();
  EXPECT_EQ(*built, (ComponentRenderOverrides{{"U1", "R1A"}, {"U2", "C7"}}));
}

TEST(ComponentRenderOverrides, ABodyThatContradictsItsRecordEndsThePage) {
  struct Case {
    const char* name;
    void (*setup)(Parts&);
    const char* error;
  };
  // Each setup breaks one fact and keeps the others valid. Record 2 stores part 2 and display mode
  // 1, so a body claiming part 2 and mode 0 differs in the mode alone; record 1 stores part 0,
  // read as part 1, so a claim of part 2 differs in the part alone.
  const Case cases[] = {
      {"another part", [](Parts& p) { p.occurrence("B1", "R1"); p.body("B1", 1, 2, 0); },
       "prepared drawn body part, display mode or page differs from source"},
      {"another display mode", [](Parts& p) { p.occurrence("B1", "R1"); p.body("B1", 2, 2, 0); },
       "prepared drawn body part, display mode or page differs from source"},
      {"occurrence on another page", [](Parts& p) { p.occurrence("B1", "R1", "PAGE2"); p.body("B1", 1, 1, 0); },
       "prepared drawn body part, display mode or page differs from source"},
      {"no occurrence", [](Parts& p) { p.body("B1", 1, 1, 0); },
       "prepared drawn body has no compiler-owned display facts"},
      {"not a component", [](Parts& p) { p.occurrence("B1", "R1"); p.body("B1", 6, 1, 0); },
       "prepared body source is not an actual retained component"},
      {"no raw source",
       [](Parts& p) {
         p.occurrence("B1", "R1");
         p.body("B1", 1, 1, 0);
         // This key is the body's own copy, so changing it leaves the collected sources as they
         // were.
         auto& key = std::get<jo::ObservedExact>(p.definition.schematic->bodies[0].source).source_key;
         std::get<jo::PersistedUidLocator>(key.locator).unique_id = "GHOST";
       },
       "compiled body source does not identify retained raw source"},
      {"two bodies on one record",
       [](Parts& p) { p.occurrence("B1", "R1"); p.occurrence("B2", "R2"); p.body("B1", 1, 1, 0); p.body("B2", 1, 1, 0); },
       "prepared component native render handle is ambiguous"},
  };
  for (const Case& c : cases) {
    Parts p;
    c.setup(p);
    EXPECT_EQ(p.failure(), c.error) << c.name;
  }

  Parts other_document;
  other_document.occurrence("B1", "R1");
  other_document.body("B1", 1, 1, 0);
  // The locator still names U1; only the path differs, so a matching UniqueID in another document
  // is not enough.
  std::get<jo::ObservedExact>(other_document.definition.schematic->bodies[0].source).source_key.document_path = "/q.SchDoc";
  EXPECT_EQ(other_document.failure(), "compiled body source does not identify retained raw source");

  Parts unrealized;
  unrealized.definition.schematic.reset();
  EXPECT_EQ(unrealized.failure(), "schematic realization unavailable");
  Parts no_graph;
  // Called directly because build() always passes a graph. The page has no bodies, and the null
  // graph is still refused.
  EXPECT_EQ(build_component_render_overrides(no_graph.definition, kPage, no_graph.document, no_graph.sources, nullptr, 1, 1)
                .error()
                .message(),
            "compiled graph unavailable");
}

TEST(ComponentRenderOverrides, LimitsAreStrict) {
  Parts p;
  p.occurrence("B1", "R1");
  p.occurrence("B2", "C700");
  p.body("B1", 1, 1, 0);
  p.body("B2", 2, 2, 1);
  // Limits equal to the need are accepted: two bodies, and C700 with 4 bytes. R1 and C700 come to
  // 6 bytes together, so the text limit applies to each string and not to their sum.
  EXPECT_EQ(p.failure(2, 4), "ok");
  EXPECT_EQ(p.failure(1, 4), "collection_limit at /graphics: graphics relationships exceed limit");
  EXPECT_EQ(p.failure(2, 3), "string_limit at /graphics: graphics text exceeds limit");
  // A page without bodies has no overrides, whatever the graph holds.
  Parts empty;
  empty.occurrence("B1", "R1");
  // Both limits are zero, so this also shows that an occurrence no body refers to is not counted
  // against them.
  EXPECT_TRUE(empty.build(0, 0).value().empty());
}

}  // namespace
}  // namespace norvex::prepared_graphics
