/*
 * Checks the order of the physical document rows, the lookup of a physical document by its logical
 * one, and the sheet symbol rows. The symbol tests share one small hierarchy of two symbols on one
 * document; the first has entries and placements, the second has neither. The refusal test spoils
 * a fresh copy of it in one place per case, so each error has a single cause.
 */
#include "design/internal/assembly_parts/public_design.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace norvex::design::internal::assembly_parts {
namespace {

TEST(PublicPhysicalDocuments, ComeInTheNaturalOrderOfFileThenRoom) {
  struct Page {
    std::string file;
    std::string room;
    std::string room_source;
  };
  // The pages are listed in the reverse of the expected order. Comparing names character by
  // character would put Sheet10 before Sheet2 and R10 before R9, so only an order that reads the
  // digits as numbers passes.
  const std::vector<Page> pages = {{"Sheet10.SchDoc", "", "A"},
                                   {"Sheet2.SchDoc", "R10", "x"},
                                   {"Sheet2.SchDoc", "", "R9"},
                                   {"Sheet1.SchDoc", "", ""}};
  std::vector<physical_hierarchy::PhysicalDocument> documents;
  std::vector<PublicPhysicalDocumentRow> rows;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    physical_hierarchy::PhysicalDocument document;
    document.id = "P" + std::to_string(i);
    document.file_name = pages[i].file;
    document.room_name = pages[i].room;
    document.room_name_source = pages[i].room_source;
    documents.push_back(document);
    PublicPhysicalDocumentRow row;
    // The id records where the row started, which is all the check needs to follow the moves.
    row.id = document.id;
    rows.push_back(row);
  }
  ASSERT_TRUE(order_public_physical_documents(rows, documents).has_value());
  std::vector<std::string> ids;
  for (const auto& row : rows) ids.push_back(row.id);
  // Sheet1, then Sheet2 with the room source R9 standing in before R10, then Sheet10.
  EXPECT_EQ(ids, (std::vector<std::string>{"P3", "P2", "P1", "P0"}));

  std::vector<PublicPhysicalDocumentRow> none;
  EXPECT_TRUE(order_public_physical_documents(none, {}).has_value());
  std::vector<PublicPhysicalDocumentRow> one(1);
  // One row against four documents: the rows cannot be paired with their names, so the call
  // refuses instead of ordering.
  EXPECT_FALSE(order_public_physical_documents(one, documents).has_value());
}

TEST(PublicPhysicalDocuments, TheTopLevelDocumentIsTheFirstToRealizeIt) {
  std::vector<physical_hierarchy::PhysicalDocument> documents(3);
  documents[0].logical_document_id = "L1";
  documents[1].logical_document_id = "L0";
  documents[2].logical_document_id = "L0";
  // Comparing addresses shows both that the earlier of two matches is taken and that the result
  // points into the caller's list.
  EXPECT_EQ(find_physical_document_for_logical(documents, "L0"), &documents[1]);
  EXPECT_EQ(find_physical_document_for_logical(documents, "L9"), nullptr);
}

local_aggregate::AggregateItem parented_item(local_aggregate::AggregateItemKind kind, std::string name, std::string parent) {
  local_aggregate::AggregateItem made;
  made.kind = kind;
  // The name is copied, not moved, because the object id and the harness type below are still
  // derived from it: "A" gives "obj-A", and only "H" gets a harness type.
  made.name = name;
  made.object_id = "obj-" + name;
  made.parent = std::move(parent);
  made.harness_type = name == "H" ? "Bus" : "";
  return made;
}

// Symbol 7 repeats from 1 to 4 and owns everything there is to find; symbol 8 shows what a row
// looks like when nothing names it.
struct Hierarchy {
  logical_hierarchy::LogicalHierarchy logical;
  std::vector<sources::SheetInput> inputs;
  std::vector<physical_hierarchy::PhysicalSheetSymbol> placements;

  Hierarchy() {
    logical_hierarchy::LogicalDocument top;
    top.logical_document_id = "L0";
    logical.documents.push_back(top);
    logical_hierarchy::LogicalSheetSymbol symbol;
    symbol.logical_sheet_symbol_id = "L0:sheet_symbol:7";
    symbol.logical_document_id = "L0";
    symbol.source_object_id = "7";
    symbol.source_occurrence_id = "occ-7";
    symbol.designator = "U_Child";
    symbol.child_filename = "Child.SchDoc";
    symbol.is_repeat = true;
    symbol.repeat_prefix = "CH";
    symbol.repeat_start = 1;
    symbol.repeat_end = 4;
    symbol.source_position.entry_count = 3;
    logical.sheet_symbols.push_back(symbol);
    // The same variable is pushed a second time, so every field not changed here, such as the
    // owner and the designator, carries over from symbol 7.
    symbol.logical_sheet_symbol_id = "L0:sheet_symbol:8";
    symbol.source_object_id = "8";
    symbol.source_occurrence_id = "occ-8";
    symbol.is_repeat = false;
    symbol.repeat_prefix.reset();
    symbol.repeat_start.reset();
    symbol.repeat_end.reset();
    symbol.source_position.entry_count = 0;
    logical.sheet_symbols.push_back(symbol);

    using Kind = local_aggregate::AggregateItemKind;
    sources::SheetInput input;
    // A, H and C each name symbol 7 by a different identity: occurrence, source object and symbol
    // id. P names it too but is a port, and Z is an entry with another parent, so both must be
    // left out.
    input.local_aggregate_source.items = {
        parented_item(Kind::SheetEntry, "A", "occ-7"),          parented_item(Kind::Port, "P", "7"),
        parented_item(Kind::SheetEntry, "H", "7"),              parented_item(Kind::SheetEntry, "Z", "elsewhere"),
        parented_item(Kind::SheetEntry, "C", "L0:sheet_symbol:7")};
    inputs.push_back(std::move(input));

    // Two placements of symbol 7 stand for two child pages, and their order here is the order
    // expected in the row.
    for (const char* child : {"P1", "P2"}) {
      physical_hierarchy::PhysicalSheetSymbol placement;
      placement.logical_sheet_symbol_id = "L0:sheet_symbol:7";
      placement.child_physical_document_id = child;
      placements.push_back(placement);
    }
  }
};

TEST(PublicSheetSymbols, CarryTheEntriesAndChildPagesThatNameThem) {
  Hierarchy h;
  public_rows::AssemblyBudget budget;
  auto rows = build_public_sheet_symbols(h.logical, h.inputs, h.placements, budget);
  ASSERT_TRUE(rows.has_value()) << rows.error().structured();
  ASSERT_EQ(rows->size(), 2u);
  const compiled_design::CompiledSheetSymbolRow& repeated = (*rows)[0];
  // By occurrence, by source object and by id, in item order; ports and strangers stay out.
  ASSERT_EQ(repeated.entries.size(), 3u);
  // Item order gives A, H, C, while the order in which the identities are looked up would give H,
  // A, C.
  EXPECT_EQ(repeated.entries[0].id, "obj-A");
  EXPECT_EQ(repeated.entries[1].name, "H");
  EXPECT_EQ(repeated.entries[1].harness_type, "Bus");
  EXPECT_EQ(repeated.entries[2].name, "C");
  EXPECT_EQ(repeated.child_physical_document_ids, (std::vector<std::string>{"P1", "P2"}));
  EXPECT_EQ(repeated.repeat_prefix, "CH");
  EXPECT_EQ(repeated.repeat_start, 1);
  EXPECT_EQ(repeated.repeat_end, 4);
  EXPECT_EQ(repeated.entry_count, 3);
  EXPECT_EQ(repeated.designator, "U_Child");
  const compiled_design::CompiledSheetSymbolRow& plain = (*rows)[1];
  EXPECT_TRUE(plain.entries.empty());
  // A symbol without entries or placements is no error and still has its row.
  EXPECT_TRUE(plain.child_physical_document_ids.empty());
  EXPECT_EQ(plain.repeat_start, std::nullopt);
  EXPECT_GT(budget.total_generated_string_bytes_used, 0u);
}

TEST(PublicSheetSymbols, RefuseAMissingOwnerAndNumbersBeyondInt64) {
  struct Case {
    const char* what;
    void (*spoil)(Hierarchy&);
    const char* message;
  };
  const Case cases[] = {
      {"owner", [](Hierarchy& h) { h.logical.sheet_symbols[1].logical_document_id = "L9"; },
       "sheet symbol owner is absent"},
      {"repeat end", [](Hierarchy& h) { h.logical.sheet_symbols[0].repeat_end = std::uint64_t{1} << 63; },
       "compiled value is outside Int64"},
      {"entry count", [](Hierarchy& h) { h.logical.sheet_symbols[0].source_position.entry_count = std::uint64_t{1} << 63; },
       "compiled count is outside Int64"},
  };
  for (const Case& c : cases) {
    Hierarchy h;
    c.spoil(h);
    public_rows::AssemblyBudget budget;
    auto rows = build_public_sheet_symbols(h.logical, h.inputs, h.placements, budget);
    ASSERT_FALSE(rows.has_value()) << c.what;
    // The whole structured error is compared, phase included, not just its message.
    EXPECT_EQ(rows.error().structured(), invariant_failed("compiler_assembly", c.message).structured()) << c.what;
  }
  // A row's texts are charged like every other public text.
  Hierarchy h;
  public_rows::AssemblyBudget tight;
  // The first entry's id, "obj-A", already takes 5 bytes, so a limit of 4 refuses the first row.
  tight.limits.total_generated_string_bytes = 4;
  EXPECT_FALSE(build_public_sheet_symbols(h.logical, h.inputs, h.placements, tight).has_value());
}

}  // namespace
}  // namespace norvex::design::internal::assembly_parts
