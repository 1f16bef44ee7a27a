/*
 * Reads a symbol by narrowing its Data stream step by step: the first record decides whether the
 * storage holds a symbol, a scan for a record numbered 0 finds where the symbol ends, and just the
 * records before that point are decoded. Names, part count and owners are then taken from the
 * decoded records, the pin side streams are folded in, and the records are attached last. The
 * counters and the tally are only added to, never reset, so they carry over from one call to the
 * next. The check of Additional streams works on symbols already read and looks at record numbers
 * alone.
 */
#include "sch/schlib/symbol_reader.hpp"

#include <fmt/format.h>

#include "sch/typed_record/record_dispatch.hpp"
#include "sch/typed_record/sch_record.hpp"
#include "sch/record/record_codec.hpp"
#include "sch/record/record_common.hpp"
#include "sch/record/record_kind.hpp"
#include "sch/schlib/file_format.hpp"
#include "sch/schlib/symbol_pin_streams.hpp"
#include "sch/fields/text_functions.hpp"
#include "platform/forward_error.hpp"

namespace norvex::sch::schlib {
namespace {

constexpr std::string_view kNoInstructionByte = "binary record has no instruction byte";
constexpr std::string_view kReadPastEnd = "the next record is read past the stream end in binary mode";

// The RECORD number of a record: the first payload byte of a binary one, the RECORD field
// of a text one (0 when absent or unreadable).
std::expected<std::uint8_t, SchError> record_number_at(const RawRecord& record, std::string_view stream,
                                                       std::uint64_t index) {
  if (const auto* binary = std::get_if<BinaryRecord>(&record)) {
    // Without this check front() would be called on an empty payload, which is undefined.
    if (binary->bytes.empty()) return std::unexpected(malformed_record_error(stream, index, kNoInstructionByte));
    return static_cast<std::uint8_t>(binary->bytes.front());
  }
  return parse_record_number(std::get<RawFields>(record).get("RECORD"), stream, index);
}

// Takes the first non-empty key of LibReference and DesignItemId, then looks at that key's %UTF8%
// twin only to confirm the caller's reference. With LibReference "R?", twin "RΩ" and caller "RΩ"
// the result is "RΩ"; with caller "R1" the twin is ignored and the result is "R?". The caller's
// reference is also the fallback when both keys are absent or empty.
std::string choose_library_reference(const RawFields& root, std::string_view caller_reference) {
  std::optional<std::string_view> key;
  for (std::string_view candidate : {std::string_view("LibReference"), std::string_view("DesignItemId")}) {
    auto value = root.get(candidate);
    if (value && !value->empty()) {
      key = candidate;
      break;
    }
  }
  if (!key) return std::string(caller_reference);
  auto twin = root.get(fmt::format("%UTF8%{}", *key));
  if (twin && *twin == caller_reference) return std::string(caller_reference);
  return std::string(*root.get(*key));
}

// An absent PartCount means one part, while a PartCount that is present but does not parse as a
// 32-bit integer gives 0 instead of an error.
std::int32_t read_part_count(const RawFields& root) {
  auto text = root.get("PartCount");
  if (!text) return 1;
  return parse_trimmed_i32(*text).value_or(0);
}

}  // namespace

void count_records(const std::vector<RawRecord>& records, FieldCounters& counters) {
  FieldCounters::add(counters.records, records.size());
  for (const RawRecord& record : records) {
    if (const auto* fields = std::get_if<RawFields>(&record)) FieldCounters::add(counters.fields, fields->size());
  }
}

// An owner is always smaller than the record's own index, so following owners upwards ends at
// record 0, which is listed as its own owner. For record 3, OwnerIndex 2 is kept, while 3, 5 and
// -1 all become 0.
std::vector<std::uint64_t> owner_index_list(std::span<const SchRecord> records) {
  std::vector<std::uint64_t> owners(records.size(), 0);
  for (std::size_t i = 1; i < records.size(); ++i) {
    const std::int64_t owner = records[i].common().owner_index;
    if (owner >= 0 && static_cast<std::uint64_t>(owner) < i) owners[i] = static_cast<std::uint64_t>(owner);
  }
  return owners;
}

std::expected<std::optional<SchLibSymbol>, SchError> read_symbol(std::string_view storage_name,
                                                                 std::string_view caller_reference,
                                                                 const ContainerStreams& container,
                                                                 const FontTable& fonts, FieldCounters& counters,
                                                                 SideStreamTally& tally) {
  const std::string path = fmt::format("{}/Data", storage_name);
  const auto& entries = container.streams.entries();
  auto data = entries.find(path);
  if (data == entries.end()) return std::unexpected(container_error(path, "missing symbol Data stream"));

  const std::vector<RawRecord> raw = parse_raw_record_stream(data->second);
  // Counting comes before any decision, so storages without a symbol and records after the
  // symbol's end are counted too.
  count_records(raw, counters);
  if (raw.empty()) return std::nullopt;

  // A binary first record never yields a symbol. A Component number is an error, and a pin is
  // decoded only so that a malformed one is reported; its result is dropped.
  if (const auto* first = std::get_if<BinaryRecord>(&raw.front())) {
    if (first->bytes.empty()) return std::unexpected(malformed_record_error(path, 0, kNoInstructionByte));
    const std::uint8_t number = static_cast<std::uint8_t>(first->bytes.front());
    if (number == record_number_of(SchRecordKind::Component)) {
      return std::unexpected(malformed_record_error(path, 0, "first Data record is a binary component"));
    }
    if (number == record_number_of(SchRecordKind::Pin)) {
      if (auto pin = decode_binary_pin(first->bytes); !pin) return platform::forward_error(pin);
    }
    return std::nullopt;
  }
  auto root_number = record_number_at(raw.front(), path, 0);
  if (!root_number) return platform::forward_error(root_number);
  if (*root_number != record_number_of(SchRecordKind::Component)) return std::nullopt;

  // The symbol ends before the first record numbered 0; what follows is kept only as bytes.
  std::size_t extent = raw.size();
  // Each record up to the end must have a readable number, but those after it are not looked at.
  // The sequence Component, Pin, 0, Pin gives an extent of 2. A text record without a RECORD field
  // also counts as 0 and ends the symbol.
  for (std::size_t i = 1; i < raw.size(); ++i) {
    auto number = record_number_at(raw[i], path, i);
    if (!number) return platform::forward_error(number);
    if (*number == 0) {
      extent = i;
      break;
    }
  }
  // A binary last record is accepted only if a record numbered 0 ended the symbol earlier.
  // raw.back() is valid here because an empty stream has already returned.
  if (extent == raw.size() && std::holds_alternative<BinaryRecord>(raw.back())) {
    return std::unexpected(malformed_record_error(path, raw.size(), kReadPastEnd));
  }

  std::vector<SchRecord> records;
  if (auto room = reserve_items(records, extent, "read_symbol/records"); !room) return platform::forward_error(room);
  for (std::size_t i = 0; i < extent; ++i) {
    if (const auto* fields = std::get_if<RawFields>(&raw[i])) {
      auto record = parse_schematic_record(*fields);
      if (!record) return platform::forward_error(record);
      records.push_back(std::move(*record));
      continue;
    }
    const auto& binary = std::get<BinaryRecord>(raw[i]);
    // Only records inside the extent get this far, so a binary record of another kind is an error
    // before the symbol's end and is tolerated after it.
    if (binary.bytes.empty() || static_cast<std::uint8_t>(binary.bytes.front()) != record_number_of(SchRecordKind::Pin)) {
      return std::unexpected(malformed_record_error(path, i, "only compact mode-1 PIN records are supported"));
    }
    auto pin = decode_binary_pin(binary.bytes);
    if (!pin) return platform::forward_error(pin);
    records.push_back(SchRecord::make<SchRecordVariant::Pin>(std::move(*pin)));
  }
  if (records.front().kind() != SchRecordKind::Component) {
    return std::unexpected(invariant_error("read SchLib symbol",
                                           "internal error: entered unreachable code: component root validated"));
  }

  SchLibSymbol symbol;
  // This refers into the first decoded record, so everything read from it must be taken before the
  // attach loop below moves the records away.
  const RawFields& root = records.front().common().kept_fields;
  symbol.library_reference = choose_library_reference(root, caller_reference);
  symbol.description = unescape_pipe_characters_copy(text_preferring_utf8(root, "ComponentDescription").value_or(""));
  symbol.part_count = read_part_count(root);
  symbol.owner_indices = owner_index_list(records);
  // The side streams fold what compact pins cannot hold into the pin records before they
  // are attached.
  const std::uint64_t rows_before = tally.rows;
  auto side_streams = read_pin_side_streams(records, SymbolStreamAccess{storage_name, &container.streams}, fonts, tally);
  if (!side_streams) return platform::forward_error(side_streams);
  symbol.pin_side_streams = std::move(*side_streams);
  FieldCounters::add(counters.records, tally.rows - rows_before);
  for (SchRecord& record : records) {
    if (auto attached = symbol.records.attach(std::move(record)); !attached) return platform::forward_error(attached);
  }
  symbol.storage_name = std::string(storage_name);
  symbol.storage_name_as_read = symbol.storage_name;
  // The whole stream is kept, including the records past the extent that were never decoded.
  symbol.data_as_read = data->second;
  return symbol;
}

std::expected<void, SchError> check_additional_streams(std::span<const SchLibSymbol> symbols,
                                                       const ContainerStreams& container, FieldCounters& counters) {
  // Without a LibAdditional stream, Additional streams are not examined even if they exist.
  if (container.streams.find("LibAdditional") == nullptr) return {};
  for (const SchLibSymbol& symbol : symbols) {
    // The lookup uses the name the storage had when read, so changing storage_name afterwards does
    // not affect it.
    const auto* found = container.streams.find_entry(fmt::format("{}/Additional", symbol.storage_name_as_read));
    if (found == nullptr) continue;
    const std::string& path = found->first;
    const std::vector<RawRecord> raw = parse_raw_record_stream(found->second);
    count_records(raw, counters);
    bool ended = false;
    for (std::size_t j = 0; j < raw.size(); ++j) {
      auto number = record_number_at(raw[j], path, j);
      if (!number) return platform::forward_error(number);
      // These two numbers pass whether or not record_kind_from_number knows them.
      if (*number == 230 || *number == 231) continue;
      if (*number == 0) {
        ended = true;
        break;
      }
      if (!record_kind_from_number(*number)) {
        return std::unexpected(SchError{SchError::UnknownRecordType{*number, path, j, 0}});
      }
    }
    // An Additional stream may be empty, so that is tested before raw.back() is used.
    if (!ended && !raw.empty() && std::holds_alternative<BinaryRecord>(raw.back())) {
      return std::unexpected(malformed_record_error(path, raw.size(), kReadPastEnd));
    }
  }
  return {};
}

}  // namespace norvex::sch::schlib
