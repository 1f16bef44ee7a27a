/*
 * Reads an object of names and unsigned counts into a CountMap, once from streaming text and once
 * from a parsed tape value. Both overloads gather entries first, refuse anything but an object
 * with the same message, and leave ordering to from_entries.
 */
#include "design_review/documents/record_members.hpp"

namespace norvex::design_review::documents::record_detail {

using core::json_read::ReadContext;

bool read_counts(core::JsonTextReader& in, CountMap& out, ReadContext& ctx) {
  core::JsonValueKind kind;
  if (!in.peek_kind(kind)) return false;
  if (kind != core::JsonValueKind::Object) {
    return ctx.fail([&] { return core::json_read::invalid_type(core::json_read::describe_value(in), "a map"); });
  }
  if (!in.begin_object()) return false;
  std::vector<CountMap::Entry> entries;
  bool first = true;
  bool has = false;
  std::string_view key;
  while (in.next_key(first, key, has) && has) {
    entries.emplace_back(std::string(key), 0);
    if (!core::json_read::read_u64(in, entries.back().second, ctx)) return false;
  }
  // The loop ends both at the closing brace and on broken text; this check tells them apart.
  if (in.failed()) return false;
  // Assigned last, so a failed read leaves the caller's map untouched.
  out = CountMap::from_entries(std::move(entries));
  return true;
}

bool read_counts(core::JsonTapeValue in, CountMap& out, ReadContext& ctx) {
  if (!in.is_object()) {
    return ctx.fail([&] { return core::json_read::invalid_type(core::json_read::describe_value(in), "a map"); });
  }
  std::vector<CountMap::Entry> entries;
  for (const auto& [name, value] : in.members()) {
    entries.emplace_back(std::string(name), 0);
    if (!core::json_read::read_u64(value, entries.back().second, ctx)) return false;
  }
  out = CountMap::from_entries(std::move(entries));
  return true;
}

}  // namespace norvex::design_review::documents::record_detail
