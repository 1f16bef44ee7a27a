#include "sch/record/record_codec.hpp"

#include <fmt/format.h>

#include <array>
#include <cstring>
#include <span>
#include <limits>
#include <memory>

#include "core/byte_words.hpp"
#include "core/bytes.hpp"
#include "core/case_mapping.hpp"
#include "core/checked_reserve.hpp"
#include "core/record_encoding.hpp"
#include "core/unicode_text.hpp"
#include "sch/record/record_common.hpp"
#include "platform/forward_error.hpp"

namespace norvex::sch {

namespace {

std::uint32_t read_u32(std::string_view bytes, std::size_t at) { return core::load_le<std::uint32_t>(bytes.data() + at); }

// The fields of a text payload (the NUL already dropped).
FieldList decode_payload(std::string_view payload) {
  const auto spans = core::split_record_fields(payload);
  return core::decode_record_fields(spans);
}

std::string_view without_last_byte(std::string_view payload) {
  return payload.empty() ? payload : payload.substr(0, payload.size() - 1);
}

// Every field of every record written anew is asked, so a word is looked at at a time.
bool has_nul(std::string_view text) {
  return core::any_text_byte(
      text, [](std::uint64_t w) { return core::any_byte_is(w, '\0'); }, [](unsigned char c) { return c == 0; });
}

SchError record_bytes_error(std::uint64_t actual, std::size_t index) {
  return SchError{SchError::LimitExceeded{"record_bytes", actual, kMaxRecordPayload, std::string("output"), index, 0}};
}

// Whether the stored bytes of the record's source decode to exactly its fields, so that they
// can be written as they are. A map read whole from a stream answers from the fields it was read
// as; only a source set from elsewhere is decoded again.
bool stored_bytes_still_match(const RawFields& fields, std::string_view& stored) {
  const auto bytes = fields.source_bytes();
  if (!bytes) return false;
  stored = *bytes;
  if (fields.matches_source()) return true;
  if (const auto same = fields.same_as_stored()) return *same;
  const auto source = fields.source();
  if (source->fields_as_read) return fields.fields() == *source->fields_as_read;
  if (stored.size() < 4) return false;
  const auto spans = core::split_record_fields(without_last_byte(stored.substr(4)));
  if (spans.size() != fields.size()) return false;
  std::vector<std::pair<std::string_view, std::string_view>> texts;
  core::reserve_bounded(texts, fields.size());
  for (const auto& [key, value] : fields.fields()) texts.emplace_back(key, value);
  return core::record_fields_equal(spans, texts);
}

// A record cut short keeps its stored bytes, so that an unchanged stream is written back whole.
RawFields truncated_text_record(FieldList decoded, const std::shared_ptr<const std::string>& stream, std::size_t start) {
  RawFields fields = RawFields::from_pairs(std::move(decoded));
  auto as_read = std::make_shared<const FieldList>(fields.fields().to_list());
  fields.set_source(RecordSource{stream, start, stream->size(), std::move(as_read)});
  return fields;
}

BinaryRecord truncated_binary_record(std::string bytes, std::string_view stored) {
  BinaryRecord record{bytes, 1,
                      std::make_shared<const BinaryRecord::Truncated>(
                          BinaryRecord::Truncated{std::make_shared<const std::string>(stored), bytes})};
  return record;
}

// The line buffer as reading the complete records before `end` leaves it. Only a record cut
// short reads through the buffer, and at most one per stream, so it is rebuilt then instead of
// being kept current for every record.
std::string line_buffer_before(std::string_view s, std::size_t end) {
  std::string buffer = core::new_line_buffer();
  std::size_t p = 0;
  while (p < end) {
    const std::uint32_t header = read_u32(s, p);
    const std::uint64_t length = frame_payload_length(s, p, header);
    core::store_le(buffer.data(), header);
    if (buffer.size() < length + 1) buffer.assign(static_cast<std::size_t>(length) + 1, '\0');
    std::memcpy(buffer.data(), s.data() + p + 4, static_cast<std::size_t>(length));
    buffer[static_cast<std::size_t>(length)] = '\0';
    p = static_cast<std::size_t>(p + 4 + length);
  }
  return buffer;
}

}  // namespace

std::size_t count_frames(std::string_view s) {
  std::size_t count = 0;
  std::size_t p = 0;
  while (p < s.size()) {
    ++count;
    if (s.size() - p < 4) break;
    const std::uint64_t length = frame_payload_length(s, p, read_u32(s, p));
    if (length > s.size() - p - 4) break;
    p = static_cast<std::size_t>(p + 4 + length);
  }
  return count;
}

std::optional<FrameFault> first_frame_fault(std::string_view s) {
  std::size_t p = 0;
  for (std::uint64_t index = 0; p < s.size(); ++index) {
    const std::size_t left = s.size() - p;
    if (left < 4) {
      return FrameFault{index, p,
                        fmt::format("record frame runs past the end of the stream: {} byte(s) left, a length prefix "
                                    "takes 4",
                                    left)};
    }
    const std::uint32_t header = read_u32(s, p);
    const std::uint64_t length = frame_payload_length(s, p, header);
    if (length > left - 4) {
      return FrameFault{index, p,
                        fmt::format("record frame runs past the end of the stream: its length prefix declares {} "
                                    "payload bytes, {} are left",
                                    length, left - 4)};
    }
    if ((header >> 24) != 1) {
      const std::string_view payload = s.substr(p + 4, static_cast<std::size_t>(length));
      if (payload.empty()) return FrameFault{index, p, "text record's length prefix is 0, which leaves out its closing NUL"};
      // A NUL before the last byte is the record's own, or the next record's prefix, taken in.
      if (const std::size_t nul = payload.find('\0'); nul != std::string_view::npos && nul + 1 < payload.size()) {
        return FrameFault{index, p,
                          fmt::format("text record holds a NUL at payload byte {}: its length prefix runs past the "
                                      "record",
                                      nul)};
      }
      if (payload.back() != '\0') {
        return FrameFault{index, p, "text record does not end in NUL: its length prefix is shorter than the record"};
      }
    }
    p = static_cast<std::size_t>(p + 4 + length);
  }
  return std::nullopt;
}

std::uint64_t frame_payload_length(std::string_view s, std::size_t p, std::uint32_t header) {
  const std::size_t body = p + 4;
  if ((header >> 24) == 1 && s.size() >= body + 2 && static_cast<std::uint8_t>(s[body]) == kEmbeddedFileMarker) {
    const std::size_t name_length = static_cast<std::uint8_t>(s[body + 1]);
    const std::size_t size_at = body + 2 + name_length;
    if (s.size() >= size_at + 4) {
      // The sum wraps as the 32-bit header it is compared with.
      const std::uint32_t size = read_u32(s, size_at);
      if (static_cast<std::uint32_t>(size + name_length + 6) == header) return header;
    }
  }
  return header & kMaxRecordPayload;
}

std::optional<std::size_t> offset_after_frames(std::string_view s, std::uint64_t count) {
  std::size_t p = 0;
  for (std::uint64_t i = 0; i < count; ++i) {
    if (s.size() - p < 4) return std::nullopt;
    const std::uint64_t length = frame_payload_length(s, p, read_u32(s, p));
    if (length > s.size() - p - 4) return std::nullopt;
    p = static_cast<std::size_t>(p + 4 + length);
  }
  return p;
}

std::vector<RawRecord> parse_raw_record_stream(std::string_view input) {
  if (input.empty()) return {};
  return parse_raw_record_stream(std::make_shared<const std::string>(input));
}

std::vector<RawRecord> parse_raw_record_stream(const std::shared_ptr<const std::string>& shared) {
  std::vector<RawRecord> records;
  if (!shared || shared->empty()) return records;
  core::reserve_bounded(records, count_frames(*shared));
  visit_raw_record_stream(shared, [&](RawRecord&& record) { records.push_back(std::move(record)); });
  return records;
}

void visit_raw_record_stream(const std::shared_ptr<const std::string>& shared, RecordVisitor visit) {
  if (!shared || shared->empty()) return;
  const std::string_view s = *shared;
  // The fields of every record of the stream are kept in one store that the records share.
  const auto store = RawFields::new_store(shared);
  std::vector<core::RecordField> spans;
  std::size_t p = 0;
  while (p < s.size()) {
    if (s.size() - p < 4) {
      visit(truncated_text_record({}, shared, p));
      break;
    }
    const std::uint32_t header = read_u32(s, p);
    const std::uint8_t mode = static_cast<std::uint8_t>(header >> 24);
    const std::uint64_t length = frame_payload_length(s, p, header);
    const std::size_t body = p + 4;
    const bool truncated = length > s.size() - body;
    const std::string_view present = s.substr(body, truncated ? s.size() - body : length);
    if (truncated) {
      if (length > kMaxRecordPayload) {
        // Only an embedded-file frame declares more than the largest payload; a line that long
        // would be padding, so the bytes present are kept as they are.
        visit(truncated_binary_record(std::string(present), s.substr(p)));
        break;
      }
      std::string line_buffer = line_buffer_before(s, p);
      std::string line = core::write_line_record(line_buffer, header, static_cast<std::size_t>(length), present);
      if (mode == 1) {
        visit(truncated_binary_record(std::move(line), s.substr(p)));
      } else {
        visit(truncated_text_record(decode_payload(without_last_byte(line)), shared, p));
      }
      break;
    }
    if (mode == 1) {
      visit(BinaryRecord{std::string(present), 1, nullptr});
    } else {
      RawFields fields = RawFields::from_stored(store, without_last_byte(present), spans);
      // With no duplicate merged away, the map is exactly what the stored bytes decode to.
      fields.set_stored_extent(p, static_cast<std::size_t>(body + length));
      visit(std::move(fields));
      // A visitor that kept nothing of the record leaves its room to the next one.
      RawFields::reuse_store_when_unshared(store);
    }
    p = static_cast<std::size_t>(body + length);
  }
}

SchResult<void> append_raw_record(std::string& out, const RawRecord& record, std::size_t index) {
  if (const auto* binary = std::get_if<BinaryRecord>(&record)) {
    if (binary->truncated && binary->truncated->stored && binary->bytes == binary->truncated->bytes_as_read) {
      out += *binary->truncated->stored;
      return {};
    }
    if (binary->mode == 0) {
      return std::unexpected(SchError{SchError::MalformedRecord{"output", index, 0, "binary instruction mode byte must be nonzero"}});
    }
    if (binary->bytes.size() > kMaxRecordPayload) return std::unexpected(record_bytes_error(binary->bytes.size(), index));
    core::append_le<std::uint32_t>(out, (std::uint32_t{binary->mode} << 24) | static_cast<std::uint32_t>(binary->bytes.size()));
    out += binary->bytes;
    return {};
  }
  return append_raw_record(out, std::get<RawFields>(record), index);
}

SchResult<void> append_raw_record(std::string& out, const RawFields& fields, std::size_t index) {
  std::string_view stored;
  if (stored_bytes_still_match(fields, stored)) {
    out += stored;
    return {};
  }
  // Most records have few fields; their texts are listed on the stack.
  constexpr std::size_t kListedOnStack = 32;
  // Left without values until listed: only the first fields of the record are written.
  union OnStack {
    OnStack() {}
    std::array<std::pair<std::string_view, std::string_view>, kListedOnStack> list;
  } on_stack;
  std::vector<std::pair<std::string_view, std::string_view>> on_heap;
  const auto range = fields.fields();
  std::span<std::pair<std::string_view, std::string_view>> list;
  if (range.size() <= kListedOnStack) {
    list = std::span(on_stack.list.data(), range.size());
  } else {
    on_heap.resize(range.size());
    list = on_heap;
  }
  for (std::size_t i = 0; i < range.size(); ++i) {
    const FieldText field = range[i];
    std::construct_at(&list[i], field.key, field.value);
  }
  for (const auto& [key, value] : list) {
    if (!key.empty() && key.front() == '_') continue;
    if (has_nul(key) || has_nul(value)) {
      return std::unexpected(invalid_value_error("encode schematic instruction stream", key,
                                                 "field names and values cannot contain NUL"));
    }
  }
  // Keys are unique by their canonical form, so no two fields share identical key bytes. The
  // record is written in place and taken back when it is too long.
  const std::size_t start = out.size();
  const std::uint64_t length = core::append_encoded_text_record(out, list);
  if (length > kMaxRecordPayload) {
    out.resize(start);
    return std::unexpected(record_bytes_error(length, index));
  }
  return {};
}

SchResult<void> append_raw_record_with(std::string& out, const RawFields& fields, std::string_view key,
                                       std::optional<std::string_view> value, std::size_t index) {
  const bool plain_value = !value || (core::writes_as_is(key, *value) && !has_nul(key) && !has_nul(*value));
  if (const auto around = plain_value ? fields.stored_payload_around(key) : std::nullopt) {
    const auto& [before, after] = *around;
    const std::size_t added = value ? key.size() + value->size() + 2 : 0;
    const std::uint64_t length = std::uint64_t{before.size()} + after.size() + added + 1;
    if (length > kMaxRecordPayload) return std::unexpected(record_bytes_error(length, index));
    const std::size_t start = out.size();
    out.resize(start + 4 + length);
    char* at = out.data() + start;
    core::store_le(at, static_cast<std::uint32_t>(length));
    at += 4;
    for (const std::string_view part : {before, after}) {
      if (!part.empty()) std::memcpy(at, part.data(), part.size());
      at += part.size();
    }
    if (value) {
      *at++ = '|';
      std::memcpy(at, key.data(), key.size());
      at += key.size();
      *at++ = '=';
      if (!value->empty()) std::memcpy(at, value->data(), value->size());
      at += value->size();
    }
    *at = '\0';
    return {};
  }
  RawFields changed = fields;
  changed.remove(key);
  if (value) changed.set(key, *value);
  return append_raw_record(out, changed, index);
}

SchResult<std::string> encode_raw_record(const RawRecord& record, std::size_t index) {
  std::string out;
  if (auto ok = append_raw_record(out, record, index); !ok) return platform::forward_error(ok);
  return out;
}

SchResult<std::string> encode_raw_record_stream(const std::vector<RawRecord>& records) {
  std::string out;
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (auto ok = append_raw_record(out, records[i], i); !ok) return platform::forward_error(ok);
  }
  return out;
}

SchResult<std::uint8_t> parse_record_number(std::optional<std::string_view> value, std::string_view stream,
                                            std::uint64_t record_index) {
  if (!value) return std::uint8_t{0};
  const auto v = parse_trimmed_i32(*value);
  if (!v) return std::uint8_t{0};
  if (*v < 0 || *v > 255) {
    return std::unexpected(malformed_record_error(stream, record_index, fmt::format("RECORD {} is outside 0 to 255", *v)));
  }
  return static_cast<std::uint8_t>(*v);
}

SchResult<void> check_header_value(const RawFields& fields, std::string_view expected, std::string_view document_kind) {
  const std::string_view found = fields.get("HEADER").value_or(std::string_view());
  if (core::eq_ignore_case(found, expected)) return {};
  return std::unexpected(SchError{SchError::UnsupportedVersion{std::string(document_kind), std::string(found)}});
}

}  // namespace norvex::sch
