#include "design/prepared_design/endpoint_source_group.hpp"

#include <gtest/gtest.h>

namespace norvex::design::prepared_design {
namespace {

using Parameters = std::vector<std::pair<std::string, std::string>>;

TEST(EndpointSourceGroup, RowsOfTheEndpointsDocumentDesignatorAndConnectorKind) {
  const Parameters connector = {{"Value", "x"}, {"SYSTEM", "connector"}};
  const Parameters trailing_blank = {{"System", "Connector "}};
  const Parameters plain = {{"System", "Module"}};
  const std::vector<EndpointCandidateRow> rows = {
      {"k1", "J1", connector},       // 0: in the group
      {"k1", "J1", trailing_blank},  // 1: the value has a trailing blank
      {"k2", "J1", connector},       // 2: its source's path resolves elsewhere
      {"k1", "J2", connector},       // 3: another designator
      {"k3", "J1", connector},       // 4: its source's path has no resolved entry
      {"k9", "J1", connector},       // 5: no owned source of that key
      {"k1", "J1", plain},           // 6: not a connector
      {"k4", "J1", connector},       // 7: the first source of k4 counts
  };
  const std::vector<OwnedSourceEntry> sources = {
      {"k1", "A.SchDoc"}, {"k2", "B.SchDoc"}, {"k3", "C.SchDoc"}, {"k4", "A.SchDoc"}, {"k4", "B.SchDoc"}};
  const DocumentPathMap paths{{"A.SchDoc", "/p/A.SchDoc"}, {"B.SchDoc", "/p/B.SchDoc"}, {"C.SchDoc", std::nullopt}};
  EXPECT_EQ(endpoint_source_group_rows(rows, sources, paths, "/p/A.SchDoc", "J1"), (std::vector<std::size_t>{0, 7}));
  EXPECT_TRUE(endpoint_source_group_rows(rows, sources, {}, "/p/A.SchDoc", "J1").empty());
}

}  // namespace
}  // namespace norvex::design::prepared_design
