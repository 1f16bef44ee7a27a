/*
 * Checks the naming index, the row builders and the sorts against one small board written out by
 * hand. The Board fixture supplies the traced fields and the schematic graph; the tests turn them
 * into an index with build_board_naming_index and pass that on to the row or shared-source
 * builders. The index points into the fixture's vectors, so the fixture must stay alive and those
 * vectors unchanged while an index is in use. The sort tests need no board and fill in just the
 * fields that decide the order.
 */
#include "refactor/template/naming_rows.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "core/testing_temp_dir.hpp"
#include "multiboard/project/system_records.hpp"
#include "platform/files.hpp"

namespace norvex::refactor::template_output {
namespace {

namespace fs = std::filesystem;
namespace jo = design::internal::json_output;
namespace rd = review_documents;
namespace trace = design::internal::prepared_source_trace;

// The owner UID is always empty and the field always "Name", so the shared-index keys written in
// the tests end in "", "Name".
trace::TracedCarrierField editable(std::string document, std::string kind, std::string uid, std::string value,
                                   std::vector<trace::CarrierContext> contexts) {
  return {.document_path = std::move(document),
          .record_kind = std::move(kind),
          .unique_id = std::move(uid),
          .owner_unique_id = "",
          .field = "Name",
          .raw_value = std::move(value),
          .contexts = std::move(contexts)};
}
// Pass the field's raw value as the effective one for a context that must not count as
// transformed.
trace::CarrierContext on(std::string net, std::string effective, bool removed = false) {
  return {.net_ref = std::move(net), .physical_document_key = "", .effective_value = std::move(effective), .removed = removed};
}
// Each context gets the raw value as its effective value, so a selector made here never brings the
// transformed reason into a row.
jo::AuthoredField selector(std::string document, jo::OwnedSourceLocator locator, std::string value,
                           std::vector<std::string> nets) {
  jo::AuthoredField field{.source_key = {.document_path = std::move(document), .locator = std::move(locator)},
                          .field = jo::SourceFieldName::Name,
                          .raw_value = value};
  // value is still needed here, which is why the field above copies it instead of moving it.
  for (std::string& net : nets) field.contexts.push_back({.net_ref = std::move(net), .effective_value = value});
  return field;
}
jo::PersistedUidLocator uid_locator(jo::SchematicObjectKind kind, std::string uid) {
  return {.owner_source_key = std::nullopt, .record_kind = kind, .unique_id = std::move(uid)};
}

// One board: a port on A and B (twice on A), a net label on B transformed there, a net label
// repeating the port on A and C, the same label in another letter case, an ordinal selector,
// naming for A (auto-named, an alias repeated) and a gap on C.
struct Board {
  norvex::testing::ScopedTempDir dir;
  fs::path folder;
  multiboard::project::PreparedChildDefinition child;
  jo::DesignSource source;

  Board() {
    // The canonical form comes first because a test compares the index's project path with one
    // built from this folder.
    folder = *platform::canonical_path(dir.path());
    fs::create_directories(folder / "Power");
    // The project file must exist, even if empty: building the index fails for a path that isn't
    // there. The sheet is used as a path only and is never created.
    std::ofstream(folder / "Power" / "Power.PrjPcb") << "";
    const std::string sheet = (folder / "Power" / "Sheet.SchDoc").string();
    auto& traced = child.design.source_trace;
    // P1 names A through two contexts, to show that the index still lists it once. On B its value
    // is unchanged, while L1 there is both transformed and removed, so the two rows of B differ in
    // their reasons.
    traced.carrier_fields = {editable(sheet, "port", "P1", "VCC", {on("A", "VCC"), on("A", "VCC"), on("B", "VCC")}),
                             editable(sheet, "net_label", "L1", "vcc", {on("B", "VCC_X", true)})};
    // B has an empty name, which must pass through as an empty resolved name and not count as a
    // missing net.
    traced.net_rows = {{.net_ref = "A", .name = "VCC"}, {.net_ref = "B", .name = ""}, {.net_ref = "C", .name = "GND"},
                       {.net_ref = "D", .name = "D"}};
    source.project_path = (folder / "Power" / "Power.PrjPcb").string();
    // The first selector has the UID and value of the editable port, which names A but not C. The
    // second differs from it in letter case only, and the third has an ordinal in place of a UID.
    source.schematic_graph.fields = {
        selector(sheet, uid_locator(jo::SchematicObjectKind::Port, "P1"), "VCC", {"A", "C"}),
        selector(sheet, uid_locator(jo::SchematicObjectKind::Port, "P1"), "Vcc", {"A"}),
        selector(sheet, jo::SourceOrdinalLocator{.record_kind = jo::SchematicObjectKind::PowerPort, .source_ordinal = 4},
                 "VCC", {"A"})};
    // A is listed twice, and the tests expect the later entry to win: auto-named, with three
    // aliases and no "X".
    source.net_naming = {{.net_ref = "A", .auto_named = false, .aliases = {"X"}},
                         {.net_ref = "A", .auto_named = true, .aliases = {"VCC1", "VCC2", "VCC1"}}};
    source.schematic_graph.naming_gaps = {{.net_ref = "C", .reason = "gap"}};
  }
};

TEST(BoardNamingIndex, ListsEditableFieldsOncePerNetAndOnlyTheSelectorsThatRepeatNoneOfThem) {
  Board b;
  auto index = build_board_naming_index(b.child, b.source);
  ASSERT_TRUE(index) << index.error().message();
  const auto& fields = b.child.design.source_trace.carrier_fields;
  // Addresses are compared, not contents, so this also proves that the index refers to the
  // fixture's own fields.
  EXPECT_EQ(index->editable_fields_by_net.at("A"), (std::vector{&fields[0]}));
  EXPECT_EQ(index->editable_fields_by_net.at("B"), (std::vector{&fields[0], &fields[1]}));
  const auto& selectors = b.source.schematic_graph.fields;
  // The repeating port stays off A (where the editable port is) but is listed for C; the one in
  // another letter case and the ordinal one repeat nothing.
  EXPECT_EQ(index->read_only_fields_by_net.at("A"), (std::vector{&selectors[1], &selectors[2]}));
  EXPECT_EQ(index->read_only_fields_by_net.at("C"), (std::vector{&selectors[0]}));
  // The repeated alias is still in the index; it is dropped only when board_net_template_row joins
  // the list.
  EXPECT_EQ(index->net_naming_by_net.at("A")->aliases.size(), 3u);
  EXPECT_EQ(index->gap_nets, (std::set<std::string, std::less<>>{"C"}));
  EXPECT_FALSE(index->all_nets_incomplete);
  EXPECT_EQ(index->project_path, b.folder / "Power" / "Power.PrjPcb");

  // A gap that names no net can't be pinned to one, so it marks all nets of the board as
  // incomplete.
  b.source.schematic_graph.naming_gaps.push_back({.net_ref = std::nullopt, .reason = "somewhere"});
  EXPECT_TRUE(build_board_naming_index(b.child, b.source)->all_nets_incomplete);
  // A project file that doesn't exist makes the build fail, with an error that doesn't count as a
  // rejection.
  b.source.project_path = (b.folder / "gone.PrjPcb").string();
  auto missing = build_board_naming_index(b.child, b.source);
  ASSERT_FALSE(missing);
  EXPECT_FALSE(missing.error().is_rejected());
}

TEST(NamingRows, EditableRowsThenReadOnlyRowsEachWithItsReviewReasons) {
  Board b;
  auto index = build_board_naming_index(b.child, b.source);
  ASSERT_TRUE(index);
  const ModuleLabels labels = {{"I1", "J9"}};
  auto net_row = board_net_template_row(*index, "A", b.folder / "out", labels, "I1");
  ASSERT_TRUE(net_row) << net_row.error().message();
  EXPECT_EQ(net_row->board, "J9 / Power");
  // The folder given is "out", next to "Power", so the path first goes up one level.
  EXPECT_EQ(net_row->project, "../Power/Power.PrjPcb");
  EXPECT_EQ(net_row->resolved_name, "VCC");
  EXPECT_EQ(net_row->child_aliases, "VCC1 | VCC2");
  EXPECT_EQ(net_row->net_id, "A");
  // No labels are passed, so the board column is the bare stem.
  EXPECT_EQ(board_net_template_row(*index, "B", b.folder, {}, "I2")->board, "Power");
  EXPECT_EQ(board_net_template_row(*index, "B", b.folder, {}, "I2")->resolved_name, "");
  EXPECT_EQ(board_net_template_row(*index, "Z", b.folder, {}, "I2").error().message(), "Canonical child net unavailable");

  // The port is named on A by two instances of the board: a shared source.
  SharedSourceIndex shared;
  // The empty owner UID matches what editable() sets; with any other value the lookup would miss
  // and the shared reason would be absent. Two pairs are the fewest that give it.
  shared[{b.child.design.source_trace.carrier_fields[0].document_path, "port", "P1", "", "Name"}] = {{"I1", "A"},
                                                                                                  {"I2", "A"}};
  auto rows = build_board_net_rows(*net_row, *index, "A", false, &shared);
  ASSERT_TRUE(rows) << rows.error().message();
  // One editable port and two selectors; the selector that repeats the port on A adds no fourth
  // row.
  ASSERT_EQ(rows->size(), 3u);
  EXPECT_EQ((*rows)[0].source_file, "Sheet.SchDoc");
  EXPECT_EQ((*rows)[0].object_kind, "port");
  EXPECT_EQ((*rows)[0].object_uid, "P1");
  // The values on A are "VCC", "Vcc" and "VCC", two distinct ones, so the port's row is marked as
  // differing although the odd value is a selector's.
  EXPECT_EQ((*rows)[0].review, "auto_named | differing_authored_values | shared_source_impacts");
  EXPECT_EQ((*rows)[1].object_kind, "port");
  EXPECT_EQ((*rows)[1].old_value, "Vcc");
  // The selector's locator has the UID P1, but a read-only row doesn't show it.
  EXPECT_EQ((*rows)[1].object_uid, "");
  EXPECT_EQ((*rows)[1].review, "auto_named | differing_authored_values | read-only naming selector");
  EXPECT_EQ((*rows)[2].object_kind, "power_port");
  EXPECT_EQ((*rows)[2].board, "J9 / Power");

  // B: the label is transformed and removed there; values VCC and vcc differ.
  auto on_b = build_board_net_rows(*board_net_template_row(*index, "B", b.folder, {}, "I1"), *index, "B", true, nullptr);
  ASSERT_TRUE(on_b);
  ASSERT_EQ(on_b->size(), 2u);
  // The port's effective value on B equals its raw value, so only the reasons of the net as a
  // whole appear.
  EXPECT_EQ((*on_b)[0].review, "differing_authored_values | partial_system_coverage");
  EXPECT_EQ((*on_b)[1].review,
            "differing_authored_values | partial_system_coverage | removed_boundary | transformed_authored_value");

  // D has no naming object: its own row alone.
  auto on_d = build_board_net_rows(*board_net_template_row(*index, "D", b.folder, {}, "I1"), *index, "D", false, nullptr);
  ASSERT_TRUE(on_d);
  ASSERT_EQ(on_d->size(), 1u);
  EXPECT_EQ((*on_d)[0].review, "no_editable_field");
  EXPECT_EQ((*on_d)[0].object_kind, "");
}

TEST(NamingRows, SharedSourcesCountEachBoardNetOnceAndPassOverTerminals) {
  Board b;
  BoardIndexes boards;
  // Both usable instances refer to definition D1, so they share this one index.
  boards.emplace("D1", *build_board_naming_index(b.child, b.source));
  // I3 is known but has no definition, which is a different failure from a definition without an
  // index.
  const InstanceDefinitions instances = {{"I1", "D1"}, {"I2", "D1"}, {"I3", std::nullopt}};
  jo::StructuralNet net{.id = "S1",
                        .members = {jo::StructuralChildNetMember{"I1", "A"}, jo::StructuralChildNetMember{"I1", "A"},
                                    jo::StructuralTerminalMember{"T1"}, jo::StructuralChildNetMember{"I2", "B"}}};
  auto shared = build_shared_source_index(std::vector{net}, instances, boards);
  ASSERT_TRUE(shared) << shared.error().message();
  const std::string sheet = b.child.design.source_trace.carrier_fields[0].document_path;
  // The pairs are I1/A and I2/B: the second I1/A member falls into the same set entry, and the
  // terminal adds nothing.
  EXPECT_EQ(shared->at({sheet, "port", "P1", "", "Name"}).size(), 2u);
  // L1 is on B alone, which is reached through I2 only.
  EXPECT_EQ(shared->at({sheet, "net_label", "L1", "", "Name"}).size(), 1u);

  // One member that can't be resolved fails the whole index, although the others were found.
  net.members.push_back(jo::StructuralChildNetMember{"I3", "A"});
  EXPECT_EQ(build_shared_source_index(std::vector{net}, instances, boards).error().message(),
            "System child definition unavailable");
  // Here I1 does have a definition, D9, but no board index is stored under it, hence the other
  // message.
  EXPECT_EQ(find_prepared_child_source_facts("I1", {{"I1", "D9"}}, boards).error().message(),
            "Prepared child source facts unavailable");
}

TEST(TemplateSorts, OrderByTheirKeysAndKeepEqualOnesInPlace) {
  std::vector<rd::RenameTemplateSystemNet> nets = {
      {.system_net_id = "S3", .names = {"B"}}, {.system_net_id = "S2", .names = {"A", "B"}},
      {.system_net_id = "S9", .names = {"A"}}, {.system_net_id = "S1", .names = {"A"}}};
  sort_system_nets(nets);
  std::vector<std::string> ids;
  for (const auto& n : nets) ids.push_back(n.system_net_id);
  // S1 and S9 have equal names and go by id; S2 follows because its list {"A", "B"} is longer than
  // {"A"}.
  EXPECT_EQ(ids, (std::vector<std::string>{"S1", "S9", "S2", "S3"}));

  std::vector<rd::RenameTemplateBoardNet> boards = {{.instance_id = "I1", .module = "A", .board = "b", .net_id = "N2"},
                                                    {.instance_id = "I1", .module = "A", .board = "b", .net_id = "N1"},
                                                    {.instance_id = "I9", .module = std::nullopt, .board = "z"}};
  sort_board_nets(boards);
  // I9 has no module and so comes first, although its board "z" would sort last.
  EXPECT_EQ(boards[0].instance_id, "I9");
  EXPECT_EQ(boards[1].net_id, "N1");

  std::vector<rd::RenameTemplateObject> objects = {{.sheet = "s", .object_uid = "U", .owner_uid = "1"},
                                                   {.sheet = "s", .object_uid = std::nullopt, .owner_uid = "2"},
                                                   {.sheet = "s", .object_uid = "U", .owner_uid = "0"}};
  sort_naming_objects(objects);
  // The object without a UID leads. The other two tie on the whole key and keep their input order,
  // 1 before 0, which an owner UID in the key would reverse.
  EXPECT_EQ(objects[0].owner_uid, "2");
  EXPECT_EQ(objects[1].owner_uid, "1");
  EXPECT_EQ(objects[2].owner_uid, "0");

  // The last two rows are equal up to the old value, the final part of the key, so it alone must
  // put "1" before "2".
  std::vector<FieldMapRow> rows(3);
  rows[0].system_names = "B";
  rows[1].system_names = "A";
  rows[1].old_value = "2";
  rows[2].system_names = "A";
  rows[2].old_value = "1";
  sort_template_rows(rows);
  EXPECT_EQ(rows[0].old_value, "1");
  EXPECT_EQ(rows[2].system_names, "B");
}

}  // namespace
}  // namespace norvex::refactor::template_output
