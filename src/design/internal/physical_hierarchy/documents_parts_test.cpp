/*
 * Checks how physical document rows get their names, paths, channel fields and copied texts. The
 * name tests hand small lists of documents, entries and occurrences straight to the lookup
 * functions. The child-row tests go through ChildFixture: child_fixture() fills the hierarchy and
 * the parent row, a test may then change the parent, and child() wires both contexts and builds
 * the row. The contexts only point to their data, so the fixture's members must stay in place
 * until the call returns.
 */
#include "design/internal/physical_hierarchy/documents_parts.hpp"

#include <gtest/gtest.h>

namespace norvex::design::internal::physical_hierarchy {
namespace {

using logical_hierarchy::LogicalDocument;
using logical_hierarchy::LogicalHierarchy;
using logical_hierarchy::LogicalSheetSymbol;

LogicalDocument document(std::string id, std::string file_name) {
  LogicalDocument d;
  d.logical_document_id = std::move(id);
  d.file_name = std::move(file_name);
  // Reads the member, since the parameter has been moved from by now.
  d.source_path = "P:/" + d.file_name;
  return d;
}

// The name is cut at the last dot only, so "Amp.Top.SchDoc" gives "Amp.Top", and ".SchDoc", whose
// only dot comes first, gives an empty name. The last case has an entry and takes "U_Amp" from it,
// not "Power" from its document.
TEST(InstanceNames, OfOccurrences) {
  const std::vector<LogicalDocument> documents{document("a", "Amp.Top.SchDoc"), document("b", "Power"),
                                               document("c", ".SchDoc")};
  const std::vector<HierarchyEntry> entries{{"U_Amp", 0, 1, 0, -1, -1}};
  struct Case {
    PhysicalOccurrenceRow occurrence;
    const char* name;
  };
  for (const Case& c : std::initializer_list<Case>{{{std::nullopt, std::nullopt, 0, 0, 0}, "Amp.Top"},
                                                  {{std::nullopt, std::nullopt, 1, 0, 0}, "Power"},
                                                  {{std::nullopt, std::nullopt, 2, 0, 0}, ""},
                                                  {{0, 0, 1, 0, 1}, "U_Amp"}}) {
    auto name = instance_name_of_occurrence(c.occurrence, documents, entries);
    ASSERT_TRUE(name);
    EXPECT_EQ(*name, c.name);
  }
  // Entry index 4 with a single entry in the list must give an error.
  EXPECT_FALSE(instance_name_of_occurrence({0, 4, 1, 0, 1}, documents, entries));
}

// Occurrences 1 and 2 both place document 1, as "amp" and "AMP", so each flags the other.
// Occurrence 3 is "amp" too but places document 2, and "U9" has no equal, so both stay 0.
TEST(InstanceNames, DuplicatesAreFoundPerDocumentIgnoringCase) {
  const std::vector<LogicalDocument> documents{document("t", "Top"), document("s", "Sub"), document("o", "Other")};
  const std::vector<HierarchyEntry> entries{{"amp", 0, 1, 0, -1, -1}, {"AMP", 0, 1, 1, -1, -1}, {"amp", 0, 2, 2, -1, -1},
                                            {"U9", 0, 1, 3, -1, -1}};
  const std::vector<PhysicalOccurrenceRow> occurrences{{std::nullopt, std::nullopt, 0, 0, 0},
                                                       {0, 0, 1, 0, 1},
                                                       {0, 1, 1, 1, 2},
                                                       {0, 2, 2, 0, 3},
                                                       {0, 3, 1, 2, 4}};
  auto duplicates = find_duplicate_instance_names(documents, entries, occurrences);
  ASSERT_TRUE(duplicates);
  EXPECT_EQ(*duplicates, (std::vector<std::uint8_t>{0, 1, 1, 0, 0}));
}

// The id joins the ordinal and the logical id, here 12 and D1. A root row has channel index -1
// with new indexing and 0 without it. The sheet number is present but empty and must stay present,
// while the document number, left at the room's default, must come out absent.
TEST(PhysicalDocumentRows, RootRow) {
  RoomDetails room;
  room.physical_sheet_number = "";  // present and empty
  RunningCount budget = generated_text_total(UINT64_MAX, 0);
  for (const bool new_indexing : {true, false}) {
    auto row = build_root_physical_document(document("D1", "Top.SchDoc"), 12, "Top", room, new_indexing, 64, budget);
    ASSERT_TRUE(row) << row.error().structured();
    EXPECT_EQ(row->id, "physical:12:D1");
    EXPECT_EQ(row->instance_unique_id, "");
    EXPECT_EQ(row->instance_path, "Top");
    EXPECT_EQ(row->room_name, "Top");
    EXPECT_EQ(row->channel_index, new_indexing ? -1 : 0);
    EXPECT_EQ(row->sheet_number, std::optional<std::string>(""));
    EXPECT_EQ(row->document_number, std::nullopt);
    EXPECT_FALSE(row->parent_id);
  }
}

// A parent row and one child row below it through `entry` of symbol `symbol`.
struct ChildFixture {
  LogicalHierarchy hierarchy;
  std::vector<HierarchyEntry> entries;
  std::vector<std::vector<RoomDetails>> rooms{{RoomDetails{}}, {RoomDetails{}}};
  std::vector<std::uint64_t> counts{1, 1};
  std::vector<std::uint8_t> duplicates{0, 0};
  PhysicalDocument parent;

  // Stores the entry in the fixture first, because both contexts keep pointers into `entries`. The
  // occurrence names entry 0 and document 1, so the row is built for D2.
  DesignResult<PhysicalDocument> child(const HierarchyEntry& entry, std::string_view instance_name,
                                       std::uint64_t per_text_limit = 256) {
    entries = {entry};
    const PhysicalOccurrenceRow occurrence{0, 0, 1, 0, 1};
    // An ordinal of -1 marks an entry that is no channel member and gets the default key. Ordinal
    // 4 gets a Repeat key of 5, counted from the symbol's repeat start of 1.
    const ChildKey key = entry.channel_ordinal == -1 ? ChildKey{} : ChildKey{std::nullopt, ChildKey::Kind::Repeat,
                                                                             1 + entry.channel_ordinal};
    const ChildDocumentContext context{&key,    &hierarchy.documents[1], &occurrence,   &entries[0],
                                       &hierarchy.sheet_symbols[entry.sheet_symbol], &parent, instance_name,
                                       &rooms[1][0]};
    const ProjectionContext projection{&hierarchy, &entries, &rooms, &counts, &duplicates, true};
    RunningCount budget = generated_text_total(UINT64_MAX, 0);
    return build_child_physical_document(context, projection, per_text_limit, budget);
  }
};

// Symbol 0 has a source object id, symbol 1 has none and falls back to its logical id, and symbol
// 2 repeats from 1 to 30, which leaves room for the value 27 that the channel-letter test needs.
ChildFixture child_fixture() {
  ChildFixture f;
  f.hierarchy.documents = {document("D1", "Top.SchDoc"), document("D2", "Sub.SchDoc")};
  f.hierarchy.sheet_symbols.resize(3);
  f.hierarchy.sheet_symbols[0].logical_sheet_symbol_id = "S1";
  f.hierarchy.sheet_symbols[0].source_object_id = "ABCD";
  f.hierarchy.sheet_symbols[1].logical_sheet_symbol_id = "S2";
  f.hierarchy.sheet_symbols[2].logical_sheet_symbol_id = "S3";
  f.hierarchy.sheet_symbols[2].source_object_id = "EFGH";
  f.hierarchy.sheet_symbols[2].repeat_prefix = "CH";
  f.hierarchy.sheet_symbols[2].repeat_start = 1;
  f.hierarchy.sheet_symbols[2].repeat_end = 30;
  f.parent.id = "physical:0:D1";
  f.parent.instance_path = "Top";
  return f;
}

// An empty parent path or an empty instance name adds no separator, so "" with U_Amp gives
// "U_Amp", and "Top" with "" gives "Top". The unique id grows at each level by a backslash and the
// symbol key, with the channel value before the key for a member: value 5 of EFGH below \ABCD
// gives \ABCD\5EFGH.
TEST(PhysicalDocumentRows, ChildPathsAndUniqueIds) {
  struct Case {
    const char* parent_path;
    const char* parent_unique_id;
    HierarchyEntry entry;
    const char* instance_name;
    const char* path;
    const char* unique_id;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"Top", "", {"U_Amp", 0, 1, 0, -1, -1}, "U_Amp", "Top\\U_Amp", "\\ABCD"},
           {"", "", {"U_Amp", 0, 1, 0, -1, -1}, "U_Amp", "U_Amp", "\\ABCD"},
           {"Top", "", {"", 0, 1, 0, -1, -1}, "", "Top", "\\ABCD"},
           {"Top\\U1", "\\ABCD", {"U2", 0, 1, 2, 4, 5}, "U2", "Top\\U1\\U2", "\\ABCD\\5EFGH"},
           {"Top", "", {"U3", 0, 1, 1, -1, -1}, "U3", "Top\\U3", "\\S2"},
       }) {
    ChildFixture f = child_fixture();
    f.parent.instance_path = c.parent_path;
    f.parent.instance_unique_id = c.parent_unique_id;
    auto row = f.child(c.entry, c.instance_name);
    ASSERT_TRUE(row) << row.error().structured();
    EXPECT_EQ(row->instance_path, c.path);
    EXPECT_EQ(row->instance_unique_id, c.unique_id);
  }
}

// Ordinals 0 and 25 give the first and last letter; ordinal 26 has no letter left and gives the
// number 27.
TEST(PhysicalDocumentRows, ChannelLettersOfMembers) {
  struct Case {
    std::int64_t ordinal;
    const char* alpha;
  };
  for (const Case& c : std::initializer_list<Case>{{0, "A"}, {25, "Z"}, {26, "27"}}) {
    ChildFixture f = child_fixture();
    auto row = f.child({"CH", 0, 1, 2, c.ordinal, c.ordinal + 1}, "CH");
    ASSERT_TRUE(row) << row.error().structured();
    EXPECT_EQ(row->channel_alpha, c.alpha);
    EXPECT_EQ(row->channel_prefix, "CH");
    EXPECT_EQ(row->channel_value, c.ordinal + 1);
  }
  ChildFixture f = child_fixture();
  // A limit of 0 refuses the first text that is not empty, and the error shows that this is the
  // row's id.
  auto refused = f.child({"CH", 0, 1, 2, 0, 1}, "", 0);
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().structured().find("resource: \"physical_document_id\""), std::string::npos);
}

// The limit is inclusive: four bytes pass at limit 4 and five are refused. The refused text is not
// charged, so the budget still shows the 4 bytes of the first copy.
TEST(PhysicalDocumentRows, TextAtThePerTextLimit) {
  RunningCount budget = generated_text_total(UINT64_MAX, 0);
  EXPECT_TRUE(copy_physical_text("abcd", "physical_source_path", 4, budget));
  auto refused = copy_physical_text("abcde", "physical_source_path", 4, budget);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().structured(),
            "LimitExceeded { phase: \"physical_hierarchy\", resource: \"physical_source_path\", actual: 5, limit: 4, "
            "source_identity: None }");
  EXPECT_EQ(budget.used, 4u);
}

}  // namespace
}  // namespace norvex::design::internal::physical_hierarchy
