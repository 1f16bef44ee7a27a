/*
 * Tests the rendered model document and the reader that checks it. The writer tests compare whole
 * texts or telling pieces of them, including the error text for a limit or schema that does not
 * fit. The reader tests start from the rendered sample design, change its JSON value, write it
 * again and compare the first fault reported. The sample therefore has to hold a row of each kind
 * that the changes reach into, and it has to render without error.
 */
#include "design/internal/compiled_design/model/model_document.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/json_tape.hpp"
#include "design/internal/compiled_design/model/model_reader.hpp"
#include "design/products.hpp"

namespace norvex::design::internal::compiled_design::model {
namespace {

// A failure comes back as text behind "error: ", so one string comparison covers both outcomes.
std::string render_model(const CompiledDesign& design, bool debug = false, const project::DesignLimits& limits = {}) {
  auto text = render_compiled_design_model_b0_json(design, debug, limits);
  return text ? *text : "error: " + text.error().structured();
}

// A design with one of every row, a net holding a terminal, an endpoint with a location and an item.
CompiledDesign sample_design() {
  CompiledDesign design;
  // The sources are given with the port option ahead of the device sheet option; the first test
  // expects them the other way round in the JSON, in name order.
  design.options.option_sources = {{"allow_port_net_names", "project"}, {"allow_device_sheet_editing", "compile_argument"}};
  design.annotation.status = "absent";
  design.logical_documents.resize(1);
  design.physical_documents.resize(1);
  design.sheet_symbols.resize(1);
  design.physical_sheet_symbols.resize(1);
  design.components.resize(1);
  design.components[0].parameters = {{"Value", "1k"}};
  design.nets.resize(1);
  design.nets[0].terminals.edit().resize(1);
  design.nets[0].endpoints.edit().resize(1);
  // The negative coordinate takes the signed path through writer and reader, and the point gives
  // the point cases below an object to change.
  design.nets[0].endpoints.edit()[0].connection_point = ConnectionPoint{-2540, 0};
  design.nets[0].items.edit().resize(1);
  return design;
}

// The thirteen are the schema, the summary and eleven members of the design itself; "debug" is the
// fourteenth and comes last.
TEST(CompiledDesignModel, WritesThirteenMembersOrFourteenWithDebug) {
  const std::string empty = render_model(CompiledDesign{});
  // The match starts at the opening brace, so it also fixes the schema as the first member and the
  // summary as the second.
  EXPECT_TRUE(empty.starts_with(R"({"schema":"norvex_tembly.sch.compiled_design_model.b0","summary":{"logical_document_count":0,)"))
      << empty;
  EXPECT_NE(empty.find(R"("logical_documents":[],"physical_documents":[],"sheet_symbols":[],"physical_sheet_symbols":[],)"
                       R"("components":[],"nets":[],"diagnostics":[],"source_path":null,"compile":{}})"),
            std::string::npos)
      << empty;
  EXPECT_NE(empty.find(R"("has_errors":false,"has_warnings":false})"), std::string::npos);
  // Without the flag the member is absent altogether, not written as null or as an empty object.
  EXPECT_EQ(empty.find("\"debug\""), std::string::npos);
  EXPECT_TRUE(render_model(CompiledDesign{}, true).ends_with(R"("compile":{},"debug":{}})"));

  const std::string full = render_model(sample_design());
  // Each search text runs from the option's name into its value, so the pairing is checked along
  // with the order.
  EXPECT_LT(full.find("allow_device_sheet_editing\":\"compile_argument"), full.find("allow_port_net_names\":\"project"));
  EXPECT_NE(full.find(R"("connection_point":{"x":-2540,"y":0,"units":"norvex_coord"})"), std::string::npos);
  EXPECT_NE(full.find(R"("parameters":{"Value":"1k"})"), std::string::npos);
}

TEST(CompiledDesignModel, HoldsTheTextToTheOutputLimit) {
  const std::string text = render_model(sample_design());
  project::DesignLimits limits;
  // The limit is inclusive: a limit equal to the text's size still passes, and one byte less
  // fails.
  limits.json_output_bytes = text.size();
  EXPECT_EQ(render_model(sample_design(), false, limits), text);
  limits.json_output_bytes = text.size() - 1;
  // The size in the error is the limit plus one. Since the limit here is one below the text's
  // size, that equals the real size.
  EXPECT_EQ(render_model(sample_design(), false, limits),
            "error: " + limit_exceeded("compiled_design_json", "json_output_bytes", text.size(), text.size() - 1).structured());
}

TEST(CompiledDesignModel, RefusesAnotherSchemaBeforeSummarising) {
  CompiledDesign design;
  design.schema = "norvex_tembly.sch.compiled_design_model.b1";
  // The message names the schema that is expected, not the one that the design carries.
  EXPECT_EQ(render_model(design),
            R"(error: Contract { schema: "norvex_tembly.sch.compiled_design_model.b0", reason: "compiled design schema must be norvex_tembly.sch.compiled_design_model.b0" })");
}

// The sample document with one change made to its value, then checked as read back.
std::string check_changed(const std::function<void(core::JsonValue&)>& change) {
  // Calling value() on a failed parse throws, so a sample that renders to an error text ends the
  // test here instead of passing as some reader fault.
  core::JsonValue document = core::parse_json_strict(render_model(sample_design())).value();
  change(document);
  const std::string text = core::write_json_compact(document);
  // The tape can hold views of the text, so text has to stay in place until the check is done.
  core::JsonTextReader reader(text);
  core::JsonTape tape;
  EXPECT_TRUE(tape.read(reader));
  auto checked = parse_compiled_design_model_b0(tape.root());
  if (checked) return "ok";
  // A contract error is cut down to its reason, which lets the cases list only the message;
  // another kind of error shows in full and so matches none of them.
  const auto* contract = std::get_if<DesignError::Contract>(&checked.error().kind);
  return contract ? contract->reason : checked.error().structured();
}

// Walks a path of steps parted by slashes, reading a step as an index in an array and as a name in
// an object: "nets/0/endpoints" goes to nets, to its first row, then to that row's endpoints. The
// steps must exist, because an unknown name leaves the walk where it was.
core::JsonValue& member(core::JsonValue& object, std::string_view path) {
  core::JsonValue* at = &object;
  std::size_t start = 0;
  while (start < path.size()) {
    // On the last step find gives npos, which the minimum brings down to the path's size; start
    // then becomes size plus one and the loop ends.
    const std::size_t end = std::min(path.find('/', start), path.size());
    const std::string_view step = path.substr(start, end - start);
    if (at->is_array()) {
      at = &at->as_array()[static_cast<std::size_t>(std::stoul(std::string(step)))];
    } else {
      // The range is bound once, when the loop starts, so moving at inside the body does not
      // disturb the iteration.
      for (auto& [name, value] : at->as_object()) {
        if (name == step) at = &value;
      }
    }
    start = end + 1;
  }
  return *at;
}

core::JsonValue json(std::string_view text) { return core::parse_json_strict(text).value(); }

TEST(CompiledDesignModelReader, ReportsTheFirstFaultByItsRule) {
  struct Case {
    const char* name;
    std::function<void(core::JsonValue&)> change;
    const char* message;
  };
  // Gives back a change that sets one member, adding it when the name is new, as "extra" is, and
  // replacing it otherwise. The path and the value are copied into the closure because it runs
  // after this call has returned.
  const auto set = [](std::string_view path, std::string_view value) {
    return [path = std::string(path), value = std::string(value)](core::JsonValue& d) {
      // All before the last slash names the owner and the rest names the member:
      // "summary/net_count" sets net_count in summary, while "extra" has no slash and lands on the
      // document itself.
      const std::size_t slash = path.rfind('/');
      core::JsonValue& owner = slash == std::string::npos ? d : member(d, path.substr(0, slash));
      owner.set_member(slash == std::string::npos ? path : path.substr(slash + 1), json(value));
    };
  };
  // The counterpart of set: it removes the named member from its owner, which is found in the same
  // way.
  const auto drop = [](std::string_view path) {
    return [path = std::string(path)](core::JsonValue& d) {
      const std::size_t slash = path.rfind('/');
      core::JsonValue& owner = slash == std::string::npos ? d : member(d, path.substr(0, slash));
      auto& members = owner.as_object();
      const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
      std::erase_if(members, [&](const auto& m) { return m.first == name; });
    };
  };
  // Cases with several changes plant more than one fault to show which is reported: a missing
  // field before an unknown one, an unknown one before a bad value, and bad values in the order of
  // the reader's tables rather than of the document.
  const Case cases[] = {
      {"valid", [](core::JsonValue&) {}, "ok"},
      {"top-level array", [](core::JsonValue& d) { d = json("[]"); }, "compiled design value must be an object"},
      {"missing wins",
       [&](core::JsonValue& d) {
         drop("compile")(d);
         set("extra", "1")(d);
         set("schema", "7")(d);
       },
       "compiled design object is missing a required field"},
      {"unknown", set("extra", "1"), "compiled design object contains an unknown field"},
      {"debug object", set("debug", "{}"), "ok"},
      {"debug null", set("debug", "null"), "compiled design value must be an object"},
      {"schema b1", set("schema", R"("norvex_tembly.sch.compiled_design_model.b1")"), "compiled design literal marker is invalid"},
      {"schema before summary",
       [&](core::JsonValue& d) {
         set("schema", "7")(d);
         set("summary/net_count", "\"x\"")(d);
       },
       "compiled design literal marker is invalid"},
      {"double count", set("summary/net_count", "3.0"), "compiled design value must be a signed integer"},
      {"huge count", set("summary/net_count", "9223372036854775808"), "compiled design value must be a signed integer"},
      {"negative count", set("summary/net_count", "-1"), "ok"},
      {"largest count", set("summary/net_count", "9223372036854775807"), "ok"},
      {"source path empty", set("source_path", "\"\""), "ok"},
      {"source path number", set("source_path", "5"), "compiled design value must be a string"},
      {"parent net null", set("nets/0/parent_net_id", "null"), "compiled design value must be a string"},
      {"original name null", set("nets/0/original_name", "null"), "ok"},
      {"booleans before rows",
       [&](core::JsonValue& d) {
         set("nets/0/auto_named", "\"yes\"")(d);
         set("nets/0/terminals", "{}")(d);
       },
       "compiled design value must be a boolean"},
      {"components before nets",
       [&](core::JsonValue& d) {
         set("components/0/pin_count", "true")(d);
         set("nets/0/name", "1")(d);
       },
       "compiled design value must be a signed integer"},
      {"point null", set("nets/0/endpoints/0/connection_point", "null"), "ok"},
      {"point units", set("nets/0/endpoints/0/connection_point/units", "\"mil\""), "compiled design literal marker is invalid"},
      {"point extra", set("nets/0/endpoints/0/connection_point/z", "1"), "compiled design object contains an unknown field"},
      {"point fraction", set("nets/0/endpoints/0/connection_point/x", "1.5"), "compiled design value must be a signed integer"},
      {"point empty", set("nets/0/endpoints/0/connection_point", "{}"), "compiled design object is missing a required field"},
      {"sources empty", set("options/option_sources", "{}"), "ok"},
      {"sources number", set("options/option_sources", R"({"a":1})"), "compiled design value must be a string"},
      {"sources array", set("options/option_sources", "[]"), "compiled design value must be an object"},
      {"renamed id",
       [&](core::JsonValue& d) {
         set("components/0/ID", "\"x\"")(d);
         // With ID added and id gone the object has both an unknown and a missing field, and the
         // missing one is reported. The next case keeps id, so only the unknown field is left.
         drop("components/0/id")(d);
       },
       "compiled design object is missing a required field"},
      {"both ids", set("components/0/ID", "\"x\""), "compiled design object contains an unknown field"},
      {"rows not an array", set("components", "{}"), "compiled design value must be an array"},
      {"texts not an array", set("nets/0/aliases", R"("a")"), "compiled design value must be an array"},
      {"text list element", set("nets/0/aliases", "[\"a\",1]"), "compiled design value must be a string"},
      {"any severity", set("diagnostics", R"([{"severity":"odd","code":"c","message":"m","source_id":null}])"), "ok"},
  };
  // The case name is printed on a mismatch, since many cases share one message.
  for (const Case& c : cases) EXPECT_EQ(check_changed(c.change), c.message) << c.name;
}

TEST(CompiledDesignModelReader, FindsTheDebugMemberByItsExactName) {
  const auto debug_of = [](std::string_view text) -> std::string {
    core::JsonTextReader reader(text);
    core::JsonTape tape;
    EXPECT_TRUE(tape.read(reader));
    const auto debug = find_debug_member(tape.root());
    return debug ? core::write_json_compact(debug->to_json_value()) : "none";
  };
  EXPECT_EQ(debug_of(R"({"compile":{},"debug":{"a":[1]}})"), R"({"a":[1]})");
  // A member that is present but null is still found, which keeps it apart from an absent one.
  EXPECT_EQ(debug_of(R"({"debug":null})"), "null");
  EXPECT_EQ(debug_of(R"({"Debug":{}})"), "none");
  // Only the members of the outermost object are searched, so an array that holds such an object
  // gives nothing.
  EXPECT_EQ(debug_of(R"([{"debug":{}}])"), "none");
}

}  // namespace
}  // namespace norvex::design::internal::compiled_design::model
