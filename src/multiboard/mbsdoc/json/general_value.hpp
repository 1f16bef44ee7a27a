#pragma once

// Objects the logical readers keep whole (types they do not model) travel on as the program's
// general JSON value, so that later stages carry them without knowing the dialect. What the
// general value cannot hold (undefined, NaN, the infinities, integers beyond the double range,
// constructors) becomes null.

#include "core/json.hpp"
#include "multiboard/mbsdoc/json/lenient_value.hpp"

namespace norvex::multiboard::mbsdoc {

core::JsonValue to_general_json_value(const LenientJsonValue& value);
// A key repeated in a root object keeps its first place and takes the last value.
core::JsonValue::Object to_general_json_object(const LenientJsonObject& object);

}  // namespace norvex::multiboard::mbsdoc
