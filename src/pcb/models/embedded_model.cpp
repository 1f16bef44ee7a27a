/*
 * Reads the model records of a footprint library, finds the model a component body refers to, and
 * writes metadata records for new models. Reading fills a list of entries and two indexes of
 * positions in it, one by ID with placement and one by ID alone; the body lookup tries them in
 * that order. Both sides must build keys alike, with the ID upper-cased, the Z offset rounded and
 * negative zero folded, or equal placements would not meet. Writing checks the model first, then
 * formats its text, and touches the output buffer last.
 */
#include "pcb/models/embedded_model.hpp"

#include <fmt/format.h>

#include <bit>
#include <cmath>
#include <limits>

#include "core/bytes.hpp"
#include "core/unicode_text.hpp"
#include "core/uuid.hpp"
#include "core/windows_1252.hpp"
#include "pcb/models/model_record.hpp"
#include "pcb/records/framing_text.hpp"
#include "pcb/records/property_text.hpp"
#include "pcb/records/property_values.hpp"
#include "pcb/records/text_codec.hpp"
#include "platform/forward_error.hpp"

namespace norvex::pcb::models {

namespace {

// Drops the terminating NULs, which would otherwise become part of the last property's value. The
// result is a view into the entry's payload.
std::string_view metadata_text(const LibraryModelEntry& entry) {
  std::string_view text = entry.metadata.payload;
  while (!text.empty() && text.back() == '\0') text.remove_suffix(1);
  return text;
}

// Gives nullopt for a missing key, for bytes that are not UTF-8 and for text that is not a number.
// Infinity passes through, so a caller that needs finite values must check.
std::optional<double> metadata_number(const LibraryModelEntry& entry, std::string_view key) {
  PropertyPairIter iter(metadata_text(entry), PropertyTrim::TrimAscii);
  const auto value = find_property_bytes(iter, key);
  if (!value) return std::nullopt;
  const std::string_view text = trim_ascii_space(*value);
  // Lossy decoding changes a text just when it holds invalid UTF-8, so a difference means the
  // value must be refused.
  if (core::utf8_lossy(text) != text) return std::nullopt;
  return parse_decimal_float(text);
}

// Keys compare bits, and -0.0 and 0.0 have different bits although they are equal numbers. Both
// are stored as 0.0 here, so a record with ROTX=-0 matches a body that asks for 0.
std::uint64_t placement_bits(double value) { return std::bit_cast<std::uint64_t>(value == 0 ? 0.0 : value); }

// A NaN or infinite value gives no key, which leaves the model reachable by its ID alone.
std::optional<ModelPlacementKey> placement_key(std::string id, double rotx, double roty, double rotz, double dz) {
  if (!std::isfinite(rotx) || !std::isfinite(roty) || !std::isfinite(rotz) || !std::isfinite(dz)) return std::nullopt;
  return ModelPlacementKey{std::move(id), placement_bits(rotx), placement_bits(roty), placement_bits(rotz),
                           placement_bits(dz)};
}

// A source that is absent and one that is empty are both written as "Undefined".
std::string source_text(const EmbeddedModel& model) {
  return model.model_source && !model.model_source->empty() ? *model.model_source : std::string("Undefined");
}

}  // namespace

std::optional<double> metadata_rotx(const LibraryModelEntry& entry) { return metadata_number(entry, "ROTX"); }
std::optional<double> metadata_roty(const LibraryModelEntry& entry) { return metadata_number(entry, "ROTY"); }
std::optional<double> metadata_rotz(const LibraryModelEntry& entry) { return metadata_number(entry, "ROTZ"); }
std::optional<double> metadata_dz(const LibraryModelEntry& entry) { return metadata_number(entry, "DZ"); }

// A missing data stream counts as an empty one and gives no entries and no error. The result holds
// views of stream bytes, so those bytes must outlive it. A record that fails to read ends the
// whole call with its error.
PcbResult<LibraryModels> read_library_models(const OleInventory& inventory) {
  LibraryModels models;
  models.header = inventory.stream_bytes("Library/Models/Header");
  models.data = inventory.stream_bytes("Library/Models/Data").value_or(std::string_view{});
  PcbErrorContext context;
  context.stream = "Library/Models/Data";
  RecordReader reader(std::move(context), models.data);
  // A record starts with a four-byte length, so one to three bytes left at the end are ignored.
  while (reader.remaining() >= 4) {
    // The position is also the number in the payload stream's name. Records without a payload are
    // counted too, so record 3 still pairs with "Library/Models/3" when stream 2 is absent.
    const std::size_t position = models.entries.size();
    reader.context.record_index = position;
    auto metadata = reader.read_subrecord();
    if (!metadata) return platform::forward_error(metadata);
    LibraryModelEntry entry{*metadata, position, inventory.stream_bytes(fmt::format("Library/Models/{}", position))};
    // Added before the checks below, because skipping an entry would shift the ordinals of those
    // after it.
    models.entries.push_back(entry);
    if (!entry.payload_stream) continue;
    PropertyPairIter iter(metadata_text(entry), PropertyTrim::TrimAscii);
    const auto id = find_property_bytes(iter, "ID");
    if (!id || id->empty()) continue;
    std::string key = core::ascii_upper(*id);
    // The first record of an ID stays. The key is copied here because the placement key takes it
    // over below.
    models.id_index.try_emplace(key, position);
    // In the default rounding mode halves go to the even number: 2.5 becomes 2 and 3.5 becomes 4.
    // The body lookup rounds the same way.
    const double dz = std::nearbyint(metadata_dz(entry).value_or(0));
    if (auto placement = placement_key(std::move(key), metadata_rotx(entry).value_or(0),
                                       metadata_roty(entry).value_or(0), metadata_rotz(entry).value_or(0), dz)) {
      models.placement_index.try_emplace(std::move(*placement), position);
    }
  }
  return models;
}

// Returns a pointer into the entries, valid while that vector is neither changed nor destroyed, or
// null when the ID is missing, empty or unknown. Body values are read raw, so a MODELID with a
// leading blank does not match, whereas IDs from the library are trimmed.
const LibraryModelEntry* find_body_model(const LibraryModels& models, std::string_view body_properties) {
  const auto raw = [&](std::string_view key) {
    PropertyPairIter iter(body_properties, PropertyTrim::Raw);
    return find_property_bytes(iter, key);
  };
  const auto model_id = raw("MODELID");
  if (!model_id || model_id->empty()) return nullptr;
  const std::string key = core::ascii_upper(*model_id);
  // A missing or unreadable angle counts as 0, as it does when the index is built.
  const auto angle = [&](std::string_view name) {
    const auto value = raw(name);
    return value ? parse_property_float(*value).value_or(0) : 0.0;
  };
  const auto dz_value = raw("MODEL.3D.DZ");
  const double dz = dz_value ? std::nearbyint(parse_property_coord(*dz_value).value_or(0)) : 0.0;
  // The key is copied, not moved, since the lookup by ID still needs it.
  if (auto placement = placement_key(key, angle("MODEL.3D.ROTX"), angle("MODEL.3D.ROTY"), angle("MODEL.3D.ROTZ"), dz)) {
    const auto found = models.placement_index.find(*placement);
    // The maps and the vector are public members that can get out of step, so a position is
    // checked before it is used.
    if (found != models.placement_index.end() && found->second < models.entries.size()) {
      return &models.entries[found->second];
    }
  }
  // No record has this placement, so the first one with the ID is taken: a body asking for 45
  // degrees still gets a model stored at 0.
  const auto found = models.id_index.find(key);
  if (found != models.id_index.end() && found->second < models.entries.size()) return &models.entries[found->second];
  return nullptr;
}

PcbError embedded_model_authoring_error(std::string_view message) {
  PcbErrorContext context;
  context.operation = "author source-free embedded PCB model";
  context.stream = "Library/Models/Data";
  return make_pcb_error(PcbErrorKind::InvalidValue, std::move(context), message);
}

PcbError model_z_offset_error(PcbErrorContext context) {
  return make_pcb_error(PcbErrorKind::InvalidValue, std::move(context),
                        "combined model Z offset exceeds signed native storage");
}

// The order of the checks decides which message a model with several faults gets. The ID comes
// first because the length check at the end formats the text with its canonical form.
PcbResult<std::string> validate_embedded_model(const EmbeddedModel& model) {
  const auto fail = [](std::string_view message) { return std::unexpected(embedded_model_authoring_error(message)); };
  const auto uuid = core::parse_uuid(model.id);
  if (!uuid) return fail("embedded model ID is not a UUID");
  std::string canonical = "{" + core::format_uuid_hyphenated(*uuid, true) + "}";
  // Tested as the trimmed and encoded bytes that will be written, so a name of blanks is empty
  // here.
  const std::string name = core::encode_windows_1252(trim_code_page_text(model.name));
  if (name.empty() || !framing_safe_text(name)) {
    return fail("embedded model name must be nonempty text with no pipe or control character");
  }
  const std::string source = source_text(model);
  if (!framing_safe_text(source) || !fits_code_page(source)) {
    return fail("embedded model source must be nonempty framing-safe text in the PCB code page");
  }
  if (model.compressed_payload.empty()) return fail("embedded model compressed payload must not be empty");
  // The stored length includes a NUL, so the text may have at most 2^32 - 2 bytes.
  if (format_embedded_model_properties(model, canonical).size() >= std::numeric_limits<std::uint32_t>::max()) {
    return fail("embedded model metadata length does not fit u32");
  }
  return canonical;
}

// Checks nothing itself and expects a validated model. NAME comes last and is trimmed and encoded
// on its own.
std::string format_embedded_model_properties(const EmbeddedModel& model, std::string_view canonical_id) {
  std::string text = core::encode_windows_1252(
      fmt::format("EMBED=TRUE|MODELSOURCE={}|ID={}|ROTX={}|ROTY={}|ROTZ={}|DZ={}|CHECKSUM={}|NAME=", source_text(model),
                  canonical_id, format_model_rotation(model.rotx), format_model_rotation(model.roty),
                  format_model_rotation(model.rotz), model.dz, model.checksum));
  text += core::encode_windows_1252(trim_code_page_text(model.name));
  return text;
}

// The buffer is not touched until the checks have passed, so a refused model leaves it as it was.
PcbStatus write_embedded_model_record(const EmbeddedModel& model, std::string& buffer) {
  auto canonical = validate_embedded_model(model);
  if (!canonical) return platform::forward_error(canonical);
  const std::string text = format_embedded_model_properties(model, *canonical);
  if (text.size() > std::numeric_limits<std::uint32_t>::max() - 1u) {
    return std::unexpected(embedded_model_authoring_error("embedded model metadata length does not fit u32"));
  }
  // The length counts the NUL but not itself: a text of 10 bytes stores 11 and adds 15 bytes to
  // the buffer.
  core::append_le<std::uint32_t>(buffer, static_cast<std::uint32_t>(text.size() + 1));
  buffer += text;
  buffer.push_back('\0');
  return {};
}

}  // namespace norvex::pcb::models
