#include "design/internal/compiled_design/compiled_design_limits.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/json_rows/row_writer.hpp"
#include "design/json_documents.hpp"
#include "design/model.hpp"
#include "design/products.hpp"

namespace norvex::design::internal::compiled_design {
namespace {

std::string check(const CompiledDesign& design, const project::DesignLimits& limits, bool debug = false,
                  bool internal = false) {
  auto checked = check_compiled_design_json_limits(design, debug, internal, limits);
  return checked ? "ok" : checked.error().structured();
}

std::string exceeded(std::string_view resource, std::uint64_t actual, std::uint64_t limit) {
  return limit_exceeded("compiled_design_json", resource, actual, limit).structured();
}

// The smallest ceiling on the total of generated texts that `design` passes (1000 when none
// below it does).
std::uint64_t smallest_passing_total(const CompiledDesign& design, project::DesignLimits limits, bool internal = false) {
  std::uint64_t total = 0;
  for (; total < 1000; ++total) {
    limits.total_generated_string_bytes = total;
    if (check(design, limits, false, internal) == "ok") break;
  }
  return total;
}

CompiledDesign design_with_rows() {
  CompiledDesign design;
  design.logical_documents.resize(2);
  design.physical_documents.resize(2);
  design.sheet_symbols.resize(2);
  design.physical_sheet_symbols.resize(2);
  design.components.resize(2);
  design.nets.resize(2);
  return design;
}

TEST(CompiledDesignLimits, RowCountsPassAtTheirLimitAndFailAbove) {
  struct Case {
    const char* resource;
    std::function<void(project::DesignLimits&, std::uint64_t)> set;
  };
  const Case cases[] = {
      {"schematic_documents", [](auto& l, auto v) { l.schematic_documents = v; }},
      {"physical_documents", [](auto& l, auto v) { l.physical_documents = v; }},
      {"sheet_symbols", [](auto& l, auto v) { l.sheet_symbols = v; }},
      {"physical_sheet_symbols", [](auto& l, auto v) { l.physical_sheet_symbols = v; }},
      {"components", [](auto& l, auto v) { l.components = v; }},
      {"compiled_nets", [](auto& l, auto v) { l.compiled_nets = v; }},
  };
  const CompiledDesign design = design_with_rows();
  for (const Case& c : cases) {
    project::DesignLimits limits;
    c.set(limits, 2);
    EXPECT_EQ(check(design, limits), "ok") << c.resource;
    c.set(limits, 1);
    EXPECT_EQ(check(design, limits), exceeded(c.resource, 2, 1));
  }
  // The first ceiling in the order wins.
  project::DesignLimits limits;
  limits.components = 1;
  limits.compiled_nets = 1;
  EXPECT_EQ(check(design, limits), exceeded("components", 2, 1));
}

TEST(CompiledDesignLimits, CountsParametersAsHeldAndNetContentsBeforeDiagnostics) {
  CompiledDesign design;
  design.components.resize(1);
  design.components[0].parameters = {{"Tol", "1%"}, {"Tol", "5%"}, {"Value", "1k"}};
  project::DesignLimits limits;
  limits.total_source_field_pairs = 2;
  EXPECT_EQ(check(design, limits), exceeded("component_parameters", 3, 2));

  design = {};
  design.nets.resize(1);
  design.nets[0].terminals.edit().resize(3);
  design.nets[0].diagnostics.resize(3);
  limits = {};
  limits.terminals = 2;
  limits.diagnostics = 2;
  EXPECT_EQ(check(design, limits), exceeded("terminals", 3, 2));
  limits.terminals = 3;
  EXPECT_EQ(check(design, limits), exceeded("diagnostics", 3, 2));
}

TEST(CompiledDesignLimits, ChargesTextsByTheirBytesAndSkipsAbsentOnes) {
  CompiledDesign design;
  design.components.resize(1);
  design.components[0].value = "a\"b";  // three bytes, whatever its escaped form takes
  project::DesignLimits limits;
  limits.generated_string_bytes = 42;  // the schema id is the longest text
  EXPECT_EQ(check(design, limits), "ok");
  limits.generated_string_bytes = 41;
  EXPECT_EQ(check(design, limits), limit_exceeded("compiled_design_json", "generated_string_bytes", 42, 41).structured());

  limits = {};
  limits.total_generated_string_bytes = 46;  // the schema, the level separator "_" and a"b
  EXPECT_EQ(check(design, limits), "ok");
  limits.total_generated_string_bytes = 45;
  EXPECT_EQ(check(design, limits), limit_exceeded("compiled_design_json", "total_generated_string_bytes", 46, 45).structured());

  CompiledDesign bare;
  bare.options = {};
  bare.annotation.status = "absent";
  limits = {};
  // schema (42), the options' channel_room_level_separator "_" (1) and the status (6).
  limits.total_generated_string_bytes = 49;
  EXPECT_EQ(check(bare, limits), "ok");
  bare.source_path = "";
  EXPECT_EQ(check(bare, limits), "ok");
  bare.source_path = "x";
  EXPECT_EQ(check(bare, limits), limit_exceeded("compiled_design_json", "total_generated_string_bytes", 50, 49).structured());
}

// The texts of a row are refused at the first one that crosses a ceiling, the refusal naming the
// total that text reaches, however many of the row's texts follow it.
TEST(CompiledDesignLimits, RefusesARowAtTheFirstTextThatCrossesACeiling) {
  CompiledDesign design;
  design.nets.resize(1);
  CompiledNetTerminal terminal;
  terminal.id = "T0001";
  terminal.designator = "R0001";
  terminal.pin = "P0001";
  terminal.pin_name = "Q0001";
  terminal.pin_type = "S0001";
  design.nets[0].terminals.push_back(terminal);
  project::DesignLimits limits;
  // The terminal's five texts are the last charged: the total stands at `total` after them.
  const std::uint64_t total = smallest_passing_total(design, limits);
  ASSERT_LT(total, 1000u);
  const auto expect_refusals_in_last_terminal = [&](const CompiledDesign& checked, std::uint64_t whole) {
    for (std::uint64_t below = 1; below < 25; ++below) {
      limits.total_generated_string_bytes = whole - below;
      const std::uint64_t reached = whole - 5 * ((below - 1) / 5);
      EXPECT_EQ(check(checked, limits), exceeded("total_generated_string_bytes", reached, whole - below)) << below;
    }
  };
  expect_refusals_in_last_terminal(design, total);
  // A net before it that passes whole is charged all its bytes, and the refusal still names the
  // total the crossing text reaches.
  CompiledDesign two = design;
  two.nets.push_back(design.nets[0]);
  two.nets[0].name = "N1";
  const std::uint64_t first_net = 2 + 25;  // its name and its terminal's texts
  limits.total_generated_string_bytes = total + first_net;
  EXPECT_EQ(check(two, limits), "ok");
  limits.total_generated_string_bytes = total + first_net - 1;
  EXPECT_NE(check(two, limits), "ok");
  expect_refusals_in_last_terminal(two, total + first_net);

  // A text above the ceiling on one text is named before a longer one after it.
  limits = {};
  design.nets[0].terminals.edit()[0].designator = std::string(60, 'R');
  design.nets[0].terminals.edit()[0].pin_type = std::string(70, 'S');
  limits.generated_string_bytes = 59;
  EXPECT_EQ(check(design, limits), exceeded("generated_string_bytes", 60, 59));
  two.nets[1] = design.nets[0];
  EXPECT_EQ(check(two, limits), exceeded("generated_string_bytes", 60, 59));
}

// The nets' internal texts (their terminals' uids and legacy designators, their hierarchy links)
// are charged after every other internal text, net by net, and each in turn: a ceiling crossed
// among them refuses the text that crosses it, with the total that text reaches.
TEST(CompiledDesignLimits, RefusesTheNetsInternalTextsInTurnAfterTheOthers) {
  CompiledDesign design;
  design.nets.resize(2);
  design.nets[0].terminals = {
      CompiledNetTerminal{.component_uid = "C01", .pin_uid = "P0001", .legacy_display_designator = "L0000001"}};
  design.nets[1].hierarchy_link = CompiledNetHierarchyLink{"E1", "K", "CH", {"X1", "X22"}, "M"};
  design.sheet_symbols.resize(1);
  design.sheet_symbols[0].entries = {{"e1", "DATA", "", true}};
  project::DesignLimits limits;
  const std::uint64_t total = smallest_passing_total(design, limits, true);
  ASSERT_LT(total, 1000u);
  // The nets' internal texts are the last 27 bytes; past the total before them they reach, in
  // turn:
  const std::uint64_t whole = total - 27;
  const std::uint64_t reached[] = {3, 8, 16, 18, 19, 21, 22, 24, 27};
  for (std::uint64_t ceiling = whole; ceiling < total; ++ceiling) {
    limits.total_generated_string_bytes = ceiling;
    std::uint64_t crossing = 0;
    for (const std::uint64_t r : reached) {
      if (whole + r > ceiling) {
        crossing = whole + r;
        break;
      }
    }
    EXPECT_EQ(check(design, limits, false, true), exceeded("total_generated_string_bytes", crossing, ceiling))
        << ceiling;
  }
}

TEST(CompiledDesignLimits, ChecksTheNestingOfTheDocument) {
  CompiledDesign design;
  project::DesignLimits limits;
  limits.json_recursion_depth = 1;
  EXPECT_EQ(check(design, limits), exceeded("json_recursion_depth", 2, 1));
  limits.json_recursion_depth = 3;
  design.compile = core::json_rows::InNameOrder<CompileStatistics>{};
  EXPECT_EQ(check(design, limits), "ok");
  design.debug = CompileSummaryMap::from_entries({{"deep", core::parse_json_strict("[[1]]").value()}});
  EXPECT_EQ(check(design, limits), "ok");
  EXPECT_EQ(check(design, limits, true), exceeded("json_recursion_depth", 4, 3));
  design.debug = CompileSummaryMap::from_entries({{"deep", core::parse_json_strict("[[]]").value()}});
  EXPECT_EQ(check(design, limits, true), "ok");

  CompiledDesign net_design;
  net_design.nets.resize(1);
  net_design.nets[0].endpoints.edit().resize(1);
  limits = {};
  limits.json_recursion_depth = 5;
  EXPECT_EQ(check(net_design, limits), "ok");
  net_design.nets[0].endpoints.edit()[0].connection_point = ConnectionPoint{1, 2};
  EXPECT_EQ(check(net_design, limits), exceeded("json_recursion_depth", 6, 5));
}

// The bytes of every name and text of a JSON value.
std::uint64_t text_bytes(const core::JsonValue& value) {
  std::uint64_t bytes = value.is_string() ? value.as_string().size() : 0;
  if (value.is_array()) {
    for (const core::JsonValue& element : value.as_array()) bytes += text_bytes(element);
  }
  if (value.is_object()) {
    for (const auto& [name, member] : value.as_object()) bytes += name.size() + text_bytes(member);
  }
  return bytes;
}

std::uint64_t charged_bytes(const CompiledDesign& design, const project::DesignLimits& limits) {
  std::uint64_t used = 0;
  EXPECT_TRUE(check_compiled_design_json_limits(design, false, false, limits, &used).has_value());
  return used;
}

// The compile statistics are charged as they are written: each name and text, in name order.
TEST(CompiledDesignLimits, ChargesTheCompileStatisticsAsWritten) {
  CompiledDesign design;
  project::DesignLimits limits;
  const std::uint64_t bare = charged_bytes(design, limits);
  CompileStatistics stats;
  stats.hierarchy_mode = "GLOBAL";
  stats.net_flattening.hierarchy_mode = "GLOBAL";
  stats.top_level_logical_document_id = "logical:0:Top.SchDoc";
  design.compile = core::json_rows::InNameOrder<CompileStatistics>{stats};
  auto buffer = json_output::JsonByteVec::growable();
  ASSERT_TRUE(core::json_rows::write_value(buffer, design.compile));
  EXPECT_EQ(charged_bytes(design, limits), bare + text_bytes(core::parse_json_strict(buffer.bytes()).value()));
  // "diagnostic_policy" passes; the name of its first member crosses.
  limits.total_generated_string_bytes = bare + 17;
  EXPECT_EQ(check(design, limits), exceeded("total_generated_string_bytes", bare + 17 + 22, bare + 17));
  limits = {};
  limits.json_recursion_depth = 2;
  EXPECT_EQ(check(design, limits), exceeded("json_recursion_depth", 3, 2));
}

TEST(CompiledDesignLimits, InternalRecordsCountOnlyWhenAsked) {
  CompiledDesign design;
  design.sheet_symbols.resize(1);
  design.sheet_symbols[0].entries = {{"e1", "DATA", "", true}, {"e2", "CLK", "", true}};
  EXPECT_EQ(count_compiled_design_cross_references(design).value(), 2u);
  project::DesignLimits limits;
  limits.total_cross_references = 1;
  EXPECT_EQ(check(design, limits), "ok");
  EXPECT_EQ(check(design, limits, false, true), exceeded("total_cross_references", 2, 1));
}

TEST(CompiledDesignSummary, CountsRowsFlatNetsAndDiagnostics) {
  CompiledDesign design;
  EXPECT_EQ(summarize_compiled_design_model(design).value(), CompiledDesignSummary{});

  design.nets.resize(3);
  design.nets[0].scope = "compiled_flat";
  design.nets[1].scope = "compiled_flatX";
  design.nets[2].scope = "Compiled_flat";
  design.sheet_symbols.resize(1);
  design.sheet_symbols[0].diagnostics.push_back({DiagnosticSeverity::Warning, "w", "m", std::nullopt});
  design.components.resize(1);
  design.components[0].diagnostics.push_back({DiagnosticSeverity::Info, "i", "m", std::nullopt});
  auto summary = summarize_compiled_design_model(design).value();
  EXPECT_EQ(summary.net_count, 3);
  EXPECT_EQ(summary.flattened_net_count, 1);
  EXPECT_EQ(summary.diagnostic_count, 2);
  EXPECT_TRUE(summary.has_warnings);
  EXPECT_FALSE(summary.has_errors);

  const auto with_recorded = [&](std::uint64_t recorded) {
    CompileStatistics stats;
    stats.net_flattening.flattened_net_count = recorded;
    design.compile = core::json_rows::InNameOrder<CompileStatistics>{stats};
    return summarize_compiled_design_model(design).value().flattened_net_count;
  };
  EXPECT_EQ(with_recorded(7), 7);
  EXPECT_EQ(with_recorded(0), 0);
  EXPECT_EQ(with_recorded(9223372036854775807ULL), INT64_MAX);
  EXPECT_EQ(with_recorded(9223372036854775808ULL), 1);
}

}  // namespace
}  // namespace norvex::design::internal::compiled_design
