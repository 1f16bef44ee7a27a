/*
 * Checks that a child document finds its parent and placing symbol, that each failed lookup gives
 * the right fault, and that repeated identities are refused. Two small builders make rows with
 * just the identity fields set, and the tests fill an index from local vectors that outlive it.
 */
#include "design/internal/physical_hierarchy/entry_index.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace norvex::design::internal::physical_hierarchy {
namespace {

using Fault = ParentOccurrenceIndex::Fault;

// With the defaults the row is a root. Giving a parent but no symbol makes the row that must end
// in NoSymbol.
PhysicalDocument parent_index_document(std::string id, std::optional<std::string> parent = std::nullopt,
                                       std::optional<std::string> symbol = std::nullopt) {
  PhysicalDocument document;
  document.id = std::move(id);
  document.parent_id = std::move(parent);
  document.parent_sheet_symbol_id = std::move(symbol);
  return document;
}

PhysicalSheetSymbol parent_index_symbol(std::string id, std::string logical_id, std::string owner, std::string child) {
  PhysicalSheetSymbol symbol;
  symbol.id = std::move(id);
  symbol.logical_sheet_symbol_id = std::move(logical_id);
  symbol.owner_physical_document_id = std::move(owner);
  symbol.child_physical_document_id = std::move(child);
  return symbol;
}

// The one symbol has its own id "S1:1" and the logical id "S1", and the child must reach it by
// either. A root is a success holding no parent, not a fault.
TEST(ParentOccurrenceIndex, FindsTheParentUnderEitherSymbolIdentityOrSaysWhyNot) {
  const std::vector<PhysicalDocument> documents = {parent_index_document("root"),
                                                   parent_index_document("child", "root", "S1")};
  const std::vector<PhysicalSheetSymbol> symbols = {parent_index_symbol("S1:1", "S1", "root", "child")};
  ParentOccurrenceIndex index;
  ASSERT_TRUE(index.add_documents(documents));
  ASSERT_TRUE(index.add_sheet_symbols(symbols));

  const auto root = index.parent_of(documents[0]);
  ASSERT_TRUE(root);
  EXPECT_FALSE(root->has_value());

  for (const std::string key : {"S1", "S1:1"}) {
    const auto found = index.parent_of(parent_index_document("child", "root", key));
    ASSERT_TRUE(found && found->has_value()) << key;
    // Addresses are compared because the index must hand back the caller's own rows, not copies.
    EXPECT_EQ((*found)->document, &documents[0]) << key;
    EXPECT_EQ((*found)->symbol, &symbols[0]) << key;
  }

  // Each case breaks one step of the lookup, in the order parent_of takes them. The last one names
  // an existing parent and symbol, but the symbol places "child" and not "other", so its key is
  // not found.
  const struct {
    PhysicalDocument child;
    Fault fault;
  } faults[] = {
      {parent_index_document("child", "root"), Fault::NoSymbol},
      {parent_index_document("child", "elsewhere", "S1"), Fault::UnknownDocument},
      {parent_index_document("child", "root", "S2"), Fault::UnknownSymbol},
      {parent_index_document("other", "root", "S1"), Fault::UnknownSymbol},
  };
  for (const auto& c : faults) {
    const auto found = index.parent_of(c.child);
    ASSERT_FALSE(found) << c.child.id;
    EXPECT_EQ(found.error(), c.fault) << c.child.id;
  }
}

TEST(ParentOccurrenceIndex, RefusesRepeatedIdentities) {
  const std::vector<PhysicalDocument> documents = {parent_index_document("a"), parent_index_document("a")};
  EXPECT_FALSE(ParentOccurrenceIndex().add_documents(documents));

  // A symbol's logical identity may be its own id, but no key may stand for two symbols in one
  // parent and child.
  const std::vector<PhysicalSheetSymbol> own = {parent_index_symbol("S1", "S1", "root", "child")};
  // The id "S1:2" is new, but the logical id "S1" already stands for the first symbol below the
  // same parent and child.
  const std::vector<PhysicalSheetSymbol> same_place = {parent_index_symbol("S1:2", "S1", "root", "child")};
  const std::vector<PhysicalSheetSymbol> other_child = {parent_index_symbol("S1:2", "S1", "root", "other")};
  ParentOccurrenceIndex symbols;
  EXPECT_TRUE(symbols.add_sheet_symbols(own));
  EXPECT_FALSE(symbols.add_sheet_symbols(same_place));
  // The same two ids are accepted here because the child differs, and with it both keys.
  EXPECT_TRUE(symbols.add_sheet_symbols(other_child));
}

}  // namespace
}  // namespace norvex::design::internal::physical_hierarchy
