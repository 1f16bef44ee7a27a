#include "core/json.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include <fmt/format.h>

#include "core/json_writer.hpp"
#include "core/unicode_text.hpp"

namespace norvex::core {

JsonValue JsonValue::boolean(bool b) {
  JsonValue v;
  v.value_ = b;
  return v;
}
JsonValue JsonValue::number_text(std::string text) {
  JsonValue v;
  v.value_ = Number{std::move(text)};
  return v;
}
JsonValue JsonValue::string(std::string s) {
  JsonValue v;
  v.value_ = std::move(s);
  return v;
}
JsonValue JsonValue::array(Array items) {
  JsonValue v;
  v.value_ = std::move(items);
  return v;
}
JsonValue JsonValue::object(Object members) {
  JsonValue v;
  v.value_ = std::move(members);
  return v;
}

std::optional<std::int64_t> JsonValue::as_i64() const {
  if (!is_number()) return std::nullopt;
  const std::string& t = number_text();
  std::int64_t out = 0;
  auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
  if (ec != std::errc() || ptr != t.data() + t.size()) return std::nullopt;
  return out;
}

std::optional<std::uint64_t> JsonValue::as_u64() const {
  if (!is_number()) return std::nullopt;
  const std::string& t = number_text();
  std::uint64_t out = 0;
  auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
  if (ec != std::errc() || ptr != t.data() + t.size()) return std::nullopt;
  return out;
}

std::optional<double> JsonValue::as_double() const {
  if (!is_number()) return std::nullopt;
  const std::string& t = number_text();
  double out = 0;
  auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
  if (ec != std::errc() || ptr != t.data() + t.size() || !std::isfinite(out)) return std::nullopt;
  return out;
}

const JsonValue* JsonValue::find(std::string_view key) const {
  if (!is_object()) return nullptr;
  for (const auto& [k, v] : as_object()) {
    if (k == key) return &v;
  }
  return nullptr;
}

bool JsonValue::operator==(const JsonValue& other) const {
  return value_ == other.value_;
}

std::string JsonSyntaxError::message() const {
  return fmt::format("{} at line {} column {}", reason, line, column);
}

namespace {

class Parser {
 public:
  Parser(std::string_view text, const JsonReadOptions& options) : text_(text), options_(options) {}

  std::expected<JsonValue, JsonSyntaxError> run() {
    if (text_.size() >= 3 && text_.substr(0, 3) == "\xEF\xBB\xBF") return fail("UTF-8 BOM is forbidden");
    skip_space();
    auto value = parse_value(0);
    if (!value) return value;
    skip_space();
    if (pos_ != text_.size()) return fail("trailing characters");
    return value;
  }

 private:
  std::unexpected<JsonSyntaxError> fail(std::string reason) const {
    JsonSyntaxError e;
    e.reason = std::move(reason);
    e.line = 1;
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < pos_ && i < text_.size(); ++i) {
      if (text_[i] == '\n') {
        ++e.line;
        line_start = i + 1;
      }
    }
    e.column = pos_ - line_start + 1;
    return std::unexpected(std::move(e));
  }

  void skip_space() {
    while (pos_ < text_.size()) {
      char c = text_[pos_];
      if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
      ++pos_;
    }
  }

  bool consume_literal(std::string_view word) {
    if (text_.substr(pos_, word.size()) != word) return false;
    pos_ += word.size();
    return true;
  }

  std::expected<JsonValue, JsonSyntaxError> parse_value(std::size_t depth) {
    if (pos_ >= text_.size()) return fail("EOF while parsing a value");
    char c = text_[pos_];
    switch (c) {
      case 'n':
        if (consume_literal("null")) return JsonValue();
        return fail("expected value");
      case 't':
        if (consume_literal("true")) return JsonValue::boolean(true);
        return fail("expected value");
      case 'f':
        if (consume_literal("false")) return JsonValue::boolean(false);
        return fail("expected value");
      case '"': {
        auto s = parse_string();
        if (!s) return std::unexpected(s.error());
        return JsonValue::string(std::move(*s));
      }
      case '[':
        return parse_array(depth + 1);
      case '{':
        return parse_object(depth + 1);
      default:
        if (c == '-' || (c >= '0' && c <= '9')) return parse_number();
        return fail("expected value");
    }
  }

  std::expected<JsonValue, JsonSyntaxError> parse_number() {
    std::size_t start = pos_;
    if (text_[pos_] == '-') ++pos_;
    if (pos_ >= text_.size()) return fail("invalid number");
    if (text_[pos_] == '0') {
      ++pos_;
    } else if (text_[pos_] >= '1' && text_[pos_] <= '9') {
      while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) ++pos_;
    } else {
      return fail("invalid number");
    }
    if (pos_ < text_.size() && text_[pos_] == '.') {
      ++pos_;
      std::size_t digits = pos_;
      while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) ++pos_;
      if (pos_ == digits) return fail("invalid number");
    }
    if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
      ++pos_;
      if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
      std::size_t digits = pos_;
      while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) ++pos_;
      if (pos_ == digits) return fail("invalid number");
    }
    std::string text(text_.substr(start, pos_ - start));
    // Numbers too large for a double are refused; tiny ones round to zero as usual.
    if (!std::isfinite(std::strtod(text.c_str(), nullptr))) return fail("number out of range");
    return JsonValue::number_text(std::move(text));
  }

  std::optional<std::uint32_t> read_hex4() {
    if (pos_ + 4 > text_.size()) return std::nullopt;
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
      char c = text_[pos_ + i];
      v <<= 4;
      if (c >= '0' && c <= '9') v |= static_cast<std::uint32_t>(c - '0');
      else if (c >= 'a' && c <= 'f') v |= static_cast<std::uint32_t>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F') v |= static_cast<std::uint32_t>(c - 'A' + 10);
      else return std::nullopt;
    }
    pos_ += 4;
    return v;
  }

  // Length of a valid UTF-8 sequence at pos_, or 0.
  std::size_t utf8_length() const {
    auto b = [&](std::size_t i) { return static_cast<unsigned char>(text_[pos_ + i]); };
    std::size_t left = text_.size() - pos_;
    unsigned char c = b(0);
    auto cont = [&](std::size_t i) { return i < left && (b(i) & 0xC0) == 0x80; };
    if (c < 0x80) return 1;
    if (c >= 0xC2 && c <= 0xDF) return cont(1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
      if (!cont(1) || !cont(2)) return 0;
      if (c == 0xE0 && b(1) < 0xA0) return 0;
      if (c == 0xED && b(1) >= 0xA0) return 0;
      return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
      if (!cont(1) || !cont(2) || !cont(3)) return 0;
      if (c == 0xF0 && b(1) < 0x90) return 0;
      if (c == 0xF4 && b(1) >= 0x90) return 0;
      return 4;
    }
    return 0;
  }

  std::expected<std::string, JsonSyntaxError> parse_string() {
    ++pos_;  // opening quote
    std::string out;
    for (;;) {
      if (pos_ >= text_.size()) return fail("EOF while parsing a string");
      unsigned char c = static_cast<unsigned char>(text_[pos_]);
      if (c == '"') {
        ++pos_;
        return out;
      }
      if (c < 0x20) return fail("control character in string");
      if (c == '\\') {
        ++pos_;
        if (pos_ >= text_.size()) return fail("EOF while parsing a string");
        char e = text_[pos_++];
        switch (e) {
          case '"': out.push_back('"'); break;
          case '\\': out.push_back('\\'); break;
          case '/': out.push_back('/'); break;
          case 'b': out.push_back('\b'); break;
          case 'f': out.push_back('\f'); break;
          case 'n': out.push_back('\n'); break;
          case 'r': out.push_back('\r'); break;
          case 't': out.push_back('\t'); break;
          case 'u': {
            auto hi = read_hex4();
            if (!hi) return fail("invalid escape");
            std::uint32_t cp = *hi;
            if (cp >= 0xD800 && cp <= 0xDBFF) {
              if (!consume_literal("\\u")) return fail("lone leading surrogate in hex escape");
              auto lo = read_hex4();
              if (!lo || *lo < 0xDC00 || *lo > 0xDFFF) return fail("invalid unicode code point");
              cp = 0x10000 + ((cp - 0xD800) << 10) + (*lo - 0xDC00);
            } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
              return fail("invalid unicode code point");
            }
            append_utf8(out, cp);
            break;
          }
          default:
            --pos_;
            return fail("invalid escape");
        }
        continue;
      }
      std::size_t n = utf8_length();
      if (n == 0) return fail("invalid UTF-8");
      out.append(text_.substr(pos_, n));
      pos_ += n;
    }
  }

  std::expected<JsonValue, JsonSyntaxError> parse_array(std::size_t depth) {
    if (depth > options_.max_depth) return fail("recursion limit exceeded");
    ++pos_;
    JsonValue::Array items;
    skip_space();
    if (pos_ < text_.size() && text_[pos_] == ']') {
      ++pos_;
      return JsonValue::array(std::move(items));
    }
    for (;;) {
      skip_space();
      auto item = parse_value(depth);
      if (!item) return item;
      items.push_back(std::move(*item));
      skip_space();
      if (pos_ >= text_.size()) return fail("EOF while parsing a list");
      if (text_[pos_] == ',') {
        ++pos_;
        skip_space();
        if (pos_ < text_.size() && text_[pos_] == ']') return fail("trailing comma");
        continue;
      }
      if (text_[pos_] == ']') {
        ++pos_;
        return JsonValue::array(std::move(items));
      }
      return fail("expected `,` or `]`");
    }
  }

  std::expected<JsonValue, JsonSyntaxError> parse_object(std::size_t depth) {
    if (depth > options_.max_depth) return fail("recursion limit exceeded");
    ++pos_;
    JsonValue::Object members;
    skip_space();
    if (pos_ < text_.size() && text_[pos_] == '}') {
      ++pos_;
      return JsonValue::object(std::move(members));
    }
    for (;;) {
      skip_space();
      if (pos_ >= text_.size()) return fail("EOF while parsing an object");
      if (text_[pos_] != '"') return fail("key must be a string");
      auto key = parse_string();
      if (!key) return std::unexpected(key.error());
      skip_space();
      if (pos_ >= text_.size() || text_[pos_] != ':') return fail("expected `:`");
      ++pos_;
      skip_space();
      auto value = parse_value(depth);
      if (!value) return value;
      members.emplace_back(std::move(*key), std::move(*value));
      skip_space();
      if (pos_ >= text_.size()) return fail("EOF while parsing an object");
      if (text_[pos_] == ',') {
        ++pos_;
        skip_space();
        if (pos_ < text_.size() && text_[pos_] == '}') return fail("trailing comma");
        continue;
      }
      if (text_[pos_] == '}') {
        ++pos_;
        return JsonValue::object(std::move(members));
      }
      return fail("expected `,` or `}`");
    }
  }

  std::string_view text_;
  const JsonReadOptions& options_;
  std::size_t pos_ = 0;
};

}  // namespace

std::expected<JsonValue, JsonSyntaxError> parse_json_strict(std::string_view text, const JsonReadOptions& options) {
  return Parser(text, options).run();
}

void append_json_string(std::string& out, std::string_view utf8) {
  JsonStringSink sink(out);
  write_json_string(sink, utf8);
}

std::string write_json_compact(const JsonValue& value) {
  std::string out;
  JsonStringSink sink(out);
  write_json_value(sink, value, JsonLayout::Compact);
  return out;
}

std::string write_json_pretty(const JsonValue& value) {
  std::string out;
  JsonStringSink sink(out);
  write_json_value(sink, value, JsonLayout::Pretty);
  return out;
}

}  // namespace norvex::core
