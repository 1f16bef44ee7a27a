#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "sch/fields/raw_fields.hpp"
#include "sch/typed_record/sch_record.hpp"
#include "sch/typed_record/written_back_fields.hpp"
#include "sch/sch_error.hpp"
#include "sch/schdoc/schdoc_document.hpp"

namespace norvex::sch::schdoc {

// One object record of a warehouse stream as the reader keeps it.
struct WarehouseEntry {
  enum class Kind : std::uint8_t {
    Record,           // a parsed record
    Placeholder,      // RECORD 0 or a number without a kind: keeps its slot only
    AdditionalSheet,  // RECORD 31 in Additional, not parsed
    IgnoredSheet,     // a Sheet in FileHeader whose IgnoreOnLoad is exactly "T"
    Fields,           // a record taken as its fields alone, not parsed (see UntypedRecordTaker)
  };
  Kind kind = Kind::Placeholder;
  std::optional<SchRecord> record;  // Record and IgnoredSheet
  RawFields fields;                  // Fields
  SchRecordKind fields_kind = SchRecordKind::Header;  // Fields
  // Fields: what the taker read of them, valid until the next record is offered to it.
  const WrittenBackReading* reading = nullptr;
  std::uint64_t index = 0;  // the object record's index in its stream, which findings name
};

// Offered the fields and kind of an object record other than a sheet before the record is
// parsed: a reading of them takes them as they are, and the record is handed on as a Fields
// entry instead of being parsed; null leaves the record to the parser. A taker may take only
// records that it knows the parser accepts, keeping their fields as they are, so that the
// record's owner and place come out as a parsed record's would; the reading's owner index is the
// one the fields store.
using UntypedRecordTaker = std::function<const WrittenBackReading*(const RawFields& fields, SchRecordKind kind)>;

struct WarehouseStream {
  RawFields header;
  std::vector<WarehouseEntry> entries;
  bool weight_present = false;
  std::int32_t weight = 0;
  std::uint64_t records_after_header = 0;
};

// Which object records a reader types as it reads them. Most kinds whose fields write back as
// they were read are held as those fields and typed only when asked for, which spares a reader
// that never asks; a reader that types every pin, parameter and designator of a sheet anyway
// spares holding those first by typing them at once.
enum class TypedAtRead : std::uint8_t { AsAsked, PinsAndParameters };

// Takes one entry of a stream being read; an error stops the reading and is its result.
using WarehouseEntrySink = std::function<SchResult<void>(WarehouseEntry&&)>;

// Cuts and parses one warehouse stream record by record: the header record, then at most Weight
// object records, each entry handed to `take` as soon as it is read (the stream returned holds
// no entries). Adds to the framed-record and field-pair totals. With `untyped`, records of
// FileHeader or Additional that it takes are handed on unparsed.
SchResult<WarehouseStream> scan_warehouse_stream(const StreamBytes& bytes, std::string_view name, SourceCounts& counts,
                                                 const WarehouseEntrySink& take,
                                                 const UntypedRecordTaker* untyped = nullptr,
                                                 TypedAtRead typed = TypedAtRead::AsAsked);

// The same with the entries kept in the stream.
// The records keep a share of `bytes` for their stored form.
SchResult<WarehouseStream> parse_warehouse_stream(const StreamBytes& bytes, std::string_view name, SourceCounts& counts);

// Whether a stream's path names the root stream `name`: no "/" in the path, and the name equal
// ignoring ASCII case.
bool is_root_stream(std::string_view path, std::string_view name);
// The bytes of the first root stream whose path `is_root_stream` of `name`; null when there is
// none.
StreamBytes find_root_stream(const StreamMap& streams, std::string_view name);

// FileHeader, each entry handed to `take`: required, and its HEADER must name the SchDoc format.
SchResult<WarehouseStream> scan_file_header_warehouse(const StreamMap& streams, SourceCounts& counts,
                                                      const WarehouseEntrySink& take,
                                                      const UntypedRecordTaker* untyped = nullptr,
                                                      TypedAtRead typed = TypedAtRead::AsAsked);
// Additional or ObjectDefinitions: an empty stream when absent.
SchResult<WarehouseStream> read_optional_warehouse(const StreamMap& streams, std::string_view name,
                                                   SourceCounts& counts);
// The same with each entry handed to `take`.
SchResult<WarehouseStream> scan_optional_warehouse(const StreamMap& streams, std::string_view name, SourceCounts& counts,
                                                   const WarehouseEntrySink& take,
                                                   const UntypedRecordTaker* untyped = nullptr,
                                                   TypedAtRead typed = TypedAtRead::AsAsked);

// Whether the stream's Weight disagrees with the records that follow its header.
bool weight_irregular(const WarehouseStream& stream);
// The finding of a stream named `name` whose Weight disagrees with the records that follow its
// header, naming the records left unread; none when they agree.
std::optional<std::string> weight_finding(const WarehouseStream& stream, std::string_view name);

}  // namespace norvex::sch::schdoc
