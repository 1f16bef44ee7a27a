/*
 * Builds small documents from literal records, groups their components and compares the result as
 * one string, so key choice, group order and member order are checked together. A second test
 * covers a document that holds no component.
 */
#include "sch/extraction/symbol_groups.hpp"

#include <gtest/gtest.h>

#include "sch/extraction/extraction_test_support.hpp"

namespace norvex::sch::extraction {
namespace {

using testing::read_document;

// Writes a group as its key, a colon, each member's LibReference with a comma, and a space, as in
// "RES:l1,l8, ".
std::string describe_groups(const std::vector<SymbolGroup>& groups) {
  std::string out;
  for (const SymbolGroup& group : groups) {
    out += group.key + ":";
    for (const SymbolMember& member : group.members) {
      out += std::string(member.component().library_field(ComponentLibraryField::LibReference).value) + ",";
    }
    out += " ";
  }
  return out;
}

TEST(SymbolGroups, KeyChoiceExclusionAndOrder) {
  const schdoc::SchDocument document = read_document(
      {
          "|RECORD=1|OwnerIndex=0|LibReference=l1|DesignItemId=RES",
          // Stored DesignItemId empty: the value of its UTF-8 twin is the key.
          "|RECORD=1|OwnerIndex=0|LibReference=l2|DesignItemId=|%UTF8%DesignItemId=\xCE\xA9X",
          "|RECORD=1|OwnerIndex=0|LibReference=CAP",
          "|RECORD=1|OwnerIndex=0|LibReference=*",
          "|RECORD=1|OwnerIndex=0|LibReference=**",
          "|RECORD=1|OwnerIndex=0|LibReference=cap",
          "|RECORD=1|OwnerIndex=0",
      },
      {"|RECORD=1|OwnerIndex=0|LibReference=l8|DesignItemId=RES", "|RECORD=1|OwnerIndex=0|LibReference=ZZZ"});
  // l8 comes from the second list yet joins RES at the front, because a group keeps the place
  // where its key first appeared.
  EXPECT_EQ(describe_groups(group_components_by_symbol(document)),
            "RES:l1,l8, \xCE\xA9X:l2, CAP:CAP, **:**, cap:cap, ZZZ:ZZZ, ");
}

TEST(SymbolGroups, DocumentWithoutComponentsHasNoGroups) {
  EXPECT_TRUE(group_components_by_symbol(read_document({"|RECORD=4|OwnerIndex=0|Text=x"})).empty());
}

}  // namespace
}  // namespace norvex::sch::extraction
