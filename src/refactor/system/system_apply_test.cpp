/*
 * Applies a planned System rename to real files in temporary folders and checks what lands in the
 * output, what refusal comes back and that the sources keep their bytes. Each test writes a
 * fixture System, plans a rename, then calls apply_system_refactor. To interfere midway, the tests
 * use a hook that runs while the output is being made; it holds no state itself and forwards to
 * callbacks kept in globals. The fixture class installs the hook before a test and clears hook and
 * callbacks after it, so no test sees another's callback.
 */
#include "refactor/system/system_apply.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>

#include "core/testing_temp_dir.hpp"
#include "multiboard/system/system_fixture_test_support.hpp"
#include "platform/files.hpp"
#include "refactor/executor/compilation_qualification.hpp"
#include "refactor/executor/design_apply.hpp"
#include "refactor/source/admitted_compile.hpp"
#include "refactor/system/system_refactor_test_support.hpp"

namespace norvex::refactor::system {
namespace {

namespace fs = std::filesystem;

// Names directly in the folder, without descending. Directory iteration has no fixed order, so the
// names are sorted to be comparable with a literal list.
std::vector<std::string> entries(const fs::path& folder) {
  std::vector<std::string> out;
  for (const auto& entry : fs::directory_iterator(folder)) out.push_back(entry.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

// Net keys are not written down in the tests: the child is compiled and the first net resolving to
// the name supplies its key. The project path must be spelt exactly as the key in child_projects,
// since at() throws otherwise. A name that matches no net fails the test and gives an empty
// decision.
NetNameDecision decision(const AdmittedSystem& system, const fs::path& project, std::string_view name, std::string decided) {
  auto compiled = compile_admitted_design(system.child_projects.at(project));
  EXPECT_TRUE(compiled);
  for (const CompiledNetRow& row : compiled_net_rows(*compiled)) {
    if (row.resolved_name == name) return {std::string(row.net_key), std::string(name), std::move(decided)};
  }
  ADD_FAILURE() << "no net " << name;
  return {};
}

// The shared label renamed for both boards, or (power_only) Power's VCC port with Sensor untouched.
SystemEditPlan plan_for(const testing::CleanSystem& system, bool power_only) {
  // This admission only serves the net key lookups; plan_system_field_map admits the System again
  // from its path.
  auto admitted = admit_system_project(system.prjmbd);
  EXPECT_TRUE(admitted) << admitted.error().message();
  const fs::path power = system.root / "Boards" / "Power.PrjPcb";
  const fs::path sensor = system.root / "Boards" / "Sensor.PrjPcb";
  std::vector<ProjectEditRequest> requests;
  // Power.SchDoc is edited and Sensor gets no request, which leaves Sensor a child the plan must
  // keep untouched.
  if (power_only) {
    requests.push_back({power,
                        {decision(*admitted, power, "VCC", "VCC_MAIN")},
                        {{"Power.SchDoc", {{"power_port", "PowW0001", "", "Text", "VCC", "VCC_MAIN"}}}}});
  } else {
    // Both boards use Shared.SchDoc, so both must be requested. The edit is identical in the two
    // requests and counts once, while each board decides its own net key.
    for (const fs::path& project : {power, sensor}) {
      requests.push_back({project,
                          {decision(*admitted, project, "SHARED_SIG", "SHARED_NEW")},
                          {{"Shared.SchDoc", {{"net_label", "SHRLABL1", "", "Text", "SHARED_SIG", "SHARED_NEW"}}}}});
    }
  }
  auto plan = plan_system_field_map(system.prjmbd, std::move(requests));
  EXPECT_TRUE(plan) << plan.error().message();
  return std::move(*plan);
}

// What a hook does when the output folder is made and when the candidate has been written, and
// what it saw.
std::function<void(const fs::path&)> on_output_created;
// Runs after the hook has measured UNVERIFIED.txt, so a test can alter the finished candidate
// before it is verified.
std::function<void(const fs::path&)> on_candidate_written;
// Unlike the callbacks this is not reset between tests, so it means something only after an
// application that got as far as writing its candidate.
std::uint64_t unverified_size = 0;
void hook(ApplyPoint point, const fs::path& output) {
  if (point == ApplyPoint::OutputCreated && on_output_created) on_output_created(output);
  if (point != ApplyPoint::CandidateWritten) return;
  // Measured before the callback can touch the output. file_size throws when the file is missing,
  // so this also requires the notice to exist by the time the candidate is written.
  unverified_size = fs::file_size(output / "UNVERIFIED.txt");
  if (on_candidate_written) on_candidate_written(output);
}

class SystemApply : public ::testing::Test {
 protected:
  void SetUp() override { set_apply_hook(&hook); }
  // The callbacks capture locals of the test body by reference, and those are gone once the body
  // ends; clearing here keeps a later test from calling into them.
  void TearDown() override {
    set_apply_hook(nullptr);
    on_output_created = nullptr;
    on_candidate_written = nullptr;
  }
};

TEST_F(SystemApply, PublishesOneVerifiedCandidateOfTheWholeSystem) {
  norvex::testing::ScopedTempDir dir;
  const auto system = testing::write_clean_system(dir.path() / "src");
  // Taken before planning, so the comparison at the end covers planning and applying alike.
  const auto before = testing::tree_bytes(system.root);
  const SystemEditPlan plan = plan_for(system, false);
  const fs::path out = dir.path() / "out";
  const auto applied = apply_system_refactor(plan, out.string());
  ASSERT_TRUE(applied) << applied.error().message();
  EXPECT_EQ(unverified_size, 67u);
  // The exact list shows that UNVERIFIED.txt, measured by the hook during the run, is gone once
  // VERIFIED.txt stands in the output.
  EXPECT_EQ(entries(out), (std::vector<std::string>{"VERIFIED.txt", "candidate"}));
  EXPECT_EQ(fs::file_size(out / "VERIFIED.txt"), 126u);
  EXPECT_EQ(applied->candidate_project_path, out / "candidate" / "System.PrjMbd");
  // Two boards were requested, but the edit of their shared sheet is one authored edit.
  EXPECT_EQ(applied->authored_edit_count, 1u);
  // A file that no edit touches is staged too, while the missing Parts.BomDoc stays missing
  // instead of being created.
  EXPECT_TRUE(fs::exists(out / "candidate" / "Harness" / "Loom.txt"));
  EXPECT_FALSE(fs::exists(out / "candidate" / "System" / "Parts.BomDoc"));
  EXPECT_EQ(testing::tree_bytes(system.root), before);
}

TEST_F(SystemApply, RefusesAnOutputBesideTheSources) {
  norvex::testing::ScopedTempDir dir;
  const auto system = testing::write_clean_system(dir.path() / "src");
  const SystemEditPlan plan = plan_for(system, false);
  // The link itself lies outside the sources but resolves to Boards, so link/out means
  // src/Boards/out. A check on the spelling of the path alone would let it through.
  fs::create_directory_symlink(system.root / "Boards", dir.path() / "link");
  for (const fs::path& out : {system.root / "out", system.root / "Boards" / ".." / "out", dir.path() / "link" / "out"}) {
    const auto applied = apply_system_refactor(plan, out.string());
    ASSERT_FALSE(applied) << out;
    EXPECT_EQ(applied.error().message(), kOutputNotFresh) << out;
  }
  // The three spellings come down to two real places, src/out and src/Boards/out; neither may have
  // been created by the refused calls.
  EXPECT_FALSE(fs::exists(system.root / "out"));
  EXPECT_FALSE(fs::exists(system.root / "Boards" / "out"));
}

// A board in a sibling folder of the PrjMbd's (..\Power) puts the staging root at their common
// parent: an output there, reached directly, through ".." or through a link, lies inside the
// sources and is refused before anything is made; an output outside gets the whole tree, each
// file at its place below that root.
TEST_F(SystemApply, StagesFromTheAdmittedRootAboveTheProjectsFolder) {
  norvex::testing::ScopedTempDir dir;
  // The root is made canonical because staging_root is compared with it exactly, and the temporary
  // folder may itself be reached through a link.
  const fs::path root = fs::canonical(dir.path()) / "src";
  multiboard::system::testing::write_small_board(root / "Power", "Power", {"GND", "VCC"});
  const fs::path prjmbd = testing::write_board_system(root / "Sys", {"../Power/Power.PrjPcb"});
  const fs::path power = root / "Power" / "Power.PrjPcb";
  auto admitted = admit_system_project(prjmbd);
  ASSERT_TRUE(admitted) << admitted.error().message();
  // The project lies in src/Sys and its board in src/Power, so the closest folder holding both is
  // src.
  EXPECT_EQ(admitted->staging_root, root);
  auto plan = plan_system_field_map(prjmbd, {{power,
                                              {decision(*admitted, power, "VCC", "VCC_MAIN")},
                                              {{"Power.SchDoc", {{"power_port", "PowW0001", "", "Text", "VCC", "VCC_MAIN"}}}}}});
  ASSERT_TRUE(plan) << plan.error().message();
  const auto before = testing::tree_bytes(root);
  // Listed before the refused calls, so that a new folder directly under the root shows by its
  // name.
  const auto folders = entries(root);
  fs::create_directory_symlink(root, dir.path() / "link");
  for (const fs::path& out : {root / "out", root / "Sys" / ".." / "out", dir.path() / "link" / "out"}) {
    const auto applied = apply_system_refactor(*plan, out.string());
    ASSERT_FALSE(applied) << out;
    EXPECT_EQ(applied.error().message(), kOutputNotFresh) << out;
  }
  EXPECT_EQ(entries(root), folders);
  EXPECT_EQ(testing::tree_bytes(root), before);

  const fs::path out = dir.path() / "out";
  const auto applied = apply_system_refactor(*plan, out.string());
  ASSERT_TRUE(applied) << applied.error().message();
  // Places are kept relative to the staging root: src/Sys/System.PrjMbd becomes
  // candidate/Sys/System.PrjMbd, so the relative path to ../Power still resolves inside the
  // candidate.
  EXPECT_EQ(applied->candidate_project_path, out / "candidate" / "Sys" / "System.PrjMbd");
  EXPECT_TRUE(fs::exists(out / "candidate" / "Sys" / "System" / "System.MbsDoc"));
  EXPECT_TRUE(fs::exists(out / "candidate" / "Power" / "Power.SchDoc"));
  EXPECT_EQ(testing::tree_bytes(root), before);
}

// Links swapped into the new folder, at the candidate or at a board folder inside it, are never
// followed: nothing is written outside the folder, and the sources stay as they were.
TEST_F(SystemApply, ALinkSwappedIntoTheOutputWritesNothingOutsideIt) {
  for (const char* swapped : {"candidate", "candidate/Boards"}) {
    norvex::testing::ScopedTempDir dir;
    const auto system = testing::write_clean_system(dir.path() / "src");
    const auto before = testing::tree_bytes(system.root);
    const SystemEditPlan plan = plan_for(system, false);
    const fs::path outside = dir.path() / "theirs";
    fs::create_directories(outside);
    const fs::path link(swapped);
    // Runs when the output folder has just been made and before the candidate is written. For
    // "candidate" the parent is the output itself and already exists; for "candidate/Boards" a
    // real candidate folder is made first and only Boards is a link.
    on_output_created = [&](const fs::path& output) {
      fs::create_directories((output / link).parent_path());
      fs::create_directory_symlink(outside, output / link);
    };
    const fs::path out = dir.path() / "out";
    const auto applied = apply_system_refactor(plan, out.string());
    ASSERT_FALSE(applied) << swapped;
    // Only the end of the message is fixed here, as this test does not pin which check refuses the
    // link.
    EXPECT_TRUE(applied.error().message().ends_with("; isolated output remains unverified: " + out.string()))
        << applied.error().message();
    EXPECT_TRUE(fs::is_empty(outside)) << swapped;
    EXPECT_FALSE(fs::exists(out / "VERIFIED.txt")) << swapped;
    EXPECT_EQ(testing::tree_bytes(system.root), before) << swapped;
  }
}

TEST_F(SystemApply, ATamperedCandidateStaysUnverified) {
  // One way of altering files once the candidate is written. The tamper function gets the output
  // folder and the source root, and message is the front part of the refusal expected.
  struct Case {
    const char* name;
    bool power_only;
    std::function<void(const fs::path& output, const fs::path& sources)> tamper;
    std::string_view message;
  } cases[] = {
      {"the staged PrjMbd gains a member", false,
       [](const fs::path& out, const fs::path&) {
         std::ofstream(out / "candidate" / "System.PrjMbd", std::ios::app) << "[Document6]\r\nDocumentPath=Extra.txt\r\n";
       },
       kStagedContainerChanged},
      {"a staged member removed", false,
       [](const fs::path& out, const fs::path&) { fs::remove(out / "candidate" / "Harness" / "Loom.PrjHar"); },
       kStagedMemberUnresolved},
      {"a staged member naming the source's file", false,
       [](const fs::path& out, const fs::path&) {
         // The replaced path starts at out/candidate, where the project file lies: two steps up
         // reach the temporary folder, and src\Harness\Loom.PrjHar then names the source's own
         // file. The member still resolves, so only a check of where it resolves can refuse it.
         const fs::path project = out / "candidate" / "System.PrjMbd";
         std::string text = platform::read_file(project).value_or("");
         const std::string from = "DocumentPath=Harness\\Loom.PrjHar";
         const auto at = text.find(from);
         // Guards the replacement: a failed read gives an empty text and ends here too. The
         // assertion leaves only the lambda, not the test.
         ASSERT_NE(at, std::string::npos);
         text.replace(at, from.size(), "DocumentPath=..\\..\\src\\Harness\\Loom.PrjHar");
         std::ofstream(project, std::ios::binary | std::ios::trunc) << text;
       },
       kStagedMemberElsewhere},
      {"the absent BomDoc appearing in the candidate", false,
       [](const fs::path& out, const fs::path&) { std::ofstream(out / "candidate" / "System" / "Parts.BomDoc") << "bom\n"; },
       kStagedUnprocessedChanged},
      {"the staged harness file changes", false,
       [](const fs::path& out, const fs::path&) { std::ofstream(out / "candidate" / "Harness" / "Loom.txt") << "other\n"; },
       kStagedHarnessChanged},
      {"an untouched board's staged source changes", true,
       [](const fs::path& out, const fs::path&) {
         // Needs the plan that edits Power alone, because with the shared edit Sensor would be an
         // edited board and have no untouched baseline. A trailing line break is enough to differ.
         std::ofstream(out / "candidate" / "Boards" / "Sensor.PrjPcb", std::ios::app) << "\r\n";
       },
       kUntouchedClosureChanged},
      {"a source member edited after staging", false,
       [](const fs::path&, const fs::path& sources) {
         // The candidate stays intact in this case; it is the source that moves away from what was
         // planned.
         std::ofstream(sources / "System" / "System.MbsDoc", std::ios::app) << "x";
       },
       kSystemSourceChanged},
  };
  // Every case gets its own System, since tampering spoils the files for the next one.
  for (const Case& c : cases) {
    norvex::testing::ScopedTempDir dir;
    const auto system = testing::write_clean_system(dir.path() / "src");
    const auto before = testing::tree_bytes(system.root);
    const SystemEditPlan plan = plan_for(system, c.power_only);
    const fs::path out = dir.path() / "out";
    const fs::path sources = system.root;
    // Replaced on each turn of the loop and called only during the application below, while the
    // locals it refers to are alive.
    on_candidate_written = [&](const fs::path& output) { c.tamper(output, sources); };
    const auto applied = apply_system_refactor(plan, out.string());
    ASSERT_FALSE(applied) << c.name;
    EXPECT_EQ(applied.error().message(), std::string(c.message) + "; isolated output remains unverified: " + out.string())
        << c.name;
    // A refusal at this stage keeps the output folder with its candidate and the unverified
    // notice.
    EXPECT_TRUE(fs::exists(out / "UNVERIFIED.txt")) << c.name;
    EXPECT_FALSE(fs::exists(out / "VERIFIED.txt")) << c.name;
    EXPECT_TRUE(fs::exists(out / "candidate" / "Boards" / "Shared.SchDoc")) << c.name;
    // The last case edits a source itself, so its tree is bound to differ from the snapshot.
    if (c.message != kSystemSourceChanged) {
      EXPECT_EQ(testing::tree_bytes(system.root), before) << c.name;
    }
  }
}

}  // namespace
}  // namespace norvex::refactor::system
