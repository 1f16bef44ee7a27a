/*
 * Checks the JSON text written from a compiler: its members and their order, its size limit, and
 * what a failed compile leaves behind. Most tests use compiled_sample, which gives a compiler the
 * sample design through a substitute runner, so that the writer finds a held compile and runs no
 * real stages. The last test lets a real compile fail instead.
 */
#include "design/products.hpp"

#include <algorithm>

#include <gtest/gtest.h>

#include "core/json.hpp"
#include "design/internal/assembly_parts/compiler.hpp"
#include "design/internal/assembly_parts/stage_result.hpp"
#include "design/internal/design_parts/design_b0_format.hpp"
#include "design/internal/design_parts/design_test_support.hpp"
#include "design/internal/design_parts/design_products.hpp"

namespace norvex::design::internal::assembly_parts {
namespace {

using design_parts::testing::SampleCompile;

// A compiler over a design loaded as the sample's (with the given limits) whose held compile is
// the sample design, as the stages would publish it.
Compiler compiled_sample(const SampleCompile& sample, const project::DesignLimits& limits = {}) {
  source::LoadedDesign loaded;
  loaded.limits = limits;
  Compiler compiler = Compiler::from_loader(std::move(loaded)).value();
  // Takes the place of the compile stages and hands back the sample's products, whatever compiler
  // and flag it is given.
  const auto runner = [&](const Compiler&, bool) -> DesignResult<StageResult> {
    StageResult result;
    result.compiled_design = sample.design;
    result.schematic_graph = sample.graph;
    result.physical_page_metadata = sample.pages;
    return result;
  };
  // Uses the same two false flags as compile_to_design_b0_json passes to compile, so the later
  // call can reuse this result.
  EXPECT_TRUE(compiler.compile_with(false, false, runner).has_value());
  return compiler;
}

std::vector<std::string> member_names(std::string_view text) {
  std::vector<std::string> names;
  const core::JsonValue document = core::parse_json_strict(text).value();
  // Names are gathered in the order the parsed object yields them, which lets the caller compare
  // the order of the members as well.
  for (const auto& [name, value] : document.as_object()) names.push_back(name);
  return names;
}

TEST(DesignB0Output, TheHeldCompileIsWrittenWholeAndTheSameOnEveryRun) {
  const SampleCompile sample;
  Compiler compiler = compiled_sample(sample);
  const auto text = compile_to_design_b0_json(compiler, true, true);
  ASSERT_TRUE(text.has_value()) << text.error().structured();
  EXPECT_EQ(compiler.compile_generation(), 1u);  // the held design was reused, not compiled again
  EXPECT_EQ(member_names(*text),
            (std::vector<std::string>{"schema", "generator", "project", "variants", "options", "sheets", "components",
                                      "schematic_hierarchy", "compile", "diagnostics", "nets", "indexes",
                                      "compiled_schematic_graph", "physical_page_metadata"}));
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test.
  EXPECT_EQ(text->rfind(R"({"schema":"norvex_tembly.design.b0","generator":"norvex_tembly",)", 0), 0u);
  // The text is the one measured from the products the compiler holds.
  const auto record = design_parts::design_products(sample.inputs(), true, true).value();
  // The largest possible limit keeps the measurement itself from being refused.
  EXPECT_EQ(design_parts::measure_design_b0(record, UINT64_MAX).value(), text->size());
  EXPECT_EQ(compile_to_design_b0_json(compiler, true, true).value(), *text);
  // A second compiler over the same products writes the same bytes.
  Compiler other = compiled_sample(sample);
  EXPECT_EQ(compile_to_design_b0_json(other, true, true).value(), *text);

  // With both flags off, the same held compile yields a text without the "compile" and "indexes"
  // members.
  const auto bare = compile_to_design_b0_json(compiler, false, false).value();
  const auto names = member_names(bare);
  EXPECT_EQ(std::find(names.begin(), names.end(), "compile"), names.end());
  EXPECT_EQ(std::find(names.begin(), names.end(), "indexes"), names.end());
}

TEST(DesignB0Output, TheCompilersOwnLimitsBoundTheText) {
  const SampleCompile sample;
  Compiler unbounded = compiled_sample(sample);
  const std::uint64_t length = compile_to_design_b0_json(unbounded, true, true).value().size();

  project::DesignLimits exact;
  // The limit is inclusive: a text of exactly this many bytes is still written, while one byte
  // less, as set below, refuses it.
  exact.json_output_bytes = length;
  Compiler fits = compiled_sample(sample, exact);
  EXPECT_EQ(compile_to_design_b0_json(fits, true, true).value().size(), length);

  project::DesignLimits tight;
  tight.json_output_bytes = length - 1;
  Compiler refused = compiled_sample(sample, tight);
  const auto failed = compile_to_design_b0_json(refused, true, true);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().structured().rfind("LimitExceeded", 0), 0u) << failed.error().structured();
  EXPECT_NE(refused.compiled_design(), nullptr);  // a refused text leaves the held compile in place
}

TEST(DesignB0Output, AFailedCompileIsReturnedAndNothingIsWritten) {
  // Builds a new design on each call, because each compiler takes over the one it is given.
  const auto loaded = [] {
    source::LoadedDesign design;
    design.effective_hierarchy_mode = 99;  // no such mode: the compile refuses it
    return design;
  };
  Compiler compiler = Compiler::from_loader(loaded()).value();
  // Compiled directly to obtain the error that the writer is expected to return word for word.
  Compiler witness = Compiler::from_loader(loaded()).value();
  const auto expected = witness.compile(false, false);
  ASSERT_FALSE(expected.has_value());
  const auto text = compile_to_design_b0_json(compiler, true, true);
  ASSERT_FALSE(text.has_value());
  EXPECT_EQ(text.error().structured(), expected.error().structured());
  EXPECT_EQ(compiler.compiled_design(), nullptr);
  // The generation counts successful compiles only here: it stays at 0 and no design is held after
  // the failure.
  EXPECT_EQ(compiler.compile_generation(), 0u);
}

}  // namespace
}  // namespace norvex::design::internal::assembly_parts
