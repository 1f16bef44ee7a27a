#include "design/compilation/view_document/compiled_view_c0.hpp"

#include <gtest/gtest.h>

#include "design/compilation/view_document/view_test_support.hpp"
#include "design/json_output/json_sinks.hpp"

namespace norvex::design::compilation {
namespace {

TEST(CompiledViewC0Document, AnEmptyViewHasFourMembersAndReadsBack) {
  const CompiledViewC0 empty;
  const std::string text = testing::view_text(empty);
  EXPECT_EQ(text, R"({"schema":"norvex_tembly.compiled_view.c0","root_definition_ref":"","definitions":[],"issues":[]})");
  EXPECT_EQ(read_compiled_view_c0(text).value(), empty);
}

TEST(CompiledViewC0Document, WritesAndReadsAViewBackEqual) {
  const CompiledViewC0 view = testing::small_view();
  const std::string text = testing::view_text(view);
  // The child has no source: no "source" member at all; a leaf instance has only its id.
  EXPECT_NE(text.find(R"({"id":"child","instances":[],"terminals":[{"id":"CT1"}],"nets":)"), std::string::npos);
  EXPECT_NE(text.find(R"({"id":"U1"})"), std::string::npos);
  EXPECT_NE(text.find(R"("pin_name":"VCC")"), std::string::npos);
  EXPECT_EQ(read_compiled_view_c0(text).value(), view);
}

TEST(CompiledViewC0Document, ReadsItsFormsAndRefusesOthers) {
  struct Case {
    const char* text;
    const char* message;  // empty when the text reads
  };
  const Case cases[] = {
      {R"({"extra":{"a":[1,2]},"issues":[],"definitions":[],"root_definition_ref":"r","schema":"norvex_tembly.compiled_view.c0"})",
       ""},
      {R"(["norvex_tembly.compiled_view.c0","r",[],[]])", ""},
      {R"(["norvex_tembly.compiled_view.c0","r",[]])", "invalid length 3, expected struct CompiledViewC0 with 4 elements"},
      {R"({"schema":"norvex_tembly.compiled_view.c0","root_definition_ref":"r","definitions":[]})",
       "missing field `issues`"},
      {R"({"schema":"norvex_tembly.compiled_view.c0","schema":"norvex_tembly.compiled_view.c0"})",
       "duplicate field `schema`"},
  };
  for (const Case& c : cases) {
    auto read = read_compiled_view_c0(c.text);
    if (c.message[0] == '\0') {
      EXPECT_TRUE(read) << c.text << ": " << read.error().message();
      continue;
    }
    ASSERT_FALSE(read) << c.text;
    EXPECT_TRUE(read.error().message().starts_with(c.message)) << read.error().message();
  }
  EXPECT_FALSE(read_compiled_view_c0(R"({"schema":"norvex_tembly.compilation.c0","root_definition_ref":"r","definitions":[],"issues":[]})"));
  EXPECT_FALSE(read_compiled_view_c0(R"(["norvex_tembly.compiled_view.c0","r",[],[],1])"));
  EXPECT_FALSE(read_compiled_view_c0(R"(["norvex_tembly.compiled_view.c0","r",[],[]] x)"));
}

}  // namespace
}  // namespace norvex::design::compilation
