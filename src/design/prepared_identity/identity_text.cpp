/*
 * Writes JSON values as canonical identity text and hashes that text into name-based UUIDs. A
 * value is walked recursively through IdentityTextWriter, and the finished text is hashed after a
 * beginning made of the tag, the scope and the kind. The bytes decide the identity, so a change to
 * spacing, escapes, number form or member order changes the UUIDs.
 */
#include "design/prepared_identity/identity_text.hpp"

#include "core/json_ascii_text.hpp"
#include "core/json_number.hpp"

namespace norvex::design::prepared_identity {

namespace {

void write_value(IdentityTextWriter& writer, const core::JsonValue& value) {
  if (value.is_null()) {
    writer.null();
  } else if (value.is_bool()) {
    writer.canonical(value.as_bool() ? "true" : "false");
  } else if (value.is_number()) {
    const core::JsonNumber& number = value.as_number();
    switch (number.kind()) {
      case core::JsonNumber::Kind::Unsigned:
        // Unsigned values bypass integer(), whose std::int64_t parameter cannot hold those above
        // 2^63 - 1.
        writer.canonical(core::json_integer_text(number.unsigned_value()).view());
        break;
      case core::JsonNumber::Kind::Signed:
        writer.integer(number.signed_value());
        break;
      case core::JsonNumber::Kind::Float:
        writer.canonical(core::json_double_text(number.float_value()).view());
        break;
    }
  } else if (value.is_string()) {
    writer.string(value.as_string());
  } else if (value.is_array()) {
    writer.open_array();
    for (const core::JsonValue& element : value.as_array()) write_value(writer, element);
    writer.close_array();
  } else {
    // Members in their stored order, each as its key, a colon and its value.
    std::string text = "{";
    bool first = true;
    for (const auto& [name, member] : value.as_object()) {
      if (!first) text.push_back(',');
      first = false;
      text.push_back('"');
      append_identity_string_body(text, name);
      text += "\":";
      // A fresh writer has no open array, so the member's value gets no comma after its colon.
      IdentityTextWriter inner;
      write_value(inner, member);
      text += inner.text();
    }
    text.push_back('}');
    // The whole object enters as one element, so an enclosing array puts at most one comma before
    // it.
    writer.canonical(text);
  }
}

}  // namespace

void append_identity_string_body(std::string& out, std::string_view utf8) {
  core::append_json_ascii_string_body(out, utf8);
}

// Runs before each element's text. For [1,2] the bracket pushes '0', the 1 turns it into '1'
// without a comma, and the 2 finds '1' and writes one. Outside an array it adds nothing.
void IdentityTextWriter::element() {
  if (filled_.empty()) return;
  if (filled_.back() == '1') text_.push_back(',');
  filled_.back() = '1';
}

IdentityTextWriter& IdentityTextWriter::open_array() {
  // The new array is first counted as an element of its parent. Pushing its level before this
  // would mark the new array as filled and put a comma before its first element.
  element();
  text_.push_back('[');
  filled_.push_back('0');
  return *this;
}

IdentityTextWriter& IdentityTextWriter::close_array() {
  text_.push_back(']');
  // pop_back on an empty string is undefined, hence the check.
  if (!filled_.empty()) filled_.pop_back();
  return *this;
}

IdentityTextWriter& IdentityTextWriter::null() { return canonical("null"); }

IdentityTextWriter& IdentityTextWriter::integer(std::int64_t value) {
  return canonical(core::json_integer_text(value).view());
}

IdentityTextWriter& IdentityTextWriter::string(std::string_view utf8) {
  element();
  text_.push_back('"');
  append_identity_string_body(text_, utf8);
  text_.push_back('"');
  return *this;
}

IdentityTextWriter& IdentityTextWriter::escaped_string(std::string_view body) {
  element();
  text_.push_back('"');
  text_ += body;
  text_.push_back('"');
  return *this;
}

IdentityTextWriter& IdentityTextWriter::canonical(std::string_view text) {
  element();
  text_ += text;
  return *this;
}

std::string canonical_identity_text(const core::JsonValue& value) {
  IdentityTextWriter writer;
  write_value(writer, value);
  return std::move(writer).take();
}

namespace {

// Whether a text is written as it stands inside a string of identity text.
constexpr bool needs_no_escape(std::string_view text) {
  for (const char c : text) {
    // Bytes from 0x80 up are refused whether char is signed or not: they are either negative or
    // above 0x7E.
    if (c < 0x20 || c > 0x7E || c == '"' || c == '\\') return false;
  }
  return true;
}
// The beginning copies both constants unescaped, so one that needs an escape must stop the build.
static_assert(needs_no_escape(kIdentityTag) && needs_no_escape(kIdentityScope));

// The text ["tag","scope","kind",value] up to its value: the tag and the scope stand as they are,
// and only the kind (a short name) is escaped.
std::string identity_text_beginning(std::string_view kind) {
  std::string text = "[\"";
  text += kIdentityTag;
  text += "\",\"";
  text += kIdentityScope;
  text += "\",\"";
  append_identity_string_body(text, kind);
  text += "\",";
  return text;
}

}  // namespace

KindIdentities::KindIdentities(std::string_view kind)
    : beginning_(core::kUrlNamespace, identity_text_beginning(kind)) {}

std::string KindIdentities::uuid_of_text(std::string_view canonical_value) const {
  // The value and the closing bracket go to the digest as pieces, with no joined text of their own.
  const std::string_view rest[] = {canonical_value, "]"};
  return core::format_uuid_hyphenated(beginning_.uuid_of(rest), false);
}

// Hashes the beginning anew on each call, which a kept KindIdentities avoids.
std::string design_identity_uuid_of_text(std::string_view kind, std::string_view canonical_value) {
  return KindIdentities(kind).uuid_of_text(canonical_value);
}

std::string design_identity_uuid(std::string_view kind, const core::JsonValue& value) {
  return design_identity_uuid_of_text(kind, canonical_identity_text(value));
}

}  // namespace norvex::design::prepared_identity
