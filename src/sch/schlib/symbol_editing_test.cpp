/*
 * Tests adding records and implementations to library symbols, and the checks on symbol names.
 * Most cases build a small library, make one edit and compare the symbol through layout, which
 * writes each record as its number and owner index. Failing edits are followed by a look at the
 * records or fonts to show that nothing stayed behind.
 */
#include "sch/schlib/symbol_editing.hpp"

#include <gtest/gtest.h>

#include "sch/kind_fields/field_test_support.hpp"
#include "sch/typed_record/record_fonts.hpp"
#include "sch/schlib/model.hpp"
#include "sch/schlib/schlib_test_support.hpp"

namespace norvex::sch::schlib {
namespace {

using namespace testing;

// "RECORD/owner" of every record in order, e.g. "1/0 14/0 2/0 41/2".
std::string layout(const SchLibSymbol& symbol) {
  std::string out;
  const auto& records = symbol.records.records();
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (!out.empty()) out += ' ';
    out += std::to_string(records[i].record_number()) + "/" + std::to_string(symbol.owner_indices[i]);
    // Each call also checks that the OwnerIndex stored in a record agrees with the symbol's
    // separate owner list, so comparing a layout covers both.
    EXPECT_EQ(records[i].common().owner_index, static_cast<std::int64_t>(symbol.owner_indices[i])) << i;
  }
  return out;
}

std::string text_of(const SchError& error) { return sch::testing::invalid_value_text(error); }

TEST(SymbolEditing, AddingARecordPutsTheChildrenOfEachOwnerInClassOrder) {
  // The component root takes index 0, so the records listed here stand at 1 to 8 and the added one
  // starts at 9. The "top" hyperlink names owner 9, which is later than itself, and "Comments" at
  // 8 names itself; both fall to the root.
  SchLibrary library = make_library({make_symbol(
      "U1", "U1",
      {{{"RECORD", "34"}, {"Name", "Designator"}, {"OwnerIndex", "0"}},
       {{"RECORD", "41"}, {"Name", "COMMENT"}, {"OwnerIndex", "0"}},
       {{"RECORD", "14"}, {"OwnerIndex", "0"}},
       {{"RECORD", "2"}, {"OwnerIndex", "0"}},
       {{"RECORD", "226"}, {"Text", "link"}, {"OwnerIndex", "4"}},
       {{"RECORD", "41"}, {"Name", "X"}, {"OwnerIndex", "4"}},
       {{"RECORD", "226"}, {"Text", "top"}, {"OwnerIndex", "9"}},
       {{"RECORD", "41"}, {"Name", "Comments"}, {"OwnerIndex", "8"}}})});
  auto added = add_symbol_record(library, 0, record_from({{"RECORD", "13"}, {"OwnerIndex", "-1"}}));
  ASSERT_TRUE(added.has_value()) << added.error().structured();
  // Ordinary children first (the pin with its parameter before its hyperlink), then the
  // designator and the comment parameter, then hyperlinks. Owner indices of -1, of the record
  // itself or of a later record make a record a child of the root.
  EXPECT_EQ(layout(library.symbols[0]), "1/0 14/0 2/0 41/2 226/2 41/0 13/0 34/0 41/0 226/0");
  // The added record was last at index 9 and now follows the "Comments" parameter at 5, which
  // counts as an ordinary child, unlike "COMMENT" behind the designator.
  EXPECT_EQ(*added, 6u);
  EXPECT_TRUE(library.symbols[0].records.changed());

  auto refused = add_symbol_record(library, 0, record_from({{"RECORD", "1"}}));
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(text_of(refused.error()), "record: a symbol already has its component root");
}

TEST(SymbolEditing, RecordsGetUniqueIdsNoRecordOfTheLibraryHas) {
  struct Case {
    const char* unique_id;
    bool kept;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"$$$", false}, {"", false}, {"TAKENIDS", false}, {"ROOTU1", false}, {"FRESHIDS", true}}) {
    // TAKENIDS belongs to the second symbol while the record goes into the first, so the case
    // shows that uniqueness spans the whole library.
    SchLibrary library = make_library(
        {make_symbol("U1", "U1"), make_symbol("R1", "R1", {{{"RECORD", "14"}, {"UniqueID", "TAKENIDS"}}})});
    auto added = add_symbol_record(library, 0, record_from({{"RECORD", "14"}, {"UniqueID", c.unique_id}}));
    ASSERT_TRUE(added.has_value()) << c.unique_id;
    // A missing id reads as empty here and then fails the length check below.
    const std::string id = library.symbols[0].records.records()[*added].common().unique_id.value_or("");
    if (c.kept) {
      EXPECT_EQ(id, c.unique_id);
    } else {
      // A replaced id consists of eight capital letters, whatever was passed in.
      EXPECT_EQ(id.size(), 8u) << c.unique_id;
      EXPECT_EQ(id.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), std::string::npos) << id;
      EXPECT_NE(id, "TAKENIDS");
    }
  }
}

TEST(SymbolEditing, CarriedFontsEnterTheLibraryFontTable) {
  SchLibrary library = make_library({make_symbol("U1", "U1")});
  SchRecord label = record_from({{"RECORD", "4"}, {"Text", "a"}});
  label.common_mut().carried_fonts = std::vector<CarriedFont>{{"", 10, false, false, false, false, 0},  // the default font
                                      {"Ignored", 20, false, false, false, false, 0}};
  auto at = add_symbol_record(library, 0, std::move(label));
  ASSERT_TRUE(at.has_value());
  // Of the two carried fonts with the same slot, the first is used. It equals the default font, so
  // the label gets the existing FontID 1 and the table does not grow.
  EXPECT_EQ(record_font_id(library.symbols[0].records.records()[*at]), 1);
  EXPECT_EQ(library.fonts.fonts.size(), 1u);

  SchRecord pin = record_from({{"RECORD", "2"}});
  // Arial is listed first but has slot 2, and Courier has slot 1, so the FontIDs must follow the
  // slots and not the list order.
  pin.common_mut().carried_fonts = std::vector<CarriedFont>{{"Arial", 8, true, false, false, false, 2}, {"Courier", 9, false, true, false, false, 1}};
  at = add_symbol_record(library, 0, std::move(pin));
  ASSERT_TRUE(at.has_value());
  const Pin& bound = *library.symbols[0].records.records()[*at].get_if<SchRecordVariant::Pin>();
  // Slot 1 is entered before slot 2, so the name font gets the lower FontID.
  EXPECT_EQ(bound.extras().name_placement.font_id, 2);
  EXPECT_EQ(bound.extras().designator_placement.font_id, 3);
  EXPECT_EQ(library.font_count_as_read, 3u);
  // FontIDs count from 1, so index 2 holds FontID 3, the bold Arial of the designator.
  EXPECT_TRUE(library.fonts.fonts[2].bold);

  SchRecord too_large = record_from({{"RECORD", "4"}});
  too_large.common_mut().carried_fonts = std::vector<CarriedFont>{{"Arial", 40000, false, false, false, false, 0}};
  auto refused = add_symbol_record(library, 0, std::move(too_large));
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(text_of(refused.error()), "Size: value exceeds managed Param provider width");
  // The refused label leaves the three fonts, and the symbol keeps its root, the first label and
  // the pin.
  EXPECT_EQ(library.fonts.fonts.size(), 3u);
  EXPECT_EQ(library.symbols[0].records.size(), 3u);
}

std::vector<SchRecord> authored(std::initializer_list<SchRecordKind> kinds) {
  std::vector<SchRecord> records;
  // The result is dereferenced unchecked, so pass only kinds that author_record can make.
  for (SchRecordKind kind : kinds) records.push_back(*author_record(kind));
  return records;
}

TEST(SymbolEditing, ImplementationsGoUnderTheImplementationListWithTheirChildren) {
  using K = SchRecordKind;
  SchLibrary library = make_library({make_symbol("U1", "U1", {rectangle()})});
  // Only a MapDefiner is passed. The ImplementationList at 2, the MapDefinerList at 4 and the
  // ImplParams at 6 are made on the way, and the MapDefiner at 5 is owned by that MapDefinerList.
  auto added = add_symbol_implementation(library, 0, *author_record(K::Implementation), authored({K::MapDefiner}));
  ASSERT_TRUE(added.has_value()) << added.error().structured();
  EXPECT_EQ(*added, 3u);
  EXPECT_EQ(layout(library.symbols[0]), "1/0 14/0 44/0 45/2 46/3 47/4 48/3");

  // A second implementation under the same list; the symbol's factory list token is cleared.
  library.symbols[0].factory_wrapper_token = library.symbols[0].records.records()[2].common().collection_token;
  // The children are complete this time, so none is made. The first Implementation and its
  // children fill 3 to 6, which puts the second one at 7.
  added = add_symbol_implementation(library, 0, *author_record(K::Implementation),
                                    authored({K::MapDefinerList, K::MapDefiner, K::ImplParams}));
  ASSERT_TRUE(added.has_value()) << added.error().structured();
  EXPECT_EQ(*added, 7u);
  EXPECT_EQ(layout(library.symbols[0]), "1/0 14/0 44/0 45/2 46/3 47/4 48/3 45/2 46/7 47/8 48/7");
  EXPECT_EQ(library.symbols[0].factory_wrapper_token, nullptr);
}

TEST(SymbolEditing, AFailedImplementationLeavesTheLibraryAsItWas) {
  using K = SchRecordKind;
  struct Case {
    std::vector<SchRecordKind> children;
    const char* failure;
  };
  // In the first case a MapDefinerList is present, so none is put in front and the MapDefiner
  // finds no earlier one. In the second, a MapDefinerList is put in front and added before the
  // Implementation child is refused.
  const Case cases[] = {
      {{K::MapDefiner, K::MapDefinerList}, "children: a MapDefiner requires an earlier MapDefinerList"},
      {{K::Implementation}, "children: implementation children must be MapDefinerList, MapDefiner, or ImplParams"},
  };
  for (const Case& c : cases) {
    SchLibrary library = make_library({make_symbol("U1", "U1", {rectangle()})});
    std::vector<SchRecord> children;
    for (SchRecordKind kind : c.children) children.push_back(*author_record(kind));
    auto refused = add_symbol_implementation(library, 0, *author_record(K::Implementation), std::move(children));
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(text_of(refused.error()), c.failure);
    // An ImplementationList and an Implementation had been added by the time of the failure, so
    // seeing only the root and the rectangle proves the restore.
    EXPECT_EQ(layout(library.symbols[0]), "1/0 14/0");
  }
}

TEST(SymbolNames, NewSymbolNamesAndLibrarySymbolsAreChecked) {
  const SchLibrary library = make_library({make_symbol("ABC", "Ref")});
  struct Case {
    std::string storage;
    std::string reference;
    const char* failure;
  };
  const std::string units31(31, 'x');
  // The limit counts UTF-16 units, not bytes: the four-byte character takes two units, so 29 + 2 =
  // 31 passes and 30 + 2 = 32 does not. The name with a NUL is built with an explicit length, as
  // the literal would otherwise end after "a". "abc" and "REF" show that a new reference is
  // compared with existing storage names and a new storage name with existing references, both
  // ignoring case.
  for (const Case& c : std::vector<Case>{
           {units31, "r", "no failure"},
           {units31 + "x", "r", "name: symbol name exceeds the 31 UTF-16-unit OLE storage limit"},
           {std::string(29, 'x') + "\xF0\x9F\x98\x80", "r", "no failure"},
           {std::string(30, 'x') + "\xF0\x9F\x98\x80", "r", "name: symbol name exceeds the 31 UTF-16-unit OLE storage limit"},
           {"a:b", "r", "name: symbol name must be a non-empty top-level OLE storage key"},
           {"a!b", "r", "name: symbol name must be a non-empty top-level OLE storage key"},
           {std::string("a\0b", 3), "r", "name: symbol name must be a non-empty top-level OLE storage key"},
           {"", "r", "name: symbol name must be a non-empty top-level OLE storage key"},
           {"new", "", "original_name: library reference must be non-empty"},
           {"new", "abc", "name: symbol storage key or library reference already exists"},
           {"REF", "new", "name: symbol storage key or library reference already exists"},
       }) {
    EXPECT_EQ(sch::testing::failure_of(check_new_symbol_names(library, c.storage, c.reference)), c.failure)
        << c.storage;
  }
  // The storage names differ only in case, which is enough to collide.
  std::vector<SchLibSymbol> colliding{make_symbol("ABC", "A"), make_symbol("abc", "B")};
  EXPECT_EQ(sch::testing::failure_of(check_library_symbols(colliding)), "name: symbol storage keys collide");
  std::vector<SchLibSymbol> rootless{make_symbol("ABC", "A"), SchLibSymbol{}};
  // The symbol has a storage name but no records, so the missing root is what gets reported.
  rootless[1].storage_name = "X";
  EXPECT_EQ(sch::testing::failure_of(check_library_symbols(rootless)), "record: symbol must start with a Component root");
}

}  // namespace
}  // namespace norvex::sch::schlib
