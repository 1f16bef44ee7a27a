#include "prepared_graphics/instance_path_resolution.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "design/internal/compilation/compilation_lookups.hpp"

namespace norvex::prepared_graphics {
namespace {

namespace jo = design::internal::json_output;
using design::internal::compilation::CompilationC0;
using design::internal::compilation::CompilationIndex;
using design::internal::compilation::resolve_definition_at_instance_path;
using design::internal::compile_errors::GraphContractError;

jo::CompilationDefinition definition(std::string id, std::vector<jo::CompilationInstance> instances = {}) {
  jo::CompilationDefinition d;
  d.id = std::move(id);
  d.instances = std::move(instances);
  return d;
}

// A root S placing A (first row: child B; a second row with the same id names C), a leaf part U,
// X naming a definition that does not exist; B places G (grandchild C). B is listed twice, so the
// first of equal ids must win everywhere.
CompilationC0 hierarchy() {
  CompilationC0 c;
  c.root_definition_ref = "S";
  c.definitions = {definition("S", {{"A", "B", std::nullopt}, {"A", "C", std::nullopt}, {"U", std::nullopt, std::nullopt},
                                    {"X", "missing", std::nullopt}}),
                   definition("B", {{"G", "C", std::nullopt}}), definition("B"), definition("C"), definition("S")};
  return c;
}

struct PathCase {
  std::vector<std::string> path;
  std::string root = "S";
  std::size_t position = 0;
  std::string failure;  // empty when the path resolves
};

TEST(InstancePathResolution, AnswersWhatTheWholeIndexAnswers) {
  const std::vector<PathCase> cases = {
      {{}, "S", 0, ""},
      {{"A"}, "S", 1, ""},
      {{"A", "G"}, "S", 3, ""},
      {{"U"}, "S", 0, "composite instance path unavailable"},
      {{"Q"}, "S", 0, "composite instance path unavailable"},
      {{"A", "Q"}, "S", 0, "composite instance path unavailable"},
      {{"X"}, "S", 0, "child definition unavailable"},
      {{}, "nowhere", 0, "root definition unavailable"},
      {{"G"}, "B", 3, ""},
  };
  for (const PathCase& c : cases) {
    CompilationC0 compilation = hierarchy();
    compilation.root_definition_ref = c.root;
    const auto narrow = resolve_definition_along_path(compilation, c.path);
    const CompilationIndex index(compilation);
    const auto whole = resolve_definition_at_instance_path(index, c.path);
    const std::string label = c.root + ":" + std::to_string(c.path.size());
    ASSERT_EQ(narrow.has_value(), whole.has_value()) << label;
    if (c.failure.empty()) {
      ASSERT_TRUE(narrow.has_value()) << label << " " << narrow.error().message();
      EXPECT_EQ(*narrow, c.position) << label;
      EXPECT_EQ(*narrow, *whole) << label;
    } else {
      ASSERT_FALSE(narrow.has_value()) << label;
      EXPECT_EQ(narrow.error(), GraphContractError::relationship(c.failure)) << label;
      EXPECT_EQ(narrow.error(), whole.error()) << label;
    }
  }
}

}  // namespace
}  // namespace norvex::prepared_graphics
