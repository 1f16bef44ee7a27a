#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "sch/kind_fields/font_table.hpp"
#include "sch/pins/pin.hpp"
#include "sch/pins/pin_text_data.hpp"
#include "sch/pins/pin_text_streams.hpp"
#include "sch/storage/auxiliary_stream.hpp"
#include "sch/storage/blob.hpp"
#include "sch/storage/library_stream_map.hpp"

namespace norvex::sch {

// The ten streams in which a library symbol keeps what its pin records cannot hold.
inline constexpr std::array<std::string_view, 10> kPinSideStreamNames{
    "PinFrac",          "PinDesc",           "PinMiscData",         "PinTextData",     "PinWideText",
    "PinSymbolLineWidth", "PinPackageLength", "PinPropagationDelay", "PinFunctionData", "PinVerticalMarginData"};

// Counts of one library read, shared by every auxiliary stream of that library: rows and
// decompressed row bytes read, the decoder's binary-mode flag, and the inflation budget.
struct SideStreamTally {
  std::uint64_t rows = 0;
  std::uint64_t row_bytes = 0;
  bool binary_mode = false;
  BlobBudget blobs;
  // What the side streams read so far did not take, one text each (`auxiliary_loss_texts`).
  std::vector<std::string> losses;

  void add_rows(std::uint64_t count);
  void add_row_bytes(std::uint64_t count);
  void add_losses(std::string_view stream, std::int32_t weight, std::span<const AuxiliaryLoss> found);
};

// One PinFrac row: the fractions added to a pin's location and length.
struct PinFracRow {
  std::optional<std::uint64_t> pin_index;
  std::optional<std::string> stored_bytes;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t length = 0;
  std::optional<std::string> payload;
};

struct PinFracState {
  std::vector<PinFracRow> rows;
  std::string bytes;
};

struct PinTextDataState {
  std::vector<PinTextDataRow> rows;
  std::vector<std::uint64_t> row_sizes;
  std::string bytes;
  std::vector<PinTextDataRow> baseline;
};

// One PinVerticalMarginData row: the combined vertical margins of a pin's two texts.
struct PinVerticalMarginRow {
  std::string payload;
  std::optional<std::string> stored_bytes;
  std::optional<std::int32_t> designator_margin;
  std::optional<std::int32_t> name_margin;
  std::uint64_t pin_index = 0;
};

// The most entries one function list of a pin may claim; its count is a signed short like the
// vertex lists, so a record cannot claim more entries than that.
inline constexpr std::int64_t kMaxPinFunctionCount = 32767;

struct PinFunctionLists {
  std::vector<std::string> selected;
  std::vector<std::string> defined;
  bool operator==(const PinFunctionLists&) const = default;
};

// The value one parameter stream carries for one pin.
using PinParameterValue = std::variant<std::uint64_t, std::int64_t, double, PinFunctionLists>;

struct PinParameterStream {
  std::string bytes;
  std::vector<PinParameterValue> values;  // one per pin, after the stream was folded
};

enum class PinParameterKind : std::uint8_t { SymbolLineWidth = 0, PackageLength = 1, PropagationDelay = 2, FunctionData = 3 };
inline constexpr std::array<std::string_view, 4> kPinParameterStreamNames{"PinSymbolLineWidth", "PinPackageLength",
                                                                         "PinPropagationDelay", "PinFunctionData"};

// The side streams of a symbol as read, kept so that writing can reuse what did not change.
struct PinSideStreams {
  std::optional<PinTextDataState> text_data;
  std::optional<std::vector<PinVerticalMarginRow>> vertical_margin_rows;
  std::optional<PinFracState> frac;
  std::array<std::optional<PinRowStream>, 3> row_streams;
  std::array<std::optional<PinParameterStream>, 4> parameter_streams;
};

// Decodes one side stream with the read's binary-mode flag and budget, counting its rows and
// their decompressed bytes in the tally.
SchResult<AuxiliaryStream> decode_side_stream(std::string_view bytes, std::string_view name, SideStreamTally& tally);

// The pin a row name stands for: its ordinal when it reads as an integer in 0..pin_count.
std::optional<std::size_t> row_pin_index(std::string_view name, std::size_t pin_count);

// Reads a symbol's side streams and folds them into its pins (in place, all or nothing).
SchResult<PinSideStreams> read_pin_side_streams(std::vector<Pin>& pins, const SymbolStreamAccess& streams,
                                                const FontTable& fonts, SideStreamTally& tally);
// Writes, replaces or removes the symbol's ten side streams from its pins.
SchResult<void> write_symbol_pin_streams(const FontTable& fonts, LibraryStreamMap& streams,
                                         std::string_view storage_name, const std::vector<Pin>& pins,
                                         const PinSideStreams& kept);

// True when one of a symbol's stream names is "LibAdditional" in any ASCII case.
bool has_lib_additional_stream(const std::vector<std::string>& stream_names);

// The PinTextData settings a pin's placements stand for, font ids remapped through the table.
SchResult<PinTextDataEntry> derive_pin_text_data_entry(const Pin& pin, const FontTable& fonts);

}  // namespace norvex::sch
