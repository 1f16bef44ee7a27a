/*
 * Pairs a board's model records with their numbered payload streams and indexes them by identity
 * and pose. index_board_models fills the entries first and then builds both maps from their
 * positions; find tries the pose before the identity alone. A separate list collects the models
 * that footprints place, without duplicates. Payloads are views, so the index must not outlive the
 * board's streams.
 */
#include "pcb/extraction/board_model_index.hpp"

#include <fmt/format.h>

#include <bit>
#include <cmath>
#include <functional>
#include <tuple>

#include "core/case_mapping.hpp"
#include "core/seeded_hash.hpp"
#include "core/unicode_text.hpp"
#include "pcb/models/model_streams.hpp"
#include "pcb/streams/ole_inventory.hpp"
#include "pcb/board/pcbdoc.hpp"
#include "pcb/pcblib/model_combination.hpp"
#include "pcb/records/property_text.hpp"

namespace norvex::pcb::extraction {

namespace {

// Since -0.0 compares equal to 0, it comes back as 0.0; other values, NaN included, pass through.
double zero_sign(double v) { return v == 0 ? 0.0 : v; }

// Stored poses and lookups both go through here, so they round alike. Only dz is rounded, in the
// default mode with ties to even: 2.5 gives 2.
BoardModelIndex::Pose pose_of(const std::string& upper_id, double rotx, double roty, double rotz, double dz) {
  return {upper_id, zero_sign(rotx), zero_sign(roty), zero_sign(rotz), zero_sign(std::nearbyint(dz))};
}

// The record's CHECKSUM (trailing NULs ignored), 0 when absent or unreadable.
std::int32_t record_checksum(const models::ModelRecord& record) {
  if (!record.source || record.source->record_bytes.size() < 4) return 0;
  // The size check keeps substr from throwing; a record of exactly four bytes gives empty text and
  // so 0.
  std::string_view text = std::string_view(record.source->record_bytes).substr(4);
  while (text.ends_with('\0')) text.remove_suffix(1);
  PropertyPairIter iter(text, PropertyTrim::Raw);
  const auto value = find_property_bytes(iter, "CHECKSUM");
  if (!value) return 0;
  const auto checksum = pcblib::parse_model_checksum(*value);
  return checksum ? *checksum : 0;
}

}  // namespace

bool is_zlib_stream(std::string_view payload) {
  if (payload.size() < 2) return false;
  const auto cmf = static_cast<std::uint8_t>(payload[0]);
  const auto flg = static_cast<std::uint8_t>(payload[1]);
  // For example, 78 9C passes: the low four bits are 8, bit 0x20 is clear and 0x789C = 30876 = 31
  // * 996. Just the header is tested, so decompression may still fail.
  return (cmf & 0x0F) == 8 && (flg & 0x20) == 0 && ((cmf << 8) | flg) % 31 == 0;
}

const BoardModelEntry* BoardModelIndex::find(const std::string& upper_id, double rotx, double roty, double rotz,
                                             double dz) const {
  if (const auto at = by_pose.find(pose_of(upper_id, rotx, roty, rotz, dz)); at != by_pose.end()) {
    return &entries[at->second];
  }
  // No entry has this pose, so the first one with the identity stands in.
  if (const auto at = by_id.find(upper_id); at != by_id.end()) return &entries[at->second];
  return nullptr;
}

bool PlacedModel::same_as(const PlacedModel& other) const {
  const auto key = [](const PlacedModel& m) {
    return std::tie(m.record.name, m.record.id, m.record.model_source, m.checksum, m.payload, m.body_id);
  };
  // Bit patterns make a NaN equal to itself and keep 0.0 apart from -0.0, in step with
  // placed_hash.
  const auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
  return key(*this) == key(other) && bits(record.rotx) == bits(other.record.rotx) &&
         bits(record.roty) == bits(other.record.roty) && bits(record.rotz) == bits(other.record.rotz) &&
         bits(record.dz) == bits(other.record.dz);
}

namespace {

// Must not cover a field that same_as ignores, or equal models could hash differently and both be
// kept.
std::size_t placed_hash(const PlacedModel& m) {
  core::WordHasher hasher;
  for (const std::string_view text : {std::string_view(m.record.name), std::string_view(m.record.id),
                                      std::string_view(m.record.model_source), std::string_view(m.payload),
                                      std::string_view(m.body_id)}) {
    hasher.add(core::hash_bytes(text));
  }
  hasher.add(static_cast<std::uint32_t>(m.checksum));
  for (const double v : {m.record.rotx, m.record.roty, m.record.rotz, m.record.dz}) hasher.add(std::bit_cast<std::uint64_t>(v));
  return hasher.finish();
}

}  // namespace

void BoardModelIndex::add_placed(PlacedModel model) {
  const std::size_t hash = placed_hash(model);
  const auto [first, last] = placed_by_hash.equal_range(hash);
  for (auto at = first; at != last; ++at) {
    if (placed[at->second].same_as(model)) return;
  }
  // The size before push_back is the position the model is about to take.
  placed_by_hash.emplace(hash, placed.size());
  placed.push_back(std::move(model));
}

BoardModelIndex index_board_models(const PcbDocument& board) {
  BoardModelIndex index;
  const ModelStreams streams = find_model_streams(board.inventory());
  const bool primary = streams.models.data && !streams.models.data->empty();
  const std::string_view data = primary ? *streams.models.data : streams.models_no_embed.data.value_or("");
  const InventoryCaseIndex case_index = build_inventory_case_index(board.inventory());
  std::size_t offset = 0;
  std::uint64_t taken = 0;
  while (offset < data.size()) {
    auto parsed = models::parse_model_record(data, offset);
    // A length of 0 would leave offset in place and loop forever. Records read before the stop are
    // kept.
    if (!parsed || parsed->second == 0) break;
    offset += parsed->second;
    models::ModelRecord& record = parsed->first;
    if (!primary && !record.embed) continue;
    // The number advances even if the stream is missing or rejected, so later records keep theirs.
    // Records skipped above use none: embedded, not embedded, embedded maps to Models/0 and
    // Models/1.
    const InventoryStream* stream = find_inventory_stream(case_index, fmt::format("Models/{}", taken++));
    if (stream == nullptr) continue;
    // One payload that is not a zlib stream loses its own model only.
    if (!is_zlib_stream(stream->view())) {
      ++index.models_left_out;
      continue;
    }
    // Must be read before the next line moves the record away.
    const std::int32_t checksum = record_checksum(record);
    index.entries.push_back(BoardModelEntry{std::move(record), checksum, stream->view()});
  }
  for (std::size_t i = 0; i < index.entries.size(); ++i) {
    const models::ModelRecord& record = index.entries[i].record;
    const std::string upper = core::full_uppercase_system(record.id);
    // On a repeated identity try_emplace keeps the first entry.
    index.by_id.try_emplace(upper, i);
    // A NaN would break the ordering by_pose relies on; such a record is still found by identity.
    if (std::isfinite(record.rotx) && std::isfinite(record.roty) && std::isfinite(record.rotz) &&
        std::isfinite(record.dz)) {
      index.by_pose.try_emplace(pose_of(upper, record.rotx, record.roty, record.rotz, record.dz), i);
    }
  }
  return index;
}

}  // namespace norvex::pcb::extraction
