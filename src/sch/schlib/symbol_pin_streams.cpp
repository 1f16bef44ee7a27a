/*
 * Lets the side stream functions, which work on plain lists of pins, run over a symbol's mixed
 * records. Reading moves the pins out, has them processed and moves them back, while writing hands
 * over copies because its records are const.
 */
#include "sch/schlib/symbol_pin_streams.hpp"

namespace norvex::sch {
namespace {

std::vector<Pin> pins_of(const std::vector<SchRecord>& records) {
  std::vector<Pin> pins;
  for (const SchRecord& record : records) {
    if (const Pin* pin = record.get_if<SchRecordVariant::Pin>()) pins.push_back(*pin);
  }
  return pins;
}

}  // namespace

SchResult<PinSideStreams> read_pin_side_streams(std::vector<SchRecord>& records, const SymbolStreamAccess& streams,
                                                const FontTable& fonts, SideStreamTally& tally) {
  // The pins are moved out and back rather than copied: the records are the only owners.
  std::vector<Pin> pins;
  for (SchRecord& record : records) {
    if (Pin* pin = record.get_if<SchRecordVariant::Pin>()) pins.push_back(std::move(*pin));
  }
  auto kept = read_pin_side_streams(pins, streams, fonts, tally);
  // Both loops visit the same Pin records in the same order, so the n-th pin returns to its own
  // record. This happens before the result is looked at, so the pins are back even when reading
  // failed.
  std::size_t next = 0;
  for (SchRecord& record : records) {
    if (Pin* pin = record.get_if<SchRecordVariant::Pin>()) *pin = std::move(pins[next++]);
  }
  return kept;
}

SchResult<void> write_symbol_pin_streams(const FontTable& fonts, LibraryStreamMap& streams,
                                         std::string_view storage_name, const std::vector<SchRecord>& records,
                                         const PinSideStreams& kept) {
  return write_symbol_pin_streams(fonts, streams, storage_name, pins_of(records), kept);
}

}  // namespace norvex::sch
