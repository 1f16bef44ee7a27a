#include "core/record_encoding.hpp"

#include <cstring>
#include <unordered_set>

#include "core/bytes.hpp"
#include "core/text_decoders.hpp"
#include "core/unicode_text.hpp"
#include "core/windows_1252.hpp"

namespace norvex::core {

namespace {

bool starts_with_twin_prefix(std::string_view s) { return s.size() >= kUtf8Prefix.size() && s.starts_with(kUtf8Prefix); }

bool is_placeholder_key(std::string_view key) { return key.find(kPlaceholderKey) != std::string_view::npos; }

bool has_escape_bytes(std::string_view bytes) {
  return std::memchr(bytes.data(), 0x8E, bytes.size()) != nullptr || std::memchr(bytes.data(), 0xA6, bytes.size()) != nullptr;
}

RecordEntry empty_entry() { return RecordEntry{}; }

}  // namespace

std::vector<std::string_view> split_record_fields(std::string_view payload) {
  std::vector<std::string_view> spans;
  split_record_fields(payload, spans);
  return spans;
}

namespace {

// Cuts a payload into its spans and hands each to `emit` with the offset of its first '=' and
// whether it is all ASCII. Runs of '|' beyond the first stand for empty fields; a field that
// starts with '=' is joined to the text after it. Fields are short, so they are scanned in place
// rather than through a search per field.
template <class Emit>
void for_each_field_span(std::string_view payload, Emit&& emit) {
  const std::size_t n = payload.size();
  const char* bytes = payload.data();
  std::size_t p = 0;
  while (p < n) {
    std::size_t run_end = p;
    while (run_end < n && bytes[run_end] == '|') ++run_end;
    for (std::size_t k = run_end - p; k >= 2; --k) emit(payload.substr(run_end, 0), 0, true);
    if (run_end >= n) break;
    unsigned char seen = 0;
    std::size_t eq = run_end;
    while (eq < n && bytes[eq] != '=') seen |= static_cast<unsigned char>(bytes[eq++]);
    if (eq == n) {
      emit(payload.substr(run_end), n - run_end, (seen & 0x80) == 0);
      break;
    }
    if (eq == run_end) {
      p = run_end + 1;
      continue;
    }
    std::size_t bar = eq;
    while (bar < n && bytes[bar] != '|') seen |= static_cast<unsigned char>(bytes[bar++]);
    emit(payload.substr(run_end, bar - run_end), eq - run_end, (seen & 0x80) == 0);
    p = bar;
  }
}

}  // namespace

void split_record_fields(std::string_view payload, std::vector<std::string_view>& spans) {
  spans.clear();
  for_each_field_span(payload, [&](std::string_view span, std::size_t, bool) { spans.push_back(span); });
}

void split_record_fields(std::string_view payload, std::vector<FieldSpan>& spans) {
  spans.clear();
  for_each_field_span(payload, [&](std::string_view span, std::size_t equals, bool ascii) {
    spans.push_back(FieldSpan{span, equals, ascii});
  });
}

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

bool field_span_is_text(std::string_view span, bool has_twin) {
  if (span.empty()) return false;
  if (is_ascii_text(span)) return true;
  return !has_twin && starts_with_twin_prefix(span) && !find_utf8_error(span);
}

std::pair<std::string_view, std::string_view> split_field_span(std::string_view span) {
  const std::size_t eq = span.find('=');
  if (eq == std::string_view::npos) return {span, std::string_view()};
  return {span.substr(0, eq), span.substr(eq + 1)};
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
  out.reserve(spans.size());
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

std::vector<std::string_view> split_text_record_payload(std::string_view payload) {
  std::vector<std::string_view> spans;
  if (!payload.empty() && payload.front() == '|') payload.remove_prefix(1);
  const std::size_t nul = payload.find('\0');
  if (nul != std::string_view::npos) payload = payload.substr(0, nul);
  if (payload.empty()) return spans;
  std::size_t start = 0;
  while (true) {
    const std::size_t bar = payload.find('|', start);
    if (bar == std::string_view::npos) {
      spans.push_back(payload.substr(start));
      break;
    }
    spans.push_back(payload.substr(start, bar - start));
    start = bar + 1;
  }
  if (!spans.empty() && spans.back().empty()) spans.pop_back();
  return spans;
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
        if (key.starts_with(kUtf8Prefix)) keys_->insert(to_lower_full(key));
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
    twin_value.reserve(value.size());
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
    if (!twins_present.contains(to_lower_full(twin_key))) {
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

// A field that is written as its own bytes: an ordinary ASCII key, and a value of printable
// ASCII and controls without a '|' (which needs neither escaping nor a twin).
bool writes_as_is(std::string_view key, std::string_view value) {
  if (key.empty() || key.front() == '_' || key.starts_with(kUtf8Prefix) || is_placeholder_key(key)) return false;
  for (char ch : key) {
    if (static_cast<unsigned char>(ch) >= 0x80) return false;
  }
  for (char ch : value) {
    if (static_cast<unsigned char>(ch) >= 0x7F || ch == '|') return false;
  }
  return true;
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

std::vector<RecordEntry> encode_record_fields(FieldTexts fields) {
  TwinKeys twins_present(fields);
  std::vector<RecordEntry> out;
  out.reserve(fields.size());
  int skip_placeholders = 0;
  for (const auto& [key, value] : fields) encode_field(key, value, twins_present, skip_placeholders, out);
  return out;
}

std::uint64_t append_encoded_text_record(std::string& out, FieldTexts fields) {
  const std::size_t start = out.size();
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
  out.reserve(4 + text_record_payload_length(entries));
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
  out.reserve(4 + binary.bytes.size());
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

std::optional<std::string_view> RecordFields::get(std::string_view key) const {
  const auto it = index.find(std::string(key));
  if (it == index.end() || it->second >= fields.size()) return std::nullopt;
  return std::string_view(fields[it->second].second);
}

void RecordFields::set(std::string key, std::string value) {
  const auto it = index.find(key);
  if (it != index.end() && it->second < fields.size()) {
    fields[it->second].second = std::move(value);
    return;
  }
  index.insert_or_assign(key, fields.size());
  fields.emplace_back(std::move(key), std::move(value));
}

}  // namespace norvex::core
