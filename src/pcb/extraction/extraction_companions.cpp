/*
 * Gathers the board records that belong to single primitives and prepares two pieces of their
 * footprint form. read_extraction_companions runs read_companion_stream over SharedUnion and
 * CustomMaskShapes, then walks the extended information section, filing each usable record under
 * the kind and index it names. The results are views and pointers into the board, so the board
 * must outlive them. Malformed stream data shortens the result and raises a shared count, while a
 * failed allocation of hidden frames fails the whole read.
 */
#include "pcb/extraction/extraction_companions.hpp"

#include <cmath>
#include <limits>

#include "core/bytes.hpp"
#include "platform/fallible_alloc.hpp"
#include "pcb/records/authoring_text.hpp"
#include "pcb/geometry/footprint_geometry.hpp"
#include "pcb/extraction/record_properties.hpp"
#include "pcb/board/pcbdoc.hpp"
#include "pcb/records/primitive_frames.hpp"
#include "pcb/records/property_text.hpp"
#include "pcb/records/property_values.hpp"
#include "pcb/streams/side_sections.hpp"
#include "platform/forward_error.hpp"

namespace norvex::pcb::extraction {

namespace {

using CompanionTable = std::unordered_map<PrimitiveKey, std::vector<CompanionRecord>, PrimitiveKeyHash>;

// Without a NUL, find gives npos and substr returns the whole payload.
std::string_view record_text(std::string_view payload) { return payload.substr(0, payload.find('\0')); }

// The first pair whose key equals `key` ignoring ASCII case.
std::optional<std::string_view> first_property(std::string_view text, std::string_view key) {
  PropertyPairIter iter(text, PropertyTrim::TrimKey);
  return find_property_bytes(iter, key);
}

// A missing, unreadable, zero, negative or too large count gives 0, and the frames that follow are
// then read as ordinary records.
std::uint32_t hidden_frame_count(std::string_view text) {
  const auto value = first_property(text, "HIDDENPRIMITIVESCOUNT");
  if (!value) return 0;
  const auto count = parse_property_integer(trim_property_value(*value));
  if (!count || *count <= 0 || *count > std::numeric_limits<std::int32_t>::max()) return 0;
  return static_cast<std::uint32_t>(*count);
}

// Mask records are keyed as Pads whatever their OBJECTID says; SharedUnion records must name a
// known kind. Without a kind or an index there is no key, and the caller drops the record without
// counting it as left out.
std::optional<PrimitiveKey> companion_key(std::string_view text, bool shared_union) {
  std::optional<std::uint8_t> kind = primitive_object_id(PrimitiveKind::Pad);
  if (shared_union) {
    const auto object = first_property(text, "OBJECTID");
    kind = object ? primitive_kind_from_name(*object) : std::nullopt;
  }
  const auto index_text = first_property(text, "PRIMITIVEINDEX");
  const auto index = index_text ? parse_primitive_index(*index_text) : std::nullopt;
  if (!kind || !index) return std::nullopt;
  return PrimitiveKey{*kind, *index};
}

// Appends to `table` and adds to `left_out` rather than resetting them, so one counter can serve
// several streams.
PcbResult<void> read_companion_stream(const InventoryCaseIndex& inventory, std::string_view name, bool shared_union,
                                      CompanionTable& table, std::uint64_t& left_out) {
  const std::string header_path = std::string(name) + "/Header";
  const std::string data_path = std::string(name) + "/Data";
  // The exact path first, then one that differs only in letter case.
  auto bytes_at = [&](const std::string& path) -> std::optional<std::string_view> {
    const InventoryStream* stream = find_inventory_stream(inventory, path);
    if (stream == nullptr) return std::nullopt;
    return stream->view();
  };
  const auto header = bytes_at(header_path);
  const auto data = bytes_at(data_path);
  if (!header && !data) return {};
  std::uint32_t count = 0;
  if (header) {
    // A header shorter than 4 bytes fills the low bytes and the rest stay zero: the bytes 01 00
    // give a count of 1. Without a header the count stays 0 and no data is read.
    char bytes[4] = {};
    header->copy(bytes, 4);
    count = core::load_le<std::uint32_t>(bytes);
  }
  PcbErrorContext context;
  context.operation = "extract source footprint library";
  context.stream = data_path;
  RecordReader reader(std::move(context), data.value_or(std::string_view{}));
  std::uint32_t read = 0;
  // Stops at the declared count or the end of the data, whichever comes first, so bytes beyond the
  // count are ignored.
  for (; read < count && !reader.at_end(); ++read) {
    const std::size_t start = reader.position();
    auto record = reader.read_checked_subrecord("record_length", "record_payload");
    if (!record) break;
    CompanionRecord entry{*record, {}};
    const std::string_view text = record_text(record->payload);
    bool complete = true;
    if (shared_union) {
      // The hidden frames are consumed before the key is looked at. Even a record that names no
      // primitive must take its frames along, or they would be read as the next records.
      const std::uint32_t hidden = hidden_frame_count(text);
      for (std::uint32_t i = 0; i < hidden; ++i) {
        auto frame = reader.read_checked_subrecord("hidden_record_length", "hidden_record_payload");
        if (!frame) {
          complete = false;
          break;
        }
        // The list grows with frames actually read; the declared count is never used to reserve
        // memory.
        if (!platform::try_emplace_back(entry.hidden_frames, *frame)) {
          return std::unexpected(footprint_extraction_error("shared_union_hidden_allocation",
                                                            "unable to allocate borrowed hidden primitive frames"));
        }
      }
    }
    if (!complete) {
      // Goes back to before the record, so that the test after the loop sees unread data even if
      // the missing frame was due at the very end. The record itself is not kept without its full
      // set of frames.
      reader.rewind_to(start);
      break;
    }
    const auto key = companion_key(text, shared_union);
    if (key) table[*key].push_back(std::move(entry));
  }
  // Records the header declares but the data could not frame are left out; a data stream
  // shorter than its count is reported, never refused.
  if (read < count && !reader.at_end()) left_out += count - read;
  return {};
}

double reduced_degrees(double value) {
  // fmod keeps the sign of its input, so -30 stays -30 and needs 360 added to become 330.
  double r = std::fmod(value, 360.0);
  if (r < 0) r += 360.0;
  // Replaces -0.0, which fmod gives for -360, by plain zero, so no minus sign reaches the
  // formatted text.
  if (r == 0) r = 0.0;
  return r;
}

}  // namespace

PcbResult<ExtractionCompanions> read_extraction_companions(const PcbDocument& board) {
  ExtractionCompanions companions;
  const InventoryCaseIndex inventory = build_inventory_case_index(board.inventory());
  auto shared = read_companion_stream(inventory, "SharedUnion", true, companions.shared_union,
                                      companions.records_left_out);
  if (!shared) return platform::forward_error(shared);
  auto masks = read_companion_stream(inventory, "CustomMaskShapes", false, companions.custom_mask_shapes,
                                     companions.records_left_out);
  if (!masks) return platform::forward_error(masks);
  if (const SideSectionRecords* section = board.extended_primitive_information()) {
    for (const SideSectionRecord& record : section->records) {
      // Each key gets a fresh iterator, so both searches start at the beginning and the order of
      // the two properties does not matter.
      PropertyPairIter kind_iter(record.text, PropertyTrim::Raw);
      const auto kind_text = find_property_bytes(kind_iter, "PRIMITIVEOBJECTID");
      PropertyPairIter index_iter(record.text, PropertyTrim::Raw);
      const auto index_text = find_property_bytes(index_iter, "PRIMITIVEINDEX");
      const auto kind = kind_text ? primitive_kind_from_name(*kind_text) : std::nullopt;
      const auto index = index_text ? parse_primitive_index(*index_text) : std::nullopt;
      // Stores the address of the section's own record, which ties the table to the board's
      // lifetime.
      if (kind && index) companions.extended_information[PrimitiveKey{*kind, *index}].push_back(&record);
    }
  }
  return companions;
}

PcbResult<std::string> frame_companion_payload(std::string_view payload) {
  // Checked before the cast, which would otherwise wrap the length modulo 2^32 and frame the
  // payload wrongly.
  if (payload.size() > std::numeric_limits<std::uint32_t>::max()) {
    return std::unexpected(footprint_extraction_error("companion_length", "source companion payload exceeds u32"));
  }
  std::string framed;
  core::append_le<std::uint32_t>(framed, static_cast<std::uint32_t>(payload.size()));
  framed.append(payload);
  return framed;
}

PcbResult<std::vector<std::pair<std::string, std::string>>> hidden_arc_angle_properties(std::string_view text,
                                                                                          double rotation, bool negate,
                                                                                          bool swap) {
  // Missing, unparsable and non-finite values all end up as nullopt and share one error below.
  auto angle = [&](std::string_view key) -> std::optional<double> {
    const auto value = find_record_property(text, key);
    const auto number = value ? parse_property_float(*value) : std::nullopt;
    if (!number || !std::isfinite(*number)) return std::nullopt;
    return number;
  };
  auto start = angle("STARTANGLE");
  auto end = angle("ENDANGLE");
  if (!start || !end) {
    return std::unexpected(
        footprint_extraction_error("shared_union_hidden_angles", "hidden partial Arc requires finite angle endpoints"));
  }
  // Tested on the stored angles, before any rotation. 10 to 370 spans 360 and 10 to 10 spans 0;
  // once reduced, both would look alike.
  if (std::fabs(*end - *start) >= 360 || reduced_degrees(*end - *start) == 0) {
    return std::unexpected(footprint_extraction_error("shared_union_hidden_span",
                                                      "hidden rotation37 full-circle or multi-turn Arc is unqualified"));
  }
  // Exchanged before the rotation and sign are applied. For 30 to 120 with rotation 90, negated
  // and swapped, the start is 120 - 90 = 30, negated to -30, written as 330; the end is 30 - 90 =
  // -60, negated to 60.
  if (swap) std::swap(start, end);
  auto footprint_value = [&](double a) {
    double d = a - rotation;
    if (negate) d = -d;
    return format_plain_decimal(reduced_degrees(d));
  };
  std::vector<std::pair<std::string, std::string>> pairs;
  pairs.emplace_back("STARTANGLE", footprint_value(*start));
  pairs.emplace_back("ENDANGLE", footprint_value(*end));
  return pairs;
}

}  // namespace norvex::pcb::extraction
