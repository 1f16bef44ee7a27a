/*
 * Checks how modules are matched to prepared boards through differently spelled paths, and how the
 * lookup answers for boards it does not have. Real files in a temporary directory back the paths,
 * because matching goes through canonical paths on disk.
 */
#include "multiboard/system/instances.hpp"

#include <gtest/gtest.h>

#include "core/testing_temp_dir.hpp"
#include "multiboard/project/system_records.hpp"

namespace norvex::multiboard::system {
namespace {

// A null disk path gives a module whose member is known but has no place on disk, which differs
// from a resolution with no member.
project::ModuleResolution resolved_to(std::int32_t module, std::optional<std::string> disk_path) {
  project::ModuleResolution resolution;
  resolution.module_id = {"sys", {module}};
  prjmbd::PrjMbdMember member;
  member.resolved_path = std::move(disk_path);
  resolution.resolved = member;
  return resolution;
}

TEST(SystemInstances, ModulesOfOneBoardShareItsChildButNotTheirIds) {
  const norvex::testing::ScopedTempDir dir;
  norvex::testing::write_test_file(dir.path() / "A" / "A.PrjPcb", "");
  norvex::testing::write_test_file(dir.path() / "B" / "B.PrjPcb", "");
  const std::filesystem::path root = std::filesystem::canonical(dir.path());
  // The boards are stored in the opposite order to the modules that use them, so a child index
  // taken from module order would fail the checks below.
  std::vector<project::PreparedChildDefinition> children(2);
  children[0].project_path = root / "B" / "B.PrjPcb";
  children[1].project_path = root / "A" / "A.PrjPcb";
  std::vector<project::ModuleResolution> resolutions = {
      resolved_to(1, (dir.path() / "A" / "." / "A.PrjPcb").string()),
      resolved_to(2, std::nullopt),
      resolved_to(3, (dir.path() / "none.PrjPcb").string()),
      resolved_to(4, (dir.path() / "A//A.PrjPcb").string()),
      resolved_to(5, (dir.path() / "B" / "B.PrjPcb").string()),
  };
  resolutions.push_back(project::ModuleResolution{});  // no resolved member at all
  const auto instances = assign_system_instances(resolutions, children);
  // Modules 1, 4 and 5 remain. Module 2 has no disk path, module 3 names a file that does not
  // exist, and the last resolution has no member.
  ASSERT_EQ(instances.size(), 3u);
  EXPECT_EQ(instances[0], (project::SystemInstance{"83e5a264-e7e5-5fdb-a837-5bab8c0bc4f7", "sys\\1", 1}));
  EXPECT_EQ(instances[1].module_key, "sys\\4");
  // The doubled slash in module 4's path and the dot in module 1's both reduce to the path of
  // board 1.
  EXPECT_EQ(instances[1].child_index, 1u);
  EXPECT_NE(instances[1].id, instances[0].id);
  EXPECT_EQ(instances[2].child_index, 0u);

  ChildDefinitionLookup lookup(children);
  const auto found = lookup.compile((dir.path() / "B" / "B.PrjPcb").string());
  ASSERT_TRUE(found);
  // The pointer is into the caller's own vector, not to a copy of the board.
  EXPECT_EQ(*found, &children[0]);
  EXPECT_EQ(lookup.compile((dir.path() / "none").string()).error().message(), "compile");
  // A stored path that differs from the canonical one only by case is another board.
  children[0].project_path = root / "B" / "b.PrjPcb";
  EXPECT_EQ(find_child_definition(children, (dir.path() / "B" / "B.PrjPcb").string()), std::nullopt);
  EXPECT_EQ(ChildDefinitionLookup({}).compile((dir.path() / "A" / "A.PrjPcb").string()).error().message(), "compile");
}

}  // namespace
}  // namespace norvex::multiboard::system
