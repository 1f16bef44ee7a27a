/*
 * Reads the record streams of a SchDoc: finds one by name in the root, checks that its frames hold
 * together, then walks them, with the first as header and the rest as object records. The header's
 * Weight decides how many of the following frames are read, while the totals in SourceCounts cover
 * the whole stream. scan_warehouse_stream does the work for the other readers and hands entries to
 * a sink one at a time. A sink can therefore have received entries from a stream that fails later,
 * so its results count only once the call has succeeded.
 */
#include "sch/schdoc/schdoc_warehouse.hpp"

#include <limits>

#include <fmt/format.h>

#include "core/checked_arithmetic.hpp"
#include "core/unicode_text.hpp"
#include "core/windows_1252.hpp"
#include "sch/typed_record/record_dispatch.hpp"
#include "sch/record/record_codec.hpp"
#include "sch/record/record_common.hpp"
#include "sch/record/record_kind.hpp"
#include "sch/schdoc/schdoc_document.hpp"
#include "platform/forward_error.hpp"

namespace norvex::sch::schdoc {

namespace {

// A binary header record read field by field into the text fields it stands for.
SchResult<RawFields> read_binary_header(std::string_view payload, std::string_view stream_name) {
  // Every short read ends in this one error with index 0, the header's own place.
  const auto runs_past = [&] { return malformed_record_error(stream_name, 0, "binary field runs past its record"); };
  std::size_t p = 0;
  // Reads four bytes, lowest first: 2C 01 00 00 gives 300. The cursor p never passes the end of
  // the payload, so the subtraction in the size test cannot wrap. A failed read leaves p and the
  // output as they were.
  const auto read_i32 = [&](std::int32_t& out) {
    if (payload.size() - p < 4) return false;
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(payload[p + i])) << (8 * i);
    out = static_cast<std::int32_t>(v);
    p += 4;
    return true;
  };
  // Reads a text stored as one length byte and then that many bytes of Windows-1252. With p at 1
  // and a length byte of 3, it decodes bytes 2 to 4 and moves p to 5. The length byte is left out
  // of the count, hence the extra 1 in the size test. A length of 0 gives an empty text.
  const auto read_pascal = [&](std::string& out) {
    if (p >= payload.size()) return false;
    auto length = static_cast<std::uint8_t>(payload[p]);
    if (payload.size() - p - 1 < length) return false;
    out = core::decode_windows_1252(payload.substr(p + 1, length));
    p += 1 + length;
    return true;
  };
  // The first byte is read without the help of the two readers, so an empty payload has to be
  // turned away here.
  if (payload.empty()) return std::unexpected(runs_past());
  RawFields fields;
  fields.set("RECORD", std::to_string(static_cast<std::uint8_t>(payload[0])));
  p = 1;
  std::string header;
  std::int32_t weight = 0;
  if (!read_pascal(header)) return std::unexpected(runs_past());
  fields.set("HEADER", header);
  if (!read_i32(weight)) return std::unexpected(runs_past());
  fields.set("Weight", std::to_string(weight));
  // Only FileHeader goes on to these two fields, and there both are required. In other streams,
  // bytes after the Weight are left unread.
  if (core::ascii_equal_ignore_case(stream_name, "FileHeader")) {
    std::int32_t minor = 0;
    std::string unique_id;
    if (!read_i32(minor)) return std::unexpected(runs_past());
    fields.set("MinorVersion", std::to_string(minor));
    if (!read_pascal(unique_id)) return std::unexpected(runs_past());
    fields.set("UniqueID", unique_id);
  }
  return fields;
}

// Fills in the stream and object record index that a record parser could not know.
SchError with_record_context(SchError error, std::string_view stream, std::uint64_t index) {
  // Values that the parser has already set are kept, since they were known closer to the failure.
  // Error kinds not listed here pass through unchanged.
  std::visit(
      [&](auto& e) {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, SchError::LimitExceeded> || std::is_same_v<E, SchError::Decode> ||
                      std::is_same_v<E, SchError::Decompression> || std::is_same_v<E, SchError::UnknownRecordType>) {
          if (!e.stream) e.stream = std::string(stream);
          if (!e.record_index) e.record_index = index;
        }
      },
      error.kind);
  return error;
}

// Object records with these numbers are skipped by read_object without an entry, unlike a
// Placeholder, which keeps a slot. They still use up an index and count against Weight.
// ObjectDefinitions does not apply this rule.
bool is_dropped_number(std::int64_t n) { return n == 220 || n == 221 || n == 222 || n == 223 || n == 240 || n == 241; }

}  // namespace

bool is_root_stream(std::string_view path, std::string_view name) {
  return path.find('/') == std::string_view::npos && core::ascii_equal_ignore_case(path, name);
}

StreamBytes find_root_stream(const StreamMap& streams, std::string_view name) {
  // Stands in for a path stored with a null pointer, so that a null result means just one thing to
  // callers: the stream is absent.
  static const StreamBytes kNoBytes = std::make_shared<const std::string>();
  for (const auto& [path, bytes] : streams) {
    if (is_root_stream(path, name)) return bytes ? bytes : kNoBytes;
  }
  return nullptr;
}

// A missing or unreadable Weight agrees only with a stream that has no object records. A negative
// Weight never agrees, and it is tested first because the cast would turn it into a huge count.
bool weight_irregular(const WarehouseStream& stream) {
  if (stream.weight_present) {
    return stream.weight < 0 || static_cast<std::uint64_t>(stream.weight) != stream.records_after_header;
  }
  return stream.records_after_header != 0;
}

std::optional<std::string> weight_finding(const WarehouseStream& stream, std::string_view name) {
  if (!weight_irregular(stream)) return std::nullopt;
  const std::uint64_t found = stream.records_after_header;
  // The same limit that read_header applies, so the difference below is the number of records left
  // unread. Weight=3 with 5 records reports 2 not read; Weight=5 with 3 records reports only the
  // disagreement.
  const std::uint64_t limit = stream.weight > 0 ? static_cast<std::uint64_t>(stream.weight) : 0;
  const std::string weight =
      stream.weight_present ? fmt::format("Weight={}", stream.weight) : std::string("no Weight that reads as a number");
  const std::string follow = found == 1 ? std::string("1 object record follows")
                                        : fmt::format("{} object records follow", found);
  if (found <= limit) return fmt::format("{} stream: {} but {}", name, weight, follow);
  return fmt::format("{} stream: {} but {}, {} not read", name, weight, follow, found - limit);
}

SchResult<WarehouseStream> scan_warehouse_stream(const StreamBytes& bytes, std::string_view name, SourceCounts& counts,
                                                 const WarehouseEntrySink& take_entry, const UntypedRecordTaker* untyped,
                                                 TypedAtRead typed) {
  WarehouseStream out;
  const bool object_definitions = core::ascii_equal_ignore_case(name, "ObjectDefinitions");
  const bool additional = core::ascii_equal_ignore_case(name, "Additional");
  std::optional<SchError> error;
  std::uint64_t framed = 0;
  std::uint64_t limit = 0;

  // The header record: its fields, and the Weight that limits the object records read.
  const auto read_header = [&](RawRecord& record) -> SchResult<void> {
    if (const auto* binary = std::get_if<BinaryRecord>(&record)) {
      auto header = read_binary_header(binary->bytes, name);
      if (!header) return platform::forward_error(header);
      out.header = std::move(*header);
    } else {
      auto& fields = std::get<RawFields>(record);
      // The number is parsed only so that an unreadable RECORD fails the stream; its value is not
      // compared with anything.
      auto number = parse_record_number(fields.get("RECORD"), name, 0);
      if (!number) return platform::forward_error(number);
      out.header = std::move(fields);
      // Held with the stream's result, the header leaves the records after it to share one room
      // in turn where they are taken as fields and let go.
      if (untyped != nullptr) out.header.hold_apart();
    }
    std::optional<std::int32_t> weight;
    // A Weight that is missing, does not parse or is negative makes the limit 0, so no object
    // record is read. That is no error here: weight_present and weight keep what weight_finding
    // needs to report it.
    if (auto text = out.header.get("Weight")) weight = parse_trimmed_i32(*text);
    out.weight_present = weight.has_value();
    out.weight = weight.value_or(0);
    limit = out.weight > 0 ? static_cast<std::uint64_t>(out.weight) : 0;
    return {};
  };

  // Turns one object record into at most one entry. The index counts from 0 after the header and
  // includes records that yield no entry, so it names the record's place in the stream and not in
  // the entry list.
  const auto read_object = [&](RawRecord& record, std::uint64_t index) -> SchResult<void> {
    const auto take = [&](WarehouseEntry&& entry) {
      entry.index = index;
      return take_entry(std::move(entry));
    };
    auto* fields = std::get_if<RawFields>(&record);
    if (fields == nullptr) {
      return std::unexpected(malformed_record_error(name, index, "SchDoc binary object records are not supported"));
    }
    auto parsed_number = parse_record_number(record_number_text(*fields), name, index);
    if (!parsed_number) return platform::forward_error(parsed_number);
    std::int64_t number = *parsed_number;
    // Number 254 defers to RECORDEX, and the value found there replaces it before the tests below.
    // A missing or unreadable RECORDEX becomes 0 and so ends as a Placeholder.
    if (number == 254) {
      auto ex = fields->get("RECORDEX");
      number = ex ? parse_trimmed_i32(*ex).value_or(0) : 0;
    }
    if (!object_definitions) {
      if (is_dropped_number(number)) return {};
      if (additional && number == 31) return take(WarehouseEntry{WarehouseEntry::Kind::AdditionalSheet, std::nullopt});
    }
    std::optional<SchRecordKind> kind;
    // The range test comes before the cast, which would turn a negative number into a large
    // unsigned one.
    if (number > 0 && number <= 255) {
      if (const auto known = record_kind_from_number(static_cast<std::uint64_t>(number))) kind = *known;
    }
    if (!kind) return take(WarehouseEntry{WarehouseEntry::Kind::Placeholder, std::nullopt});
    // Sheets are not offered to the taker, so they always reach the IgnoreOnLoad test below.
    if (untyped != nullptr && !object_definitions && *kind != SchRecordKind::Sheet) {
      if (const WrittenBackReading* reading = (*untyped)(*fields, *kind)) {
        return take(WarehouseEntry{WarehouseEntry::Kind::Fields, std::nullopt, std::move(*fields), *kind, reading});
      }
    }
    // Has to be looked up before the fields are moved into the parser. Only the exact text "T"
    // counts.
    const bool ignore_on_load = fields->get("IgnoreOnLoad") == std::optional<std::string_view>("T");
    const bool type_now = typed == TypedAtRead::PinsAndParameters &&
                          (*kind == SchRecordKind::Pin || *kind == SchRecordKind::Parameter ||
                           *kind == SchRecordKind::Designator);
    auto parsed = type_now ? parse_schematic_record_now(std::move(*fields)) : parse_schematic_record(std::move(*fields));
    if (!parsed) return std::unexpected(with_record_context(std::move(parsed.error()), name, index));
    // An ignored sheet still carries its parsed record, so the sink can tell that a sheet was
    // there. In ObjectDefinitions such a sheet stays a plain Record.
    const bool ignored_sheet = !object_definitions && parsed->kind() == SchRecordKind::Sheet && ignore_on_load;
    return take(WarehouseEntry{ignored_sheet ? WarehouseEntry::Kind::IgnoredSheet : WarehouseEntry::Kind::Record,
                               std::move(*parsed)});
  };

  // A stream whose frames do not hold together is refused before any of it is read: read on, a
  // damaged length prefix would silently end the stream at that record.
  if (bytes) {
    if (auto fault = first_frame_fault(*bytes)) {
      // Frames count the header and record indexes do not: a fault in frame 3 is reported for
      // record 2. Frames 0 and 1 both give index 0, which is why a header fault gets a prefix in
      // its reason.
      const std::uint64_t index = fault->frame_index == 0 ? 0 : fault->frame_index - 1;
      return std::unexpected(SchError{SchError::MalformedRecord{
          std::string(name), index, fault->byte_offset,
          (fault->frame_index == 0 ? "header record: " : "") + std::move(fault->reason)}});
    }
  }
  // Every framed record is counted, also after a failure, so that the totals are those of the
  // whole stream; only records up to the first failure are read.
  visit_raw_record_stream(bytes, [&](RawRecord&& record) {
    const std::uint64_t position = framed++;
    core::add_saturating(counts.framed_records, 1);
    if (const auto* fields = std::get_if<RawFields>(&record)) core::add_saturating(counts.field_pairs, fields->size());
    if (error) return;
    // With Weight=2 and four frames, position 0 is the header, positions 1 and 2 are read as
    // records 0 and 1, and position 3 is only counted. Position 0 must be tested first, since
    // subtracting 1 from it would wrap.
    SchResult<void> ok = position == 0 ? read_header(record) : position - 1 < limit ? read_object(record, position - 1)
                                                                                     : SchResult<void>{};
    if (!ok) error = std::move(ok.error());
  });
  // Counts all frames after the header, whatever the limit was; a stream without frames gives 0
  // instead of wrapping.
  out.records_after_header = framed == 0 ? 0 : framed - 1;
  if (error) return std::unexpected(std::move(*error));
  return out;
}

SchResult<WarehouseStream> parse_warehouse_stream(const StreamBytes& bytes, std::string_view name, SourceCounts& counts) {
  std::vector<WarehouseEntry> entries;
  auto stream = scan_warehouse_stream(bytes, name, counts, [&](WarehouseEntry&& entry) -> SchResult<void> {
    entries.push_back(std::move(entry));
    return {};
  });
  // Entries are attached only on success; after a failure those collected so far are dropped with
  // the local vector.
  if (stream) stream->entries = std::move(entries);
  return stream;
}

SchResult<WarehouseStream> scan_file_header_warehouse(const StreamMap& streams, SourceCounts& counts,
                                                      const WarehouseEntrySink& take, const UntypedRecordTaker* untyped,
                                                      TypedAtRead typed) {
  const StreamBytes bytes = find_root_stream(streams, "FileHeader");
  if (!bytes) return std::unexpected(malformed_record_error("FileHeader", 0, "SchDoc is missing required warehouse"));
  // A file of another kind saved under a sheet's name seldom frames its first record as a sheet
  // does: when that record does not even begin as a field list, the file is told by the header
  // text the record reads as, before its framing is.
  const bool begins_with_fields = bytes->size() > 4 && (*bytes)[4] == '|';
  // A first record that does begin as a field list skips this early look, and the scan below then
  // reports any framing fault.
  const auto fault = begins_with_fields ? std::nullopt : first_frame_fault(*bytes);
  if (fault && fault->frame_index == 0) {
    std::optional<RawFields> first;
    bool seen = false;
    visit_raw_record_stream(bytes, [&](RawRecord&& record) {
      // Only the very first record counts. If it is binary, nothing is kept here, and the scan
      // reports the frame fault.
      if (auto* fields = std::get_if<RawFields>(&record); fields != nullptr && !seen) first = std::move(*fields);
      seen = true;
    });
    if (first) {
      // If the header text is the expected one, control falls through and the scan reports the
      // damaged frame itself.
      if (auto ok = check_header_value(*first, kSchDocHeaderText, "SchDoc"); !ok) return platform::forward_error(ok);
    }
  }
  auto stream = scan_warehouse_stream(bytes, "FileHeader", counts, take, untyped, typed);
  if (!stream) return stream;
  // Checked after the scan, so a fault in a record is reported before a wrong HEADER, and entries
  // have already gone to the sink by then.
  if (auto ok = check_header_value(stream->header, kSchDocHeaderText, "SchDoc"); !ok) return platform::forward_error(ok);
  return stream;
}

SchResult<WarehouseStream> read_optional_warehouse(const StreamMap& streams, std::string_view name,
                                                   SourceCounts& counts) {
  const StreamBytes bytes = find_root_stream(streams, name);
  // The default stream has no Weight and no records, which weight_irregular accepts, so an absent
  // stream leads to no finding.
  if (!bytes) return WarehouseStream{};
  return parse_warehouse_stream(bytes, name, counts);
}

SchResult<WarehouseStream> scan_optional_warehouse(const StreamMap& streams, std::string_view name, SourceCounts& counts,
                                                   const WarehouseEntrySink& take, const UntypedRecordTaker* untyped,
                                                   TypedAtRead typed) {
  const StreamBytes bytes = find_root_stream(streams, name);
  if (!bytes) return WarehouseStream{};
  return scan_warehouse_stream(bytes, name, counts, take, untyped, typed);
}

}  // namespace norvex::sch::schdoc
