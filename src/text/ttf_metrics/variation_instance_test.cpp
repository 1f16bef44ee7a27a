#include "text/ttf_metrics/variation_instance.hpp"

#include <gtest/gtest.h>

#include "platform/files.hpp"

namespace norvex::text::ttf_metrics {
namespace {

constexpr const char* kInter = "/usr/share/fonts/truetype/inter-vf/Inter-roman.var.ttf";

TEST(VariableInstances, NamedInstanceByFullName) {
  const std::string file = platform::read_file(kInter).value();
  const auto face = OpenedFace::open(file, 0);
  ASSERT_TRUE(face);
  const auto bold = find_named_instance(*face, "Inter Bold");
  ASSERT_TRUE(bold);
  for (const auto& [tag, value] : *bold) std::printf("axis %08x %f\n", tag, value);
  EXPECT_FALSE(find_named_instance(*face, "Inter"));
  EXPECT_TRUE(find_named_instance(*face, "inter BOLD"));
  auto loaded = parse_face_metrics(file, kInter, "Inter Bold");
  std::printf("%s\n", loaded ? "loaded" : loaded.error().structured().c_str());
}

}  // namespace
}  // namespace norvex::text::ttf_metrics
