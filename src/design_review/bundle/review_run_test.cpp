// A review run as the design command makes it, called as a library: how it ends is a value, and
// the root holds what that end says (nothing, a failure manifest, or the complete bundle).

#include "design_review/bundle/review_run.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.hpp"
#include "core/testing_temp_dir.hpp"
#include "design/budgets.hpp"
#include "design_review/bundle/review_project_test_support.hpp"

namespace norvex::design_review {
namespace {

namespace fs = std::filesystem;
using testing::slurp;
using testing::write_review_project;

TEST(ReviewRun, ItsEndIsAValueAndTheRootHoldsWhatItSays) {
  norvex::testing::ScopedTempDir dir;
  const fs::path base = fs::canonical(dir.path());
  const fs::path project = write_review_project(base / "src") / "Board.PrjPcb";
  // The same project with none of its documents there.
  const fs::path empty = base / "empty" / "Board.PrjPcb";
  fs::create_directories(empty.parent_path());
  fs::copy_file(project, empty);
  design::internal::project::ContractLimits over_ceiling;
  over_ceiling.max_output_bytes += 1;

  struct Case {
    const char* name;
    fs::path input;
    design::internal::project::ContractLimits limits;
    std::string error;                      // a part of the failure's text; empty when it succeeds
    std::optional<std::string_view> status;  // the manifest's, none when the root is never made
  };
  const Case cases[] = {
      {"limits above their ceilings", project, over_ceiling, "limit exceeds default", std::nullopt},
      {"a project without its documents", empty, {}, "project names no readable schematic or board document",
       "incomplete"},
      {"a complete review", project, {}, "", "complete"},
  };
  for (const Case& c : cases) {
    const fs::path out = base / "out" / c.name;
    std::string lines;
    const ReviewRunEnd end = run_design_review(c.input, out, {[&](std::string_view line) { lines += line; }}, c.limits);
    EXPECT_EQ(end.interruption, std::nullopt) << c.name;
    if (c.error.empty()) {
      EXPECT_TRUE(end.result.has_value()) << c.name << ": " << end.result.error().text;
      EXPECT_NE(lines.find("Manifest: "), std::string::npos) << c.name << ": " << lines;
    } else {
      ASSERT_FALSE(end.result.has_value()) << c.name;
      EXPECT_NE(end.result.error().text.find(c.error), std::string::npos) << c.name << ": " << end.result.error().text;
    }
    if (!c.status) {
      EXPECT_FALSE(fs::exists(out)) << c.name;
      continue;
    }
    auto manifest = core::parse_json_strict(slurp(out / "design_review_manifest.json"));
    ASSERT_TRUE(manifest.has_value()) << c.name;
    EXPECT_EQ(manifest->find("status")->as_string(), *c.status) << c.name;
    if (!c.error.empty()) {
      // The failure manifest ends with why; the run made nothing else.
      const auto& issues = manifest->find("issues")->as_array();
      ASSERT_FALSE(issues.empty()) << c.name;
      EXPECT_EQ(issues.back().as_string(), end.result.error().text) << c.name;
      EXPECT_EQ(testing::files_below(out).size(), 1u) << c.name;
    }
  }
}

}  // namespace
}  // namespace norvex::design_review
