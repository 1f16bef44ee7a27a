#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "sch/document_limits.hpp"
#include "sch/fields/font_table.hpp"
#include "sch/raw_fields.hpp"
#include "sch/record/sch_record.hpp"
#include "sch/sch_error.hpp"
#include "sch/storage/auxiliary_stream.hpp"
#include "sch/storage/blob.hpp"

namespace norvex::sch::schdoc {

// The three record tables of a document, numbered as their streams are.
enum class Warehouse : std::uint8_t { FileHeader = 0, Additional = 1, ObjectDefinitions = 2 };
inline constexpr std::array<Warehouse, 3> kWarehouses{Warehouse::FileHeader, Warehouse::Additional,
                                                      Warehouse::ObjectDefinitions};
std::string_view warehouse_stream_name(Warehouse warehouse);

// A stream's bytes as read, held once: the document's stream list, the records cut from the
// stream and a file being written from the document all share them.
using StreamBytes = std::shared_ptr<const std::string>;
// Streams by path, in path order.
using StreamMap = std::map<std::string, StreamBytes>;

// The authoring identity of one record: the document it belongs to and a serial unique there.
struct ObjectHandle {
  std::uint64_t document_id = 0;
  std::uint64_t serial = 0;
  bool operator==(const ObjectHandle&) const = default;
};

struct ObjectHandleHash {
  std::size_t operator()(const ObjectHandle& h) const noexcept {
    return std::hash<std::uint64_t>{}(h.document_id * 0x9E3779B97F4A7C15ULL ^ h.serial);
  }
};

// The owner of a record as the file stores it: a warehouse (named in the file by its stream
// name, warehouse_stream_name) and a position there. Every record of a document has one, so the
// position is 32 bits wide: a warehouse cannot hold more records than that, each of which takes
// hundreds of bytes once read.
struct OwnerRef {
  Warehouse warehouse = Warehouse::FileHeader;
  std::uint32_t index = 0;
  bool operator==(const OwnerRef&) const = default;
};

// One warehouse's records with their handles, owner handles and stored owner references,
// four lists of equal length.
struct WarehouseRecords {
  std::vector<SchRecord> records;
  std::vector<ObjectHandle> handles;
  std::vector<std::optional<ObjectHandle>> owners;
  std::vector<std::optional<OwnerRef>> owner_refs;
};

// The reading totals a document keeps for its users.
struct SourceCounts {
  std::uint64_t framed_records = 0;
  std::uint64_t field_pairs = 0;
  std::uint64_t storage_row_bytes = 0;
  std::uint64_t document_records = 0;
};

// A parsed SchDoc and the authoring state through which it is edited and written back.
struct SchDocument {
  std::string filename = "unknown.SchDoc";
  std::optional<std::string> source_path;
  RawFields header;
  std::array<WarehouseRecords, 3> warehouses;
  std::optional<RawFields> additional_header;
  std::optional<RawFields> object_definitions_header;
  std::array<std::uint64_t, 3> stored_record_counts{};
  bool file_header_weight_irregular = false;
  bool additional_weight_irregular = false;
  bool object_definitions_weight_irregular = false;
  FontTable fonts;
  // The embedded pictures of the Storage stream, and per Image record (FileHeader then
  // Additional) the entry that holds its picture.
  std::vector<AuxiliaryRow> image_storage;
  std::vector<std::optional<std::size_t>> image_storage_index;
  bool storage_irregular = false;
  StreamMap stored_streams;
  std::vector<std::string> storage_paths;
  SourceCounts source_counts;
  std::uint64_t document_id = 0;
  std::uint64_t next_object_serial = 1;
  std::unordered_set<ObjectHandle, ObjectHandleHash> reorder_owners;
  bool rewrite_file_header = false;
  bool rewrite_additional = false;
  bool rewrite_storage = false;
  bool rewrite_object_definitions = false;
  SchDocumentLimits limits;

  WarehouseRecords& in(Warehouse w) { return warehouses[static_cast<std::size_t>(w)]; }
  const WarehouseRecords& in(Warehouse w) const { return warehouses[static_cast<std::size_t>(w)]; }
  // A deep copy: records share their provenance tokens, so handles taken from this document
  // locate the same records in the copy.
  SchDocument clone() const { return *this; }
};

inline constexpr std::string_view kSchDocHeaderText = "Mivron for Windows - Schematic Capture Binary File Version 5.0";

// InvalidValue with operation "author SchDoc": every authoring and extraction refusal.
SchError schdoc_authoring_error(std::string_view field, std::string_view reason);

// The limits as given when every field is within its ceiling, else LimitExceeded naming the
// first field above it.
SchResult<SchDocumentLimits> validate_sch_document_limits(const SchDocumentLimits& limits);


}  // namespace norvex::sch::schdoc
