/*
 * Reads a JSON object with free member names into a GraphSourceIdentity, either from running text
 * or from a tape in memory. Both overloads pass each member through one shared conversion, so they
 * accept the same values. The text overload first loads the member into the tape of the read
 * context. `out` is assigned only after the whole object was read, so a false return leaves it as
 * it was.
 */
#include "design/json_documents.hpp"

#include <limits>
#include <utility>
#include <vector>

#include "core/checked_reserve.hpp"

namespace norvex::design::internal::json_input {

namespace {

using json_output::GraphSourceIdentityValue;

// The JSON kind alone picks the alternative. Null and object have none and end in the untagged
// mismatch at the bottom, but inside an array both are accepted, since elements are copied as they
// are.
bool identity_value(core::JsonTapeValue value, GraphSourceIdentityValue& out, ReadContext& ctx) {
  switch (value.kind()) {
    case core::JsonTapeKind::String: out = std::string(value.as_string()); return true;
    case core::JsonTapeKind::Unsigned:
      // Integers up to 9223372036854775807 become std::int64_t, so 5 and -5 share one alternative;
      // 18446744073709551615 does not fit and stays a JsonNumber.
      if (value.as_number().unsigned_value() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        out = static_cast<std::int64_t>(value.as_number().unsigned_value());
      } else {
        out = value.as_number();
      }
      return true;
    case core::JsonTapeKind::Signed: out = value.as_number().signed_value(); return true;
    case core::JsonTapeKind::Float: out = value.as_number(); return true;
    case core::JsonTapeKind::False:
    case core::JsonTapeKind::True: out = value.as_bool(); return true;
    case core::JsonTapeKind::Array: {
      std::vector<core::JsonValue> items;
      core::reserve_bounded(items, core::json_read::reservation_cap<core::JsonValue>(value.size()));
      for (core::JsonTapeValue element : value.elements()) items.push_back(element.to_json_value());
      out = std::move(items);
      return true;
    }
    case core::JsonTapeKind::Null:
    case core::JsonTapeKind::Object: break;
  }
  return ctx.fail([] { return core::json_read::untagged_mismatch("GraphSourceIdentityValue"); });
}

}  // namespace

bool read_graph_source_identity(core::JsonTextReader& in, json_output::GraphSourceIdentity& out, ReadContext& ctx) {
  core::JsonValueKind kind;
  if (!in.peek_kind(kind)) return false;
  if (kind != core::JsonValueKind::Object) {
    return ctx.fail([&] { return core::json_read::invalid_type(core::json_read::describe_value(in), "a map"); });
  }
  if (!in.begin_object()) return false;
  std::vector<json_output::GraphSourceIdentity::Entry> entries;
  bool first = true;
  bool has = false;
  std::string_view key;
  while (in.next_key(first, key, has) && has) {
    // The key is only a view, so the name is copied before the reader moves on to the member.
    std::string name(key);
    core::JsonTape& tape = ctx.tape();
    if (!tape.read(in)) return false;
    GraphSourceIdentityValue value;
    if (!identity_value(tape.root(), value, ctx)) return false;
    entries.emplace_back(std::move(name), std::move(value));
  }
  // The loop also ends when next_key fails; this tells a broken read from the end of the object.
  if (in.failed()) return false;
  out = json_output::GraphSourceIdentity::from_entries(std::move(entries));
  return true;
}

bool read_graph_source_identity(core::JsonTapeValue in, json_output::GraphSourceIdentity& out, ReadContext& ctx) {
  if (!in.is_object()) {
    return ctx.fail([&] { return core::json_read::invalid_type(core::json_read::describe_value(in), "a map"); });
  }
  std::vector<json_output::GraphSourceIdentity::Entry> entries;
  core::reserve_bounded(entries, in.size());
  for (const auto& [name, member] : in.members()) {
    GraphSourceIdentityValue value;
    if (!identity_value(member, value, ctx)) return false;
    entries.emplace_back(std::string(name), std::move(value));
  }
  out = json_output::GraphSourceIdentity::from_entries(std::move(entries));
  return true;
}

}  // namespace norvex::design::internal::json_input
