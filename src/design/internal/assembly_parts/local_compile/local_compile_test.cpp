#include "design/internal/assembly_parts/local_compile/local_compile.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "core/testing_corpus.hpp"
#include "core/testing_expected.hpp"
#include "design/internal/sheet_inputs/sources/local_sources.hpp"
#include "design/internal/local_aggregate/extract/aggregate_test_support.hpp"
#include "design/internal/source/native_loader.hpp"

namespace norvex::design::internal::assembly_parts::local_compile {
namespace {

using local_aggregate::testing::SheetAuthor;

// Documents compiled as top-level sheets of one design.
struct Compiled {
  logical_hierarchy::LogicalHierarchy hierarchy;
  std::vector<sources::SheetInput> inputs;
  rows::MultipartDesignators multipart;
  project::ProjectOptions options;
  DesignResult<LocalCompileResult> result = LocalCompileResult{};

  explicit Compiled(std::vector<sch::schdoc::SchDocument> documents, const project::DesignLimits& limits = {}) {
    source::LoadedDesign design;
    for (std::size_t i = 0; i < documents.size(); ++i) {
      design.schematic_sources.push_back({"sheet" + std::to_string(i), std::move(documents[i]), {}});
      design.compile_order.push_back(i);
      logical_hierarchy::LogicalDocument document;
      document.logical_document_id = "logical:" + std::to_string(i);
      hierarchy.documents.push_back(std::move(document));
    }
    inputs = norvex::testing::value_or_fail(sources::extract_local_sources(design, hierarchy, {}), "extract");
    options.hierarchy_mode = "GLOBAL";
    options.effective_hierarchy_mode = "GLOBAL";
    result = compile_local_nets({hierarchy, inputs, multipart, options, limits});
  }

  std::vector<std::string> names(std::size_t document) const {
    std::vector<std::string> out;
    for (const rows::LogicalLocalNet& net : result->documents.at(document).local_nets) {
      out.push_back(net.name + (net.auto_named ? "*" : ""));
    }
    return out;
  }
};

std::vector<sch::schdoc::SchDocument> documents(std::initializer_list<const SheetAuthor*> sheets) {
  std::vector<sch::schdoc::SchDocument> out;
  for (const SheetAuthor* sheet : sheets) out.push_back(sheet->document());
  return out;
}

// The list of compiled nets grown document by document as the compile grows it: never below what
// is needed nor above what doubling would take, by at least half again each time but the last
// document's, and for like documents to their total exactly, so that making it tight at the end
// moves nothing.
TEST(LocalCompile, TheNetListGrowsToWhatItsDocumentsPromise) {
  struct Case {
    const char* what;
    std::vector<std::uint64_t> nets;  // of each document
    bool ends_tight;
  };
  const std::vector<Case> cases = {
      {"like documents", std::vector<std::uint64_t>(200, 37), true},
      {"like documents, a few", {5, 5, 5}, true},
      {"one document", {12}, true},
      {"growing documents", {1, 2, 4, 8, 16, 32, 64, 128, 256, 512}, false},
      {"shrinking documents", {512, 256, 128, 64, 32, 16, 8, 4, 2, 1}, false},
      {"empty documents between", {0, 9, 0, 0, 9, 9, 0, 9}, false},
  };
  for (const Case& c : cases) {
    std::uint64_t size = 0;
    std::uint64_t capacity = 0;
    std::uint64_t growths = 0;
    for (std::size_t j = 0; j < c.nets.size(); ++j) {
      const std::uint64_t needed = size + c.nets[j];
      const std::uint64_t room = projected_net_room(needed, capacity, j + 1, c.nets.size());
      const bool last = j + 1 == c.nets.size();
      if (needed <= capacity || last) {
        EXPECT_EQ(room, needed) << c.what;
      }
      if (needed > capacity) {
        EXPECT_GE(room, needed) << c.what;
        EXPECT_LE(room, std::max(needed, capacity * 2)) << c.what;
        EXPECT_TRUE(last || capacity == 0 || room >= std::min(needed + needed / 2, capacity * 2)) << c.what;
        capacity = room;
        ++growths;
      }
      size = needed;
    }
    if (c.ends_tight) EXPECT_EQ(capacity, size) << c.what;
    EXPECT_LE(growths, 24u) << c.what;
  }
  // Counts near the top of the range do not overflow into a room below what is needed.
  const std::uint64_t huge = std::numeric_limits<std::uint64_t>::max() - 1;
  EXPECT_EQ(projected_net_room(huge, huge - 1, 1, 4), huge);
  EXPECT_EQ(projected_net_room(7, 3, 0, 4), 7u);
}

TEST(LocalCompile, ALoneBusPortGetsAGeneratedNetAndASharedOneItsName) {
  SheetAuthor first;
  for (int i = 0; i < 3; ++i) first.port("P" + std::to_string(i), {100.0 * i, 0}, 0, false, {}, "U" + std::to_string(i));
  first.port("D[0..7]", {1000, 0}, 0, false, {}, "UD");
  first.port("DATA[0..7]", {2000, 0}, 0, false, {}, "UDATA");
  first.port("CLK", {3000, 0}, 0, false);
  SheetAuthor second;
  second.port("data[0..7]", {0, 0}, 0, false, {}, "V");
  Compiled compiled(documents({&first, &second}));
  ASSERT_TRUE(compiled.result.has_value()) << compiled.result.error().structured();
  const std::vector<std::string> names = compiled.names(0);
  EXPECT_NE(std::find(names.begin(), names.end(), "N000-4_[0..7]*"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "DATA[0..7]"), names.end());
  for (const std::string& name : names) EXPECT_EQ(name.find("CLK"), std::string::npos) << name;
}

TEST(LocalCompile, IsolatedPowerBusNetsGoLast) {
  SheetAuthor sheet;
  sheet.power_port("GND[0..3]", {0, 0});
  sheet.power_port("GND[0..3]", {500, 0});
  sheet.wire({{0, 0}, {500, 0}});
  sheet.net_label("A", {1000, 0});
  sheet.wire({{1000, 0}, {1100, 0}});
  Compiled compiled(documents({&sheet}));
  ASSERT_TRUE(compiled.result.has_value()) << compiled.result.error().structured();
  const std::vector<std::string> names = compiled.names(0);
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names.back(), "GND[0..3]");
  EXPECT_EQ(compiled.result->statistics[rows::kIsolatedPowerPortSyntheticNets], 1u);
  EXPECT_EQ(compiled.result->logical_net_counts, (std::vector<std::uint64_t>{names.size()}));
}

TEST(LocalCompile, NetLabelsTakeTheirAggregateLocation) {
  std::vector<rows::LogicalLocalNet> nets(1);
  local_scalar::LocalEndpoint label;
  label.endpoint_role = "net_label";
  label.endpoint_element_id = "L1";
  label.place() = {{local_scalar::kNoPosition, 0, 0}, {local_scalar::kNoPosition, 0, 0}};
  nets[0].endpoints = {label};
  nets[0].net_items.resize(1);
  local_aggregate::AggregateItem source;
  source.kind = local_aggregate::AggregateItemKind::NetLabel;
  source.element_id = "L1";
  source.source_occurrence_id = "net_label:0";
  source.points = {{12, 34, 5, 6}};
  ASSERT_TRUE(attach_net_label_locations(nets, {source}).has_value());
  EXPECT_EQ(nets[0].endpoints[0].place().x, (local_scalar::EndpointCoordinate{0, 0, 12}));
  EXPECT_EQ(nets[0].endpoints[0].place().y, (local_scalar::EndpointCoordinate{0, 0, 34}));

  auto ambiguous = attach_net_label_locations(nets, {source, source});
  ASSERT_FALSE(ambiguous.has_value());
  EXPECT_EQ(ambiguous.error().structured(),
            invariant_failed("compiler_assembly", "net label source occurrence is ambiguous").structured());
}

// The bus and harness stages make the index of a sheet's wires with its ports only when they
// first ask of it where the scalar compile indexed the same rows. A port under a compile mask is
// a row the scalar index left out: there the index is still made when the bus stage begins, and
// a ceiling only it meets stops the compile as it always did. Without the mask the scalar
// compile meets the same ceiling first.
TEST(LocalCompile, APortUnderACompileMaskLeavesTheIndexOfWiresAndPortsWhereItsCeilingsStood) {
  struct Case {
    bool masked;
    std::uint64_t net_items;
    bool refused;
  };
  for (const Case& c : std::initializer_list<Case>{
           {false, 3, true}, {false, 4, false}, {true, 2, true}, {true, 3, true}, {true, 4, false}}) {
    SheetAuthor sheet;
    sheet.wire({{0, 0}, {100, 0}});
    sheet.port("P", {500, 0}, 100, false);
    if (c.masked) sheet.compile_mask({400, -100}, {700, 100});
    project::DesignLimits limits;
    limits.net_items = c.net_items;
    Compiled compiled(documents({&sheet}), limits);
    ASSERT_EQ(compiled.result.has_value(), !c.refused) << c.masked << " " << c.net_items;
    if (c.refused) {
      // The wire's two points and the port's two, one past the ceiling.
      EXPECT_EQ(compiled.result.error().structured(),
                limit_exceeded("connectivity_index", "net_items", 4, c.net_items).structured())
          << c.masked << " " << c.net_items;
    }
  }
}

// Every sheet of the real project compiles into its local nets.
TEST(LocalCompile, RealProjectCompilesEverySheet) {
  const auto root = source::canonicalize_project_root(norvex::testing::corpus_project_folder());
  ASSERT_TRUE(root.has_value()) << root.error().structured();
  auto design = source::load_native_project(*root, norvex::testing::kCorpusProjectFile, {});
  ASSERT_TRUE(design.has_value()) << design.error().structured();
  logical_hierarchy::LogicalHierarchy hierarchy;
  for (std::size_t i = 0; i < design->compile_order.size(); ++i) {
    logical_hierarchy::LogicalDocument document;
    document.logical_document_id = "logical:" + std::to_string(i);
    hierarchy.documents.push_back(std::move(document));
  }
  auto inputs = sources::extract_local_sources(*design, hierarchy, design->limits);
  ASSERT_TRUE(inputs.has_value()) << inputs.error().structured();
  rows::MultipartDesignators multipart;
  project::ProjectOptions options;
  options.hierarchy_mode = "GLOBAL";
  options.effective_hierarchy_mode = "GLOBAL";
  auto result = compile_local_nets({hierarchy, *inputs, multipart, options, design->limits});
  ASSERT_TRUE(result.has_value()) << result.error().structured();
  ASSERT_EQ(result->logical_net_counts.size(), 10u);
  std::uint64_t nets = 0;
  for (const std::uint64_t count : result->logical_net_counts) nets += count;
  EXPECT_GT(nets, 100u);
}

}  // namespace
}  // namespace norvex::design::internal::assembly_parts::local_compile
