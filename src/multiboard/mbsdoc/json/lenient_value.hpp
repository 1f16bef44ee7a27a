#pragma once

// Values of the JSON members of a system document, in the suite's tolerant dialect: besides
// the JSON values it has undefined, integers beyond 64 bits, NaN and the infinities, and
// constructor calls. A tree is plain data that owns its children.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace norvex::multiboard::mbsdoc {

struct LenientNull {};
struct LenientUndefined {};

// A signed 64-bit value, or (Big) the decimal digits of a larger one without leading zeros,
// after a minus sign when negative.
struct LenientInteger {
  std::variant<std::int64_t, std::string> value;

  bool is_big() const { return std::holds_alternative<std::string>(value); }
  std::int64_t int64() const { return std::get<std::int64_t>(value); }
  const std::string& big() const { return std::get<std::string>(value); }
};

struct LenientJsonValue;

// Members in document order. Only the root object of a text keeps a key several times; any
// other object holds each key once (a repeated key replaced the earlier value in its place).
// Its special members are defined below, once the value is complete: defined here, where the
// value is not yet, clang instantiates the member pair while it is still incomplete.
struct LenientJsonObject {
  LenientJsonObject() = default;
  LenientJsonObject(const LenientJsonObject&);
  LenientJsonObject(LenientJsonObject&&) noexcept;
  LenientJsonObject& operator=(const LenientJsonObject&);
  LenientJsonObject& operator=(LenientJsonObject&&) noexcept;
  ~LenientJsonObject();

  std::vector<std::pair<std::string, LenientJsonValue>> members;
  bool is_root = false;
};

struct LenientJsonConstructor {
  std::string name;
  std::vector<LenientJsonValue> arguments;
};

struct LenientJsonValue {
  enum class Kind : std::uint8_t { Null, Undefined, Boolean, Integer, Float, String, Array, Object, Constructor };
  using Array = std::vector<LenientJsonValue>;

  std::variant<LenientNull, LenientUndefined, bool, LenientInteger, double, std::string, Array, LenientJsonObject,
               LenientJsonConstructor>
      value;

  Kind kind() const { return static_cast<Kind>(value.index()); }
  bool is_null() const { return kind() == Kind::Null; }
  bool is_string() const { return kind() == Kind::String; }
  bool is_object() const { return kind() == Kind::Object; }
  bool is_array() const { return kind() == Kind::Array; }

  bool as_bool() const { return std::get<bool>(value); }
  const LenientInteger& as_integer() const { return std::get<LenientInteger>(value); }
  double as_float() const { return std::get<double>(value); }
  const std::string& as_string() const { return std::get<std::string>(value); }
  const Array& as_array() const { return std::get<Array>(value); }
  const LenientJsonObject& as_object() const { return std::get<LenientJsonObject>(value); }
  const LenientJsonConstructor& as_constructor() const { return std::get<LenientJsonConstructor>(value); }
};

inline LenientJsonObject::LenientJsonObject(const LenientJsonObject&) = default;
inline LenientJsonObject::LenientJsonObject(LenientJsonObject&&) noexcept = default;
inline LenientJsonObject& LenientJsonObject::operator=(const LenientJsonObject&) = default;
inline LenientJsonObject& LenientJsonObject::operator=(LenientJsonObject&&) noexcept = default;
inline LenientJsonObject::~LenientJsonObject() = default;

// A failed read: "{text} Position {n}." for every failure but the depth one, which has no
// position and carries a detail.
struct LenientJsonError {
  std::string message;
  std::optional<std::string> detail;
  // The text may be sound: the read stopped because its values passed the byte limit.
  bool over_limit = false;
};

}  // namespace norvex::multiboard::mbsdoc
