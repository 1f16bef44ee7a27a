#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sch/storage/blob.hpp"
#include "sch/storage/stream_errors.hpp"

namespace norvex::sch {

// The decompressed body of a row: immutable bytes that copies of the row, and the records that
// show them, share instead of copying.
class RowData {
 public:
  RowData() = default;
  RowData(std::string bytes) : bytes_(std::make_shared<const std::string>(std::move(bytes))) {}
  RowData(const char* bytes) : RowData(std::string(bytes)) {}
  explicit RowData(std::shared_ptr<const std::string> bytes) : bytes_(std::move(bytes)) {}
  RowData& operator=(std::string bytes) { return *this = RowData(std::move(bytes)); }

  const std::string& str() const { return bytes_ ? *bytes_ : empty_bytes(); }
  operator const std::string&() const { return str(); }
  operator std::string_view() const { return str(); }
  // The bytes as shared by every copy of this row; never null.
  std::shared_ptr<const std::string> share() const {
    return bytes_ ? bytes_ : std::make_shared<const std::string>();
  }

  std::size_t size() const { return str().size(); }
  bool empty() const { return str().empty(); }
  const char* data() const { return str().data(); }
  std::string substr(std::size_t position, std::size_t count = std::string::npos) const {
    return str().substr(position, count);
  }
  char operator[](std::size_t position) const { return str()[position]; }

  friend bool operator==(const RowData& a, const RowData& b) { return a.str() == b.str(); }
  friend bool operator==(const RowData& a, std::string_view b) { return a.str() == b; }
  friend bool operator==(const RowData& a, const std::string& b) { return a.str() == b; }
  friend bool operator==(const RowData& a, const char* b) { return a.str() == b; }

 private:
  static const std::string& empty_bytes() {
    static const std::string empty;
    return empty;
  }
  std::shared_ptr<const std::string> bytes_;
};

// One row of an auxiliary stream: its name, its decompressed body and, for a row read from a
// stream, the compressed bytes as stored (so an unchanged row is written with them again).
struct AuxiliaryRow {
  std::string name;
  RowData data;
  std::optional<std::string> stored_bytes;
};

// What was irregular about a stream without stopping its read, in order of discovery.
enum class AuxiliaryFinding : std::uint8_t {
  HeaderNotPlainText,
  HeaderKeyMissing,
  HeaderNameMismatch,
  WeightMissing,
  WeightNotInteger,
  WeightNegative,
  DuplicateHeaderKey,
  UnexpectedHeaderKey,
  TrailingData,
};

struct AuxiliaryHeader {
  std::vector<AuxiliaryFinding> findings;
  std::size_t consumed = 0;
  std::int32_t weight = 0;
  bool header_terminated = false;
  // The header record is not whole: the stream ends inside it (or before its frame word ends).
  bool runs_past_end = false;
  // The bytes a whole text header holds after the 0 byte that ends its text, when that is not
  // its last byte: a length that took in what follows it.
  std::uint64_t past_text = 0;
};

// What a read of a stream did not take of its bytes, or of the rows its header counts. The
// reading goes on past each; the readers that show or rewrite the rows tell them.
enum class AuxiliaryLossKind : std::uint8_t {
  HeaderCut,     // the stream ends inside its header record: no row is read
  HeaderPastText,  // a text header holds bytes after the 0 byte that ends its text
  FrameCut,      // fewer than 4 bytes are left where a record's frame starts
  NotARow,       // a record of another mode or marker, passed over
  RowCut,        // a row's record runs past the stream's end: its body is not read
  RowSurplus,    // bytes framed with a row after its compressed body
  RowsMissing,   // the stream ends before the rows its header counts
  TrailingBytes, // bytes after the last row the header counts
};
struct AuxiliaryLoss {
  AuxiliaryLossKind kind = AuxiliaryLossKind::TrailingBytes;
  std::uint64_t record = 0;  // the row slot, from 0
  std::uint64_t offset = 0;  // where it starts in the stream
  std::uint64_t count = 0;   // the bytes not read; for RowsMissing, the rows the stream holds
  std::string row_name;      // a cut row's name, when the name itself is whole
};

struct AuxiliaryStream {
  std::vector<AuxiliaryRow> rows;
  std::string trailing_bytes;
  std::vector<AuxiliaryFinding> findings;
  std::int32_t weight = 0;
  bool header_terminated = false;
  std::vector<AuxiliaryLoss> losses;  // in stream order
};

// One text per loss, each starting "{label} stream: ", in the order given:
// "its header record runs past the stream's end, no row read",
// "its header record holds {n} bytes after the 0 byte that ends its text, not read as rows",
// "{n} bytes at byte {p} are too few for a record's frame, not read",
// "record {i} at byte {p} is not a row, its {n} bytes not read",
// "row {i} \"{name}\" at byte {p} runs past the stream's end, its body not read",
// "row {i} at byte {p} frames {n} bytes after its body, not read",
// "Weight={w} but {n} rows follow", "Weight={w} but {n} bytes follow its last row, not read".
std::vector<std::string> auxiliary_loss_texts(std::string_view label, std::int32_t weight,
                                              std::span<const AuxiliaryLoss> losses);

// The payload length of one binary row frame: the marker, the name length byte, the name, the
// 4-byte compressed size and the compressed bytes. It must fit the 24 bits of a frame.
inline std::uint64_t binary_row_length(std::size_t name_bytes, std::size_t compressed_bytes) {
  return std::uint64_t{name_bytes} + compressed_bytes + 6;
}
// Appends one binary row frame (mode byte 1); the caller has checked its length.
void append_binary_row(std::string& out, std::string_view name, std::string_view compressed);

// The header record and the framed rows, rows compressed afresh unless their stored bytes
// still decompress to their data.
SchResult<std::string> encode_auxiliary_stream(std::string_view header_name,
                                                             std::span<const AuxiliaryRow> rows);

// What a decoded row holds of its body: the inflated bytes with the compressed bytes as stored,
// or, for a reader that shows only which rows there are, nothing (the body is not inflated, so
// neither its content nor its size is known and the budget is not drawn on).
enum class RowBodies : std::uint8_t { Inflated, Skipped };

// `binary_mode` belongs to the caller and carries over from stream to stream; the budget
// bounds what the row bodies may inflate to.
SchResult<AuxiliaryHeader> read_auxiliary_header(std::string_view bytes,
                                                 std::string_view expected_name,
                                                 bool& binary_mode);
SchResult<AuxiliaryStream> decode_auxiliary_stream(std::string_view bytes,
                                                   std::string_view expected_name,
                                                   bool& binary_mode, BlobBudget& budget,
                                                   RowBodies bodies = RowBodies::Inflated);

// A row as the row loop found it. `byte_name` is set for the one-byte binary name form that
// PinFrac streams may hold (the name byte is the pin ordinal itself, not a digit).
struct FramedAuxiliaryRow {
  AuxiliaryRow row;
  std::optional<std::uint8_t> byte_name;
};

struct FramedAuxiliaryRows {
  std::vector<FramedAuxiliaryRow> rows;
  std::size_t end = 0;  // where the last slot the header counts ends
  std::vector<AuxiliaryLoss> losses;  // the header's and the rows' losses, trailing bytes included
};

// The row loop after the header, with the one-byte name form accepted when asked.
SchResult<FramedAuxiliaryRows> decode_auxiliary_rows(std::string_view bytes, const AuxiliaryHeader& header,
                                                     std::string_view stream_name, bool& binary_mode,
                                                     BlobBudget& budget, bool byte_name_form,
                                                     RowBodies bodies = RowBodies::Inflated);

}  // namespace norvex::sch
