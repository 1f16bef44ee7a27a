#include "design/internal/prepared_identity/prepared_identity.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "design/internal/prepared_identity/identity_text.hpp"
#include "design/internal/source/source_ignore.hpp"
#include "sch/schdoc/schdoc_reader.hpp"
#include "sch/schdoc/schdoc_test_support.hpp"

namespace norvex::design::internal::prepared_identity {
namespace {

using compiled_design::CompiledDesign;
using core::JsonValue;
using prepared_parent_interface::TerminalPartitions;
using prepared_parent_interface::TerminalKey;

// A schematic source: its header UniqueID (none when absent) and the UniqueIDs of its sheet
// symbols (an empty text stands for a symbol without one).
struct SourceSpec {
  std::optional<std::string> unique_id;
  std::vector<std::string> symbols;
};

class Sources {
 public:
  explicit Sources(const std::vector<SourceSpec>& specs) {
    for (const SourceSpec& spec : specs) {
      std::vector<std::string> records{std::string(sch::schdoc::testing::kSheet)};
      for (const std::string& symbol : spec.symbols) {
        records.push_back(symbol.empty() ? "|RECORD=15|OwnerIndex=0" : "|RECORD=15|OwnerIndex=0|UniqueID=" + symbol);
      }
      auto document = sch::schdoc::testing::read_schdoc({{"FileHeader", sch::schdoc::testing::warehouse(records)}});
      if (spec.unique_id) document.header.set("UniqueID", *spec.unique_id);
      documents_.push_back(std::move(document));
    }
    for (const auto& document : documents_) ignores_.push_back(source::prepare_source_ignore(document, {}).value());
    for (std::size_t i = 0; i < documents_.size(); ++i) {
      views_.push_back(source::SourceView{&identity_, &documents_[i], &ignores_[i]});
    }
  }
  std::span<const source::SourceView> views() const { return views_; }

 private:
  std::string identity_ = "sheet";
  std::vector<sch::schdoc::SchDocument> documents_;
  std::vector<source::SourceIgnore> ignores_;
  std::vector<source::SourceView> views_;
};

void add_logical(CompiledDesign& design, std::string id, std::int64_t ordinal) {
  compiled_design::CompiledLogicalDocumentRow row;
  row.id = std::move(id);
  row.ordinal = ordinal;
  design.logical_documents.push_back(std::move(row));
}

void add_physical(CompiledDesign& design, std::string id, std::string logical, std::optional<std::string> parent = {},
                  std::optional<std::string> symbol = {}) {
  compiled_design::CompiledPhysicalDocumentRow row;
  row.id = std::move(id);
  row.logical_document_id = std::move(logical);
  row.parent_id = std::move(parent);
  row.parent_sheet_symbol_id = std::move(symbol);
  design.physical_documents.push_back(std::move(row));
}

void add_symbol(CompiledDesign& design, std::string id, std::string logical, std::string source_object_id,
                bool is_repeat) {
  compiled_design::CompiledSheetSymbolRow row;
  row.id = std::move(id);
  row.logical_document_id = std::move(logical);
  row.source_object_id = std::move(source_object_id);
  row.is_repeat = is_repeat;
  design.sheet_symbols.push_back(std::move(row));
}

// The identity of a component whose bodies have these texts, computed from the texts alone.
std::string component_of(std::vector<std::string> body_texts) {
  std::sort(body_texts.begin(), body_texts.end());
  JsonValue::Array texts;
  for (auto& text : body_texts) texts.push_back(JsonValue::string(text));
  return design_identity_uuid("component", JsonValue::array(std::move(texts)));
}

// A top sheet (U-TOP) placing a child sheet (U-CHILD) through the sheet symbol SYM.
struct TwoLevels {
  Sources sources{std::vector<SourceSpec>{{"U-TOP", {"SYM"}}, {"U-CHILD", {}}}};
  CompiledDesign design;
  assembly_parts::evidence::PreparedSourceEvidence evidence;

  explicit TwoLevels(bool is_repeat) {
    add_logical(design, "L-top", 0);
    add_logical(design, "L-child", 1);
    add_physical(design, "P-top", "L-top");
    add_physical(design, "P-child", "L-top");
    design.physical_documents.back().logical_document_id = "L-child";
    design.physical_documents.back().parent_id = "P-top";
    design.physical_documents.back().parent_sheet_symbol_id = "S-1";
    add_symbol(design, "S-1", "L-top", "SYM", is_repeat);
  }
};

// One top sheet (U-TOP) alone.
struct TopSheet {
  Sources sources{std::vector<SourceSpec>{{"U-TOP", {}}}};
  CompiledDesign design;

  TopSheet() {
    add_logical(design, "L-top", 0);
    add_physical(design, "P-top", "L-top");
  }
};

// A component body found in its source: only where it lies and its UniqueID enter an identity.
prepared_parent_interface::ComponentSourceRow body(std::string component, std::string physical, std::string unique_id) {
  return {std::move(component), std::move(physical), "L", std::move(unique_id), {}};
}

TerminalPartitions one_body(std::string occurrence, std::string body_source = "B") {
  TerminalPartitions partition;
  partition.component_sources.push_back(body("C1", std::move(occurrence), std::move(body_source)));
  partition.partitions["N1"] = {TerminalKey{"C1", "1"}};
  return partition;
}

TEST(PreparedIdentity, EmptyInputsGiveEmptyMapsAndNoGap) {
  const auto result = build_prepared_source_identities({}, {}, {}, {}).value();
  EXPECT_EQ(result, PreparedSourceIdentities{});
}

TEST(PreparedIdentity, MatchesIdentitiesComputedIndependently) {
  const TopSheet top;
  TerminalPartitions partition;
  partition.component_sources.push_back(body("C1", "P-top", "source:body-1"));
  partition.partitions["N1"] = {TerminalKey{"C1", "1"}, TerminalKey{"C1", "2"}};
  partition.partitions["N-empty"] = {};
  const auto result = build_prepared_source_identities(top.design, top.sources.views(), {}, partition).value();
  EXPECT_EQ(result.components, (std::map<std::string, std::string, std::less<>>{
                                   {"C1", "eab18873-9b3d-5a6f-a23c-7fb3655fc92e"}}));
  EXPECT_EQ(result.terminals.at(TerminalKey{"C1", "1"}), "06f8003b-46c7-55a6-a898-37fb2be17af3");
  EXPECT_EQ(result.terminals.at(TerminalKey{"C1", "2"}), "bfbf4d3d-8e91-5620-a2ce-a7715b2c5d53");
  EXPECT_EQ(result.nets.at("N1"), "36a90212-63e6-569a-bc3f-8b5005ef714c");
  EXPECT_EQ(result.nets.at("N-empty"), "fad20060-5507-570d-9e51-1ddbdd0cd851");
  EXPECT_TRUE(result.coverage_gaps.empty());
}

TEST(PreparedIdentity, ChannelEvidenceMustAgreeWithTheSheetSymbol) {
  struct Case {
    bool is_repeat;
    std::optional<std::optional<std::int64_t>> evidence;  // outer absent: no entry at all
    std::optional<std::string> step;                      // absent: the occurrence is unavailable
  };
  const Case cases[] = {
      {true, std::optional<std::int64_t>{2}, R"(["SYM",2,"U-CHILD"])"},
      {false, std::optional<std::int64_t>{}, R"(["SYM",null,"U-CHILD"])"},
      {true, std::optional<std::int64_t>{}, std::nullopt},
      {false, std::optional<std::int64_t>{2}, std::nullopt},
      {false, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    TwoLevels levels(c.is_repeat);
    if (c.evidence) levels.evidence.channel_indices["P-child"] = *c.evidence;
    const auto result =
        build_prepared_source_identities(levels.design, levels.sources.views(), levels.evidence, one_body("P-child"))
            .value();
    if (c.step) {
      EXPECT_EQ(result.components.at("C1"), component_of({R"(["U-TOP",[)" + *c.step + R"(],"B"])"}));
      EXPECT_TRUE(result.coverage_gaps.empty());
    } else {
      EXPECT_FALSE(result.components.contains("C1"));
      // The body lies on no available occurrence: no component gap, but its net has one.
      EXPECT_EQ(result.coverage_gaps,
                (std::vector<std::string>{std::string(kOccurrenceGap), std::string(kNetTerminalGap)}));
    }
  }
}

TEST(PreparedIdentity, SharedUniqueIdsStayWithTheFirstDocument) {
  {
    // Two documents with one UniqueID (a sheet copied on disk): the first in project order keeps
    // it, so the top sheet and its part keep their identities; the later document loses it, with
    // one document gap, and its occurrence is unavailable.
    TwoLevels levels(false);
    levels.evidence.channel_indices["P-child"] = std::nullopt;
    const Sources shared(std::vector<SourceSpec>{{"U-SAME", {"SYM"}}, {"U-SAME", {}}});
    const auto result =
        build_prepared_source_identities(levels.design, shared.views(), levels.evidence, one_body("P-top")).value();
    EXPECT_EQ(result.coverage_gaps,
              (std::vector<std::string>{std::string(kDocumentIdentityGap), std::string(kOccurrenceGap)}));
    EXPECT_EQ(result.components.at("C1"), component_of({R"(["U-SAME",[],"B"])"}));
  }
  {
    // Two sheet symbols of one document with one UniqueID: what is entered through them is
    // unavailable, the top sheet itself is not.
    TwoLevels levels(false);
    levels.evidence.channel_indices["P-child"] = std::nullopt;
    const Sources twice(std::vector<SourceSpec>{{"U-TOP", {"SYM", "SYM"}}, {"U-CHILD", {}}});
    const auto result =
        build_prepared_source_identities(levels.design, twice.views(), levels.evidence, one_body("P-top")).value();
    EXPECT_EQ(result.coverage_gaps, std::vector<std::string>{std::string(kOccurrenceGap)});
    EXPECT_EQ(result.components.at("C1"), component_of({R"(["U-TOP",[],"B"])"}));
  }
  {
    // A document whose ordinal lies beyond the sources has no UniqueID, nor counted symbols.
    TwoLevels levels(false);
    levels.design.logical_documents[1].ordinal = 5;
    levels.evidence.channel_indices["P-child"] = std::nullopt;
    const auto result =
        build_prepared_source_identities(levels.design, levels.sources.views(), levels.evidence, {}).value();
    EXPECT_EQ(result.coverage_gaps, (std::vector<std::string>{std::string(kDocumentIdentityGap),
                                                              std::string(kOccurrenceGap)}));
  }
}

TEST(PreparedIdentity, EqualOccurrencesAreDroppedWithoutAGapOfTheirOwn) {
  TwoLevels levels(false);
  levels.evidence.channel_indices["P-child"] = std::nullopt;
  // A second physical child entered through the same symbol gives the same occurrence text.
  add_physical(levels.design, "P-child-2", "L-child", "P-top", "S-1");
  levels.evidence.channel_indices["P-child-2"] = std::nullopt;
  TerminalPartitions partition = one_body("P-child");
  partition.component_sources.push_back(body("C2", "P-top", "B2"));
  partition.partitions["N2"] = {TerminalKey{"C2", "1"}};
  const auto result =
      build_prepared_source_identities(levels.design, levels.sources.views(), levels.evidence, partition).value();
  // C1 lies only on the dropped occurrences: it gets no identity and no gap, its net does.
  EXPECT_EQ(result.coverage_gaps, std::vector<std::string>{std::string(kNetTerminalGap)});
  EXPECT_FALSE(result.nets.contains("N1"));
  EXPECT_TRUE(result.nets.contains("N2"));
}

TEST(PreparedIdentity, ParentCyclesResolveToNothing) {
  const Sources sources(std::vector<SourceSpec>{{"U-A", {"SA"}}, {"U-B", {"SB"}}});
  CompiledDesign design;
  add_logical(design, "LA", 0);
  add_logical(design, "LB", 1);
  add_physical(design, "PA", "LA", "PB", "S-B");
  add_physical(design, "PB", "LB", "PA", "S-A");
  add_symbol(design, "S-A", "LA", "SA", false);
  add_symbol(design, "S-B", "LB", "SB", false);
  assembly_parts::evidence::PreparedSourceEvidence evidence;
  evidence.channel_indices = {{"PA", std::nullopt}, {"PB", std::nullopt}};
  const auto result = build_prepared_source_identities(design, sources.views(), evidence, {}).value();
  EXPECT_EQ(result.coverage_gaps, (std::vector<std::string>{std::string(kOccurrenceGap), std::string(kOccurrenceGap)}));
}

TEST(PreparedIdentity, OrderOfBodiesAndTerminalsDoesNotMatter) {
  TwoLevels levels(true);
  levels.evidence.channel_indices["P-child"] = 1;
  auto build = [&](bool reversed) {
    TerminalPartitions partition;
    std::vector<prepared_parent_interface::ComponentSourceRow> bodies = {
        body("C1", "P-top", "B-a"), body("C1", "P-child", "B-b"), body("C2", "P-top", "B-c")};
    if (reversed) std::reverse(bodies.begin(), bodies.end());
    partition.component_sources = bodies;
    partition.partitions["N1"] = {TerminalKey{"C1", "1"}, TerminalKey{"C2", "7"}};
    partition.partitions["N2"] = {TerminalKey{"C2", "7"}};
    return build_prepared_source_identities(levels.design, levels.sources.views(), levels.evidence, partition).value();
  };
  const auto forward = build(false);
  EXPECT_EQ(forward, build(true));
  EXPECT_EQ(forward.components.at("C1"),
            component_of({R"(["U-TOP",[],"B-a"])", R"(["U-TOP",[["SYM",1,"U-CHILD"]],"B-b"])"}));
  // A terminal on two nets is recorded once.
  EXPECT_EQ(forward.terminals.size(), 2u);
  const std::string& shared = forward.terminals.at(TerminalKey{"C2", "7"});
  EXPECT_EQ(forward.nets.at("N2"), design_identity_uuid("net", JsonValue::array({JsonValue::string(shared)})));
}

// Terminals of several components met net by net in no order of theirs: each keeps the identity
// of its own component and pin, and every pin of every net is there.
TEST(PreparedIdentity, EachTerminalKeepsItsOwnIdentityWhateverOrderItsNetsGiveIt) {
  const TopSheet top;
  TerminalPartitions partition;
  for (const char* component : {"C1", "C2", "C3"}) {
    partition.component_sources.push_back(body(component, "P-top", std::string("B-") + component));
  }
  partition.partitions["N1"] = {TerminalKey{"C3", "1"}, TerminalKey{"C1", "2"}};
  partition.partitions["N2"] = {TerminalKey{"C2", "1"}, TerminalKey{"C1", "1"}};
  partition.partitions["N3"] = {TerminalKey{"C3", "9"}, TerminalKey{"C3", "10"}, TerminalKey{"C2", "2"}};
  const auto result = build_prepared_source_identities(top.design, top.sources.views(), {}, partition).value();
  ASSERT_EQ(result.terminals.size(), 7u);
  for (const auto& [net, keys] : partition.partitions) {
    for (const TerminalKey& key : keys) {
      const std::string& component = result.components.at(key.component_key);
      EXPECT_EQ(result.terminals.at(key),
                design_identity_uuid("terminal", JsonValue::array({JsonValue::string(component), JsonValue::string(key.pin)})))
          << key.component_key << " " << key.pin;
    }
  }
}

// A component's text holds its bodies' texts as strings, so whatever their UniqueIDs need escaped
// is escaped twice, the body with one body as much as that with several.
TEST(PreparedIdentity, BodyTextsAreEscapedInsideTheComponentText) {
  const auto body_text = [](std::string_view root, std::string_view source) {
    return canonical_identity_text(
        JsonValue::array({JsonValue::string(std::string(root)), JsonValue::array(), JsonValue::string(std::string(source))}));
  };
  for (const std::string source : {"B\"q", "B\\s", "B\xC3\xA9", "B\x01"}) {
    const Sources sources(std::vector<SourceSpec>{{"U-\"TOP", {}}});
    CompiledDesign design;
    add_logical(design, "L-top", 0);
    add_physical(design, "P-top", "L-top");
    TerminalPartitions partition;
    partition.component_sources = {body("C1", "P-top", source), body("C2", "P-top", "Z" + source),
                                   body("C2", "P-top", "A")};
    const auto result = build_prepared_source_identities(design, sources.views(), {}, partition).value();
    EXPECT_EQ(result.components.at("C1"), component_of({body_text("U-\"TOP", source)})) << source;
    EXPECT_EQ(result.components.at("C2"), component_of({body_text("U-\"TOP", "Z" + source), body_text("U-\"TOP", "A")}))
        << source;
  }
}

// The components with bodies and the unavailable ones are told apart in key order, whatever
// order the bodies come in: an unavailable one before, between or after the others, or with no
// body at all, leaves out its own component and no other.
TEST(PreparedIdentity, LeavesOutEachUnavailableComponentWhereverItSorts) {
  const TopSheet top;
  TerminalPartitions partition;
  const std::vector<std::string> components = {"E", "A", "D", "C", "B", "A"};
  for (std::size_t i = 0; i < components.size(); ++i) {
    partition.component_sources.push_back(body(components[i], "P-top", "S-" + components[i] + std::to_string(i)));
  }
  partition.unavailable_components = {"0", "B", "D", "Z"};
  const auto result = build_prepared_source_identities(top.design, top.sources.views(), {}, partition).value();
  std::vector<std::string> identified;
  for (const auto& [component, identity] : result.components) identified.push_back(component);
  EXPECT_EQ(identified, (std::vector<std::string>{"A", "C", "E"}));
  EXPECT_EQ(std::count(result.coverage_gaps.begin(), result.coverage_gaps.end(), std::string(kComponentBodyGap)), 2);
  EXPECT_EQ(result.components.at("A"), component_of({R"(["U-TOP",[],"S-A1"])", R"(["U-TOP",[],"S-A5"])"}));
}

TEST(PreparedIdentity, GapsComeInTheirFourKindsInOrder) {
  // The child carries its top sheet's UniqueID, which stays with the top sheet; C1 lies on the
  // child, C2 has an empty body source and C3 is listed unavailable by the partition; N1 needs C1.
  TwoLevels levels(false);
  levels.evidence.channel_indices["P-child"] = std::nullopt;
  add_logical(levels.design, "L-other", 2);
  const Sources sources(std::vector<SourceSpec>{{"U-TOP", {"SYM"}}, {"U-TOP", {}}, {"U-OTHER", {}}});
  TerminalPartitions partition = one_body("P-child");
  partition.component_sources.push_back(body("C2", "P-top", ""));
  partition.component_sources.push_back(body("C3", "P-top", "B3"));
  partition.component_sources.push_back(body("C2", "P-top", "B2"));
  partition.unavailable_components = {"C3"};
  const auto result =
      build_prepared_source_identities(levels.design, sources.views(), levels.evidence, partition).value();
  EXPECT_EQ(result.coverage_gaps,
            (std::vector<std::string>{std::string(kDocumentIdentityGap), std::string(kOccurrenceGap),
                                      std::string(kComponentBodyGap), std::string(kComponentBodyGap),
                                      std::string(kNetTerminalGap)}));
  EXPECT_TRUE(result.components.empty());
}

// A net left without identities names the sheet of the component that has none, so that a refusal
// built of the gap says which file to mend; a component found on no sheet leaves the text bare.
TEST(PreparedIdentity, ANetGapNamesTheSheetOfTheComponentWithoutIdentity) {
  TopSheet top;
  top.design.physical_documents[0].file_name = "Top.SchDoc";
  TerminalPartitions partition;
  partition.component_sources.push_back(body("C1", "P-top", ""));
  partition.component_sources.push_back(body("C2", "P-top", "B2"));
  partition.partitions["N1"] = {TerminalKey{"C2", "1"}, TerminalKey{"C1", "1"}};
  partition.partitions["N2"] = {TerminalKey{"C9", "1"}};
  partition.partitions["N3"] = {TerminalKey{"C2", "2"}};
  const auto result = build_prepared_source_identities(top.design, top.sources.views(), {}, partition).value();
  EXPECT_EQ(result.coverage_gaps,
            (std::vector<std::string>{std::string(kNetTerminalGap) + " in Top.SchDoc", std::string(kNetTerminalGap)}));
  EXPECT_EQ(result.nets.size(), 1u);
  EXPECT_TRUE(result.nets.contains("N3"));
}

}  // namespace
}  // namespace norvex::design::internal::prepared_identity
