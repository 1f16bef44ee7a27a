/*
 * Checks the JSON text of compiled design rows against literal fragments, then the byte counter
 * against that text. A helper writes one value into a buffer and returns its bytes, so a test can
 * look for a run of neighbouring members and so fix their order along with their values. The
 * counting test sends one document to both kinds of sink through the same lambda. The last test
 * covers copying, equality and the schema string of the plain struct.
 */
#include "design/compiled_design/serialization/compiled_design_rows.hpp"

#include <gtest/gtest.h>

#include <string>

#include "design/json_output/json_sinks.hpp"

namespace norvex::design::json_output {
namespace {

using namespace compiled_design;

template <class T>
std::string model_text(const T& value) {
  auto buffer = JsonByteVec::growable();
  // EXPECT rather than ASSERT, because the fatal form returns from the function without a value
  // and does not compile in one that returns a string.
  EXPECT_TRUE(write_json(buffer, value)) << buffer.failure();
  return buffer.bytes();
}

TEST(CompiledDesignRows, ComponentParametersAndNullsAreWrittenByTheirRules) {
  CompiledComponentRow component;
  // A repeated name keeps its first position and takes its last value: "Value" stays ahead of
  // "Tolerance" but reads "2k". Names differ by case, so "value" is a member of its own.
  component.parameters = {{"Value", "1k"}, {"Tolerance", "5 %"}, {"Value", "2k"}, {"value", "v"}};
  component.diagnostics = {{DiagnosticSeverity::Warning, "X", "m", std::nullopt}};
  const std::string text = model_text(component);
  EXPECT_NE(text.find(R"("parameters":{"Value":"2k","Tolerance":"5 %","value":"v"},)"), std::string::npos);
  // Matching the end of the text also fixes diagnostics as the last member. The missing source id
  // is written as null, not left out.
  EXPECT_TRUE(text.ends_with(R"("diagnostics":[{"severity":"warning","code":"X","message":"m","source_id":null}]})"));
  EXPECT_NE(model_text(CompiledComponentRow{}).find(R"("parameters":{},)"), std::string::npos);

  CompiledNetRow net;
  // An absent optional gives null while an empty plain string gives "", so a reader can tell the
  // two apart.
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
  // This row has no diagnostics member at all, unlike the sheet symbol row above, which writes an
  // empty list as [].
  EXPECT_EQ(model_text(CompiledPhysicalSheetSymbolRow{}).find("diagnostics"), std::string::npos);
  CompiledPhysicalDocumentRow document;
  // Negative numbers are written as they are and do not stand for an absent value; the unset
  // prefix beside them is null.
  document.ordinal = -1;
  document.channel_index = -2;
  EXPECT_NE(model_text(document).find(R"("ordinal":-1,)"), std::string::npos);
  EXPECT_NE(model_text(document).find(R"("channel_index":-2,"channel_prefix":null,"channel_alpha":null,"room_name":"")"),
            std::string::npos);
}

TEST(CompiledDesignRows, CountsEqualWritesAndTheLimitHoldsToTheByte) {
  CompiledDesign design;
  design.components.resize(2);
  // The key repeats and both it and the first value need escapes, so a count taken from the stored
  // strings would be wrong: a" is two characters in memory and three between its JSON quotes.
  design.components[0].parameters = {{"a\"", "b\n"}, {"a\"", "c"}};
  design.nets.resize(1);
  design.nets[0].items.resize(2);
  design.nets[0].hierarchy_link = CompiledNetHierarchyLink{"e", "l", "c", {"x"}, "name"};
  // Taking the sink as auto& lets the buffer and the counter run the same calls. The && chain
  // stops at the first refused write, which is how the short limit comes back as false.
  const auto document = [&](auto& sink) {
    JsonObjectOut o(sink);
    return o.open() && o.list("components", design.components) && o.list("nets", design.nets) &&
           write_source_path_field(o, design.source_path) && o.json_map("compile", design.compile) && o.close();
  };
  auto buffer = JsonByteVec::growable();
  ASSERT_TRUE(document(buffer));
  CompiledDesignByteCounter exact(buffer.bytes().size());
  EXPECT_TRUE(document(exact));
  EXPECT_EQ(exact.count(), buffer.bytes().size());
  CompiledDesignByteCounter short_one(buffer.bytes().size() - 1);
  EXPECT_FALSE(document(short_one));
  // With a text of N bytes the limit is N - 1, so only the last byte goes over and the count reads
  // N.
  EXPECT_EQ(short_one.count(), buffer.bytes().size());  // limit + 1
  EXPECT_NE(buffer.bytes().find(R"("source_path":null,"compile":{}})"), std::string::npos);
}

TEST(CompiledDesign, IsAPlainValueCopiedAndComparedWhole) {
  CompiledDesign design;
  design.nets.resize(1);
  design.nets[0].terminals.push_back({"t", "R1", "1", "", "PASSIVE", "U", "P", "", 3, 1, 0});
  CompiledDesign copy = design;
  EXPECT_EQ(copy, design);
  // The change sits two vectors deep, so the inequality shows both that the copy has its own
  // terminals and that comparison reaches them.
  copy.nets[0].terminals[0].pin_uid = "Q";
  EXPECT_NE(copy, design);
  EXPECT_EQ(design.schema, "norvex_tembly.sch.compiled_design_model.b0");
}

}  // namespace
}  // namespace norvex::design::json_output
