/*
 * Packs named rows, compressed, behind a header record into one byte string, and reads such a
 * string back while telling what it could not take. Encoding runs in two passes: names, bodies and
 * lengths are checked first, then the output is reserved once and written. Decoding reads the
 * header, which says where the rows start and how many are claimed, then walks the row frames.
 * Contradictions inside a frame are errors, while bytes that are cut off, surplus or not a row
 * become losses and the walk goes on. The caller's mode flag and inflate budget pass through both
 * reading steps.
 */
#include "sch/storage/auxiliary_stream.hpp"

#include <algorithm>
#include <unordered_set>

#include <fmt/format.h>

#include "core/bytes.hpp"
#include "core/record_encoding.hpp"
#include "core/unicode_text.hpp"
#include "core/windows_1252.hpp"
#include "sch/record/record_codec.hpp"
#include "sch/record/record_common.hpp"
#include "platform/forward_error.hpp"

namespace norvex::sch {
namespace {

constexpr char kEncodeOperation[] = "encode auxiliary stream";
constexpr char kAuxiliaryStream[] = "auxiliary";
constexpr std::uint8_t kRowMarker = kEmbeddedFileMarker;

SchError auxiliary_encode_error(std::string_view field, std::string_view reason) {
  return invalid_value_error(kEncodeOperation, field, reason);
}

// Record 0 is the header itself, and position 4 is the first byte after its frame word.
SchError binary_header_error() {
  return malformed_record_at(kAuxiliaryStream, 0, 4, "binary header runs past its record");
}

// Fills `framed` and gives true when the record yields a row; false when it has none.
// `content_end` is set to where the row's compressed bytes end, which may lie past the stream.
SchResult<bool> decode_auxiliary_row(std::string_view bytes, std::size_t p,
                                     std::uint64_t body_length, std::uint64_t ordinal,
                                     std::string_view stream_name, BlobBudget& budget,
                                     bool byte_name_form, RowBodies bodies, std::uint64_t* next_position,
                                     std::uint64_t* content_end, FramedAuxiliaryRow& framed) {
  // Offsets from the frame start p: frame word at 0, marker at 4, name length n at 5, name at 6,
  // compressed size at 6 + n, compressed bytes at 10 + n. Sums are held in 64 bits so that a large
  // compressed size cannot wrap them.
  const std::uint64_t size = bytes.size();
  // Six bytes are the least a row needs: marker, name length byte and the 4-byte size, with an
  // empty name and no compressed bytes.
  if (body_length <= 5) {
    return std::unexpected(
        malformed_record_at(kAuxiliaryStream, ordinal, p, "binary record body is too short"));
  }
  // The name length byte lies past the stream, so the row is cut. The caller records that as a
  // loss and not as an error.
  if (p + 5 >= size) return false;
  const std::uint64_t n = static_cast<std::uint8_t>(bytes[p + 5]);
  const std::uint64_t end = p + 4 + body_length;
  // This comes before the check against the stream size so that a frame at odds with itself fails
  // even at the stream's end. With body length 6 and n = 9, the frame ends at p + 10 but the fixed
  // part needs p + 19.
  if (end < p + 10 + n) {
    return std::unexpected(
        malformed_record_at(kAuxiliaryStream, ordinal, p + 6, "name exceeds framed record body"));
  }
  if (size < p + 10 + n) return false;
  const std::uint64_t compressed = core::read_le_zero_padded<std::uint32_t>(bytes, p + 6 + n);
  // The one-byte name form frames one byte more than it holds; the next row follows the
  // compressed bytes directly.
  const bool byte_name = byte_name_form && n == 1 && body_length == compressed + n + 7;
  // An ordinary row may frame more than it holds, which the caller tells as surplus, but never
  // less. With body length 8, n = 1 and compressed = 9, the frame ends at p + 12 while the content
  // would end at p + 20.
  if (!byte_name && (compressed >= 0x80000000ULL || end < p + 10 + n + compressed)) {
    return std::unexpected(malformed_record_at(
        kAuxiliaryStream, ordinal, p + 10 + n, "compressed length runs past the framed record body"));
  }
  const auto name_bytes = bytes.substr(p + 6, n);
  *content_end = p + 10 + n + compressed;
  // With 10 compressed bytes an ordinary one-byte name frames 17 bytes, and this form frames 18.
  // Moving the next position back to the content end keeps the following row aligned, and also
  // keeps the odd byte from being told as surplus.
  if (byte_name) {
    framed.byte_name = static_cast<std::uint8_t>(name_bytes[0]);
    *next_position = std::min(size, p + 10 + n + compressed);
  }
  framed.row.name = core::decode_windows_1252(name_bytes);
  // The name is whole here, so the row is kept even though its body is not read. The caller tells
  // a cut row from a skipped body by comparing content_end with the stream size.
  if (size < p + 10 + n + compressed || bodies == RowBodies::Skipped) return true;
  const auto body = bytes.substr(p + 10 + n, compressed);
  BlobContext context{ordinal, p + 10 + n, std::string(stream_name), std::string("Data")};
  auto data = decompress_blob(body, context, budget);
  if (!data) return platform::forward_error(data);
  framed.row.data = std::move(*data);
  // The compressed bytes are stored only after they inflated without error, so a row that has them
  // also has its data.
  framed.row.stored_bytes.emplace(body);
  return true;
}

}  // namespace

SchResult<std::string> encode_auxiliary_stream(std::string_view header_name,
                                                             std::span<const AuxiliaryRow> rows) {
  // The name goes unescaped into "|HEADER=name", where '|' starts a field and '=' ends a key, so
  // neither may occur in it. Spaces are accepted.
  bool simple = !header_name.empty();
  for (char c : header_name) {
    if (static_cast<unsigned char>(c) >= 0x80 || c == '|' || c == '=') simple = false;
  }
  if (!simple) return std::unexpected(auxiliary_encode_error("header", "must be a simple ASCII header name"));

  struct EncodedRow {
    std::string name;
    // Points into the caller's rows, not into this struct, so it stays valid when the EncodedRow
    // is moved into the vector.
    const std::string* reused = nullptr;  // the row's stored bytes
    std::string fresh;
    const std::string& compressed() const { return reused ? *reused : fresh; }
  };
  std::vector<EncodedRow> encoded;
  if (auto room = reserve_items(encoded, rows.size(), "encode_auxiliary_stream/encoded"); !room) {
    return platform::forward_error(room);
  }
  std::unordered_set<std::string> seen;
  if (auto room = reserve_items(seen, rows.size(), "encode_auxiliary_stream/seen"); !room) {
    return platform::forward_error(room);
  }
  std::uint64_t total = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const AuxiliaryRow& row = rows[i];
    EncodedRow out;
    out.name = core::encode_windows_1252_lossy(row.name);
    // Names are compared after encoding because the encoding is lossy: two different names can end
    // up as the same bytes and could not be told apart when read back.
    if (!seen.insert(out.name).second) {
      return std::unexpected(auxiliary_encode_error("name", "duplicate encoded auxiliary name"));
    }
    // The name length is written as a single byte.
    if (out.name.size() > 255) {
      return std::unexpected(auxiliary_encode_error("name", "ACP name must contain at most 255 encoded bytes"));
    }
    if (row.stored_bytes) {
      BlobContext context{i, std::nullopt, std::string(header_name), std::string("Data")};
      auto again = decompress_blob(*row.stored_bytes, context);
      // Stored bytes that fail to inflate are no error here. They are treated like bytes that no
      // longer match the data, and the row is compressed afresh.
      if (again && *again == row.data) out.reused = &*row.stored_bytes;
    }
    if (out.reused == nullptr) {
      auto fresh = compress_blob(row.data);
      if (!fresh) return platform::forward_error(fresh);
      out.fresh = std::move(*fresh);
    }
    // The top byte of the frame word holds the mode, so a longer payload would spill into it. This
    // check is what append_binary_row relies on, as it does none itself.
    const std::uint64_t framed = binary_row_length(out.name.size(), out.compressed().size());
    if (framed > kMaxRecordPayload) {
      return std::unexpected(auxiliary_encode_error("data", "binary record exceeds 24-bit framing"));
    }
    // The extra 4 bytes are the row's frame word, which the payload length leaves out.
    total += framed + 4;
    encoded.push_back(std::move(out));
  }

  std::string header = "|HEADER=";
  header += header_name;
  // Without rows the header has no Weight key at all, and reading it back reports WeightMissing
  // with a weight of 0.
  if (!rows.empty()) {
    header += "|Weight=";
    header += std::to_string(rows.size());
  }
  if (header.size() >= 0xFFFFFFFFULL) {
    return std::unexpected(auxiliary_encode_error("header", "header length exceeds uint32"));
  }
  std::string out;
  // The 5 bytes beyond header and rows are the header's 4-byte length and its closing 0 byte.
  if (auto room = reserve_items(out, header.size() + 5 + total, "encode_auxiliary_stream/out"); !room) {
    return platform::forward_error(room);
  }
  // The length counts the closing 0 byte: "|HEADER=PinFrac" is 15 characters and is framed as 16.
  // The top byte stays 0 for such lengths, which marks a text record to the reader.
  core::append_le<std::uint32_t>(out, static_cast<std::uint32_t>(header.size() + 1));
  out += header;
  out.push_back(0);
  for (const EncodedRow& row : encoded) append_binary_row(out, row.name, row.compressed());
  return out;
}

void append_binary_row(std::string& out, std::string_view name, std::string_view compressed) {
  // A name of 1 byte with 10 compressed bytes gives 1 + 10 + 6 = 17, so the word is 0x01000011.
  core::append_le<std::uint32_t>(out, static_cast<std::uint32_t>(binary_row_length(name.size(), compressed.size())) |
                                          0x01000000U);
  out.push_back(static_cast<char>(kRowMarker));
  out.push_back(static_cast<char>(name.size()));
  out += name;
  core::append_le<std::uint32_t>(out, static_cast<std::uint32_t>(compressed.size()));
  out += compressed;
}

SchResult<AuxiliaryHeader> read_auxiliary_header(std::string_view bytes,
                                                 std::string_view expected_name,
                                                 bool& binary_mode) {
  AuxiliaryHeader header;
  const std::size_t size = bytes.size();
  if (size == 0) {
    // This is the one place where the flag's incoming value matters: an empty stream is an error
    // after a binary record and merely lacks its keys otherwise.
    if (binary_mode) {
      return std::unexpected(malformed_record_at(
          kAuxiliaryStream, 0, 0, "the header is read past the stream end in binary mode"));
    }
    header.findings = {AuxiliaryFinding::HeaderKeyMissing, AuxiliaryFinding::WeightMissing};
    return header;
  }
  if (size < 4) {
    binary_mode = false;
    header.findings = {AuxiliaryFinding::HeaderKeyMissing, AuxiliaryFinding::WeightMissing};
    // Consuming everything leaves the row loop nothing to read, and runs_past_end makes it report
    // the cut header.
    header.consumed = size;
    header.runs_past_end = true;
    return header;
  }
  const std::uint32_t word = core::read_le_zero_padded<std::uint32_t>(bytes, 0);
  const std::uint32_t mode = word >> 24;
  std::uint64_t body = word & 0xFFFFFF;

  if (mode != 1) {
    binary_mode = false;
    const std::uint64_t record = body + 4;
    const bool complete = record <= size;
    header.runs_past_end = !complete;
    // The search leaves out the record's last byte, where the 0 byte belongs. With body = 10 and a
    // 0 byte at index 3, past_text is 10 - 1 - 3 = 6, the bytes at indexes 4 to 9.
    if (complete && body > 1) {
      const std::size_t text_end = bytes.substr(4, body - 1).find('\0');
      if (text_end != std::string_view::npos) header.past_text = body - 1 - text_end;
    }
    if (complete && body > 0 && static_cast<std::uint8_t>(bytes[record - 1]) == 0) {
      header.header_terminated = true;
    } else {
      header.findings.push_back(AuxiliaryFinding::HeaderNotPlainText);
    }
    // The last byte of a whole record is dropped whether or not it is 0. A cut record keeps all it
    // has, so its keys can still be looked up although no row will be read.
    std::string_view text =
        complete ? bytes.substr(4, body > 0 ? body - 1 : 0) : bytes.substr(4);
    const auto spans = core::split_record_fields(text);
    const core::FieldList pairs = core::decode_record_fields(spans);
    // Keys compare without ASCII case; one hash set keeps the check linear in the keys.
    std::unordered_set<std::string> keys_seen;
    if (auto room = reserve_items(keys_seen, pairs.size(), "read_auxiliary_header/keys_seen"); !room) {
      return platform::forward_error(room);
    }
    for (const auto& [key, value] : pairs) {
      const std::string_view trimmed = core::trim_unicode_white_space(key);
      if (!keys_seen.insert(core::ascii_lower(trimmed)).second) {
        header.findings.push_back(AuxiliaryFinding::DuplicateHeaderKey);
      }
      if (!core::ascii_equal_ignore_case(trimmed, "HEADER") && !core::ascii_equal_ignore_case(trimmed, "Weight")) {
        header.findings.push_back(AuxiliaryFinding::UnexpectedHeaderKey);
      }
    }
    // Lookups ignore key case, and a later duplicate replaces an earlier value.
    const std::string* header_value = nullptr;
    const std::string* weight_value = nullptr;
    for (const auto& [key, value] : pairs) {
      if (core::ascii_equal_ignore_case(key, "HEADER")) header_value = &value;
      if (core::ascii_equal_ignore_case(key, "Weight")) weight_value = &value;
    }
    if (header_value == nullptr) {
      header.findings.push_back(AuxiliaryFinding::HeaderKeyMissing);
    } else if (core::trim_unicode_white_space(*header_value) != expected_name) {
      header.findings.push_back(AuxiliaryFinding::HeaderNameMismatch);
    }
    if (weight_value == nullptr) {
      header.findings.push_back(AuxiliaryFinding::WeightMissing);
    } else if (auto weight = parse_trimmed_i32(*weight_value); !weight) {
      header.findings.push_back(AuxiliaryFinding::WeightNotInteger);
    } else {
      // A negative weight is kept as given. The row loop then takes no slot, and what follows the
      // header counts as trailing bytes.
      header.weight = *weight;
      if (*weight < 0) header.findings.push_back(AuxiliaryFinding::WeightNegative);
    }
    header.consumed = static_cast<std::size_t>(std::min<std::uint64_t>(record, size));
    return header;
  }

  binary_mode = true;
  header.findings.push_back(AuxiliaryFinding::HeaderNotPlainText);
  body = frame_payload_length(bytes, 0, word);
  const std::uint64_t record = body + 4;
  // The weight stays 0 for a cut binary header, as its field may lie in the part that is gone.
  if (record > size) {
    header.consumed = size;
    header.runs_past_end = true;
    return header;
  }
  if (body < 2) return std::unexpected(binary_header_error());
  const std::size_t n = static_cast<std::uint8_t>(bytes[5]);
  // The body has to hold the marker, the length byte, n name bytes and the 4-byte weight. It may
  // be longer, and the whole record is consumed either way.
  if (body < n + 6) return std::unexpected(binary_header_error());
  if (core::decode_windows_1252(bytes.substr(6, n)) != expected_name) {
    header.findings.push_back(AuxiliaryFinding::HeaderNameMismatch);
  }
  header.weight = static_cast<std::int32_t>(core::read_le_zero_padded<std::uint32_t>(bytes, 6 + n));
  if (header.weight < 0) header.findings.push_back(AuxiliaryFinding::WeightNegative);
  header.consumed = static_cast<std::size_t>(record);
  return header;
}

SchResult<FramedAuxiliaryRows> decode_auxiliary_rows(std::string_view bytes, const AuxiliaryHeader& header,
                                                     std::string_view stream_name, bool& binary_mode,
                                                     BlobBudget& budget, bool byte_name_form, RowBodies bodies) {
  FramedAuxiliaryRows out;
  const std::uint64_t size = bytes.size();
  std::uint64_t pos = header.consumed;
  if (header.runs_past_end) out.losses.push_back({AuxiliaryLossKind::HeaderCut, 0, 0, size, {}});
  if (header.past_text > 0) out.losses.push_back({AuxiliaryLossKind::HeaderPastText, 0, 0, header.past_text, {}});
  // The weight is only a claim: the loop ends with the bytes, whatever count the header gives.
  std::int64_t slot = 0;
  // Slots count records and not accepted rows: a record that is passed over still uses up one of
  // the claimed weight.
  for (; slot < header.weight && pos < size; ++slot) {
    const auto ordinal = static_cast<std::uint64_t>(slot);
    if (size - pos < 4) {
      binary_mode = false;
      out.losses.push_back({AuxiliaryLossKind::FrameCut, ordinal, pos, size - pos, {}});
      pos = size;
      // The break skips the loop's own increment. Without this step a cut last frame would be told
      // twice, once as FrameCut and again as RowsMissing.
      ++slot;
      break;
    }
    const std::uint32_t word = core::read_le_zero_padded<std::uint32_t>(bytes, pos);
    std::uint64_t body = word & 0xFFFFFF;
    if ((word >> 24) != 1) {
      binary_mode = false;
      // The declared length may reach past the stream, so the end is clamped. The loss then counts
      // the bytes really present.
      const std::uint64_t next = std::min(size, pos + 4 + body);
      out.losses.push_back({AuxiliaryLossKind::NotARow, ordinal, pos, next - pos, {}});
      pos = next;
      continue;
    }
    binary_mode = true;
    body = frame_payload_length(bytes, static_cast<std::size_t>(pos), word);
    // Even the marker byte would lie outside such a record, so this fails instead of being passed
    // over.
    if (body == 0) {
      return std::unexpected(malformed_record_at(kAuxiliaryStream, ordinal, pos,
                                                 "binary row has no body (ReadByte reads past it)"));
    }
    std::uint64_t next = std::min(size, pos + 4 + body);
    if (pos + 4 < size && static_cast<std::uint8_t>(bytes[pos + 4]) == kRowMarker) {
      FramedAuxiliaryRow framed;
      std::uint64_t content_end = pos + 4 + body;
      auto found = decode_auxiliary_row(bytes, pos, body, ordinal, stream_name, budget, byte_name_form, bodies,
                                        &next, &content_end, framed);
      if (!found) return platform::forward_error(found);
      // This has to be tested first, because framed and content_end are not filled in when no row
      // was found. The loss then carries no name.
      if (!*found) {
        out.losses.push_back({AuxiliaryLossKind::RowCut, ordinal, pos, size - pos, {}});
      } else if (content_end > size) {
        out.losses.push_back({AuxiliaryLossKind::RowCut, ordinal, pos, size - pos, framed.row.name});
      } else if (next > content_end) {
        out.losses.push_back({AuxiliaryLossKind::RowSurplus, ordinal, pos, next - content_end, {}});
      }
      // A row whose body is cut is kept too, with its name but without data or stored bytes.
      if (*found) out.rows.push_back(std::move(framed));
    } else {
      out.losses.push_back({AuxiliaryLossKind::NotARow, ordinal, pos, next - pos, {}});
    }
    pos = next;
  }
  // A cut header is already reported and leaves no bytes for rows, so missing rows are not told on
  // top of it.
  if (!header.runs_past_end && slot < header.weight) {
    out.losses.push_back({AuxiliaryLossKind::RowsMissing, static_cast<std::uint64_t>(slot), pos, out.rows.size(), {}});
  }
  // Bytes can be left only when the loop stopped because the weight was used up, since otherwise
  // it runs until pos reaches the size.
  if (pos < size) out.losses.push_back({AuxiliaryLossKind::TrailingBytes, 0, pos, size - pos, {}});
  out.end = static_cast<std::size_t>(pos);
  return out;
}

SchResult<AuxiliaryStream> decode_auxiliary_stream(std::string_view bytes,
                                                   std::string_view expected_name,
                                                   bool& binary_mode, BlobBudget& budget, RowBodies bodies) {
  auto header = read_auxiliary_header(bytes, expected_name, binary_mode);
  if (!header) return platform::forward_error(header);
  // The one-byte name form is switched off here, so a row framed one byte too long is told as
  // surplus. Callers that need that form use decode_auxiliary_rows directly.
  auto framed = decode_auxiliary_rows(bytes, *header, expected_name, binary_mode, budget, false, bodies);
  if (!framed) return platform::forward_error(framed);
  AuxiliaryStream stream;
  if (auto room = reserve_items(stream.rows, framed->rows.size(), "decode_auxiliary_stream/rows"); !room) {
    return platform::forward_error(room);
  }
  for (FramedAuxiliaryRow& row : framed->rows) stream.rows.push_back(std::move(row.row));
  stream.findings = std::move(header->findings);
  stream.weight = header->weight;
  stream.header_terminated = header->header_terminated;
  stream.losses = std::move(framed->losses);
  // The leftover bytes are kept as they are, besides being listed as a TrailingBytes loss, so a
  // caller can still get at them.
  if (framed->end < bytes.size()) {
    stream.trailing_bytes.assign(bytes.substr(framed->end));
    stream.findings.push_back(AuxiliaryFinding::TrailingData);
  }
  return stream;
}

std::vector<std::string> auxiliary_loss_texts(std::string_view label, std::int32_t weight,
                                              std::span<const AuxiliaryLoss> losses) {
  std::vector<std::string> texts;
  texts.reserve(losses.size());
  for (const AuxiliaryLoss& loss : losses) {
    switch (loss.kind) {
      case AuxiliaryLossKind::HeaderCut:
        texts.push_back(fmt::format("{} stream: its header record runs past the stream's end, no row read", label));
        break;
      case AuxiliaryLossKind::HeaderPastText:
        texts.push_back(fmt::format(
            "{} stream: its header record holds {} bytes after the 0 byte that ends its text, not read as rows", label,
            loss.count));
        break;
      case AuxiliaryLossKind::FrameCut:
        texts.push_back(fmt::format("{} stream: {} bytes at byte {} are too few for a record's frame, not read", label,
                                    loss.count, loss.offset));
        break;
      case AuxiliaryLossKind::NotARow:
        texts.push_back(fmt::format("{} stream: record {} at byte {} is not a row, its {} bytes not read", label,
                                    loss.record, loss.offset, loss.count));
        break;
      case AuxiliaryLossKind::RowCut:
        // The name is empty when the cut came before the end of the compressed size field, and the
        // shorter text is used. A whole but empty name gets the same text.
        texts.push_back(loss.row_name.empty()
                            ? fmt::format("{} stream: row {} at byte {} runs past the stream's end, not read", label,
                                          loss.record, loss.offset)
                            : fmt::format("{} stream: row {} \"{}\" at byte {} runs past the stream's end, its body "
                                          "not read",
                                          label, loss.record, loss.row_name, loss.offset));
        break;
      case AuxiliaryLossKind::RowSurplus:
        texts.push_back(fmt::format("{} stream: row {} at byte {} frames {} bytes after its body, not read", label,
                                    loss.record, loss.offset, loss.count));
        break;
      case AuxiliaryLossKind::RowsMissing:
        texts.push_back(fmt::format("{} stream: Weight={} but {} rows follow", label, weight, loss.count));
        break;
      case AuxiliaryLossKind::TrailingBytes:
        texts.push_back(fmt::format("{} stream: Weight={} but {} bytes follow its last row, not read", label, weight,
                                    loss.count));
        break;
    }
  }
  return texts;
}

}  // namespace norvex::sch
