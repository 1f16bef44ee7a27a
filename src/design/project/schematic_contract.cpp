#include "design/project/schematic_contract.hpp"

#include <array>
#include <cstdint>
#include <deque>
#include <vector>
#include <optional>
#include <unordered_set>

#include <fmt/format.h>

#include "core/error_text.hpp"
#include "core/json_string_decoder.hpp"
#include "core/json_text_reader.hpp"
#include "core/text_decoders.hpp"
#include "core/unicode_text.hpp"
#include "design/project/limit_table.hpp"
#include "platform/forward_error.hpp"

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

// The contract's check of one JSON text, on the program's one JSON reader: the reader supplies
// the tokens (numbers, literals, string tokens) and the contract its own codes, pointers and
// limits. It builds no document: one pass keeping the position, the four counters, the pointer
// and, per open object, the keys it has seen.
class StrictReader {
 public:
  StrictReader(std::string_view input, const ContractLimits& limits)
      : in_(input, reader_options(limits)), limits_(limits) {}

  ContractResult<void> run() {
    segments_.clear();
    if (auto ok = check_value(0); !ok) return ok;
    if (in_.peek() != -1) return fault("invalid_json", "", "trailing data");
    return {};
  }

 private:
  static core::JsonTextReader::Options reader_options(const ContractLimits&) {
    core::JsonTextReader::Options options;
    // The whole input is checked as UTF-8 before, and only integers have a range here.
    options.check_utf8 = false;
    options.refuse_out_of_range_numbers = false;
    return options;
  }

  ContractResult<void> check_value(std::uint64_t depth) {
    if (values_ >= limits_.max_json_values) return fault("member_limit", pointer(), "JSON value limit exceeded");
    ++values_;
    const int first = in_.peek();
    const std::string_view rest = in_.rest();
    if (rest.starts_with("NaN") || rest.starts_with("Infinity") || rest.starts_with("-Infinity")) {
      return fault("invalid_json", "", "non-finite numbers are invalid JSON");
    }
    switch (first) {
      case -1: return fault("invalid_json", pointer(), "unexpected token");
      case '"': {
        auto length = read_string(nullptr);
        if (!length) return platform::forward_error(length);
        return {};
      }
      case '[': return check_array(depth);
      case '{': return check_object(depth);
      case 'n':
        if (!in_.read_null()) return fault("invalid_json", pointer(), "invalid literal");
        return {};
      case 't':
      case 'f': {
        bool ignored = false;
        if (!in_.read_bool(ignored)) return fault("invalid_json", pointer(), "invalid literal");
        return {};
      }
      default:
        if (first == '-' || core::is_ascii_digit(static_cast<char>(first))) return check_number();
        return fault("invalid_json", pointer(), "unexpected token");
    }
  }

  ContractResult<void> check_number() {
    core::JsonNumber number;
    if (!in_.read_number(number)) {
      if (in_.fault() == core::JsonSyntaxFault::LeadingZero) {
        return fault("invalid_json", pointer(), "leading zero in number");
      }
      return fault("invalid_json", pointer(), "invalid number");
    }
    if (in_.last_number_was_integer()) {
      // Integers must fit 64 signed bits; -0 reads as a double and is zero.
      const bool fits = number.kind() == core::JsonNumber::Kind::Signed ||
                        (number.kind() == core::JsonNumber::Kind::Unsigned &&
                         number.unsigned_value() <= static_cast<std::uint64_t>(INT64_MAX)) ||
                        (number.kind() == core::JsonNumber::Kind::Float && number.float_value() == 0);
      if (!fits) return fault("integer_range", pointer(), "integer is outside signed 64-bit");
    }
    return {};
  }

  ContractResult<void> check_depth(std::uint64_t depth) const {
    if (depth >= limits_.max_recursion_depth) return fault("depth_limit", pointer(), "JSON recursion depth exceeded");
    return {};
  }

  ContractResult<void> check_array(std::uint64_t depth) {
    if (auto ok = check_depth(depth); !ok) return ok;
    in_.take('[');
    if (in_.take(']')) return {};
    for (std::uint64_t index = 0;; ++index) {
      if (elements_ >= limits_.max_array_elements) {
        return fault("member_limit", pointer(), "array element limit exceeded");
      }
      ++elements_;
      segments_.push_back(Segment{{}, index, true});
      auto element = check_value(depth + 1);
      segments_.pop_back();
      if (!element) return element;
      if (in_.take(',')) continue;
      if (in_.take(']')) return {};
      return fault("invalid_json", pointer(), "unexpected token");
    }
  }

  ContractResult<void> check_object(std::uint64_t depth) {
    if (auto ok = check_depth(depth); !ok) return ok;
    in_.take('{');
    if (in_.take('}')) return {};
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
      if (in_.peek() != '"') return fault("invalid_json", pointer(), "unexpected token");
      auto read = read_string(nullptr);
      if (!read) return platform::forward_error(read);
      std::string_view key = last_token_.substr(1, last_token_.size() - 2);
      if (last_token_escaped_) key = escaped_keys_.emplace_back(scratch_);
      if (!add_key(key, keys_begin, key_set)) return fault("duplicate_key", pointer(), "duplicate object key");
      if (members_ >= limits_.max_object_members) {
        return fault("member_limit", pointer(), "object member limit exceeded");
      }
      ++members_;
      if (!in_.take(':')) return fault("invalid_json", pointer(), "unexpected token");
      segments_.push_back(Segment{key, 0, false});
      auto member = check_value(depth + 1);
      segments_.pop_back();
      if (!member) return member;
      if (in_.take(',')) continue;
      if (in_.take('}')) return {};
      return fault("invalid_json", pointer(), "unexpected token");
    }
  }

  // Reads the string token at the position; its faults and limits are reported at the current
  // pointer. A decoding fault names its line and column within the token.
  ContractResult<std::uint64_t> read_string(std::string* out) {
    if (!in_.read_string_token(last_token_)) return fault("invalid_json", pointer(), "unterminated string");
    last_token_escaped_ = last_token_.find('\\') != std::string_view::npos;
    // A token without escapes is its own text and is only checked; an escaped one is decoded,
    // into the caller's string or the reader's own.
    std::string* target = out;
    if (last_token_escaped_ && !target) {
      scratch_.clear();
      target = &scratch_;
    }
    const std::size_t before = target ? target->size() : 0;
    auto end = core::decode_json_string(last_token_, 1, target, false);
    if (!end) {
      std::size_t line = 1;
      std::size_t column = 0;
      for (char c : last_token_.substr(0, end.error().offset + 1)) {
        if (c == '\n') {
          ++line;
          column = 0;
        } else {
          ++column;
        }
      }
      return fault("invalid_json", pointer(),
                   fmt::format("{} at line {} column {}", core::json_string_fault_message(end.error().fault), line,
                               column));
    }
    const std::uint64_t length = target ? target->size() - before : last_token_.size() - 2;
    if (length > limits_.max_string_bytes) return fault("string_limit", pointer(), "decoded string limit exceeded");
    string_bytes_ += length;
    if (string_bytes_ > limits_.max_total_string_bytes) return fault("total_string_limit", pointer(), "total string limit exceeded");
    return length;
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

  core::JsonTextReader in_;
  const ContractLimits& limits_;
  std::string_view last_token_;
  bool last_token_escaped_ = false;
  std::string scratch_;
  // The way from the root to the value being read: a member's key (a view into the input or
  // into the escaped keys, both alive while the member is open) or an element's index. The
  // pointer's text is made only for a fault, so that a valid document costs no text per value.
  struct Segment {
    std::string_view key;
    std::uint64_t index = 0;
    bool is_index = false;
  };
  std::string pointer() const {
    std::string text;
    for (const Segment& segment : segments_) {
      if (segment.is_index) {
        text += '/';
        text += core::json_integer_text(segment.index).view();
      } else {
        append_pointer_segment(text, segment.key);
      }
    }
    return text;
  }
  std::vector<Segment> segments_;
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
  if (!valid) return platform::forward_error(valid);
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
