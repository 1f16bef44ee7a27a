#include "design/internal/physical_hierarchy/numbering.hpp"

#include <gtest/gtest.h>

#include "design/internal/physical_hierarchy/physical_test_support.hpp"

namespace norvex::design::internal::physical_hierarchy {
namespace {

using testing::DocumentSpec;
using testing::hierarchy_options;
using testing::physical;

project::ProjectOptions numbering_options(bool automatic, bool device_editing = false) {
  auto options = hierarchy_options("HIERARCHICAL", true);
  options.auto_sheet_numbering = automatic;
  options.allow_device_sheet_editing = device_editing;
  return options;
}

// "file:sheet_number" for the first room of every document, in document order.
std::vector<std::string> sheet_numbers(const PhysicalHierarchy& hierarchy, const std::vector<DocumentSpec>& documents) {
  std::vector<std::string> numbers;
  for (std::size_t d = 0; d < documents.size(); ++d) {
    const auto& rooms = hierarchy.document_rooms[d];
    numbers.push_back(documents[d].file_name + ":" + (rooms.empty() ? "-" : rooms[0].sheet_number));
  }
  return numbers;
}

DocumentSpec listed(std::string file_name, std::uint64_t position, std::vector<testing::SymbolSpec> symbols = {}) {
  DocumentSpec spec{std::move(file_name), std::move(symbols)};
  spec.numbering_position = position;
  return spec;
}

TEST(AutomaticSheetNumbers, FollowTheHierarchyInProjectOrder) {
  DocumentSpec unlisted{"U.SchDoc", {}};
  DocumentSpec hidden = listed("H.SchDoc", 2);
  hidden.takes_sheet_number = false;
  DocumentSpec device = listed("Dev.SchDoc", 4);
  device.is_device_sheet = true;
  device.preserved_device_sheet_number = "12";
  struct Case {
    const char* name;
    std::vector<DocumentSpec> documents;
    bool device_editing;
    std::vector<std::string> numbers;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"a straight chain",
            {listed("Top.SchDoc", 0, {{"S", "A", ""}}), listed("A.SchDoc", 1, {{"S", "B", ""}}), listed("B.SchDoc", 2)},
            false,
            {"Top.SchDoc:1", "A.SchDoc:2", "B.SchDoc:3"}},
           {"children in numbering order, not edge order",
            {listed("Top.SchDoc", 0, {{"S", "C7", ""}, {"T", "C3", ""}}), listed("C7.SchDoc", 7), listed("C3.SchDoc", 3)},
            false,
            {"Top.SchDoc:1", "C7.SchDoc:3", "C3.SchDoc:2"}},
           {"siblings as the project lists them",
            {listed("Top.SchDoc", 0, {{"S", "A", ""}, {"T", "B", ""}}), listed("A.SchDoc", 2), listed("B.SchDoc", 1)},
            false,
            {"Top.SchDoc:1", "A.SchDoc:3", "B.SchDoc:2"}},
           {"an unlisted document takes no number; a hidden one uses one up",
            {listed("Top.SchDoc", 0, {{"S", "U", ""}, {"T", "H", ""}, {"V", "Z", ""}}), unlisted, hidden,
             listed("Z.SchDoc", 3)},
            false,
            {"Top.SchDoc:1", "U.SchDoc:", "H.SchDoc:", "Z.SchDoc:3"}},
           // X and Y are off the main path and have no rooms; Top's 2 shows that X took 1.
           {"documents the start does not reach are numbered alone at their place",
            {listed("Top.SchDoc", 5, {{"S", "T1", ""}}), listed("T1.SchDoc", 6), listed("X.SchDoc", 0, {{"S", "Y", ""}}),
             listed("Y.SchDoc", 9)},
            false,
            {"Top.SchDoc:2", "T1.SchDoc:3", "X.SchDoc:-", "Y.SchDoc:-"}},
           {"a device sheet keeps its preserved number",
            {listed("Top.SchDoc", 0, {{"S", "Dev", ""}, {"T", "Z", ""}}), device, listed("Z.SchDoc", 5)},
            false,
            {"Top.SchDoc:1", "Dev.SchDoc:12", "Z.SchDoc:2"}},
           {"with device sheet editing it is counted",
            {listed("Top.SchDoc", 0, {{"S", "Dev", ""}, {"T", "Z", ""}}), device, listed("Z.SchDoc", 5)},
            true,
            {"Top.SchDoc:1", "Dev.SchDoc:2", "Z.SchDoc:3"}},
       }) {
    SCOPED_TRACE(c.name);
    auto result = physical(c.documents, numbering_options(true, c.device_editing));
    ASSERT_TRUE(result) << result.error().structured();
    EXPECT_EQ(sheet_numbers(*result, c.documents), c.numbers);
  }
}

TEST(StoredSheetNumbers, StarIsAbsentAndEmptyIsPresent) {
  DocumentSpec top{"Top.SchDoc", {{"A", "A", ""}, {"B", "B", ""}}};
  top.sheet_number = "7";
  DocumentSpec star{"A.SchDoc", {}};
  star.sheet_number = "*";
  DocumentSpec empty{"B.SchDoc", {}};
  empty.sheet_number = "";
  const std::vector<DocumentSpec> documents{top, star, empty};
  auto result = physical(documents, numbering_options(false));
  ASSERT_TRUE(result) << result.error().structured();
  EXPECT_EQ(sheet_numbers(*result, documents), (std::vector<std::string>{"Top.SchDoc:7", "A.SchDoc:", "B.SchDoc:"}));
  EXPECT_EQ(result->document_rooms[0][0].physical_sheet_number, "7");
  EXPECT_EQ(result->document_rooms[1][0].physical_sheet_number, std::nullopt);
  EXPECT_EQ(result->document_rooms[2][0].physical_sheet_number, std::nullopt);
}

// The numbering texts of every room of one document: sheet, physical sheet, document and
// physical document number, joined by "|".
std::vector<std::string> numbering_texts(const PhysicalHierarchy& hierarchy, std::uint64_t document) {
  std::vector<std::string> texts;
  for (const auto& room : hierarchy.document_rooms[document]) {
    texts.push_back(room.sheet_number + "|" + room.physical_sheet_number.value_or("-") + "|" + room.document_number +
                    "|" + room.physical_document_number);
  }
  return texts;
}

TEST(ChannelSuffixes, JoinTheNumbersOfTheLevels) {
  DocumentSpec sub{"Sub.SchDoc", {}};
  sub.sheet_number = "5";
  sub.document_number = "D";
  DocumentSpec bare{"Sub.SchDoc", {}};
  struct Case {
    const char* name;
    std::vector<DocumentSpec> documents;
    std::uint64_t document;
    std::vector<std::string> texts;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"placed twice by one parent", {{"Top.SchDoc", {{"U1", "Sub", "a"}, {"U2", "Sub", "b"}}}, sub}, 1,
            {"5|5.1|D.1|D", "5|5.2|D.2|D"}},
           {"placed once", {{"Top.SchDoc", {{"U1", "Sub", "a"}}}, sub}, 1, {"5|5|D|D"}},
           {"channel members", {{"Top.SchDoc", {{"REPEAT(CH,1,3)", "Sub", ""}}}, sub}, 1,
            {"5|5.1|D.1|D", "5|5.2|D.2|D", "5|5.3|D.3|D"}},
           {"no stored numbers", {{"Top.SchDoc", {{"REPEAT(CH,1,2)", "Sub", ""}}}, bare}, 1, {"|.1|1|", "|.2|2|"}},
           {"members inside members",
            {{"Top.SchDoc", {{"REPEAT(A,1,2)", "Mid", ""}}}, {"Mid.SchDoc", {{"REPEAT(B,1,2)", "Sub", ""}}}, bare},
            2,
            {"|.1.1|1.1|", "|.1.2|1.2|", "|.2.1|2.1|", "|.2.2|2.2|"}},
       }) {
    SCOPED_TRACE(c.name);
    auto result = physical(c.documents, numbering_options(false));
    ASSERT_TRUE(result) << result.error().structured();
    EXPECT_EQ(numbering_texts(*result, c.document), c.texts);
  }
}

TEST(AnnotationSheetNumbers, MatchByFileNameThenUniqueIdPath) {
  DocumentSpec sub{"Sub.SchDoc", {}};
  sub.sheet_number = "5";
  const std::vector<DocumentSpec> documents{{"Top.SchDoc", {{"U1", "Sub", "K1"}, {"U2", "Sub", "K2"}}}, sub};
  using Record = annotation::AnnotationSheetNumberRecord;
  struct Case {
    const char* name;
    std::vector<Record> records;
    std::vector<std::string> sheet_numbers;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"one record serves every occurrence", {{"sub.schdoc", "\\whatever", "S"}}, {"S", "S"}},
           {"two records by unique-ID path", {{"SUB.SCHDOC", "\\k2", "B"}, {"Sub.SchDoc", "\\K1", "A"}}, {"A", "B"}},
           {"a path that matches neither, or both",
            {{"Sub.SchDoc", "\\K2", "B"}, {"Sub.SchDoc", "\\K2", "C"}, {"Sub.SchDoc", "\\K3", "D"}},
            {"5", "5"}},
           {"another document's records", {{"Top.SchDoc", "", "T"}}, {"5", "5"}},
       }) {
    SCOPED_TRACE(c.name);
    auto result = physical(documents, numbering_options(false), {}, &c.records);
    ASSERT_TRUE(result) << result.error().structured();
    std::vector<std::string> numbers;
    for (const auto& room : result->document_rooms[1]) numbers.push_back(room.sheet_number);
    EXPECT_EQ(numbers, c.sheet_numbers);
    if (c.sheet_numbers[0] != "5") EXPECT_EQ(result->document_rooms[1][0].physical_sheet_number, c.sheet_numbers[0]);
  }
}

TEST(PhysicalNumbering, MisalignedInputsAreRefused) {
  const logical_hierarchy::LogicalHierarchy hierarchy = testing::logical({{"Top.SchDoc", {}}});
  std::vector<std::vector<RoomDetails>> rooms{{RoomDetails{}}};
  const std::vector<std::vector<HierarchyPath>> paths{{HierarchyPath{PathLevel{"X0", 3}}}};
  auto result = number_physical_documents(hierarchy, {}, paths, rooms, numbering_options(false), nullptr, {});
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().structured(),
            "Invariant { phase: \"physical_hierarchy\", reason: \"physical numbering inputs are misaligned\" }");
}

}  // namespace
}  // namespace norvex::design::internal::physical_hierarchy
