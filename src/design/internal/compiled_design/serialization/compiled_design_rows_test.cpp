/*
 * Turns small rows and designs into JSON and looks for exact fragments, so a changed order, a lost
 * null or a renamed member fails a test. One test sends the same document to a growing buffer and
 * to byte counters to tie the counted size to the real one. The others set rows whose id lists
 * follow their members against rows with lists of their own, and check that comparison sees
 * changes which the JSON may not show.
 */
#include "design/internal/compiled_design/serialization/compiled_design_rows.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <iterator>
#include <string>

#include "design/json_documents.hpp"

namespace norvex::design::internal::json_output {
namespace {

using namespace compiled_design;

template <class T>
std::string model_text(const T& value) {
  // A growable buffer sets no limit of the test's own, so a failed write points to the value or
  // its description; the buffer's failure text is then printed with it.
  auto buffer = JsonByteVec::growable();
  EXPECT_TRUE(write_json(buffer, value)) << buffer.failure();
  return buffer.bytes();
}

TEST(CompiledDesignRows, ComponentParametersAndNullsAreWrittenByTheirRules) {
  CompiledComponentRow component;
  // Value appears twice and value differs from it just by case, which tells the two rules apart:
  // the last text wins at the first place, and case keeps names separate.
  component.parameters = {{"Value", "1k"}, {"Tolerance", "5 %"}, {"Value", "2k"}, {"value", "v"}};
  component.diagnostics = {{DiagnosticSeverity::Warning, "X", "m", std::nullopt}};
  const std::string text = model_text(component);
  EXPECT_NE(text.find(R"("parameters":{"Value":"2k","Tolerance":"5 %","value":"v"},)"), std::string::npos);
  // ends_with also pins diagnostics as the row's last member, and the absent source_id must appear
  // as null.
  EXPECT_TRUE(text.ends_with(R"("diagnostics":[{"severity":"warning","code":"X","message":"m","source_id":null}]})"));
  EXPECT_NE(model_text(CompiledComponentRow{}).find(R"("parameters":{},)"), std::string::npos);

  CompiledNetRow net;
  // The three optional texts are null while scope, a plain text, is empty: both kinds of nothing
  // in one fragment.
  EXPECT_NE(model_text(net).find(R"("original_name":null,"override_name":null,"scope":"","logical_document_id":null,)"),
            std::string::npos);
  CompiledNetEndpoint endpoint;
  endpoint.connection_point = ConnectionPoint{-2540, 0};
  EXPECT_TRUE(model_text(endpoint).ends_with(R"("connection_point":{"x":-2540,"y":0,"units":"norvex_coord"}})"));
  EXPECT_NE(model_text(CompiledNetItem{}).find(R"("connection_point":null,"removed":false,"inferred_from_harness":false})"),
            std::string::npos);
  EXPECT_NE(model_text(CompiledPhysicalSheetSymbolRow{}).find(R"("child_logical_document_id":null,"child_source_path":null,)"),
            std::string::npos);
  CompiledSheetSymbolRow symbol;
  EXPECT_NE(model_text(symbol).find(R"("repeat_prefix":null,"repeat_start":null,"repeat_end":null,"entry_count":0,"diagnostics":[]})"),
            std::string::npos);
  // Searches the whole text for the word, so the row must have no such member under its own or a
  // longer name.
  EXPECT_EQ(model_text(CompiledPhysicalSheetSymbolRow{}).find("diagnostics"), std::string::npos);
  CompiledPhysicalDocumentRow document;
  // Negative numbers make sure the signed members aren't written through an unsigned type.
  document.ordinal = -1;
  document.channel_index = -2;
  EXPECT_NE(model_text(document).find(R"("ordinal":-1,)"), std::string::npos);
  EXPECT_NE(model_text(document).find(R"("channel_index":-2,"channel_prefix":null,"channel_alpha":null,"room_name":"")"),
            std::string::npos);
}

TEST(CompiledDesignRows, CountsEqualWritesAndTheLimitHoldsToTheByte) {
  CompiledDesign design;
  design.components.resize(2);
  // Both pairs have the name a", so one remains, with the value c. The quote in the key still has
  // to be escaped, and the counter must count that extra byte as the buffer does.
  design.components[0].parameters = {{"a\"", "b\n"}, {"a\"", "c"}};
  design.nets.resize(1);
  design.nets[0].items.edit().resize(2);
  // The link isn't part of the described row, so setting it must not add a byte.
  design.nets[0].hierarchy_link = CompiledNetHierarchyLink{"e", "l", "c", {"x"}, "name"};
  // Generic over the sink so that the buffer and both counters run through the very same calls; &&
  // ends the document at the first write that fails.
  const auto document = [&](auto& sink) {
    JsonObjectOut o(sink);
    return o.open() && o.list("components", design.components) && o.list("nets", design.nets) &&
           o.nullable_str("source_path", design.source_path) && o.member("compile", [&](auto& s) { return core::json_rows::write_value(s, design.compile); }) && o.close();
  };
  auto buffer = JsonByteVec::growable();
  ASSERT_TRUE(document(buffer));
  // A limit equal to the size must be enough: the limit itself is still allowed.
  CompiledDesignByteCounter exact(buffer.bytes().size());
  EXPECT_TRUE(document(exact));
  EXPECT_EQ(exact.count(), buffer.bytes().size());
  // One byte less, and just the closing brace no longer fits. For a document of 100 bytes the
  // limit is 99, and the count ends at 100.
  CompiledDesignByteCounter short_one(buffer.bytes().size() - 1);
  EXPECT_FALSE(document(short_one));
  EXPECT_EQ(short_one.count(), buffer.bytes().size());  // limit + 1
  EXPECT_NE(buffer.bytes().find(R"("source_path":null,"compile":{}})"), std::string::npos);
}

// The compile's rows list their members' ids without holding them again; such a row is written
// and compared as one that holds the same ids itself, and its lists follow its members.
TEST(CompiledDesignRows, IdListsOfTheMembersAreTheIdsTheyName) {
  // edit() gives write access to a member list. The ids are set before the id lists are marked,
  // but the order doesn't matter, as the lists are read from the members when asked for.
  CompiledNetRow of_members;
  of_members.terminals.edit().resize(2);
  of_members.terminals.edit()[0].id = "D:physical_net:N:terminal:0";
  of_members.terminals.edit()[1].id = "D:physical_net:N:terminal:1";
  of_members.endpoints.edit().resize(1);
  of_members.endpoints.edit()[0].id = "E";
  of_members.items.edit().resize(2);
  of_members.items.edit()[0].id = "D:physical_net:N:terminal:0";
  of_members.items.edit()[1].id = "L";
  of_members.terminal_ids = NetIdList::of_members();
  of_members.endpoint_ids = NetIdList::of_members();
  of_members.item_ids = NetIdList::of_members();
  CompiledNetRow own = of_members;
  // Assigning {} turns each list from one that follows the members into an empty one of its own,
  // which is then filled with the same ids in the same order.
  own.terminal_ids = {};
  own.endpoint_ids = {};
  own.item_ids = {};
  for (const auto& t : own.terminals) own.terminal_ids.push_back(t.id);
  own.endpoint_ids.push_back("E");
  for (const auto& i : own.items) own.item_ids.push_back(i.id);

  const std::string text = model_text(of_members);
  EXPECT_EQ(text, model_text(own));
  EXPECT_NE(text.find(R"("terminal_ids":["D:physical_net:N:terminal:0","D:physical_net:N:terminal:1"],"terminals":[)"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find(R"("endpoint_ids":["E"],"endpoints":[)"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("item_ids":["D:physical_net:N:terminal:0","L"],"items":[)"), std::string::npos) << text;
  // The two rows hold their ids in different ways; they are equal because the comparison goes by
  // the ids listed. The designs below repeat this one level up.
  EXPECT_EQ(of_members, own);
  CompiledDesign with_members;
  with_members.nets = {of_members};
  CompiledDesign with_own;
  with_own.nets = {own};
  EXPECT_EQ(with_members, with_own);

  // A list of its own need not name the members; a list of the members names them as they are.
  own.item_ids = {};
  // The row still has two items but lists one id, and the writer must not correct that.
  own.item_ids.push_back("L");
  EXPECT_NE(model_text(own).find(R"("item_ids":["L"],"items":[)"), std::string::npos);
  EXPECT_NE(of_members, own);
  // Takes away the item L without touching item_ids; the list has to shrink by itself.
  of_members.items.edit().pop_back();
  EXPECT_NE(model_text(of_members).find(R"("item_ids":["D:physical_net:N:terminal:0"],"items":[)"),
            std::string::npos);
  of_members.endpoints.clear();
  EXPECT_NE(model_text(of_members).find(R"("endpoint_ids":[],"endpoints":[])"), std::string::npos);
}

// The row's comparison is written out member by member (its id lists compare by the ids they
// name): a change to any one member makes it unequal.
TEST(CompiledNetRow, DiffersWhenAnyMemberDiffers) {
  CompiledNetRow base;
  // One terminal with an id gives the base a list that follows its members, so changes to
  // terminals and to terminal_ids can be told apart.
  base.terminals.edit().resize(1);
  base.terminals.edit()[0].id = "T";
  base.terminal_ids = NetIdList::of_members();
  using Change = void (*)(CompiledNetRow&);
  const Change changes[] = {
      [](CompiledNetRow& r) { r.id = "x"; },
      [](CompiledNetRow& r) { r.name = "x"; },
      [](CompiledNetRow& r) { r.original_name = "x"; },
      [](CompiledNetRow& r) { r.override_name = "x"; },
      [](CompiledNetRow& r) { r.scope = "x"; },
      [](CompiledNetRow& r) { r.logical_document_id = "x"; },
      [](CompiledNetRow& r) { r.physical_document_ids = {"x"}; },
      [](CompiledNetRow& r) { r.auto_named = true; },
      [](CompiledNetRow& r) { r.single_pin = true; },
      [](CompiledNetRow& r) { r.aliases = {"x"}; },
      [](CompiledNetRow& r) {
        // The base lists T through its terminal. A list of its own holding x differs from that
        // while the terminals stay the same.
        r.terminal_ids = {};
        r.terminal_ids.push_back("x");
      },
      [](CompiledNetRow& r) { r.terminals.edit()[0].pin = "x"; },
      [](CompiledNetRow& r) { r.endpoint_ids.push_back("x"); },
      [](CompiledNetRow& r) { r.endpoints.edit().resize(1); },
      [](CompiledNetRow& r) { r.item_ids.push_back("x"); },
      [](CompiledNetRow& r) { r.items.edit().resize(1); },
      [](CompiledNetRow& r) { r.source_net_ids = {"x"}; },
      [](CompiledNetRow& r) { r.parent_net_id = "x"; },
      [](CompiledNetRow& r) { r.child_net_id = "x"; },
      [](CompiledNetRow& r) { r.link_ids = {"x"}; },
      [](CompiledNetRow& r) { r.diagnostics.push_back({DiagnosticSeverity::Warning, "X", "m", std::nullopt}); },
      [](CompiledNetRow& r) { r.hierarchy_link = CompiledNetHierarchyLink{}; },
  };
  // k is printed on failure and is the position in changes, counted from 0. The check for equality
  // before the change shows that the difference found after it comes from that change alone.
  for (std::size_t k = 0; k < std::size(changes); ++k) {
    CompiledNetRow changed = base;
    EXPECT_EQ(changed, base) << k;
    changes[k](changed);
    EXPECT_NE(changed, base) << k;
  }
}

TEST(CompiledDesign, IsAPlainValueCopiedAndComparedWhole) {
  CompiledDesign design;
  design.nets.resize(1);
  design.nets[0].terminals.push_back({"t", "R1", "1", "", "PASSIVE", "U", "P", "", 3, 1, 0});
  CompiledDesign copy = design;
  EXPECT_EQ(copy, design);
  // If the copy still shared this terminal with the original after edit(), both would change and
  // compare equal.
  copy.nets[0].terminals.edit()[0].pin_uid = "Q";
  EXPECT_NE(copy, design);
  EXPECT_EQ(design.schema, "norvex_tembly.sch.compiled_design_model.b0");
}

}  // namespace
}  // namespace norvex::design::internal::json_output
