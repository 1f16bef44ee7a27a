#include "sch/json/json_output.hpp"

#include <charconv>
#include <cmath>
#include <system_error>

#include "core/json_writer.hpp"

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

namespace {

class CountingSink {
 public:
  explicit CountingSink(InteropJsonByteCounter& counter) : counter_(counter) {}
  bool write(std::string_view piece) { return counter_.write(piece.size()).has_value(); }

 private:
  InteropJsonByteCounter& counter_;
};

}  // namespace

std::expected<std::string, JsonOutputTooLarge> render_pretty_json_bounded(const core::JsonValue& value,
                                                                          std::uint64_t limit) {
  InteropJsonByteCounter counter(limit);
  CountingSink counting(counter);
  if (!core::write_json_value(counting, value, core::JsonLayout::Pretty)) {
    return std::unexpected(JsonOutputTooLarge{counter.attempted(), limit});
  }
  std::string out;
  out.reserve(static_cast<std::size_t>(counter.committed()));
  core::JsonStringSink buffer(out);
  core::write_json_value(buffer, value, core::JsonLayout::Pretty);
  return out;
}

}  // namespace norvex::sch::json
