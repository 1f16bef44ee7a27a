/*
 * Reads a symbol library from a compound file into a SchLibrary, and words what was lost on the
 * way as findings. read_schlib takes the streams in a fixed order: header, section keys, symbol
 * order, fonts, Storage rows, then each symbol, because each step uses what the earlier ones put
 * into the library. Damage that leaves the rest readable is noted in unread_symbols or
 * stream_findings, while other faults end the read with an SchError. One set of counters and one
 * side stream tally run through the whole read. The findings functions work later from the
 * finished library alone.
 */
#include "sch/schlib/reader.hpp"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <variant>

#include <fmt/format.h>

#include "core/bytes.hpp"
#include "core/case_mapping.hpp"
#include "core/checked_reserve.hpp"
#include "core/unicode_text.hpp"
#include "core/windows_1252.hpp"
#include "sch/kind_fields/counted_list.hpp"
#include "sch/record/record_codec.hpp"
#include "sch/record/record_common.hpp"
#include "sch/schlib/container.hpp"
#include "sch/schlib/document_counter.hpp"
#include "sch/schlib/file_format.hpp"
#include "sch/schlib/model.hpp"
#include "sch/schlib/schlib_errors.hpp"
#include "sch/schlib/symbol_reader.hpp"
#include "sch/storage/storage_rows.hpp"
#include "sch/fields/text_functions.hpp"
#include "platform/forward_error.hpp"

namespace norvex::sch::schlib {
namespace {

// The first text record of a stream, empty when the stream has none.
std::expected<RawFields, SchError> first_record_fields(const std::vector<RawRecord>& records, std::string_view stream) {
  // A stream without records isn't an error here; the caller gets empty fields and decides what
  // their absence means.
  if (records.empty()) return RawFields{};
  if (std::holds_alternative<BinaryRecord>(records.front())) {
    return std::unexpected(container_error(stream, "first record is binary"));
  }
  return std::get<RawFields>(records.front());
}

// One entry of SectionKeys: the reference a symbol is known by and the storage it lives under.
// Either text may be empty until read_section_keys drops such pairs.
struct SectionPair {
  std::string library_reference;
  std::string storage_name;
};

// Reads the length-prefixed Windows-1252 texts of a binary SectionKeys record.
std::expected<std::vector<SectionPair>, SchError> read_binary_section_keys(std::string_view payload) {
  const auto past_end = [] { return container_error("SectionKeys", "binary field runs past its record"); };
  // The first byte is stepped over, the count fills the next four, and the texts begin at offset
  // 5, so a shorter payload can't hold even the count.
  if (payload.size() < 5) return std::unexpected(past_end());
  const std::int32_t count = core::load_le<std::int32_t>(payload.data() + 1);
  std::vector<SectionPair> pairs;
  std::size_t at = 5;
  // Each text is one length byte followed by that many bytes: a length of 3 at offset 5 takes
  // offsets 6 to 8 and moves at to 9.
  const auto read_text = [&]() -> std::expected<std::string, SchError> {
    if (at >= payload.size()) return std::unexpected(past_end());
    const std::size_t length = static_cast<std::uint8_t>(payload[at]);
    // at is below the size after the previous test, so the subtraction can't wrap.
    if (payload.size() - at - 1 < length) return std::unexpected(past_end());
    std::string text = core::decode_windows_1252(payload.substr(at + 1, length));
    at += 1 + length;
    return text;
  };
  // A zero or negative count gives no pairs. A count that is too large needs no cap, since each
  // text uses at least its length byte and reading soon fails at the end of the payload.
  for (std::int32_t i = 0; i < count; ++i) {
    auto reference = read_text();
    if (!reference) return platform::forward_error(reference);
    auto storage = read_text();
    if (!storage) return platform::forward_error(storage);
    pairs.push_back({std::move(*reference), std::move(*storage)});
  }
  return pairs;
}

std::expected<std::vector<SectionPair>, SchError> read_text_section_keys(const RawFields& fields) {
  if (auto checked = parse_record_number(fields.get("RECORD"), "SectionKeys", 0); !checked) {
    return platform::forward_error(checked);
  }
  std::vector<SectionPair> pairs;
  const std::optional<std::int32_t> count = parse_trimmed_i32(fields.get("KeyCount").value_or(""));
  // A missing, unreadable or non-positive KeyCount means there are no pairs, not that the read
  // fails.
  if (!count || *count < 1) return pairs;
  // Pairs without both texts are dropped, so a count beyond the keys present reads no further.
  const auto n = static_cast<std::size_t>(bounded_item_count(fields, {"LibRef", "SectionKey"}, static_cast<std::uint64_t>(*count)));
  auto lookup = [&fields](std::string_view key) { return text_preferring_utf8(fields, key); };
  std::vector<std::string> references = read_numbered_items("LibRef", 0, n, lookup);
  std::vector<std::string> storages = read_numbered_items("SectionKey", 0, n, lookup);
  if (auto room = reserve_items(pairs, n, "read_text_section_keys/pairs"); !room) return platform::forward_error(room);
  // Both lists are indexed up to n, so this relies on read_numbered_items giving an item for each
  // number, including those whose key is absent.
  for (std::size_t i = 0; i < n; ++i) pairs.push_back({std::move(references[i]), std::move(storages[i])});
  return pairs;
}

std::expected<void, SchError> read_section_keys(const ContainerStreams& container, FieldCounters& counters,
                                                SchLibrary& library) {
  const std::string* stream = container.find_ignoring_case("SectionKeys");
  // The stream is optional: without it, references are turned into storage names by
  // sanitize_storage_name alone.
  if (stream == nullptr) return {};
  const std::vector<RawRecord> records = parse_raw_record_stream(*stream);
  count_records(records, counters);
  std::vector<SectionPair> pairs;
  if (!records.empty()) {
    // Only the first record supplies pairs, in either its binary or its text form, though every
    // record of the stream has been counted.
    const auto* binary = std::get_if<BinaryRecord>(&records.front());
    auto read = binary ? read_binary_section_keys(binary->bytes) : read_text_section_keys(std::get<RawFields>(records.front()));
    if (!read) return platform::forward_error(read);
    pairs = std::move(*read);
  }
  for (SectionPair& pair : pairs) {
    if (pair.library_reference.empty() || pair.storage_name.empty()) continue;
    // The first pair for a reference wins. References that differ only in case are both kept, but
    // the lower-case index points to the earlier one: after "Abc" and "ABC", a lookup of "aBC"
    // finds the storage of "Abc".
    if (library.section_keys.contains(pair.library_reference)) continue;
    // The index stores the exact spelling used as a key of section_keys. Both maps must be filled
    // together, as storage_name_of_reference calls at() with that spelling.
    library.section_keys_by_lower_case.try_emplace(core::full_lowercase_system(pair.library_reference), pair.library_reference);
    library.section_keys.emplace(pair.library_reference, sanitize_storage_name(pair.storage_name));
  }
  return {};
}

// The symbols to read, in order. from_header is true only when the header's own list matched the
// storages one to one.
struct SymbolOrder {
  std::vector<std::pair<std::string, std::string>> pairs;  // storage name, library reference
  bool from_header = false;
};

// The fallback order: storages as the container lists them, each with the reference SectionKeys
// ties to it, or its own name when there is none. If several references share a storage, the first
// one visited is used.
SymbolOrder directory_order(const std::vector<std::string>& symbol_storages, const SchLibrary& library) {
  // Storage name (lower-cased) to a library reference of the SectionKeys pairs.
  std::unordered_map<std::string, std::string> reference_of_storage;
  for (const auto& [reference, storage] : library.section_keys) {
    reference_of_storage.try_emplace(core::full_lowercase_system(storage), reference);
  }
  SymbolOrder order;
  core::reserve_bounded(order.pairs, symbol_storages.size());
  for (const std::string& storage : symbol_storages) {
    auto it = reference_of_storage.find(core::full_lowercase_system(storage));
    order.pairs.emplace_back(storage, it == reference_of_storage.end() ? storage : it->second);
  }
  return order;
}

// The storage name a library reference lives under: its SectionKeys pair, exactly or ignoring
// case, else the reference made a storage name.
std::string storage_name_of_reference(const std::string& reference, const SchLibrary& library) {
  if (auto exact = library.section_keys.find(reference); exact != library.section_keys.end()) return exact->second;
  if (auto lower = library.section_keys_by_lower_case.find(core::full_lowercase_system(reference));
      lower != library.section_keys_by_lower_case.end()) {
    return library.section_keys.at(lower->second);
  }
  return sanitize_storage_name(reference);
}

// Takes the header's LibRef list only if it names each symbol storage exactly once; otherwise the
// whole list is dropped for the directory order, so no storage with a Data stream is skipped.
SymbolOrder order_symbols(const RawFields& header, const std::vector<std::string>& symbol_storages,
                          const SchLibrary& library) {
  const std::optional<std::string_view> comp_count = header.get("CompCount");
  if (!comp_count) return directory_order(symbol_storages, library);
  const std::optional<std::int32_t> parsed = parse_trimmed_i32(*comp_count);
  // An unreadable or non-positive CompCount becomes 0, which fails the size comparison below
  // unless there are no storages at all.
  const std::int64_t n = parsed && *parsed > 0 ? *parsed : 0;

  std::unordered_map<std::string, std::size_t> storage_by_lower_name;
  core::reserve_bounded(storage_by_lower_name, symbol_storages.size());
  for (std::size_t i = 0; i < symbol_storages.size(); ++i) {
    storage_by_lower_name.try_emplace(core::full_lowercase_system(symbol_storages[i]), i);
  }
  SymbolOrder order;
  std::vector<bool> matched(symbol_storages.size(), false);
  bool repeated = false;
  for (std::int64_t i = 0; i < n; ++i) {
    std::optional<std::string> reference = text_preferring_utf8(header, fmt::format("LibRef{}", i));
    // The first absent LibRef ends the loop, so a huge CompCount can't run past the fields the
    // header holds.
    if (!reference) return directory_order(symbol_storages, library);
    auto found = storage_by_lower_name.find(core::full_lowercase_system(storage_name_of_reference(*reference, library)));
    if (found == storage_by_lower_name.end()) return directory_order(symbol_storages, library);
    if (matched[found->second]) repeated = true;
    matched[found->second] = true;
    // The storage name is taken as the container spells it, not as the header leads to it, because
    // the Data path is later built from it.
    order.pairs.emplace_back(symbol_storages[found->second], std::move(*reference));
  }
  // Equal counts without a repeat prove that every storage was matched. A CompCount of 2 with 3
  // storages fails on the count; LibRefs that lead to A, A and B with 3 storages fail on the
  // repeat.
  if (static_cast<std::uint64_t>(n) != symbol_storages.size() || repeated) {
    return directory_order(symbol_storages, library);
  }
  order.from_header = true;
  return order;
}

std::string missing_data_reason(std::string_view storage) {
  return container_error(fmt::format("{}/Data", storage), "missing symbol Data stream").structured();
}

// Why the reading passed over a storage whose Data stream it read: the stream holds no record,
// or no text Component record comes first.
std::string passed_over_reason(std::string_view storage, const std::string* data) {
  const std::string path = fmt::format("{}/Data", storage);
  // A null pointer and an empty stream get the same reason; any other content is blamed on its
  // first record.
  if (data == nullptr || data->empty()) return container_error(path, "symbol Data stream holds no record").structured();
  return container_error(path, "symbol Data stream does not begin with a text Component record").structured();
}

// The storages without a Data stream, and the symbols the header lists that no storage holds
// (under the storage name the reference maps to, the reference itself, or as a symbol read under
// that reference): each is a symbol the library has lost, not a storage to pass over in silence.
void note_symbols_without_data(const ContainerStreams& container, const SymbolOrder& order, SchLibrary& library) {
  // accounted holds lower-cased names that are already read or reported. Inserting into it is also
  // the duplicate test, so one storage isn't reported twice. references is filled from
  // library.symbols, so the symbols must have been read before this runs.
  std::unordered_set<std::string> accounted;
  std::unordered_set<std::string> references;
  for (const auto& [storage, reference] : order.pairs) accounted.insert(core::full_lowercase_system(storage));
  for (const SchLibSymbol& symbol : library.symbols) references.insert(symbol.library_reference);
  for (const std::string& storage : container.storages) {
    // Nested storages are no symbols, and a storage that has Data was already handled by the
    // symbol loop.
    if (!is_top_level(storage) || container.streams.entries().contains(storage + "/Data")) continue;
    if (!accounted.insert(core::full_lowercase_system(storage)).second) continue;
    library.unread_symbols.push_back({storage, false, missing_data_reason(storage)});
  }
  const std::optional<std::int32_t> count = parse_trimmed_i32(library.header.get("CompCount").value_or(""));
  // Each listed symbol takes a LibRef field, which bounds what a stored count can ask for.
  const std::uint64_t listed = count && *count > 0 ? std::min<std::uint64_t>(*count, library.header.size()) : 0;
  for (std::uint64_t i = 0; i < listed; ++i) {
    std::optional<std::string> reference = text_preferring_utf8(library.header, fmt::format("LibRef{}", i));
    if (!reference || reference->empty() || references.contains(*reference)) continue;
    if (accounted.contains(core::full_lowercase_system(*reference))) continue;
    const std::string storage = storage_name_of_reference(*reference, library);
    if (!accounted.insert(core::full_lowercase_system(storage)).second) continue;
    // The entry carries the reference, the only name the header gives, while the reason names the
    // storage path where its Data was expected.
    library.unread_symbols.push_back({*reference, false, missing_data_reason(storage)});
  }
}

}  // namespace

std::optional<ImageRecordFacts> image_record_facts(const SchRecord& record) {
  if (record.kind() != SchRecordKind::Image) return std::nullopt;
  const RawFields& fields = record.common().kept_fields;
  ImageRecordFacts facts;
  facts.file_name = unescape_pipe_characters_copy(text_preferring_utf8(fields, "FileName").value_or(""));
  const std::optional<std::int64_t> orientation = parse_trimmed_i64(fields.get("Orientation").value_or(""));
  // Only 0 to 3 are accepted; a missing, unreadable or outside value such as 4 or -1 becomes 0.
  facts.orientation = orientation && *orientation >= 0 && *orientation <= 3 ? static_cast<std::uint32_t>(*orientation) : 0;
  // Only an exact "T" counts as embedded; an absent field or a lower-case "t" doesn't.
  facts.embedded = fields.get("EmbedImage").value_or("") == "T";
  return facts;
}

// Collects the image records of all symbols first, so that the rows are assigned in one call over
// the full list, then attaches the payloads. Images are appended to symbol.images without clearing
// it, so a second call would add them again. The result holds the lower-cased names of the rows in
// use.
std::set<std::string> attach_library_images(std::vector<SchLibSymbol>& symbols, const std::vector<AuxiliaryRow>& rows) {
  // Position of an image record, kept as indexes. sites[k], references[k] and assigned[k] describe
  // the same record, so the lists must grow in step.
  struct Site {
    std::size_t symbol;
    std::size_t record;
  };
  std::vector<Site> sites;
  std::vector<ImageReference> references;
  for (std::size_t s = 0; s < symbols.size(); ++s) {
    const auto& records = symbols[s].records.records();
    for (std::size_t r = 0; r < records.size(); ++r) {
      auto facts = image_record_facts(records[r]);
      if (!facts) continue;
      sites.push_back({s, r});
      references.push_back(ImageReference{facts->orientation, std::move(facts->file_name), nullptr, facts->embedded});
    }
  }
  std::set<std::string> used;
  if (sites.empty()) return used;
  const auto assigned = assign_image_storage_keys(rows, references);
  std::unordered_set<std::string> row_names;
  for (const AuxiliaryRow& row : rows) row_names.insert(core::full_lowercase_system(row.name));
  // One decoded payload per row, shared by every record that uses it.
  std::vector<std::shared_ptr<const EmbeddedImage>> decoded(rows.size());
  for (std::size_t k = 0; k < sites.size(); ++k) {
    // An image record without a row gets no attached image and marks no row name as used.
    if (!assigned[k]) continue;
    // Both the bare file name and the key built with the orientation are tried, and just those
    // that some row bears are marked as used.
    for (std::string name : {core::full_lowercase_system(references[k].file_name),
                             core::full_lowercase_system(image_storage_key(references[k].file_name, references[k].orientation))}) {
      if (row_names.contains(name)) used.insert(std::move(name));
    }
    auto& image = decoded[*assigned[k]];
    // The payload is built on the first use of a row; later records with the same row get the same
    // pointer.
    if (!image) image = make_embedded_image(rows[*assigned[k]].data.share());
    SchLibSymbol& symbol = symbols[sites[k].symbol];
    symbol.images.push_back(AttachedImage{symbol.records.records()[sites[k].record].clone(), image});
  }
  return used;
}

std::expected<SchLibrary, SchError> read_schlib(const core::CompoundFile& file) {
  auto container = read_schlib_streams(file);
  if (!container) return platform::forward_error(container);
  FieldCounters counters;
  SchLibrary library;
  // Taken out of the container at once; its streams and storages stay in place until the symbols
  // have been read.
  library.container_findings = std::move(container->container_findings);

  const std::string* header_stream = container->find_ignoring_case("FileHeader");
  if (header_stream == nullptr) return std::unexpected(container_error("FileHeader", "SchLib is missing FileHeader"));
  const std::vector<RawRecord> header_records = parse_raw_record_stream(*header_stream);
  // The header is read as far as it goes; what a frame cut short leaves out is lost to every
  // symbol the header describes, so it is the library's finding.
  if (const std::optional<FrameFault> fault = first_frame_fault(*header_stream)) {
    library.stream_findings.push_back(
        SchError{SchError::MalformedRecord{"FileHeader", fault->frame_index, fault->byte_offset, fault->reason}}
            .structured());
  }
  count_records(header_records, counters);
  auto header = first_record_fields(header_records, "FileHeader");
  if (!header) return platform::forward_error(header);
  library.header = std::move(*header);
  if (auto number = parse_record_number(library.header.get("RECORD"), "FileHeader", 0); !number) {
    return platform::forward_error(number);
  }
  if (auto checked = check_header_value(library.header, kSchLibHeaderText, "SchLib"); !checked) {
    return platform::forward_error(checked);
  }

  // Must come before order_symbols, which maps each LibRef to a storage through the section keys
  // stored here.
  if (auto keys = read_section_keys(*container, counters, library); !keys) return platform::forward_error(keys);

  std::vector<std::string> symbol_storages;
  for (const std::string& storage : container->storages) {
    // A top-level storage counts as a symbol only if it has a Data stream. The others are left for
    // note_symbols_without_data to report.
    if (is_top_level(storage) && container->streams.entries().contains(storage + "/Data")) {
      symbol_storages.push_back(storage);
    }
  }
  const SymbolOrder order = order_symbols(library.header, symbol_storages, library);

  auto fonts = font_table_from_record(library.header);
  if (!fonts) return platform::forward_error(fonts);
  library.fonts = std::move(*fonts);
  library.font_count_as_read = library.fonts.fonts.size();

  // Every decompression of the read, Storage rows and pin side streams alike, draws on one
  // budget under the document limits.
  SideStreamTally tally;
  tally.blobs = BlobBudget{library.limits.decompressed_blob_bytes, library.limits.total_decompressed_blob_bytes, 0};
  if (const std::string* storage = container->find_ignoring_case("Storage")) {
    auto decoded = decode_auxiliary_stream(*storage, "Icon storage", tally.binary_mode, tally.blobs);
    if (!decoded) return platform::forward_error(decoded);
    FieldCounters::add(counters.records, decoded->rows.size());
    for (const AuxiliaryRow& row : decoded->rows) FieldCounters::add(counters.payload_bytes, row.data.size());
    for (std::string& loss : auxiliary_loss_texts("Storage", decoded->weight, decoded->losses)) {
      library.stream_findings.push_back(std::move(loss));
    }
    // Duplicates are removed before images are attached, since the row indexes assigned there
    // refer to this final list.
    library.storage_rows = dedupe_rows_ignoring_case(std::move(decoded->rows));
  }

  if (auto room = reserve_items(library.symbols, order.pairs.size(), "read_schlib/symbols"); !room) {

    return platform::forward_error(room);

  }
  for (const auto& [storage, reference] : order.pairs) {
    const std::string* data = container->streams.find(storage + "/Data");
    // A frame that does not hold together ends the records the stream gives up, so what is
    // read before it is only part of the symbol.
    const std::optional<FrameFault> fault = data != nullptr ? first_frame_fault(*data) : std::nullopt;
    // The tally is shared by all symbols, so this mark separates the losses of the current symbol
    // from earlier ones: with 2 before and 4 after, entries 2 and 3 belong to this symbol.
    const std::size_t losses_before = tally.losses.size();
    auto symbol = read_symbol(storage, reference, *container, library.fonts, counters, tally);
    if (!symbol) return platform::forward_error(symbol);
    std::optional<std::string> fault_reason;
    // A broken frame in the Data stream takes precedence as the reason; pin losses are named only
    // when the frames are whole.
    if (fault) {
      fault_reason = SchError{SchError::MalformedRecord{storage + "/Data", fault->frame_index, fault->byte_offset,
                                                        fault->reason}}
                         .structured();
    } else if (tally.losses.size() > losses_before) {
      // What a pin side stream of the symbol did not take leaves its pins read in part.
      std::string reason;
      for (std::size_t k = losses_before; k < tally.losses.size(); ++k) {
        if (!reason.empty()) reason += "; ";
        reason += tally.losses[k];
      }
      fault_reason = std::move(reason);
    }
    // An empty result means the storage was passed over, not that the read failed. It is listed as
    // left out, with the frame fault as the reason if there is one.
    if (!*symbol) {
      library.unread_symbols.push_back({storage, false, fault_reason.value_or(passed_over_reason(storage, data))});
      continue;
    }
    // The symbol is both kept and listed, with true marking it as read in part.
    if (fault_reason) library.unread_symbols.push_back({storage, true, std::move(*fault_reason)});
    library.symbols.push_back(std::move(**symbol));
  }
  note_symbols_without_data(*container, order, library);
  if (auto checked = check_additional_streams(library.symbols, *container, counters); !checked) {
    return platform::forward_error(checked);
  }
  library.used_storage_row_names = attach_library_images(library.symbols, library.storage_rows);
  // Without the header's own order the entries aren't compared and the header counts as out of
  // sync.
  library.header_in_sync = order.from_header && check_header_entries(library.header, library.symbols);

  const std::uint64_t header_fields = library.header.size();
  // Only fields outside the header count as extra: 120 counted with 20 in the header leaves 100.
  // The test gives 0 where the unsigned subtraction would wrap.
  library.extra_field_count = counters.fields >= header_fields ? counters.fields - header_fields : 0;
  for (const SchLibSymbol& symbol : library.symbols) {
    library.symbol_names_as_read.emplace_back(symbol.storage_name, symbol.library_reference);
    library.storage_names_as_read.push_back(symbol.storage_name);
  }
  library.document_id = next_document_id();
  // The container gives up its streams and storages here, so every step that reads from it has to
  // stand above.
  library.storages = std::move(container->storages);
  library.streams = std::move(container->streams);
  // A collision of storage names or a symbol without a Component root rejects the whole library,
  // even though each symbol was read on its own.
  if (auto checked = check_library_symbols(library.symbols); !checked) return platform::forward_error(checked);
  for (const SchLibSymbol& symbol : library.symbols) library.record_counts_as_read.push_back(symbol.records.size());
  return library;
}

// Findings for single symbols come first, worded like "symbol R1 left out: ...", followed by those
// of the whole library.
std::vector<std::string> unread_symbol_findings(const SchLibrary& library) {
  std::vector<std::string> findings;
  for (const UnreadSymbol& unread : library.unread_symbols) {
    findings.push_back(
        fmt::format("symbol {} {}: {}", unread.name, unread.read_in_part ? "read in part" : "left out", unread.reason));
  }
  for (std::string& finding : whole_library_findings(library)) findings.push_back(std::move(finding));
  return findings;
}

// Starts from a copy of the container findings, then adds the stream findings and, last, the
// record shortfall, so the library itself stays as it was.
std::vector<std::string> whole_library_findings(const SchLibrary& library) {
  std::vector<std::string> findings = library.container_findings;
  findings.insert(findings.end(), library.stream_findings.begin(), library.stream_findings.end());
  if (auto lost = lost_records_finding(library)) findings.push_back(std::move(*lost));
  return findings;
}

// Compares the header's Weight with the frames present in the kept streams, and reports only a
// shortfall. The streams must already have been moved into the library, or the count would be 0.
std::optional<std::string> lost_records_finding(const SchLibrary& library) {
  // A symbol told as unread already accounts for what its stream lost.
  if (!library.unread_symbols.empty()) return std::nullopt;
  const std::optional<std::int32_t> weight = parse_trimmed_i32(library.header.get("Weight").value_or(""));
  if (!weight || *weight < 1) return std::nullopt;
  // Every frame of every symbol storage's Data stream, whole or not, as the writer counts them.
  std::uint64_t records = 0;
  for (const auto& [path, bytes] : library.streams.entries()) {
    const std::size_t slash = path.find('/');
    // The path is split at its first slash, so "A/Data" is counted and "A/B/Data" isn't.
    if (slash == std::string::npos || path.substr(slash + 1) != "Data") continue;
    for (std::size_t at = 0; at + 4 <= bytes.size(); ++records) {
      // The low 24 bits of the four-byte prefix are the length and the top byte is ignored:
      // 0x01000010 moves at by 4 + 16 = 20. A last frame whose body is cut short still counts
      // once.
      at += 4 + (core::load_le<std::uint32_t>(bytes.data() + at) & 0xFFFFFF);
    }
  }
  // Weight is one more than the number of records: a Weight of 11 stands for 10, so 8 frames give
  // a finding and 10 or more give none.
  const auto counted = static_cast<std::uint64_t>(*weight) - 1;
  if (records >= counted) return std::nullopt;
  return fmt::format("FileHeader Weight={} counts {} records in the symbols' Data streams, which hold {}", *weight,
                     counted, records);
}

// Wraps a failure to open the compound file in a library error, while an error from read_schlib is
// returned unchanged.
std::expected<SchLibrary, SchError> open_schlib(const std::filesystem::path& path) {
  auto file = core::open_compound_file(path);
  if (!file) return std::unexpected(schlib_ole_error("open SchLib", std::nullopt, std::move(file.error())));
  auto library = read_schlib(*file);
  if (!library) return library;
  const std::string name = path.filename().string();
  // file_name is set only if the conversion leaves the name as it was, that is, when it is valid
  // UTF-8. source_path is set in either case, with unreadable bytes replaced.
  if (core::utf8_lossy(name) == name) library->file_name = name;
  library->source_path = core::utf8_lossy(path.string());
  return library;
}

}  // namespace norvex::sch::schlib
