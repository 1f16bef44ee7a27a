#include "sch/json/json_output.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace norvex::sch::json {

core::JsonValue json_unsigned(std::uint64_t value) { return core::JsonValue::number_text(std::to_string(value)); }

core::JsonValue json_signed(std::int64_t value) { return core::JsonValue::number_text(std::to_string(value)); }

core::JsonValue json_double(double value) {
  if (!std::isfinite(value)) return core::JsonValue();
  return core::JsonValue::number_text(format_interop_double(value));
}

std::string format_interop_double(double value) {
  if (!std::isfinite(value)) return "null";
  if (value == 0.0) return std::signbit(value) ? "-0.0" : "0.0";
  // The shortest round-trip digits in scientific form, d[.ddd]e[+-]x, are re-laid by hand.
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  std::string_view sci(buffer, static_cast<std::size_t>(end - buffer));
  std::string out;
  if (sci.front() == '-') {
    out.push_back('-');
    sci.remove_prefix(1);
  }
  std::size_t e_pos = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, e_pos)) {
    if (c != '.') digits.push_back(c);
  }
  int exponent = 0;
  std::string_view exp_text = sci.substr(e_pos + 1);
  if (!exp_text.empty() && exp_text.front() == '+') exp_text.remove_prefix(1);
  std::from_chars(exp_text.data(), exp_text.data() + exp_text.size(), exponent);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  if (exponent >= -5 && exponent <= 15) {
    if (exponent >= 0) {
      auto whole = static_cast<std::size_t>(exponent) + 1;
      if (digits.size() <= whole) {
        out += digits;
        out.append(whole - digits.size(), '0');
        out += ".0";
      } else {
        out += digits.substr(0, whole);
        out.push_back('.');
        out += digits.substr(whole);
      }
    } else {
      out += "0.";
      out.append(static_cast<std::size_t>(-exponent - 1), '0');
      out += digits;
    }
    return out;
  }
  out.push_back(digits.front());
  if (digits.size() > 1) {
    out.push_back('.');
    out += digits.substr(1);
  }
  out.push_back('e');
  out.push_back(exponent < 0 ? '-' : '+');
  out += std::to_string(exponent < 0 ? -exponent : exponent);
  return out;
}

void set_member(core::JsonValue& object, std::string_view name, core::JsonValue value) {
  auto& members = object.as_object();
  for (auto& [key, existing] : members) {
    if (key == name) {
      existing = std::move(value);
      return;
    }
  }
  members.emplace_back(std::string(name), std::move(value));
}

void add_record_field_member(core::JsonValue& object, std::string_view name, core::JsonValue value) {
  auto& members = object.as_object();
  for (std::size_t i = 0; i < 2 && i < members.size(); ++i) {
    if (members[i].first == name) {
      members[i].second = std::move(value);
      return;
    }
  }
  members.emplace_back(std::string(name), std::move(value));
}

std::expected<void, std::string_view> InteropJsonByteCounter::write(std::uint64_t n) {
  std::uint64_t sum = committed_ + n;
  attempted_ = sum < committed_ ? std::numeric_limits<std::uint64_t>::max() : sum;
  if (attempted_ > limit_) {
    exceeded_ = true;
    return std::unexpected(kLimitText);
  }
  committed_ = attempted_;
  return {};
}

namespace {

class CountingSink {
 public:
  explicit CountingSink(InteropJsonByteCounter& counter) : counter_(counter) {}
  bool write(std::string_view piece) { return counter_.write(piece.size()).has_value(); }

 private:
  InteropJsonByteCounter& counter_;
};

class BufferSink {
 public:
  explicit BufferSink(std::string& out) : out_(out) {}
  bool write(std::string_view piece) {
    out_.append(piece);
    return true;
  }

 private:
  std::string& out_;
};

constexpr std::string_view kIndent = "  ";

template <class Sink>
bool write_string(Sink& sink, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  if (!sink.write("\"")) return false;
  std::size_t run_start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    if (i > run_start && !sink.write(text.substr(run_start, i - run_start))) return false;
    run_start = i + 1;
    char escape[6] = {'\\', 0, 0, 0, 0, 0};
    std::size_t length = 2;
    switch (c) {
      case '"': escape[1] = '"'; break;
      case '\\': escape[1] = '\\'; break;
      case '\b': escape[1] = 'b'; break;
      case '\t': escape[1] = 't'; break;
      case '\n': escape[1] = 'n'; break;
      case '\f': escape[1] = 'f'; break;
      case '\r': escape[1] = 'r'; break;
      default:
        escape[1] = 'u';
        escape[2] = '0';
        escape[3] = '0';
        escape[4] = kHex[c >> 4];
        escape[5] = kHex[c & 0xF];
        length = 6;
    }
    if (!sink.write(std::string_view(escape, length))) return false;
  }
  if (run_start < text.size() && !sink.write(text.substr(run_start))) return false;
  return sink.write("\"");
}

template <class Sink>
bool write_indent(Sink& sink, std::size_t level) {
  for (std::size_t i = 0; i < level; ++i) {
    if (!sink.write(kIndent)) return false;
  }
  return true;
}

template <class Sink>
bool write_value(Sink& sink, const core::JsonValue& value, std::size_t level) {
  if (value.is_null()) return sink.write("null");
  if (value.is_bool()) return sink.write(value.as_bool() ? "true" : "false");
  if (value.is_number()) return sink.write(value.number_text());
  if (value.is_string()) return write_string(sink, value.as_string());
  if (value.is_array()) {
    const auto& items = value.as_array();
    if (!sink.write("[")) return false;
    if (items.empty()) return sink.write("]");
    bool first = true;
    for (const auto& item : items) {
      if (!sink.write(first ? "\n" : ",\n")) return false;
      first = false;
      if (!write_indent(sink, level + 1) || !write_value(sink, item, level + 1)) return false;
    }
    return sink.write("\n") && write_indent(sink, level) && sink.write("]");
  }
  const auto& members = value.as_object();
  if (!sink.write("{")) return false;
  if (members.empty()) return sink.write("}");
  bool first = true;
  for (const auto& [name, item] : members) {
    if (!sink.write(first ? "\n" : ",\n")) return false;
    first = false;
    if (!write_indent(sink, level + 1) || !write_string(sink, name) || !sink.write(": ") ||
        !write_value(sink, item, level + 1)) {
      return false;
    }
  }
  return sink.write("\n") && write_indent(sink, level) && sink.write("}");
}

}  // namespace

std::expected<std::string, JsonOutputTooLarge> render_pretty_json_bounded(const core::JsonValue& value,
                                                                          std::uint64_t limit) {
  InteropJsonByteCounter counter(limit);
  CountingSink counting(counter);
  if (!write_value(counting, value, 0)) {
    return std::unexpected(JsonOutputTooLarge{counter.attempted(), limit});
  }
  std::string out;
  out.reserve(static_cast<std::size_t>(counter.committed()));
  BufferSink buffer(out);
  write_value(buffer, value, 0);
  return out;
}

}  // namespace norvex::sch::json
