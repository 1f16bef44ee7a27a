/*
 * Copies a parsed lenient value into the program's general JSON value by recursion. Arrays and
 * objects convert their elements through to_general_json_value, and to_general_json_object also
 * merges the repeated keys that a root object may hold.
 */
#include "multiboard/mbsdoc/json/general_value.hpp"

#include <charconv>
#include <cmath>
#include <string_view>
#include <unordered_map>

#include "core/checked_reserve.hpp"

namespace norvex::multiboard::mbsdoc {

core::JsonValue to_general_json_value(const LenientJsonValue& value) {
  switch (value.kind()) {
    case LenientJsonValue::Kind::Null:
    case LenientJsonValue::Kind::Undefined:
    case LenientJsonValue::Kind::Constructor:
      return core::JsonValue();
    case LenientJsonValue::Kind::Boolean:
      return core::JsonValue::boolean(value.as_bool());
    case LenientJsonValue::Kind::Integer: {
      const LenientInteger& integer = value.as_integer();
      if (!integer.is_big()) return core::JsonValue::integer(integer.int64());
      // A big integer becomes the nearest double, so its low digits can be lost:
      // 99999999999999999999 turns into 1e20. A text of 350 nines is beyond the double range,
      // from_chars reports an error and the result is null.
      double rounded = 0;
      const std::string& digits = integer.big();
      const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), rounded);
      if (error != std::errc() || !std::isfinite(rounded)) return core::JsonValue();
      return core::JsonValue::floating(rounded);
    }
    case LenientJsonValue::Kind::Float:
      return std::isfinite(value.as_float()) ? core::JsonValue::floating(value.as_float()) : core::JsonValue();
    case LenientJsonValue::Kind::String:
      return core::JsonValue::string(value.as_string());
    case LenientJsonValue::Kind::Array: {
      core::JsonValue::Array items;
      core::reserve_bounded(items, value.as_array().size());
      for (const LenientJsonValue& item : value.as_array()) items.push_back(to_general_json_value(item));
      return core::JsonValue::array(std::move(items));
    }
    case LenientJsonValue::Kind::Object:
      return core::JsonValue::object(to_general_json_object(value.as_object()));
  }
  return core::JsonValue();
}

core::JsonValue::Object to_general_json_object(const LenientJsonObject& object) {
  core::JsonValue::Object members;
  core::reserve_bounded(members, object.members.size());
  if (!object.is_root) {
    // Keys are unique already.
    for (const auto& [key, value] : object.members) members.emplace_back(key, to_general_json_value(value));
    return members;
  }
  // The keys are views into object.members, which outlives this map, so they stay valid while the
  // result grows. Each leads to a position in the result: for a:1, b:2, a:3 the third member finds
  // position 0 and overwrites it, giving a:3, b:2.
  std::unordered_map<std::string_view, std::size_t> placed;
  for (const auto& [key, value] : object.members) {
    const auto [at, inserted] = placed.emplace(key, members.size());
    if (inserted) {
      members.emplace_back(key, to_general_json_value(value));
    } else {
      members[at->second].second = to_general_json_value(value);
    }
  }
  return members;
}

}  // namespace norvex::multiboard::mbsdoc
