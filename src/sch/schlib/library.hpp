#pragma once

// The values every operation of the library container works on: one opened or newly made
// library and its symbols, with the stream map that keeps every stream of the file as read.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/checked_arithmetic.hpp"
#include "sch/document_limits.hpp"
#include "sch/kind_fields/font_table.hpp"
#include "sch/pins/pin_side_streams.hpp"
#include "sch/fields/raw_fields.hpp"
#include "sch/typed_record/record_collection.hpp"
#include "sch/record/record_common.hpp"
#include "sch/storage/auxiliary_stream.hpp"
#include "sch/storage/image_payload.hpp"
#include "sch/storage/library_stream_map.hpp"

namespace norvex::sch::schlib {

// One Image record of a symbol with the payload of its Storage row. The record copy shares
// the collection token of the record it was taken from, which is how the writer finds it.
struct AttachedImage {
  SchRecord record;
  std::shared_ptr<const EmbeddedImage> image;
};

struct SchLibSymbol {
  std::string storage_name;
  std::string storage_name_as_read;
  std::string library_reference;
  std::string description;
  RecordCollection records{false, true};
  std::string data_as_read;
  std::vector<std::uint64_t> owner_indices;
  std::vector<AttachedImage> images;
  PinSideStreams pin_side_streams;
  std::optional<std::string> header_reference;
  CollectionToken factory_wrapper_token;
  std::int32_t part_count = 0;
};

// A symbol of the file that could not be read whole: passed over by the reading (the library
// lists or stores it, but `symbols` does not hold it), or read in part (`symbols` holds what
// its Data stream gave up to the fault, under the same storage name).
struct UnreadSymbol {
  std::string name;  // its storage name, or the header's reference when no storage is left
  bool read_in_part = false;
  std::string reason;  // the structured form of the error that tells what is wrong
};

struct SchLibrary {
  std::string file_name;
  RawFields header;
  FontTable fonts;
  std::vector<SchLibSymbol> symbols;
  std::vector<std::string> storages;
  std::vector<std::uint64_t> record_counts_as_read;
  std::vector<std::pair<std::string, std::string>> symbol_names_as_read;
  std::vector<std::string> storage_names_as_read;
  std::vector<AuxiliaryRow> storage_rows;
  std::optional<std::string> source_path;
  std::map<std::string, std::string> section_keys;
  std::map<std::string, std::string> section_keys_by_lower_case;
  std::set<std::string> used_storage_row_names;
  std::uint64_t document_id = 0;
  std::uint64_t font_count_as_read = 0;
  LibraryStreamMap streams;
  std::uint64_t extra_field_count = 0;
  SchDocumentLimits limits;
  bool header_in_sync = true;
  bool symbols_changed = false;
  // In file order: the symbols passed over, then those the header lists and the file lacks.
  std::vector<UnreadSymbol> unread_symbols;
  // What the file holds that no listing of its streams and storages gave, so that no symbol or
  // stream read from it stands for all of it.
  std::vector<std::string> container_findings;
  // What the reading of the library's own streams did not take: a FileHeader frame cut short
  // (the fields after it, the symbols' descriptions among them), then the Storage stream's
  // losses (`auxiliary_loss_texts`), pictures the symbols show that are not read whole.
  std::vector<std::string> stream_findings;
};

// What one read has counted so far; every addition stops at the largest value.
struct FieldCounters {
  std::uint64_t records = 0;
  std::uint64_t fields = 0;
  std::uint64_t payload_bytes = 0;
  bool binary_mode = false;

  static void add(std::uint64_t& counter, std::uint64_t n) { core::add_saturating(counter, n); }
};

}  // namespace norvex::sch::schlib
