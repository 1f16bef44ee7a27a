/*
 * Tests the template helpers that turn output paths into folders and relative paths, name record
 * kinds, and build module labels and review reason texts. The folder test needs a real temporary
 * directory, because resolution asks the disk which ancestors exist. The relative path test works
 * on made-up absolute paths, since only their texts are compared. The remaining tests build their
 * input in memory and compare whole results.
 */
#include "refactor/template/template_paths.hpp"

#include <gtest/gtest.h>

#include "core/testing_temp_dir.hpp"
#include "platform/files.hpp"
#include "refactor/template/module_labels.hpp"
#include "refactor/template/record_kind_names.hpp"

namespace norvex::refactor::template_output {
namespace {

namespace fs = std::filesystem;
namespace jo = design::internal::json_output;

TEST(TemplateFolder, ResolvesTheDeepestExistingAncestorAndPutsTheMissingTailBackWithoutCreatingIt) {
  norvex::testing::ScopedTempDir dir;
  // The temporary directory may itself be reached through a link, so expected values are built
  // from its canonical form while the calls below get the plain one.
  const fs::path real = *platform::canonical_path(dir.path());
  fs::create_directory(real / "there");
  fs::create_directory_symlink(real / "there", real / "link");

  // Only "there" exists, so it is the ancestor that is canonicalized, and "a/b" is put back behind
  // it as text.
  auto missing = resolve_template_folder(dir.path() / "there" / "a" / "b");
  ASSERT_TRUE(missing) << missing.error().message();
  EXPECT_EQ(*missing, real / "there" / "a" / "b");
  // Checking the first missing part is enough, as "b" could not exist without it.
  EXPECT_FALSE(fs::exists(real / "there" / "a"));

  // ".." folds the link away before anything on disk is asked.
  auto folded = resolve_template_folder(dir.path() / "link" / ".." / "there");
  ASSERT_TRUE(folded);
  EXPECT_EQ(*folded, real / "there");
  // A link that stays is resolved.
  auto linked = resolve_template_folder(dir.path() / "link" / "new");
  ASSERT_TRUE(linked);
  EXPECT_EQ(*linked, real / "there" / "new");

  // A bare file name has no folder part, so it stands for the current directory, which comes back
  // absolute and canonical.
  auto here = resolve_template_folder(output_folder_of("t.csv"));
  ASSERT_TRUE(here);
  EXPECT_EQ(*here, *platform::canonical_path(fs::current_path()));
  EXPECT_EQ(output_folder_of("out/t.csv"), fs::path("out"));
}

TEST(TemplateFolder, WritesTargetsRelativeToTheFolderWithForwardSlashes) {
  struct Case {
    const char* target;
    const char* folder;
    const char* relative;
  };
  // Each folder part beyond the shared start costs one "..": from "/w/out" to "/w/boards/Power"
  // only "out" is left behind, while "/x.PrjMbd" shares just the root with "/w/out/deep" and needs
  // three. A trailing slash on the target changes nothing, and a backslash in it comes out as "/".
  for (const Case& c : std::initializer_list<Case>{
           {"/w/out/Main/Main.PrjPcb", "/w/out", "Main/Main.PrjPcb"},
           {"/w/boards/Power/Power.PrjPcb", "/w/out", "../boards/Power/Power.PrjPcb"},
           {"/w/out", "/w/out", ""},
           {"/w/out/", "/w/out", ""},
           {"/w/Out/a.SchDoc", "/w/out", "../Out/a.SchDoc"},
           {"/w/a\\b.SchDoc", "/w", "a/b.SchDoc"},
           {"/x.PrjMbd", "/w/out/deep", "../../../x.PrjMbd"},
       }) {
    auto relative = relative_template_path(c.target, c.folder);
    ASSERT_TRUE(relative) << c.target << " " << relative.error().message();
    EXPECT_EQ(*relative, c.relative) << c.target << " from " << c.folder;
  }
  // One path is rooted and the other is not, so no number of ".." steps can join them, and the
  // call refuses instead of returning a path.
  auto across = relative_template_path("/w/a.PrjPcb", "w");
  ASSERT_FALSE(across);
  EXPECT_EQ(across.error().message(), "CSV relative paths cannot cross volumes");
  EXPECT_TRUE(across.error().is_rejected());
}

TEST(RecordKindNames, EitherLocatorFormGivesTheNameTheLocatorsAreWrittenWith) {
  struct Case {
    jo::SchematicObjectKind kind;
    const char* name;
  };
  for (const Case& c : std::initializer_list<Case>{{jo::SchematicObjectKind::Wire, "wire"},
                                                   {jo::SchematicObjectKind::Pin, "pin"},
                                                   {jo::SchematicObjectKind::NetLabel, "net_label"},
                                                   {jo::SchematicObjectKind::HarnessEntry, "harness_entry"},
                                                   {jo::SchematicObjectKind::ImplParams, "impl_params"}}) {
    // Both locators carry the same kind but otherwise different members, so equal names show that
    // the name depends on the kind alone.
    auto by_uid = locator_record_kind_name(jo::PersistedUidLocator{.record_kind = c.kind, .unique_id = "U"});
    auto by_ordinal = locator_record_kind_name(jo::SourceOrdinalLocator{.record_kind = c.kind, .source_ordinal = 3});
    ASSERT_TRUE(by_uid && by_ordinal);
    EXPECT_EQ(*by_uid, c.name);
    EXPECT_EQ(*by_ordinal, c.name);
  }
  // The kind is given by its number here, which ties 41 to this exact name; renumbering the kinds
  // would show up as a failure.
  auto longest = locator_record_kind_name(jo::PersistedUidLocator{.record_kind = static_cast<jo::SchematicObjectKind>(41)});
  ASSERT_TRUE(longest);
  EXPECT_EQ(*longest, "harness_layout_connection_point");
}

// Sets just the three members the label tests depend on; the rest of the module keeps its
// defaults.
jo::SystemModule module(std::optional<std::string> designator, std::vector<std::int32_t> owner_path,
                        jo::InstanceBinding binding) {
  jo::SystemModule m;
  m.source_key.owner_path = std::move(owner_path);
  m.designator = std::move(designator);
  m.instance_binding = std::move(binding);
  return m;
}

TEST(ModuleLabels, DesignatorsOrOwnerPathsOfExactlyBoundModulesTheLaterWinning) {
  jo::SystemSource source;
  // Two modules are bound to "I1", and the later one turns "J9" into "LATER". An empty designator
  // counts as none, so "I2" falls back to its owner path, {1, 2} giving "Module 1.2". An empty
  // path leaves "Module " with its trailing space. "U1" has a designator but no exact instance, so
  // it gets no label at all.
  source.modules = {module("J9", {1}, jo::ExactInstance{"I1"}),
                    module("", {1, 2}, jo::ExactInstance{"I2"}),
                    module(std::nullopt, {-3}, jo::ExactInstance{"I3"}),
                    module(std::nullopt, {}, jo::ExactInstance{"I4"}),
                    module("U1", {5}, jo::Unresolved{"none"}),
                    module("LATER", {6}, jo::ExactInstance{"I1"})};
  jo::CompiledDefinition root;
  root.source = source;
  const ModuleLabels labels = module_labels(root);
  EXPECT_EQ(labels, (ModuleLabels{{"I1", "LATER"}, {"I2", "Module 1.2"}, {"I3", "Module -3"}, {"I4", "Module "}}));
  // A definition whose source was never set gives an empty map rather than an error.
  EXPECT_TRUE(module_labels(jo::CompiledDefinition{}).empty());
}

// Joining removes repeats and sorts, so the same reasons give the same text in whatever order they
// were collected.
TEST(ModuleLabels, ReviewReasonsJoinSortedOnceAndSplitBack) {
  EXPECT_EQ(join_review_reasons({"partial_system_coverage", "auto_named", "auto_named"}),
            "auto_named | partial_system_coverage");
  EXPECT_EQ(join_review_reasons({}), "");
  // The two separators in a row enclose an empty piece, which is dropped, and the second
  // "auto_named" merges with the first.
  EXPECT_EQ(split_review_reasons("auto_named | partial_system_coverage |  | auto_named"),
            (std::set<std::string, std::less<>>{"auto_named", "partial_system_coverage"}));
  EXPECT_TRUE(split_review_reasons("").empty());
}

}  // namespace
}  // namespace norvex::refactor::template_output
