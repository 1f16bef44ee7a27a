#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "core/testing_corpus.hpp"
#include "design/inter_sheet_aggregate/builder_parts/aggregate_builder.hpp"
#include "design/local_aggregate/extract/aggregate_extraction.hpp"
#include "design/source/source_ignore.hpp"
#include "sch/schdoc/schdoc_reader.hpp"

namespace norvex::design::inter_sheet_aggregate::builder_parts {
namespace {

// The aggregate sources of every sheet of the real project go through the builder: the
// project's harness definitions merge and every sheet's connected harness context builds,
// without an error. The real sheets draw no bus or harness, so no relation comes out.
TEST(RealProjectInterSheetAggregate, EverySheetBuildsIntoOneModel) {
  const auto folder = norvex::testing::corpus_project_folder() / "Schematics";
  ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
  std::deque<std::string> names;
  std::deque<local_aggregate::AggregateSource> sources;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    auto document = sch::schdoc::open_schdoc(entry.path());
    ASSERT_TRUE(document.has_value()) << name << ": " << document.error().structured();
    auto ignore = source::prepare_source_ignore(*document, {});
    ASSERT_TRUE(ignore.has_value()) << name;
    const source::SourceExtractionContext context{name, &*document, &*ignore};
    auto source = local_aggregate::extract_aggregate_source(context, sources.size(),
                                                            project::DesignLimits{}.geometric_candidate_tests);
    ASSERT_TRUE(source.has_value()) << name << ": " << source.error().structured();
    names.push_back("logical:" + name);
    sources.push_back(std::move(*source));
  }
  ASSERT_EQ(sources.size(), 10u);
  std::vector<AggregateSheet> sheets;
  for (std::size_t i = 0; i < sources.size(); ++i) sheets.push_back({names[i], &sources[i]});
  auto model = build_inter_sheet_aggregate({}, {}, sheets, {});
  ASSERT_TRUE(model.has_value()) << model.error().structured();
  EXPECT_TRUE(model->bus_relations.empty());
  EXPECT_TRUE(model->harness_relations.empty());
  EXPECT_TRUE(model->harness_repeat_bindings.empty());
}

}  // namespace
}  // namespace norvex::design::inter_sheet_aggregate::builder_parts
