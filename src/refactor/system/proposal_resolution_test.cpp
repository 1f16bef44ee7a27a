/*
 * Tests system preparation against project files written to a temporary folder, definition
 * selection against a small view built by hand, and the two edit collections through their free
 * functions. Refusals are compared by message, so the tests also fix which refusal comes first.
 */
#include "refactor/system/proposal_resolution.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "core/testing_temp_dir.hpp"
#include "refactor/system/system_refactor_test_support.hpp"

namespace norvex::refactor::system {
namespace {

namespace fs = std::filesystem;
namespace jo = design::internal::json_output;

TEST(SystemRefactorContext, PreparesTheAdmittedSystemAndRefusesAModuleOutsideIt) {
  norvex::testing::ScopedTempDir dir;
  const auto system = testing::write_clean_system(dir.path() / "src");
  const auto admitted = admit_system_project(system.prjmbd);
  ASSERT_TRUE(admitted) << admitted.error().message();
  const auto prepared = prepare_system_refactor_context(*admitted);
  ASSERT_TRUE(prepared) << prepared.error().message();
  // The fixture has more modules than distinct boards, so the count shows that children are kept
  // per board project and not per module.
  EXPECT_EQ(prepared->children.size(), 2u);  // Power prepared once for its two modules

  // Sensor is no longer declared: its module resolves to no member.
  std::ofstream(system.prjmbd, std::ios::binary)
      << "[Design]\r\nVersion=1.0\r\n\r\n[Document1]\r\nDocumentPath=System\\System.MbsDoc\r\n"
         "[Document2]\r\nDocumentPath=Boards\\Power.PrjPcb\r\n";
  // Admission still succeeds with the shortened project file, which shows that the refusal below
  // comes from resolving modules during preparation.
  const auto without_sensor = admit_system_project(system.prjmbd);
  ASSERT_TRUE(without_sensor) << without_sensor.error().message();
  const auto refused = prepare_system_refactor_context(*without_sensor);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), kModuleNotResolved);
}

TEST(SelectProposalDefinition, FollowsOneModuleLevel) {
  design::internal::compilation::CompiledViewC0 view;
  view.root_definition_ref = "system";
  jo::CompiledDefinition root;
  root.id = "system";
  // The three instances cover the ways a step can go: A1 leads to a definition, A9 has no
  // definition reference, and A8 refers to an id that the view lacks.
  root.instances = {{"A1", "power"}, {"A9", std::nullopt}, {"A8", "gone"}};
  jo::CompiledDefinition power;
  power.id = "power";
  // U1 points back to the root, so the path A1, U1 resolves at both steps and can only be refused
  // for its depth.
  power.instances = {{"U1", "system"}};
  view.definitions = {root, power};
  struct Case {
    std::vector<std::string> path;
    // Holds a definition id or a refusal message. The constants view string literals, so data() is
    // null-terminated and can be compared as a C string.
    const char* selected;  // or the refusal
  } cases[] = {
      {{}, "system"},
      {{"A1"}, "power"},
      {{"A9"}, kOccurrenceSelectsNothing.data()},
      {{"A7"}, kOccurrenceSelectsNothing.data()},
      {{"A8"}, kMissingChildDefinition.data()},
      {{"A1", "U1"}, kNestedProposal.data()},
      {{"A1", "X"}, kOccurrenceSelectsNothing.data()},
  };
  for (const Case& c : cases) {
    const auto selected = select_proposal_definition(view, c.path);
    // Success and refusal are folded into one text so that a single comparison serves both kinds
    // of row.
    const std::string got = selected ? selected->id : selected.error().message();
    EXPECT_EQ(got, c.selected) << c.path.size();
  }
  // With no root to start from, even the empty path is refused.
  view.root_definition_ref = "absent";
  EXPECT_EQ(select_proposal_definition(view, {}).error().message(), kMissingRootDefinition);
}

TEST(SharedFieldEdits, KeepsOneEditPerFieldWhateverTheSeparator) {
  // The edit called other differs from this one only in new_value, which is not part of the key.
  // It therefore reaches the same field with a different decision, which is what makes a conflict.
  const FieldEdit rename{"net_label", "LBL1", "", "Text", "SIG", "SIG_NEW"};
  FieldEdit other = rename;
  other.new_value = "SIG_OTHER";
  SharedFieldEdits shared;
  EXPECT_TRUE(record_shared_field_edit(shared, "/s/Boards/Shared.SchDoc", rename));
  EXPECT_TRUE(record_shared_field_edit(shared, "/s/Boards\\Shared.SchDoc", rename));
  const auto conflict = record_shared_field_edit(shared, "/s/Boards/Shared.SchDoc", other);
  ASSERT_FALSE(conflict);
  EXPECT_EQ(conflict.error().message(), kConflictingSharedDecisions);
  // Three arrivals leave one edit: the first was stored, the second was equal and dropped, and the
  // third was refused without being added.
  EXPECT_EQ(shared.list().size(), 1u);

  ProjectEditRequest request;
  EXPECT_TRUE(add_field_edit_to_request(request, "/s/Boards/Shared.SchDoc", rename));
  EXPECT_TRUE(add_field_edit_to_request(request, "/s/Boards\\Shared.SchDoc", rename));
  // A different object_uid makes a new field in the same document, so this edit joins the existing
  // batch.
  FieldEdit second = rename;
  second.object_uid = "LBL2";
  EXPECT_TRUE(add_field_edit_to_request(request, "/s/Boards/Shared.SchDoc", second));
  // The same edit in another document is a separate field and opens a second batch.
  EXPECT_TRUE(add_field_edit_to_request(request, "/s/Boards/Power.SchDoc", rename));
  const auto refused = add_field_edit_to_request(request, "/s/Boards/Shared.SchDoc", other);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), kConflictingRequestDecisions);
  // Five calls give two batches with two edits and one edit. The backslash spelling opened no
  // batch of its own, and the refused edit left nothing behind.
  ASSERT_EQ(request.batches.size(), 2u);
  EXPECT_EQ(request.batches[0].edits, (std::vector<FieldEdit>{rename, second}));
  EXPECT_EQ(request.batches[1].edits, std::vector<FieldEdit>{rename});
}

}  // namespace
}  // namespace norvex::refactor::system
