/*
 * Builds the bytes of a footprint library by laying extracted content over a freshly parsed blank
 * one. The public function opens the blank, derives storage names and encoded catalog names from
 * one ordered name list, and gathers each output stream in a single StreamTable that is serialized
 * against the blank's inventory. Position is what ties the parts together: footprint i, storage i
 * and catalog record i belong to the same footprint, so no step may reorder them. A step that
 * fails returns its error at once, so the caller gets a whole library or none.
 */
#include "pcb/extraction/library_assembly.hpp"

#include <fmt/format.h>

#include <limits>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "core/bytes.hpp"
#include "core/compound_file_reader.hpp"
#include "core/unicode_text.hpp"
#include "pcb/extraction/document_iterators.hpp"
#include "pcb/extraction/board_model_index.hpp"
#include "pcb/extraction/extracted_footprint.hpp"
#include "pcb/geometry/footprint_geometry.hpp"
#include "pcb/streams/ole_inventory.hpp"
#include "pcb/pcblib/footprint_extraction.hpp"
#include "pcb/pcblib/library_streams.hpp"
#include "pcb/pcblib/library_writer.hpp"
#include "pcb/pcblib/pcblib_reader.hpp"
#include "pcb/pcblib/storage_names.hpp"
#include "pcb/records/text_codec.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::pcb::extraction {

namespace {

constexpr std::string_view kOperation = "extract source footprint library";
using core::kU32Max;
// Storage names hold at most 31 characters; longer footprint names are listed in SectionKeys.
constexpr std::size_t kLongNameChars = 30;

// The blank library every extracted library starts from, with the inventory it views.
struct BlankLibrary {
  std::shared_ptr<const OleInventory> inventory;
  pcblib::PcbLibrary library;
};

PcbResult<BlankLibrary> open_blank_library() {
  auto bytes = pcblib::author_blank_pcblib();
  if (!bytes) return platform::forward_error(bytes);
  auto file = core::parse_compound_file(std::move(*bytes));
  if (!file) {
    // The compound-file reader has its own error type, so its message is rewrapped as an Ole error
    // naming this operation; the other steps fail with errors that can be forwarded as they are.
    PcbErrorContext context;
    context.operation = std::string(kOperation);
    return std::unexpected(make_pcb_error(PcbErrorKind::Ole, std::move(context), file.error().message()));
  }
  auto captured = capture_ole_inventory(*file);
  if (!captured) return platform::forward_error(captured);
  auto inventory = std::make_shared<const OleInventory>(std::move(*captured));
  auto library = pcblib::parse_pcblib(inventory);
  if (!library) return platform::forward_error(library);
  // Moving the shared_ptr hands over ownership without moving the inventory itself, so what the
  // library views in it stays at the same address.
  return BlankLibrary{std::move(inventory), std::move(*library)};
}

// The blank library's Library/Data up to the end of its header record, which the new catalog
// follows.
PcbResult<std::string_view> catalog_header_block(std::string_view data) {
  // The u32 length does not count its own four bytes: a length of 10 makes a block of 14. The sum
  // is taken in 64 bits so that a length near the u32 maximum cannot wrap and pass the size check.
  const auto length = core::read_le<std::uint32_t>(data, 0);
  const std::uint64_t block = length ? std::uint64_t{*length} + 4 : 4;
  if (!length || block > data.size()) {
    return std::unexpected(footprint_extraction_error("catalog_header", "default header is truncated"));
  }
  return data.substr(0, static_cast<std::size_t>(block));
}

// One row of the component table: the footprint's name, pad count, height (in mils without
// the unit) and description.
PcbResult<std::string> component_table_row(const ExtractedFootprint& footprint) {
  // Only a trailing "mil" is dropped: "120mil" becomes "120", while "3.0mm" keeps its unit.
  std::string_view height = footprint.height;
  if (height.ends_with("mil")) height.remove_suffix(3);
  const PropertyPairs pairs = {{"Name", footprint.name},
                               {"Pad Count", fmt::format("{}", footprint.pad_count)},
                               {"Height", std::string(height)},
                               {"Description", footprint.description + "\r\n"}};
  // With false the text begins at "Name=" without a leading separator. The NUL is added before
  // framing, so the row's length counts it.
  std::string text = encode_property_text(pairs, std::nullopt, false);
  text.push_back('\0');
  return frame_u32_block(text, "component_toc");
}

// Data holds the records back to back, and stream Library/Models/i holds the payload of record i,
// so both loops must walk the models in the same order.
PcbStatus add_model_streams(StreamTable& table, std::span<const PlacedModel> models) {
  if (models.size() > kU32Max) return std::unexpected(footprint_extraction_error("models_count", "output count exceeds u32"));
  std::string header;
  core::append_le<std::uint32_t>(header, static_cast<std::uint32_t>(models.size()));
  std::string records;
  for (const PlacedModel& model : models) {
    models::ModelRecord record = model.record;
    auto written = models::author_model_record(record);
    if (!written) return platform::forward_error(written);
    records += *written;
  }
  table.push_back({"Library/Models/Header", std::move(header)});
  table.push_back({"Library/Models/Data", std::move(records)});
  for (std::size_t i = 0; i < models.size(); ++i) {
    table.push_back({fmt::format("Library/Models/{}", i), std::string(models[i].payload)});
  }
  return {};
}

}  // namespace

PcbResult<std::string> assemble_extracted_library(std::span<const ExtractedFootprint> footprints,
                                                  std::span<const PlacedModel> models) {
  auto blank = open_blank_library();
  if (!blank) return platform::forward_error(blank);

  std::vector<std::string> names;
  // Reserving first turns a failed allocation of the list into an error result, and the push_back
  // calls below then fit without growing it.
  if (!platform::try_reserve(names, footprints.size())) {
    return std::unexpected(footprint_extraction_error("catalog_names", "could not reserve footprint names"));
  }
  for (const ExtractedFootprint& footprint : footprints) names.push_back(footprint.name);
  auto storages = pcblib::sanitize_footprint_storage_name(names);
  if (!storages) return platform::forward_error(storages);

  // These are views into the strings of names, which must stay unchanged until the iterator is
  // done.
  std::vector<std::string_view> name_views(names.begin(), names.end());
  std::optional<PcbError> name_error;
  CatalogNameIter name_iter{name_views, &name_error, 0};
  std::vector<std::string> catalog_names;
  if (!platform::try_reserve(catalog_names, names.size())) {
    return std::unexpected(footprint_extraction_error("catalog_names", "could not reserve catalog names"));
  }
  while (auto encoded = next_encoded_catalog_name(name_iter)) catalog_names.push_back(std::move(*encoded));
  // The loop above stops both after the last name and at a name that cannot be encoded; name_error
  // is what tells the two apart. Without this check a failing name would silently cut the catalog
  // short.
  if (name_error) return std::unexpected(std::move(*name_error));

  // The header is a view of the blank library's data, so blank has to stay alive until the catalog
  // is written.
  auto header = catalog_header_block(blank->library.library_data);
  if (!header) return platform::forward_error(header);
  const std::vector<std::string_view> records(catalog_names.begin(), catalog_names.end());
  auto catalog = pcblib::write_extracted_catalog(*header, records, footprints.size(), {});
  if (!catalog) return platform::forward_error(catalog);

  std::string table_rows;
  for (const ExtractedFootprint& footprint : footprints) {
    auto row = component_table_row(footprint);
    if (!row) return platform::forward_error(row);
    table_rows += *row;
  }

  StreamTable table = pcblib::write_pcblib_library_streams(std::move(*catalog), std::move(table_rows));
  if (auto added = add_model_streams(table, models); !added) return platform::forward_error(added);
  // Runs after the new catalog, component table and model streams are in the table, so the blank's
  // streams are carried into a table that already holds their replacements.
  pcblib::carry_library_streams(table, *blank->inventory);

  std::vector<std::pair<std::string, std::string>> section_keys;
  for (std::size_t i = 0; i < footprints.size() && i < storages->size(); ++i) {
    auto streams = write_extracted_footprint_streams(footprints[i], (*storages)[i]);
    if (!streams) return platform::forward_error(streams);
    for (auto& [path, bytes] : *streams) table.push_back({std::move(path), std::move(bytes)});
    // Length is counted in Unicode scalars, not bytes: 20 two-byte letters are 40 bytes but stay
    // unlisted. A name of 30 scalars is left out and one of 31 is listed.
    if (core::scalar_count(footprints[i].name) > kLongNameChars) {
      section_keys.emplace_back(footprints[i].name, (*storages)[i]);
    }
  }
  // When no name is long the stream is not written here at all, rather than written with a count
  // of zero.
  if (!section_keys.empty()) {
    auto keys = pcblib::write_section_keys(section_keys);
    if (!keys) return platform::forward_error(keys);
    table.push_back({"SectionKeys", std::move(*keys)});
  }
  return serialize_stream_table(*blank->inventory, table, kOperation);
}

}  // namespace norvex::pcb::extraction
