/*
 * Checks the JSON form of the compiled view c0 in both directions and the value semantics of its
 * type. Views from the shared test support are written to text, searched for the members that must
 * or must not appear, and read back for equality. Hand-written texts then show which other
 * spellings the reader accepts and with which message it refuses the rest. The last test changes
 * one member at a time and expects an unequal view.
 */
#include "design/compilation.hpp"

#include <gtest/gtest.h>

#include "core/testing_value_rows.hpp"
#include "design/internal/compiled_view/view_document/view_test_support.hpp"
#include "design/json_documents.hpp"

namespace norvex::design::internal::compilation {
namespace {

TEST(CompiledViewC0Document, AnEmptyViewHasFourMembersAndReadsBack) {
  const CompiledViewC0 empty;
  const std::string text = testing::view_text(empty);
  EXPECT_EQ(text, R"({"schema":"norvex_tembly.compiled_view.c0","root_definition_ref":"","definitions":[],"issues":[]})");
  // Equality after reading shows that empty strings and lists come back as the defaults they were
  // written from.
  EXPECT_EQ(read_compiled_view_c0(text).value(), empty);
}

TEST(CompiledViewC0Document, WritesAndReadsAViewBackEqual) {
  const CompiledViewC0 view = testing::small_view();
  const std::string text = testing::view_text(view);
  // The child has no source: no "source" member at all; a leaf instance has only its id.
  EXPECT_NE(text.find(R"({"id":"child","instances":[],"terminals":[{"id":"CT1"}],"nets":)"), std::string::npos);
  EXPECT_NE(text.find(R"({"id":"U1"})"), std::string::npos);
  EXPECT_NE(text.find(R"("pin_name":"VCC")"), std::string::npos);
  // Members left out of the text must come back as absent optionals for this to hold.
  EXPECT_EQ(read_compiled_view_c0(text).value(), view);
}

TEST(CompiledViewC0Document, ReadsItsFormsAndRefusesOthers) {
  struct Case {
    const char* text;
    const char* message;  // empty when the text reads
  };
  // An object may list its members in any order and carry unknown ones, which are skipped; an
  // array is read by position and needs exactly four elements. The schema may be a string or an
  // object with its name as key and null as value. The text with two schemas also lacks three
  // members, yet the duplicate is what gets reported, as it is met first.
  const Case cases[] = {
      {R"({"extra":{"a":[1,2]},"issues":[],"definitions":[],"root_definition_ref":"r","schema":"norvex_tembly.compiled_view.c0"})",
       ""},
      {R"(["norvex_tembly.compiled_view.c0","r",[],[]])", ""},
      {R"(["norvex_tembly.compiled_view.c0","r",[]])", "invalid length 3, expected struct CompiledViewC0 with 4 elements"},
      {R"({"schema":"norvex_tembly.compiled_view.c0","root_definition_ref":"r","definitions":[]})",
       "missing field `issues`"},
      {R"({"schema":"norvex_tembly.compiled_view.c0","schema":"norvex_tembly.compiled_view.c0"})",
       "duplicate field `schema`"},
      {R"({"schema":"norvex_tembly.compiled_view.c1","root_definition_ref":"r","definitions":[],"issues":[]})",
       "unknown variant `norvex_tembly.compiled_view.c1`, expected `norvex_tembly.compiled_view.c0`"},
      {R"({"schema":{"norvex_tembly.compiled_view.c0":null},"root_definition_ref":"r","definitions":[],"issues":[]})", ""},
  };
  for (const Case& c : cases) {
    auto read = read_compiled_view_c0(c.text);
    // An empty message marks a text that must read. The loop has to go on here, since the checks
    // below expect a refusal.
    if (c.message[0] == '\0') {
      EXPECT_TRUE(read) << c.text << ": " << read.error().message();
      continue;
    }
    // A fatal check, because asking a successful result for its error is undefined.
    ASSERT_FALSE(read) << c.text;
    // Only the start is compared, which leaves open what the reader appends to its message.
    EXPECT_TRUE(read.error().message().starts_with(c.message)) << read.error().message();
  }
  // Three more refusals, whose messages are left open: the schema of another document, a fifth
  // array element, and text after a complete value.
  EXPECT_FALSE(read_compiled_view_c0(R"({"schema":"norvex_tembly.compilation.c0","root_definition_ref":"r","definitions":[],"issues":[]})"));
  EXPECT_FALSE(read_compiled_view_c0(R"(["norvex_tembly.compiled_view.c0","r",[],[],1])"));
  EXPECT_FALSE(read_compiled_view_c0(R"(["norvex_tembly.compiled_view.c0","r",[],[]] x)"));
}

// A view is a plain value: its copy is equal, and any one member changed, from the root
// reference down to a source key inside an issue, makes it another view.
TEST(CompiledViewC0Value, CopiesAreEqualAndEveryMemberCounts) {
  using Change = norvex::testing::ValueChange<CompiledViewC0>;
  // Gives a new view on each call. Its single issue has a source and a target but no page, so the
  // changes below can reach into the first two and can make the third present.
  const auto with_issue = [] {
    CompiledViewC0 view = testing::system_view();
    view.issues = {{json_output::SourceOccurrence{{"B1"}, testing::uid_key(json_output::SchematicObjectKind::Pin, "P1")},
                    json_output::NetOccurrence{{"B1"}, "N1"}, std::nullopt, "reason"}};
    return view;
  };
  norvex::testing::expect_copies_and_member_changes<CompiledViewC0>(
      with_issue,
      {Change{"root reference", [](auto& v) { v.root_definition_ref = "root"; }},
       Change{"definition order", [](auto& v) { std::swap(v.definitions[1], v.definitions[2]); }},
       Change{"instance reference", [](auto& v) { v.definitions[1].instances[1].definition_ref = "Child"; }},
       Change{"terminal", [](auto& v) { v.definitions[1].terminals[0].id = "T2"; }},
       Change{"net member", [](auto& v) {
                // Relies on the second member of this net being a child net; std::get throws for a
                // terminal member.
                std::get<json_output::StructuralChildNetMember>(v.definitions[1].nets[0].members[1]).net_ref = "C2";
              }},
       Change{"source dropped", [](auto& v) { v.definitions[1].source.reset(); }},
       Change{"design source for a system one", [](auto& v) { v.definitions[0].source = json_output::DesignSource{}; }},
       Change{"design source project", [](auto& v) {
                // Appending makes the path differ whatever the fixture holds.
                std::get<json_output::DesignSource>(*v.definitions[1].source).project_path += "x";
              }},
       Change{"compile context", [](auto& v) {
                std::get<json_output::DesignSource>(*v.definitions[1].source).compile_context =
                    json_output::KnownCompileContext{};
              }},
       Change{"system pin binding", [](auto& v) { testing::system_source(v).pins[1].system_net_binding = json_output::ExactNet{"SN"}; }},
       Change{"issue reason case", [](auto& v) { v.issues[0].reason = "Reason"; }},
       Change{"issue page made present", [](auto& v) { v.issues[0].page_ref = ""; }},
       Change{"issue source key", [](auto& v) {
                // Kind and uid stay as with_issue set them, so only the document name given here
                // can make the difference.
                v.issues[0].source->source_key = testing::uid_key(json_output::SchematicObjectKind::Pin, "P1", "b.SchDoc");
              }},
       Change{"issue target path", [](auto& v) { v.issues[0].target->instance_path.push_back("S1"); }},
       Change{"one more issue", [](auto& v) { v.issues.push_back(v.issues[0]); }}});
}

}  // namespace
}  // namespace norvex::design::internal::compilation
