/*
 * Parses a view in one forward pass over the text, branching on whether the top-level value is an
 * object or an array. Both branches hand a member index to the same dispatcher, which fills the
 * matching field of the view. The first failure ends the pass, and its message and position are
 * taken from the read context and the reader.
 */
#include "design/compiled_view/view_document/compiled_view_c0.hpp"

#include "core/json_read/read_error.hpp"
#include "core/json_read/row_reader.hpp"
#include "core/json_text_reader.hpp"
#include "design/json_input/view_readers.hpp"

namespace norvex::design::compilation {
namespace {

namespace jr = core::json_read;

// An index into this table is also the case number in read_member and the position in the array
// form, so reordering the names means reordering the cases too.
constexpr std::string_view kMembers[] = {"schema", "root_definition_ref", "definitions", "issues"};
constexpr std::string_view kTypeName = "CompiledViewC0";

bool read_member(core::JsonTextReader& in, std::size_t i, CompiledViewC0& view, jr::ReadContext& ctx) {
  switch (i) {
    case 0: return json_input::read_compiled_view_schema(in, ctx);
    case 1: return jr::read_value(in, view.root_definition_ref, ctx);
    case 2: return jr::read_value(in, view.definitions, ctx);
    default: return jr::read_value(in, view.issues, ctx);
  }
}

bool read_view(core::JsonTextReader& in, CompiledViewC0& view, jr::ReadContext& ctx) {
  core::JsonValueKind kind;
  if (!in.peek_kind(kind)) return false;
  if (kind == core::JsonValueKind::Object) {
    if (!in.begin_object()) return false;
    bool seen[4] = {};
    bool first = true;
    bool has = false;
    std::string_view key;
    while (in.next_key(first, key, has) && has) {
      std::size_t i = 0;
      while (i < 4 && kMembers[i] != key) ++i;
      if (i == 4) {
        if (!in.skip_value()) return false;
        continue;
      }
      // Tested before the value is read, so a repeated member cannot overwrite or append to what
      // the first one stored.
      if (seen[i]) return ctx.fail([&] { return jr::duplicate_field(kMembers[i]); });
      seen[i] = true;
      if (!read_member(in, i, view, ctx)) return false;
    }
    // The loop ends on the closing brace and on a read failure alike; without this test, broken
    // text could pass as complete or be reported as a missing member.
    if (in.failed()) return false;
    for (std::size_t i = 0; i < 4; ++i) {
      if (!seen[i]) return ctx.fail([&] { return jr::missing_field(kMembers[i]); });
    }
    return true;
  }
  if (kind == core::JsonValueKind::Array) {
    if (!in.begin_array()) return false;
    bool first = true;
    bool has = true;
    for (std::size_t i = 0; i < 4; ++i) {
      if (!in.next_element(first, has)) return false;
      // Here i equals the number of values already read: an array of two values fails with i = 2,
      // reported as length 2 where 4 are expected.
      if (!has) return ctx.fail([&] { return jr::invalid_length(i, jr::struct_with_elements(kTypeName, 4)); });
      if (!read_member(in, i, view, ctx)) return false;
    }
    return in.end_array_exact();
  }
  return ctx.fail([&] { return jr::invalid_type(jr::describe_value(in), jr::struct_expected(kTypeName)); });
}

}  // namespace

compile_errors::GraphContractResult<CompiledViewC0> read_compiled_view_c0(std::string_view text) {
  core::JsonTextReader in(text);
  jr::ReadContext ctx;
  CompiledViewC0 view;
  if (!read_view(in, view, ctx) || !in.finish()) {
    return std::unexpected(compile_errors::GraphContractError::relationship(ctx.error_at(in).text()));
  }
  return view;
}

}  // namespace norvex::design::compilation
