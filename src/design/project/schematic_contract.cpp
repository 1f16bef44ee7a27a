#include "design/project/schematic_contract.hpp"

#include <array>
#include <charconv>
#include <deque>
#include <vector>
#include <optional>
#include <unordered_set>

#include <fmt/format.h>

#include "core/error_text.hpp"
#include "core/text_decoders.hpp"
#include "core/unicode_text.hpp"
#include "design/project/limit_table.hpp"

namespace norvex::design::project {

namespace {

#define NORVEX_LIMIT(name) LimitMember<ContractLimits>{#name, &ContractLimits::name}
constexpr std::array kLimitFields{
    NORVEX_LIMIT(max_input_bytes),      NORVEX_LIMIT(max_output_bytes),       NORVEX_LIMIT(max_recursion_depth),
    NORVEX_LIMIT(max_components),       NORVEX_LIMIT(max_nets),               NORVEX_LIMIT(max_terminals),
    NORVEX_LIMIT(max_endpoints),        NORVEX_LIMIT(max_graphical_links),    NORVEX_LIMIT(max_source_pages),
    NORVEX_LIMIT(max_aliases),          NORVEX_LIMIT(max_hierarchy_paths),    NORVEX_LIMIT(max_hierarchy_levels),
    NORVEX_LIMIT(max_parameter_pairs),  NORVEX_LIMIT(max_json_values),        NORVEX_LIMIT(max_array_elements),
    NORVEX_LIMIT(max_object_members),   NORVEX_LIMIT(max_string_bytes),       NORVEX_LIMIT(max_total_string_bytes),
};
#undef NORVEX_LIMIT
static_assert(kLimitFields.size() * sizeof(std::uint64_t) == sizeof(ContractLimits), "every limit has its ceiling");

std::unexpected<SchematicContractError> fault(std::string_view code, std::string_view path, std::string_view detail) {
  return std::unexpected(SchematicContractError::make(code, path, detail));
}

// "/" and the name with "~" written "~0" and "/" written "~1".
void append_pointer_segment(std::string& pointer, std::string_view name) {
  pointer += '/';
  for (char c : name) {
    if (c == '~') {
      pointer += "~0";
    } else if (c == '/') {
      pointer += "~1";
    } else {
      pointer += c;
    }
  }
}

bool is_json_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::optional<std::uint32_t> hex_value(char c) {
  if (c >= '0' && c <= '9') return static_cast<std::uint32_t>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<std::uint32_t>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<std::uint32_t>(c - 'A' + 10);
  return std::nullopt;
}

// Decodes one string token, its quotes included, by the JSON string rules. A fault carries
// the message and how many bytes of the token had been consumed when decoding stopped, which
// gives its line and column within the token.
class StringTokenDecoder {
 public:
  explicit StringTokenDecoder(std::string_view token) : token_(token) {}

  struct Fault {
    std::string_view message;
    std::size_t consumed;
  };

  // Decoded length, and the decoded text appended to `out` when given.
  std::expected<std::uint64_t, Fault> run(std::string* out) {
    pos_ = 1;  // the opening quote
    std::uint64_t length = 0;
    for (;;) {
      const char c = token_[pos_];
      if (c == '"') return length;
      if (static_cast<unsigned char>(c) < 0x20) {
        ++pos_;
        return std::unexpected(Fault{"control character (\\u0000-\\u001F) found while parsing a string", pos_});
      }
      if (c != '\\') {
        // A run of plain bytes up to the next quote, backslash or control character.
        const std::size_t start = pos_;
        while (pos_ < token_.size()) {
          const char d = token_[pos_];
          if (d == '"' || d == '\\' || static_cast<unsigned char>(d) < 0x20) break;
          ++pos_;
        }
        length += pos_ - start;
        if (out) out->append(token_.substr(start, pos_ - start));
        continue;
      }
      ++pos_;  // the backslash
      const char e = token_[pos_++];
      char simple = 0;
      switch (e) {
        case '"': simple = '"'; break;
        case '\\': simple = '\\'; break;
        case '/': simple = '/'; break;
        case 'b': simple = '\b'; break;
        case 'f': simple = '\f'; break;
        case 'n': simple = '\n'; break;
        case 'r': simple = '\r'; break;
        case 't': simple = '\t'; break;
        case 'u': {
          auto code = unicode_escape();
          if (!code) return std::unexpected(code.error());
          length += core::utf8_length(*code);
          if (out) core::append_utf8(*out, *code);
          continue;
        }
        default:
          return std::unexpected(Fault{"invalid escape", pos_});
      }
      ++length;
      if (out) out->push_back(simple);
    }
  }

 private:
  std::expected<std::uint32_t, Fault> hex4() {
    if (pos_ + 4 > token_.size()) {
      pos_ = token_.size();
      return std::unexpected(Fault{"EOF while parsing a string", pos_});
    }
    std::uint32_t n = 0;
    for (int i = 0; i < 4; ++i) {
      const auto v = hex_value(token_[pos_++]);
      if (!v) return std::unexpected(Fault{"invalid escape", pos_});
      n = (n << 4) | *v;
    }
    return n;
  }

  // After "\u": one character, from a single escape or a surrogate pair of two.
  std::expected<char32_t, Fault> unicode_escape() {
    auto first = hex4();
    if (!first) return std::unexpected(first.error());
    if (*first >= 0xDC00 && *first <= 0xDFFF) return std::unexpected(Fault{"lone leading surrogate in hex escape", pos_});
    if (*first < 0xD800 || *first > 0xDBFF) return static_cast<char32_t>(*first);
    for (char expected : {'\\', 'u'}) {
      const bool matches = pos_ < token_.size() && token_[pos_] == expected;
      ++pos_;
      if (!matches) return std::unexpected(Fault{"unexpected end of hex escape", pos_});
    }
    auto second = hex4();
    if (!second) return std::unexpected(second.error());
    if (*second < 0xDC00 || *second > 0xDFFF) return std::unexpected(Fault{"lone leading surrogate in hex escape", pos_});
    return static_cast<char32_t>(0x10000 + ((*first - 0xD800) << 10) + (*second - 0xDC00));
  }

  std::string_view token_;
  std::size_t pos_ = 0;
};

class StrictReader {
 public:
  StrictReader(std::string_view input, const ContractLimits& limits) : in_(input), limits_(limits) {}

  ContractResult<void> run() {
    skip_space();
    pointer_.clear();
    if (auto ok = check_value(0); !ok) return ok;
    skip_space();
    if (pos_ != in_.size()) return fault("invalid_json", "", "trailing data");
    return {};
  }

 private:
  void skip_space() {
    while (pos_ < in_.size() && is_json_space(in_[pos_])) ++pos_;
  }
  bool rest_starts_with(std::string_view word) const { return in_.substr(pos_).starts_with(word); }

  ContractResult<void> check_value(std::uint64_t depth) {
    if (values_ >= limits_.max_json_values) return fault("member_limit", pointer_, "JSON value limit exceeded");
    ++values_;
    if (rest_starts_with("NaN") || rest_starts_with("Infinity") || rest_starts_with("-Infinity")) {
      return fault("invalid_json", "", "non-finite numbers are invalid JSON");
    }
    if (pos_ >= in_.size()) return fault("invalid_json", pointer_, "unexpected token");
    const char c = in_[pos_];
    switch (c) {
      case '"': {
        auto length = read_string(pointer_, nullptr);
        if (!length) return std::unexpected(std::move(length.error()));
        return {};
      }
      case '[':
        return check_array(depth);
      case '{':
        return check_object(depth);
      case 't':
        return literal("true");
      case 'f':
        return literal("false");
      case 'n':
        return literal("null");
      default:
        if (c == '-' || core::is_ascii_digit(c)) return check_number();
        return fault("invalid_json", pointer_, "unexpected token");
    }
  }

  ContractResult<void> literal(std::string_view word) {
    if (!rest_starts_with(word)) return fault("invalid_json", pointer_, "invalid literal");
    pos_ += word.size();
    return {};
  }

  std::size_t skip_digits() {
    const std::size_t start = pos_;
    while (pos_ < in_.size() && core::is_ascii_digit(in_[pos_])) ++pos_;
    return pos_ - start;
  }

  ContractResult<void> check_number() {
    const std::size_t start = pos_;
    if (in_[pos_] == '-') ++pos_;
    if (pos_ >= in_.size() || !core::is_ascii_digit(in_[pos_])) return fault("invalid_json", pointer_, "invalid number");
    if (in_[pos_] == '0') {
      ++pos_;
      if (pos_ < in_.size() && core::is_ascii_digit(in_[pos_])) return fault("invalid_json", pointer_, "leading zero in number");
    } else {
      skip_digits();
    }
    bool integer = true;
    if (pos_ < in_.size() && in_[pos_] == '.') {
      ++pos_;
      integer = false;
      if (skip_digits() == 0) return fault("invalid_json", pointer_, "invalid number");
    }
    if (pos_ < in_.size() && (in_[pos_] == 'e' || in_[pos_] == 'E')) {
      ++pos_;
      integer = false;
      if (pos_ < in_.size() && (in_[pos_] == '+' || in_[pos_] == '-')) ++pos_;
      if (skip_digits() == 0) return fault("invalid_json", pointer_, "invalid number");
    }
    if (integer) {
      std::int64_t value = 0;
      const auto [end, ec] = std::from_chars(in_.data() + start, in_.data() + pos_, value);
      if (ec != std::errc() || end != in_.data() + pos_) {
        return fault("integer_range", pointer_, "integer is outside signed 64-bit");
      }
    }
    return {};
  }

  ContractResult<void> check_depth(std::uint64_t depth) const {
    if (depth >= limits_.max_recursion_depth) return fault("depth_limit", pointer_, "JSON recursion depth exceeded");
    return {};
  }

  ContractResult<void> check_array(std::uint64_t depth) {
    if (auto ok = check_depth(depth); !ok) return ok;
    ++pos_;
    skip_space();
    if (pos_ < in_.size() && in_[pos_] == ']') {
      ++pos_;
      return {};
    }
    const std::size_t own_length = pointer_.size();
    for (std::uint64_t index = 0;; ++index) {
      if (elements_ >= limits_.max_array_elements) {
        return fault("member_limit", pointer_, "array element limit exceeded");
      }
      ++elements_;
      char digits[24];
      const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, index);
      pointer_ += '/';
      pointer_.append(digits, end);
      auto element = check_value(depth + 1);
      pointer_.resize(own_length);
      if (!element) return element;
      skip_space();
      if (pos_ < in_.size() && in_[pos_] == ',') {
        ++pos_;
        skip_space();
        continue;
      }
      if (pos_ < in_.size() && in_[pos_] == ']') {
        ++pos_;
        return {};
      }
      return fault("invalid_json", pointer_, "unexpected token");
    }
  }

  ContractResult<void> check_object(std::uint64_t depth) {
    if (auto ok = check_depth(depth); !ok) return ok;
    ++pos_;
    skip_space();
    if (pos_ < in_.size() && in_[pos_] == '}') {
      ++pos_;
      return {};
    }
    const std::size_t own_length = pointer_.size();
    // The keys of this object sit on a stack shared by the open objects and are dropped when it
    // closes; a key without escapes is a view into the input, only an escaped key is decoded.
    const std::size_t keys_begin = open_keys_.size();
    const std::size_t escaped_begin = escaped_keys_.size();
    struct Release {
      StrictReader& parser;
      std::size_t keys;
      std::size_t escaped;
      ~Release() {
        parser.open_keys_.resize(keys);
        parser.escaped_keys_.resize(escaped);
      }
    } release{*this, keys_begin, escaped_begin};
    // A large object's keys also go into a set, so that the duplicate test stays linear.
    std::unordered_set<std::string_view> key_set;
    for (;;) {
      if (pos_ >= in_.size() || in_[pos_] != '"') return fault("invalid_json", pointer_, "unexpected token");
      const std::size_t token_begin = pos_;
      const std::size_t stop = in_.find_first_of("\"\\", token_begin + 1);
      std::string_view key;
      if (stop != std::string_view::npos && in_[stop] == '\\') {
        std::string& decoded = escaped_keys_.emplace_back();
        if (auto read = read_string(pointer_, &decoded); !read) return std::unexpected(std::move(read.error()));
        key = decoded;
      } else {
        if (auto read = read_string(pointer_, nullptr); !read) return std::unexpected(std::move(read.error()));
        key = in_.substr(token_begin + 1, pos_ - token_begin - 2);
      }
      if (!add_key(key, keys_begin, key_set)) return fault("duplicate_key", pointer_, "duplicate object key");
      if (members_ >= limits_.max_object_members) {
        return fault("member_limit", pointer_, "object member limit exceeded");
      }
      ++members_;
      skip_space();
      if (pos_ >= in_.size() || in_[pos_] != ':') return fault("invalid_json", pointer_, "unexpected token");
      ++pos_;
      skip_space();
      append_pointer_segment(pointer_, key);
      auto member = check_value(depth + 1);
      pointer_.resize(own_length);
      if (!member) return member;
      skip_space();
      if (pos_ < in_.size() && in_[pos_] == ',') {
        ++pos_;
        skip_space();
        continue;
      }
      if (pos_ < in_.size() && in_[pos_] == '}') {
        ++pos_;
        return {};
      }
      return fault("invalid_json", pointer_, "unexpected token");
    }
  }

  // Reads the string token at the position; its faults and limits are reported at `path`.
  ContractResult<std::uint64_t> read_string(std::string_view path, std::string* out) {
    if (pos_ >= in_.size() || in_[pos_] != '"') return fault("invalid_json", path, "unexpected token");
    std::size_t end = pos_ + 1;
    for (;;) {
      while (end < in_.size() && in_[end] != '"' && in_[end] != '\\') ++end;
      if (end >= in_.size()) return fault("invalid_json", path, "unterminated string");
      if (in_[end] == '"') break;
      end += 2;  // a backslash and the byte it escapes
      if (end > in_.size()) return fault("invalid_json", path, "unterminated string");
    }
    const std::string_view token = in_.substr(pos_, end + 1 - pos_);
    auto length = StringTokenDecoder(token).run(out);
    if (!length) {
      std::size_t line = 1;
      std::size_t column = 0;
      for (char c : token.substr(0, length.error().consumed)) {
        if (c == '\n') {
          ++line;
          column = 0;
        } else {
          ++column;
        }
      }
      return fault("invalid_json", path, fmt::format("{} at line {} column {}", length.error().message, line, column));
    }
    if (*length > limits_.max_string_bytes) return fault("string_limit", path, "decoded string limit exceeded");
    string_bytes_ += *length;
    if (string_bytes_ > limits_.max_total_string_bytes) return fault("total_string_limit", path, "total string limit exceeded");
    pos_ = end + 1;
    return *length;
  }

  // False when the key is already among the keys of the object whose keys start at `begin`.
  bool add_key(std::string_view key, std::size_t begin, std::unordered_set<std::string_view>& key_set) {
    constexpr std::size_t kScanLimit = 16;
    const std::size_t count = open_keys_.size() - begin;
    if (count < kScanLimit) {
      for (std::size_t i = begin; i < open_keys_.size(); ++i) {
        if (open_keys_[i] == key) return false;
      }
    } else {
      if (key_set.empty()) key_set.insert(open_keys_.begin() + static_cast<std::ptrdiff_t>(begin), open_keys_.end());
      if (!key_set.insert(key).second) return false;
    }
    open_keys_.push_back(key);
    return true;
  }

  std::string_view in_;
  const ContractLimits& limits_;
  std::size_t pos_ = 0;
  std::string pointer_;
  std::vector<std::string_view> open_keys_;
  std::deque<std::string> escaped_keys_;  // element addresses stay put as it grows
  std::uint64_t values_ = 0;
  std::uint64_t elements_ = 0;
  std::uint64_t members_ = 0;
  std::uint64_t string_bytes_ = 0;
};

}  // namespace

SchematicContractError SchematicContractError::make(std::string_view code, std::string_view path,
                                                    std::string_view detail) {
  return SchematicContractError{code, std::string(path), std::string(detail)};
}

std::string SchematicContractError::message() const {
  return fmt::format("{} at {}: {}", code, path.empty() ? std::string_view("<root>") : std::string_view(path), detail);
}

std::string SchematicContractError::structured() const {
  return core::StructuredForm("SchematicContractError").text("code", code).text("path", path).text("detail", detail).str();
}

ContractResult<ContractLimits> validate_contract_limits(const ContractLimits& limits) {
  static const ContractLimits ceilings{};
  if (const auto* f = first_limit_above_ceiling<ContractLimits>(limits, ceilings, kLimitFields)) {
    return fault("invalid_limits", fmt::format("/{}", f->name), "limit exceeds default");
  }
  return limits;
}

ContractResult<void> validate_strict_json(std::string_view bytes, const ContractLimits& limits) {
  auto valid = validate_contract_limits(limits);
  if (!valid) return std::unexpected(std::move(valid.error()));
  if (bytes.size() > limits.max_input_bytes) return fault("input_too_large", "", "JSON input byte limit exceeded");
  if (bytes.starts_with("\xEF\xBB\xBF")) return fault("json_bom", "", "UTF-8 BOM is forbidden");
  if (const auto error = core::find_utf8_error(bytes)) {
    if (error->error_len) {
      return fault("invalid_utf8", "",
                   fmt::format("invalid utf-8 sequence of {} bytes from index {}", *error->error_len, error->valid_up_to));
    }
    return fault("invalid_utf8", "", fmt::format("incomplete utf-8 byte sequence from index {}", error->valid_up_to));
  }
  return StrictReader(bytes, *valid).run();
}

std::string json_pointer_child(std::string_view parent, std::string_view name) {
  std::string pointer(parent);
  append_pointer_segment(pointer, name);
  return pointer;
}

}  // namespace norvex::design::project
