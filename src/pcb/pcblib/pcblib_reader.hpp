#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pcb/models/embedded_model.hpp"
#include "pcb/streams/ole_inventory.hpp"
#include "pcb/pcb_error.hpp"
#include "pcb/records/primitive_frames.hpp"
#include "pcb/records/record_reader.hpp"
#include "pcb/streams/side_sections.hpp"

namespace norvex::pcb::pcblib {

// A footprint library (PcbLib) read leniently from the inventory of its compound file: a
// missing stream reads as absent, a short count as 0, and a list ends quietly at the first
// record that cannot be framed. Every byte field is a view into the inventory's streams, which
// the library shares; footprint Data streams are indexed only on request.

// One footprint of the catalog: the entries of Library/Data in stored order, then the top-level
// storages that have a Data stream but no entry.
struct FootprintData;

struct PcbLibFootprint {
  std::string name;                      // decoded from Windows-1252
  std::optional<std::string> storage;    // the footprint's root storage as stored; absent when not found
  std::optional<std::string> data_path;  // the Data stream's path as stored
  std::string_view catalog_record;       // the entry's record in Library/Data; empty for a storage without entry
  std::string_view name_bytes;
  std::string_view record_tail;  // the bytes of the catalog record after the name
  std::optional<std::string_view> data;
  std::optional<std::string_view> parameters;
  std::optional<std::string_view> primitive_parameters;
  std::optional<std::string_view> wide_strings;
  std::optional<std::string_view> corner_radius_chamfer;
  std::optional<std::string_view> extended_primitive_information_header;
  std::optional<std::string_view> extended_primitive_information_data;
  std::optional<std::string_view> via_structure_manager;
  std::optional<std::string_view> via_structures;

  // Nothing without a Parameters stream; the record or the error of reading it otherwise. Read
  // on first use and kept, error included.
  const std::optional<PcbResult<ParametersRecord>>& parameters_record() const;
  // Nothing when the footprint has no Data (or no path for it); its indexed Data otherwise.
  std::optional<PcbResult<FootprintData>> parse_data() const;

 private:
  mutable std::optional<std::optional<PcbResult<ParametersRecord>>> parameters_record_;
};

// A footprint's Data stream indexed: its name record and the primitive frames after it.
struct FootprintData {
  PrimitiveFrameIndex frames;
  std::string_view name_record;  // the framed bytes of the first record (length and payload)
  std::string_view name_bytes;
  std::string_view header_rest;  // the bytes after the name inside the name record
};

struct PcbLibrary {
  std::vector<PcbLibFootprint> catalog;
  models::LibraryModels embedded_models;
  std::shared_ptr<const OleInventory> inventory;
  std::string_view library_data;             // the whole Library/Data stream
  std::string_view header_record;            // framed bytes of its first record
  std::string_view header_record_payload;
  std::string_view trailing_bytes;           // "library_trailing"
  std::optional<std::string_view> section_keys;
  std::string_view section_keys_trailing;    // "section_keys_trailing"
  std::uint32_t declared_footprint_count = 0;  // "footprint_count"
  // The FileHeader's framing was not that of a library, so nothing past Library/Data was read.
  bool foreign_header = false;

  // How many catalog entries came from Library/Data (the rest are storages without entry).
  std::size_t catalog_entries_read() const;

  // Once computed by single-footprint extraction: whether the model streams can be carried into
  // a one-footprint library. Kept so that splitting a library checks them once, not per footprint.
  mutable std::optional<PcbStatus> model_stream_check;
};

PcbResult<PcbLibrary> parse_pcblib(std::shared_ptr<const OleInventory> inventory);

// The catalog entry of a footprint and the streams of its storage, looked up exactly and then
// ignoring case; every stream field is absent without a storage.
PcbLibFootprint read_footprint_streams(const InventoryCaseIndex& index, std::string_view catalog_record,
                                       std::string_view name_bytes, std::string_view record_tail,
                                       std::optional<std::string> storage);

// The result views `data`, which must outlive it.
PcbResult<FootprintData> parse_pcblib_footprint_data(std::string_view data, std::string_view stream_path);

// Why the footprint's Data stream cannot be read whole, or nothing: it is empty, its name record
// or a primitive record runs past its end, or its records stop before its end. A copy of it would
// carry a footprint that no reader takes whole. Nothing too for a footprint without Data.
std::optional<std::string> footprint_data_fault(const PcbLibFootprint& footprint);

// A name with each of "!", "*", "/", ":" and "\" replaced by "_".
std::string storage_safe_name(std::string_view name);
// The first n characters (Unicode scalar values) of a text.
std::string_view prefix_chars(std::string_view text, std::size_t n);

// The name and the bytes after it of a Pascal text record payload: a length byte, then at most
// that many bytes of the rest.
struct PascalText {
  std::string_view text;
  std::string_view rest;
};
PascalText read_pascal_text(std::string_view payload);

}  // namespace norvex::pcb::pcblib
