#pragma once

// Building logical.json texts for the tests of the logical readers: values are made with the
// program's general JSON value and written by its one JSON writer.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

#include "core/json.hpp"

namespace norvex::multiboard::mbsdoc::testing {

using Json = core::JsonValue;

inline Json obj(std::initializer_list<std::pair<const char*, Json>> members) {
  Json::Object out;
  for (const auto& [key, value] : members) out.emplace_back(key, value);
  return Json::object(std::move(out));
}
inline Json arr(std::initializer_list<Json> items) { return Json::array(Json::Array(items)); }
inline Json num(std::int64_t value) { return Json::integer(value); }
inline Json flt(double value) { return Json::floating(value); }
inline Json str(const char* text) { return Json::string(text); }
inline Json boolean(bool value) { return Json::boolean(value); }

inline std::string text_of(const Json& value) { return core::write_json_compact(value); }

}  // namespace norvex::multiboard::mbsdoc::testing
