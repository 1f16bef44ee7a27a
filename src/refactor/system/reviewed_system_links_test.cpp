/*
 * Tests the reviewed link map on links taken from a prepared system. The fixture builds that
 * system once for the suite and keeps its links. Each test copies them and changes the copy, by
 * respelling paths or replacing keys, to imitate recorded links that differ in form or should be
 * refused.
 */
#include "refactor/system/reviewed_system_links.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <variant>
#include <vector>

#include "core/testing_temp_dir.hpp"
#include "design/views.hpp"
#include "refactor/system/proposal_resolution.hpp"
#include "refactor/system/system_refactor_test_support.hpp"

namespace norvex::refactor::system {
namespace {

namespace cv = design::internal::compiled_view;
namespace jo = design::internal::json_output;

// std::get throws if the source holds another kind of key, so a test that uses this on the wrong
// source fails at once.
jo::SystemSourceKey& system_key(jo::SourceOccurrence& source) { return std::get<jo::SystemSourceKey>(source.source_key); }

// The System links of the clean System's nets, each a pin pair of the cable's connections
// between the Power and Sensor modules.
class ReviewedSystemLinks : public ::testing::Test {
 protected:
  // Runs once before the tests of the suite, because preparing a system is repeated work they can
  // share. The tests must leave links_ unchanged, since later tests read the same vector.
  static void SetUpTestSuite() {
    folder_ = new norvex::testing::ScopedTempDir();
    const auto system = testing::write_clean_system(folder_->path() / "src");
    auto admitted = admit_system_project(system.prjmbd);
    ASSERT_TRUE(admitted) << admitted.error().message();
    auto prepared = prepare_system_refactor_context(*admitted);
    ASSERT_TRUE(prepared) << prepared.error().message();
    // The empty instance path selects the root definition, whose nets are the ones explained
    // below.
    auto root = select_proposal_definition(prepared->compiled_view.view, {});
    ASSERT_TRUE(root);
    links_ = new std::vector<cv::LinkExplanation>();
    for (const auto& net : root->nets) {
      auto explained = cv::explain_net(prepared->compiled_view, jo::NetOccurrence{{}, net.id});
      ASSERT_TRUE(explained);
      links_->insert(links_->end(), explained->system_links.begin(), explained->system_links.end());
    }
    // One link would make the reversed list equal to the original, and the order test would then
    // prove nothing.
    ASSERT_GE(links_->size(), 2u);
  }
  // Deleting a null pointer does nothing, so this also works when setup stopped before both
  // objects were created.
  static void TearDownTestSuite() {
    delete links_;
    delete folder_;
  }
  static inline norvex::testing::ScopedTempDir* folder_ = nullptr;
  static inline std::vector<cv::LinkExplanation>* links_ = nullptr;
};

// The same links in another order and spelling must give an equal map, and an empty list an empty
// map.
TEST_F(ReviewedSystemLinks, TheMapIsKeyedByTheNormalisedSourceWhateverTheListOrder) {
  auto empty = build_reviewed_system_link_map({});
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());

  auto fresh = build_reviewed_system_link_map(*links_);
  ASSERT_TRUE(fresh) << fresh.error().message();
  EXPECT_EQ(fresh->size(), links_->size());
  // Recorded from elsewhere: reversed, and the documents spelt with backslashes and a "." step.
  std::vector<cv::LinkExplanation> recorded(links_->rbegin(), links_->rend());
  for (cv::LinkExplanation& link : recorded) {
    // Both sources of the link are respelt, since the build normalises each of them separately.
    for (jo::SourceOccurrence* source : {&link.source, &link.connection_source}) {
      std::string& path = system_key(*source).document_path;
      const auto slash = path.rfind('/');
      // For example /s/System/System.MbsDoc becomes /s/System/./System.MbsDoc and then
      // \s\System\.\System.MbsDoc. The step is inserted while the slashes are still there for
      // rfind to find.
      path = path.substr(0, slash) + "/./" + path.substr(slash + 1);
      std::replace(path.begin(), path.end(), '/', '\\');
    }
  }
  auto reviewed = build_reviewed_system_link_map(recorded);
  ASSERT_TRUE(reviewed) << reviewed.error().message();
  // Whole links are compared, not only keys, so a path left in its recorded spelling in either
  // source would show here.
  EXPECT_EQ(*reviewed, *fresh);
  EXPECT_NE(recorded.front(), fresh->begin()->second);  // the input list is not changed
}

TEST_F(ReviewedSystemLinks, RefusesDuplicateSourcesAndKeysOfOtherForms) {
  std::vector<cv::LinkExplanation> twice{links_->front(), links_->front()};
  twice.back().derived_name = "OTHER";  // other members do not tell two links of one source apart
  std::string& path = system_key(twice.back().source).document_path;
  // With the separators changed, the two sources differ as raw text and can only collide once they
  // are normalised.
  std::replace(path.begin(), path.end(), '/', '\\');
  auto duplicate = build_reviewed_system_link_map(twice);
  ASSERT_FALSE(duplicate);
  EXPECT_EQ(duplicate.error().message(), kDuplicateReviewedLink);

  std::vector<cv::LinkExplanation> schematic{links_->front()};
  // Only the connection source is replaced, and the link's own source stays a System key. The
  // refusal therefore proves that the second source is checked too.
  schematic.front().connection_source.source_key = jo::SchematicSourceKey{};
  auto refused = build_reviewed_system_link_map(schematic);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), kLinkNotSystemSource);
}

// A present endpoint is respelt and an unresolved one appended, to show that the first is restored
// and the second is carried through as it was.
TEST_F(ReviewedSystemLinks, OnlyPresentEndpointsAreNormalised) {
  cv::LinkExplanation link = links_->front();
  const auto present = std::find_if(link.endpoints.begin(), link.endpoints.end(), [](const cv::ExplainedLinkEndpoint& e) {
    return std::holds_alternative<cv::PresentEndpointExplanation>(e);
  });
  ASSERT_NE(present, link.endpoints.end());
  // The position is kept as an index because the push_back below may reallocate the endpoints and
  // invalidate the iterator.
  const auto at = static_cast<std::size_t>(present - link.endpoints.begin());
  // A copy taken before the path is respelt, to serve as the expected value.
  const cv::PresentEndpointExplanation fresh = std::get<cv::PresentEndpointExplanation>(*present);
  std::string& path = system_key(std::get<cv::PresentEndpointExplanation>(*present).endpoint.source).document_path;
  std::replace(path.begin(), path.end(), '/', '\\');
  const jo::UnresolvedEndpoint unresolved{7, "recorded as it was"};
  link.endpoints.push_back(unresolved);
  auto map = build_reviewed_system_link_map(std::vector<cv::LinkExplanation>{link});
  ASSERT_TRUE(map) << map.error().message();
  const auto& endpoints = map->begin()->second.endpoints;
  EXPECT_EQ(std::get<cv::PresentEndpointExplanation>(endpoints[at]), fresh);
  EXPECT_EQ(std::get<jo::UnresolvedEndpoint>(endpoints.back()), unresolved);
}

}  // namespace
}  // namespace norvex::refactor::system
