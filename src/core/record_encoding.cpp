#include "core/record_encoding.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <unordered_set>

#include "core/byte_words.hpp"
#include "core/bytes.hpp"
#include "core/case_mapping.hpp"
#include "core/checked_reserve.hpp"
#include "core/text_decoders.hpp"
#include "core/unicode_text.hpp"
#include "core/windows_1252.hpp"

namespace norvex::core {

namespace {

bool starts_with_twin_prefix(std::string_view s) { return s.size() >= kUtf8Prefix.size() && s.starts_with(kUtf8Prefix); }

bool has_escape_bytes(std::string_view bytes) {
  return std::memchr(bytes.data(), 0x8E, bytes.size()) != nullptr || std::memchr(bytes.data(), 0xA6, bytes.size()) != nullptr;
}

RecordEntry empty_entry() { return RecordEntry{}; }

}  // namespace

// The key and value texts of one span. Windows-1252 keeps '=' as it is, so a span without escape
// bytes is split at its first '=' before decoding, which saves building the whole text.
void decode_field_span(std::string_view span, bool has_twin, std::string& key, std::string& value,
                       std::size_t& placeholders) {
  std::string text;
  if (!has_twin && span.size() >= kUtf8Prefix.size() && span.starts_with(kUtf8Prefix)) {
    text = utf8_lossy(span);
  } else if (!has_escape_bytes(span)) {
    const std::size_t eq = span.find('=');
    if (eq != std::string_view::npos) {
      key = decode_windows_1252(span.substr(0, eq));
      value = decode_windows_1252(span.substr(eq + 1));
      return;
    }
    text = decode_windows_1252(span);
  } else {
    // A field with a twin keeps doubled escape bytes as they are: the twin carries the text.
    text = decode_windows_1252(unescape_field_bytes(span, !has_twin));
  }
  const std::size_t eq = text.find('=');
  if (eq != std::string::npos) {
    value = text.substr(eq + 1);
    text.resize(eq);
    key = std::move(text);
  } else if (!text.empty()) {
    key = std::move(text);
    value.clear();
  } else {
    key = std::string(kPlaceholderKey) + std::to_string(placeholders++);
    value.clear();
  }
}

std::unordered_set<std::string> twin_keys_of(std::span<const std::string_view> spans) {
  std::unordered_set<std::string> twin_keys;
  for (std::string_view span : spans) {
    if (span.size() > kUtf8Prefix.size() && span.starts_with(kUtf8Prefix) && span.find('=') != std::string_view::npos) {
      twin_keys.insert(upper_field_key(span.substr(kUtf8Prefix.size())));
    }
  }
  return twin_keys;
}

std::string decode_field_value(std::string_view value, bool has_twin) {
  // An ASCII key holds no escape byte, and decodes and unescapes to itself, so the span's
  // decoding is its key, its '=' and this.
  if (!has_escape_bytes(value)) return decode_windows_1252(value);
  return decode_windows_1252(unescape_pipe_bytes(value, !has_twin));
}

bool field_span_is_text(std::string_view span, bool has_twin) {
  if (span.empty()) return false;
  if (is_ascii_text(span)) return true;
  return !has_twin && starts_with_twin_prefix(span) && !find_utf8_error(span);
}

std::string decode_field_text(std::string_view span) {
  if (starts_with_twin_prefix(span)) return utf8_lossy(span);
  return decode_windows_1252(unescape_field_bytes(span, true));
}

std::string upper_field_key(std::string_view span) {
  const std::size_t eq = span.find('=');
  return ascii_upper(eq == std::string_view::npos ? span : span.substr(0, eq));
}

FieldList decode_record_fields(std::span<const std::string_view> spans) {
  const auto twin_keys = twin_keys_of(spans);
  FieldList out;
  core::reserve_bounded(out, spans.size());
  std::size_t placeholders = 0;
  for (std::string_view span : spans) {
    const bool has_twin = !twin_keys.empty() && twin_keys.contains(upper_field_key(span));
    auto& [key, value] = out.emplace_back();
    decode_field_span(span, has_twin, key, value, placeholders);
  }
  return out;
}

bool record_fields_equal(std::span<const std::string_view> spans, FieldTexts fields) {
  if (spans.size() != fields.size()) return false;
  const auto twin_keys = twin_keys_of(spans);
  std::string key;
  std::string value;
  std::size_t placeholders = 0;
  for (std::size_t i = 0; i < spans.size(); ++i) {
    const bool has_twin = !twin_keys.empty() && twin_keys.contains(upper_field_key(spans[i]));
    decode_field_span(spans[i], has_twin, key, value, placeholders);
    if (key != fields[i].first || value != fields[i].second) return false;
  }
  return true;
}

namespace {

// The twin keys (in full lower case) among the fields, gathered on first need: only a value
// that needs a twin asks whether the record already holds one.
class TwinKeys {
 public:
  explicit TwinKeys(FieldTexts fields) : fields_(fields) {}
  bool contains(const std::string& lower_key) {
    if (!keys_) {
      keys_.emplace();
      for (const auto& [key, value] : fields_) {
        if (key.starts_with(kUtf8Prefix)) keys_->insert(full_lowercase_system(key));
      }
    }
    return keys_->contains(lower_key);
  }

 private:
  FieldTexts fields_;
  std::optional<std::unordered_set<std::string>> keys_;
};

// The entries one field writes. `skip_placeholders` carries over from field to field: the
// empty fields written after a twin or an escape-ended value stand for the placeholders that
// follow them in the list.
void encode_field(std::string_view key, std::string_view value, TwinKeys& twins_present, int& skip_placeholders,
                  std::vector<RecordEntry>& out) {
  if (!key.empty() && key.front() == '_') return;
  const bool placeholder = is_placeholder_key(key);
  if (skip_placeholders > 0 && placeholder && value.empty()) {
    --skip_placeholders;
    return;
  }
  if (placeholder) {
    out.push_back(empty_entry());
    skip_placeholders = 0;
    return;
  }
  if (key.starts_with(kUtf8Prefix)) {
    std::string twin_value;
    core::reserve_bounded(twin_value, value.size());
    for (char ch : value) {
      if (ch == '|') {
        twin_value += "\xC2\xA6";
      } else {
        twin_value.push_back(ch);
      }
    }
    out.push_back(RecordEntry{std::string(key), std::string(key), std::move(twin_value)});
    out.push_back(empty_entry());
    out.push_back(empty_entry());
    skip_placeholders = 2;
    return;
  }
  std::string escaped = escape_pipe_characters(value);
  bool needs_twin = false;
  {
    std::size_t pos = 0;
    while (pos < escaped.size()) {
      if (static_cast<unsigned char>(escaped[pos]) < 0x7F) {
        ++pos;
        continue;
      }
      // The escape characters themselves are stored as 0x8E and need no twin.
      const char32_t c = next_code_point(escaped, pos);
      if (c != 0x8E && c != 0xA6) {
        needs_twin = true;
        break;
      }
    }
  }
  if (needs_twin) {
    std::string twin_key = std::string(kUtf8Prefix);
    twin_key += key;
    if (!twins_present.contains(full_lowercase_system(twin_key))) {
      std::string twin_value(trim_unicode_white_space(escaped));
      out.push_back(RecordEntry{twin_key, twin_key, std::move(twin_value)});
      out.push_back(empty_entry());
      out.push_back(empty_entry());
    }
  }
  const bool ends_in_escape = escaped.ends_with("\xC2\x8E") || escaped.ends_with("\xC2\xA6");
  out.push_back(RecordEntry{std::string(key), encode_escaped_windows_1252(key), encode_escaped_windows_1252(escaped)});
  if (ends_in_escape) {
    out.push_back(empty_entry());
    skip_placeholders = 1;
  } else {
    skip_placeholders = 0;
  }
}

// A twin whose value has no '|', which is written as its own bytes followed by two empty fields.
bool writes_as_twin(std::string_view key, std::string_view value) {
  return starts_with_twin_prefix(key) && !is_placeholder_key(key) && value.find('|') == std::string_view::npos;
}

// A text record's length word: a payload too long to count is stored as all ones.
std::uint32_t text_length_word(std::uint64_t length) {
  return length > 0xFFFFFFFEull ? 0xFFFFFFFFu : static_cast<std::uint32_t>(length);
}

void append_entry(std::string& out, const RecordEntry& e) {
  out.push_back('|');
  out += e.key;
  if (e.value) {
    out.push_back('=');
    out += *e.value;
  }
}

}  // namespace

bool writes_as_is(std::string_view key, std::string_view value) {
  if (key.empty() || key.front() == '_' || key.starts_with(kUtf8Prefix) || is_placeholder_key(key)) return false;
  const bool wide_key = any_text_byte(
      key, [](std::uint64_t w) { return (w & kEveryByteHigh) != 0; }, [](unsigned char c) { return c >= 0x80; });
  if (wide_key) return false;
  return !any_text_byte(
      value, [](std::uint64_t w) { return any_byte_above(w, 0x7E) || any_byte_is(w, '|'); },
      [](unsigned char c) { return c >= 0x7F || c == '|'; });
}

std::vector<RecordEntry> encode_record_fields(FieldTexts fields) {
  TwinKeys twins_present(fields);
  std::vector<RecordEntry> out;
  core::reserve_bounded(out, fields.size());
  int skip_placeholders = 0;
  for (const auto& [key, value] : fields) encode_field(key, value, twins_present, skip_placeholders, out);
  return out;
}

std::uint64_t append_encoded_text_record(std::string& out, FieldTexts fields) {
  const std::size_t start = out.size();
  // Most records write every field as its own bytes; their length is then known before
  // writing, so the record is made room for once and copied in.
  std::size_t plain_length = 1;
  bool all_plain = true;
  for (const auto& [key, value] : fields) {
    if (!writes_as_is(key, value)) {
      all_plain = false;
      break;
    }
    plain_length += key.size() + value.size() + 2;
  }
  if (all_plain) {
    out.resize(start + 4 + plain_length);
    char* at = out.data() + start;
    store_le(at, text_length_word(plain_length));
    at += 4;
    for (const auto& [key, value] : fields) {
      *at++ = '|';
      std::memcpy(at, key.data(), key.size());
      at += key.size();
      *at++ = '=';
      if (!value.empty()) std::memcpy(at, value.data(), value.size());
      at += value.size();
    }
    *at = '\0';
    return plain_length;
  }
  append_le<std::uint32_t>(out, 0);
  TwinKeys twins_present(fields);
  std::vector<RecordEntry> entries;
  int skip_placeholders = 0;
  for (const auto& [key, value] : fields) {
    if (writes_as_is(key, value)) {
      out.push_back('|');
      out += key;
      out.push_back('=');
      out += value;
      skip_placeholders = 0;
      continue;
    }
    if (writes_as_twin(key, value)) {
      // What encode_field writes for such a twin (and the two empty fields after it), without
      // building its entries.
      out.push_back('|');
      out += key;
      out.push_back('=');
      out += value;
      out += "||";
      skip_placeholders = 2;
      continue;
    }
    entries.clear();
    encode_field(key, value, twins_present, skip_placeholders, entries);
    for (const RecordEntry& e : entries) append_entry(out, e);
  }
  out.push_back('\0');
  const std::uint64_t length = out.size() - start - 4;
  store_le(out.data() + start, text_length_word(length));
  return length;
}

std::uint64_t text_record_payload_length(std::span<const RecordEntry> entries) {
  std::uint64_t length = 1;
  for (const RecordEntry& e : entries) {
    length += 1 + e.key.size();
    if (e.value) length += 1 + e.value->size();
  }
  return length;
}

std::string write_text_record(std::span<const RecordEntry> entries) {
  std::string out;
  core::reserve_bounded(out, 4 + text_record_payload_length(entries));
  append_text_record(out, entries);
  return out;
}

void append_text_record(std::string& out, std::span<const RecordEntry> entries) {
  const std::uint64_t length = text_record_payload_length(entries);
  append_le<std::uint32_t>(out, text_length_word(length));
  for (const RecordEntry& e : entries) append_entry(out, e);
  out.push_back('\0');
}

std::string encode_record(const StreamRecord& record) {
  if (const auto* fields = std::get_if<FieldList>(&record.content)) {
    const std::vector<std::pair<std::string_view, std::string_view>> texts(fields->begin(), fields->end());
    return write_text_record(encode_record_fields(texts));
  }
  const auto& binary = std::get<StreamRecord::Binary>(record.content);
  std::string out;
  core::reserve_bounded(out, 4 + binary.bytes.size());
  append_le<std::uint32_t>(out, binary.header);
  out += binary.bytes;
  return out;
}

std::string write_line_record(std::string& line_buffer, std::uint32_t header, std::size_t declared_length,
                              std::string_view present) {
  if (line_buffer.size() < 4) line_buffer.resize(4, '\0');
  store_le(line_buffer.data(), header);
  if (line_buffer.size() < declared_length + 1) line_buffer.assign(declared_length + 1, '\0');
  const std::size_t copied = std::min(present.size(), declared_length);
  std::memcpy(line_buffer.data(), present.data(), copied);
  line_buffer[declared_length] = '\0';
  return line_buffer.substr(0, declared_length);
}

}  // namespace norvex::core
