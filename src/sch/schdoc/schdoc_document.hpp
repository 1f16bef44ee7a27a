#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/checked_reserve.hpp"
#include "core/indexed_iterator.hpp"
#include "sch/document_limits.hpp"
#include "sch/schdoc/object_handle.hpp"
#include "sch/kind_fields/font_table.hpp"
#include "sch/fields/raw_fields.hpp"
#include "sch/typed_record/sch_record.hpp"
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

// The owner of a record as the file stores it: a warehouse (named in the file by its stream
// name, warehouse_stream_name) and a position there. Every record of a document has one, so the
// position is 32 bits wide: a warehouse cannot hold more records than that, each of which takes
// hundreds of bytes once read.
struct OwnerRef {
  Warehouse warehouse = Warehouse::FileHeader;
  std::uint32_t index = 0;
  bool operator==(const OwnerRef&) const = default;
};

// An owner reference or none, in five bytes: a document keeps one per record.
class OptionalOwnerRef {
 public:
  OptionalOwnerRef() = default;
  OptionalOwnerRef(std::nullopt_t) {}
  OptionalOwnerRef(const OwnerRef& ref) { assign(ref); }
  OptionalOwnerRef(const std::optional<OwnerRef>& ref) {
    if (ref) assign(*ref);
  }
  bool has_value() const { return tag_ != 0; }
  explicit operator bool() const { return has_value(); }
  // The reference; only with a value.
  OwnerRef operator*() const {
    std::uint32_t index = 0;
    std::memcpy(&index, index_.data(), sizeof index);
    return OwnerRef{static_cast<Warehouse>(tag_ - 1), index};
  }
  struct Arrow {
    OwnerRef ref;
    const OwnerRef* operator->() const { return &ref; }
  };
  Arrow operator->() const { return Arrow{**this}; }
  operator std::optional<OwnerRef>() const { return has_value() ? std::optional<OwnerRef>(**this) : std::nullopt; }
  friend bool operator==(const OptionalOwnerRef& a, const OptionalOwnerRef& b) {
    return a.tag_ == b.tag_ && (a.tag_ == 0 || a.index_ == b.index_);
  }

 private:
  void assign(const OwnerRef& ref) {
    std::memcpy(index_.data(), &ref.index, sizeof ref.index);
    tag_ = static_cast<std::uint8_t>(static_cast<std::uint8_t>(ref.warehouse) + 1);
  }
  // The index's bytes, kept unaligned so that the reference takes no padding.
  std::array<std::uint8_t, 4> index_{};
  // 0 for none, else the warehouse's number plus one.
  std::uint8_t tag_ = 0;
};

// The handles of one warehouse's records, read by value. Every handle of a document carries the
// document's id, so the list keeps the id once. A document just read numbers its records one
// after another, so while the serials run on by one the list keeps only the first and the count;
// a serial out of that run spells every serial out.
class HandleList {
 public:
  using value_type = ObjectHandle;
  using const_iterator = core::IndexedIterator<HandleList>;
  using iterator = const_iterator;

  std::size_t size() const { return spelled_out_ ? serials_.size() : run_length_; }
  bool empty() const { return size() == 0; }
  // Const, so that assigning to an element, which would change nothing, does not compile.
  const ObjectHandle operator[](std::size_t i) const {
    return ObjectHandle{document_id_, spelled_out_ ? serials_[i] : first_serial_ + i};
  }
  const ObjectHandle at(std::size_t i) const;
  // The id every handle of the list carries.
  std::uint64_t document_id() const { return document_id_; }
  // The first serial while the serials run on by one from it (handle i has the first serial
  // plus i); none once they are spelled out.
  std::optional<std::uint64_t> run_start() const {
    return spelled_out_ ? std::nullopt : std::optional<std::uint64_t>(first_serial_);
  }
  const_iterator begin() const { return const_iterator(this, 0); }
  const_iterator end() const { return const_iterator(this, size()); }
  // Empties the list for the handles of the document `document_id`.
  void reset(std::uint64_t document_id) {
    *this = HandleList();
    document_id_ = document_id;
  }
  // Room for `n` spelled-out serials; a run needs none.
  void reserve(std::size_t n) {
    if (spelled_out_) core::reserve_bounded(serials_, n);
  }
  // Shortens the list, or lengthens it with serial 0, which no record has.
  void resize(std::size_t n);
  // A handle of another document than the list's earlier handles breaks an invariant.
  void push_back(const ObjectHandle& handle);
  friend bool operator==(const HandleList& a, const HandleList& b);

 private:
  void spell_out();

  std::uint64_t document_id_ = 0;
  std::uint64_t first_serial_ = 0;
  std::size_t run_length_ = 0;
  bool spelled_out_ = false;
  std::vector<std::uint64_t> serials_;
};

// The owner handles of one warehouse's records (none for a record without an owner), read by
// value and kept as the handles are: the document's id once and a serial per record, 0 for none
// (serials count from 1).
class OwnerList {
 public:
  using value_type = std::optional<ObjectHandle>;
  std::size_t size() const { return serials_.size(); }
  bool empty() const { return serials_.empty(); }
  // Const, so that assigning to an element, which would change nothing, does not compile; `set`
  // changes one.
  const std::optional<ObjectHandle> operator[](std::size_t i) const { return owner_of(serials_[i]); }
  const std::optional<ObjectHandle> at(std::size_t i) const { return owner_of(serials_.at(i)); }
  void reset(std::uint64_t document_id) {
    document_id_ = document_id;
    serials_.clear();
  }
  void reserve(std::size_t n) { serials_.reserve(n); }
  // An owner of another document than the list's other owners, or with serial 0, breaks an
  // invariant.
  void push_back(const std::optional<ObjectHandle>& owner);
  void set(std::size_t i, const std::optional<ObjectHandle>& owner);

  using const_iterator = core::IndexedIterator<OwnerList>;
  using iterator = const_iterator;
  const_iterator begin() const { return const_iterator(this, 0); }
  const_iterator end() const { return const_iterator(this, serials_.size()); }

 private:
  std::optional<ObjectHandle> owner_of(std::uint64_t serial) const {
    return serial == 0 ? std::nullopt : std::optional<ObjectHandle>(ObjectHandle{document_id_, serial});
  }
  std::uint64_t serial_of(const std::optional<ObjectHandle>& owner);

  std::uint64_t document_id_ = 0;
  std::vector<std::uint64_t> serials_;
};

// One warehouse's records with their handles, owner handles and stored owner references,
// four lists of equal length.
struct WarehouseRecords {
  std::vector<SchRecord> records;
  HandleList handles;
  OwnerList owners;
  std::vector<OptionalOwnerRef> owner_refs;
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
  // What the reader found that it was told to leave unread or to read past, one text per
  // stream: a Weight that disagrees with the records that follow, bytes after the last picture.
  // Empty for a document read whole.
  std::vector<std::string> reading_findings;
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
