/*
 * Carries the records that accompany extracted primitives into the footprint and changes their
 * primitive numbers to those of the output. Records whose owner is in the index map are selected,
 * put back in source order, rewritten field by field and framed again. Shared unions and mask
 * shapes each become one stream with a leading count, while extended information is added record
 * by record. A reference to a primitive that was emitted more than once is refused, because one
 * number could not say which copy is meant.
 */
#include "pcb/extraction/companion_carrying.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "core/bytes.hpp"
#include "core/unicode_text.hpp"
#include "core/windows_1252.hpp"
#include "pcb/records/authoring_text.hpp"
#include "pcb/extraction/extracted_footprint.hpp"
#include "pcb/extraction/extraction_companions.hpp"
#include "pcb/geometry/footprint_geometry.hpp"
#include "pcb/extraction/record_properties.hpp"
#include "pcb/extraction/source_index_map.hpp"
#include "pcb/layers/layers.hpp"
#include "pcb/records/property_text.hpp"
#include "pcb/records/property_values.hpp"
#include "pcb/streams/side_sections.hpp"
#include "platform/forward_error.hpp"

namespace norvex::pcb::extraction {
namespace {

using Replacements = std::vector<CompanionReplacement>;

PcbError carry_error(std::string_view field, std::string_view message) {
  return footprint_extraction_error(field, message);
}

// The first field of the key (ASCII case ignored, blanks trimmed); the text ends at its NUL.
std::optional<std::string_view> first_field(std::string_view payload, std::string_view key) {
  return find_record_property(payload, key);
}

// Owner and member numbers are written in plain decimal.
std::string decimal(std::uint64_t n) { return fmt::format("{}", n); }

bool is_paste(const std::optional<PcbLayer>& layer) {
  return layer && (layer->kind == PcbLayerKind::TopPaste || layer->kind == PcbLayerKind::BottomPaste);
}

// CustomMaskShapes on a mirrored component: the first SPM*.LAYER field of each key takes the
// layer's partner through the board's pairs, when it has one with a name.
void mirror_mask_layers(std::string_view payload, const FootprintPlacement& placement, Replacements& replacements) {
  // Holds every key met so far in upper case, because field names are matched without regard to
  // case and just the first field of a name counts.
  std::set<std::string> seen;
  PropertyPairIter iter(payload.substr(0, payload.find('\0')), PropertyTrim::TrimKey);
  while (auto field = next_property_pair(iter)) {
    const std::string_view key = trim_ascii_space(field->first);
    if (key.empty()) continue;
    std::string upper = *upper_trimmed_text(key);
    // The key is noted before the tests below, so a later duplicate is ignored even if the first
    // field had no readable layer. That matches replace_companion_fields, which also changes the
    // first match.
    if (!seen.insert(upper).second) continue;
    if (!upper.starts_with("SPM") || !upper.ends_with(".LAYER")) continue;
    const auto layer = parse_legacy_layer_name(core::decode_windows_1252(field->second));
    if (!layer) continue;
    const PcbLayer mirrored = mirror_layer_through_pairs(*layer, true, placement.layer_pairs);
    // A layer without a partner maps to itself and needs no replacement.
    if (mirrored == *layer) continue;
    const auto name = legacy_layer_name(mirrored);
    if (!name) continue;
    replacements.emplace_back(std::string(key), core::encode_windows_1252_lossy(*name));
  }
}

// The renumbering of a SharedUnion's members.
PcbResult<void> shared_union_members(std::string_view payload, const SourceIndexMap& map,
                                     Replacements& replacements) {
  // The hidden count is used here for nothing but refusing negative values; a missing or
  // unreadable one passes.
  if (auto hidden = first_field(payload, "HIDDENPRIMITIVESCOUNT")) {
    const auto count = parse_property_integer(trim_property_value(*hidden));
    if (count && *count < 0) {
      return std::unexpected(carry_error("shared_union_hidden_count",
                                         "negative hidden member count is outside admitted extraction layouts"));
    }
  }
  const PcbError unresolved = carry_error("shared_union_count", "owned SharedUnion has unresolved member count");
  std::uint64_t count = 0;
  if (auto stored = first_field(payload, "PRIMITIVESCOUNT")) {
    const auto parsed = parse_primitive_index(*stored);
    if (!parsed) return std::unexpected(unresolved);
    count = *parsed;
  } else {
    // Without a member count the record may hold no other keys than these three, and the count
    // then stays 0. Any further key could describe members that would be left with their old
    // numbers, so it is refused.
    PropertyPairIter iter(payload.substr(0, payload.find('\0')), PropertyTrim::TrimKey);
    while (auto field = next_property_pair(iter)) {
      const std::string_view key = trim_ascii_space(field->first);
      if (key.empty()) continue;
      if (!core::ascii_equal_ignore_case(key, "OBJECTID") && !core::ascii_equal_ignore_case(key, "PRIMITIVEINDEX") &&
          !core::ascii_equal_ignore_case(key, "HIDDENPRIMITIVESCOUNT")) {
        return std::unexpected(unresolved);
      }
    }
  }
  // Every member must be named by the record itself, so a huge count ends at the first
  // missing REF field rather than running on.
  for (std::uint64_t n = 0; n < count; ++n) {
    const std::string index_key = fmt::format("REF{}INDEX", n);
    const auto kind_value = first_field(payload, fmt::format("REF{}OBJID", n));
    const auto index_value = first_field(payload, index_key);
    const auto kind = kind_value ? primitive_kind_from_name(*kind_value) : std::nullopt;
    const auto index = index_value ? parse_primitive_index(*index_value) : std::nullopt;
    // The member is looked up by kind and source number together, since a number alone does not
    // tell which kind of primitive it counts.
    const auto entry = kind && index ? map.find(*kind, *index) : std::nullopt;
    if (!entry || !entry->unique) {
      return std::unexpected(carry_error(
          "shared_union_member",
          fmt::format("owned SharedUnion member {} is not an emitted source primitive; omission handling is unqualified",
                      n)));
    }
    // Just the number changes; the REF field with the kind stays as stored. If source number 12 is
    // emitted as 3, REF0INDEX=12 becomes REF0INDEX=3.
    replacements.emplace_back(index_key, decimal(entry->output_index));
  }
  return {};
}

// Reads one center coordinate of a hidden arc. The mil suffix is required in either case, so a
// bare number is refused instead of being read in some assumed unit.
PcbResult<std::int32_t> hidden_center_coordinate(std::string_view payload, std::string_view key) {
  const auto stored = first_field(payload, key);
  if (!stored) {
    return std::unexpected(carry_error("shared_union_hidden_center", "hidden Arc lacks its explicit source center"));
  }
  const std::string_view trimmed = trim_ascii_space(*stored);
  if (trimmed.size() < 3 || !core::ascii_equal_ignore_case(trimmed.substr(trimmed.size() - 3), "mil")) {
    return std::unexpected(carry_error("shared_union_hidden_center",
                                       "hidden Arc coordinate spelling is outside admitted explicit mil tokens"));
  }
  const auto value = parse_property_coord(trimmed);
  // The range test is written in the positive and then negated, so that NaN, for which every
  // comparison is false, is refused as well.
  if (!value || !(*value >= -2147483648.0 && *value <= 2147483647.0)) {
    return std::unexpected(
        carry_error("shared_union_hidden_center", "hidden Arc center is outside admitted signed coordinate range"));
  }
  // The cast cuts a fraction off toward zero; the test above keeps it inside the 32-bit range.
  return static_cast<std::int32_t>(*value);
}

// One hidden primitive frame of a SharedUnion in footprint form: its framed bytes as stored
// when nothing changes.
PcbResult<std::string> carry_hidden_frame(const FramedSubrecord& frame, bool mirrored,
                                          const FootprintPlacement& placement, double rotation_as_read) {
  const std::string_view payload = frame.payload;
  const auto kind_value = first_field(payload, "PRIMITIVEOBJECTID");
  const auto kind = kind_value ? parse_property_integer(trim_property_value(*kind_value)) : std::nullopt;
  // An empty optional also differs from 1, so a frame with a missing or unreadable kind is refused
  // here too.
  if (kind != 1) {
    return std::unexpected(
        carry_error("shared_union_hidden_kind", "hidden primitive parameter kind is outside admitted Arc extraction"));
  }
  const auto layer_value = first_field(payload, "LAYER");
  const auto layer = layer_value ? parse_legacy_layer_name(core::decode_windows_1252(trim_ascii_space(*layer_value)))
                                 : std::nullopt;
  if (!is_paste(layer)) {
    return std::unexpected(
        carry_error("shared_union_hidden_layer", "hidden Arc layer is outside admitted paste extraction"));
  }
  auto x = hidden_center_coordinate(payload, "LOCATION.X");
  if (!x) return platform::forward_error(x);
  auto y = hidden_center_coordinate(payload, "LOCATION.Y");
  if (!y) return platform::forward_error(y);
  auto center = to_footprint_coordinates(placement, *x, *y);
  if (!center) return platform::forward_error(center);
  // The center is replaced in every pose, because even an unrotated component has its own origin.
  // Both fields are known to exist, since the reads above would have failed without them.
  Replacements replacements{{"LOCATION.X", format_coord_mil(center->first)},
                            {"LOCATION.Y", format_coord_mil(center->second)}};
  // The stored angles stay untouched when the rotation reads exactly 0. In this form NaN counts as
  // rotated.
  if (!(rotation_as_read == 0)) {
    auto angles = hidden_arc_angle_properties(payload, placement.rotation, placement.mirrored, mirrored);
    if (!angles) return platform::forward_error(angles);
    replacements.insert(replacements.end(), angles->begin(), angles->end());
  }
  if (mirrored) {
    // A hidden arc may change sides just between the paste layers. If the board's pairs give no
    // partner or a layer that is not paste, the arc is refused, as it would otherwise stay on the
    // wrong side.
    const PcbLayer partner = mirror_layer_through_pairs(*layer, true, placement.layer_pairs);
    if (partner == *layer || !is_paste(partner)) {
      return std::unexpected(
          carry_error("shared_union_hidden_layer", "hidden Bottom Arc lacks its opposite paste layer mapping"));
    }
    const auto name = legacy_layer_name(partner);
    if (!name) return std::unexpected(carry_error("shared_union_hidden_layer", "hidden paste layer lacks a name"));
    replacements.emplace_back("LAYER", core::encode_windows_1252_lossy(*name));
  }
  auto rewritten = replace_companion_fields(payload, replacements);
  if (!rewritten) return platform::forward_error(rewritten);
  // An unchanged payload returns the original frame byte for byte instead of one framed anew.
  if (*rewritten == payload) return std::string(frame.bytes);
  return frame_companion_payload(*rewritten);
}

// Compares exactly: on top, rotation 0 or 37 without mirroring; at the bottom, 37 with mirroring.
// Any other pose fails, including 0 at the bottom.
bool hidden_pose_admitted(bool on_top, bool mirrored, double rotation_as_read) {
  if (on_top) return (rotation_as_read == 0 || rotation_as_read == 37) && !mirrored;
  return mirrored && rotation_as_read == 37;
}

// The record pointer refers into the companion table, which has to outlive the selection.
struct Selected {
  PrimitiveKey owner;
  const CompanionRecord* record;
};

// Gathers the records whose owner is in the index map, in the order they had in the source.
// Whether the owner was emitted just once is left to the caller, so that a duplicate gives an
// error and not a silent omission.
std::vector<Selected> select_records(
    const std::unordered_map<PrimitiveKey, std::vector<CompanionRecord>, PrimitiveKeyHash>& table,
    const SourceIndexMap& map) {
  std::vector<Selected> selected;
  for (const auto& [key, records] : table) {
    if (!map.find(key.object_id, key.index)) continue;
    for (const CompanionRecord& record : records) selected.push_back({key, &record});
  }
  // The table is hashed and yields its keys in no fixed order; sorting by offset makes the output
  // the same on each run.
  std::stable_sort(selected.begin(), selected.end(), [](const Selected& a, const Selected& b) {
    return a.record->record.offset < b.record->record.offset;
  });
  return selected;
}

enum class CompanionKind { SharedUnion, CustomMaskShapes };

// Writes all selected records of one kind into a single stream: a little-endian 32-bit count, then
// each framed record followed by its hidden frames. The stream is added to the footprint after the
// last record has succeeded, so an error adds no partial stream.
PcbResult<void> carry_companion_kind(CompanionKind kind, const std::vector<Selected>& selected,
                                     const SourceIndexMap& map, bool mirrored, ExtractedFootprint& footprint,
                                     const FootprintPlacement& placement, double rotation_as_read, bool on_top) {
  // With nothing selected no stream is added at all, rather than one with a count of 0.
  if (selected.empty()) return {};
  std::string framed_records;
  for (const Selected& item : selected) {
    const auto owner = map.find(item.owner.object_id, item.owner.index);
    if (!owner || !owner->unique) {
      return std::unexpected(
          carry_error("source_companion_owner",
                      "source companion owner has multiple emitted copies; address selection is unqualified"));
    }
    const std::string_view payload = item.record->record.payload;
    // The owner's number is replaced in both kinds, and a record without a PRIMITIVEINDEX field
    // therefore fails in the rewriting below.
    Replacements replacements{{"PRIMITIVEINDEX", decimal(owner->output_index)}};
    if (kind == CompanionKind::CustomMaskShapes) {
      // Mask shapes need their layer names changed on a mirrored component and nothing more; the
      // member numbers in the other branch belong to shared unions.
      if (mirrored) mirror_mask_layers(payload, placement, replacements);
    } else if (auto members = shared_union_members(payload, map, replacements); !members) {
      return platform::forward_error(members);
    }
    auto rewritten = replace_companion_fields(payload, replacements);
    if (!rewritten) return platform::forward_error(rewritten);
    auto framed = frame_companion_payload(*rewritten);
    if (!framed) return platform::forward_error(framed);
    framed_records += *framed;
    // The pose matters for hidden frames alone, so records without them are carried in any pose.
    if (!item.record->hidden_frames.empty() && !hidden_pose_admitted(on_top, mirrored, rotation_as_read)) {
      return std::unexpected(carry_error(
          "shared_union_hidden_pose",
          "hidden primitive pose is outside admitted Top/unflipped rotation0 or37 or Bottom/flipped37"));
    }
    for (const FramedSubrecord& frame : item.record->hidden_frames) {
      auto hidden = carry_hidden_frame(frame, mirrored, placement, rotation_as_read);
      if (!hidden) return platform::forward_error(hidden);
      // Hidden frames directly follow their record, since their position is what ties them to it
      // in the stream.
      framed_records += *hidden;
    }
  }
  if (selected.size() > std::numeric_limits<std::uint32_t>::max()) {
    return std::unexpected(carry_error("companion_count", "source companion count exceeds u32"));
  }
  std::string stream;
  // The count covers the selected records and leaves out the hidden frames: two records with three
  // hidden frames between them give 2.
  core::append_le<std::uint32_t>(stream, static_cast<std::uint32_t>(selected.size()));
  stream += framed_records;
  footprint.add_companion_stream(kind == CompanionKind::SharedUnion ? "SharedUnion" : "CustomMaskShapes",
                                 std::move(stream));
  return {};
}

// Handles the extended information records, which are added to the footprint one by one, so
// records before a failing one are already in it when the error returns.
PcbResult<void> carry_extended_information(const ExtractionCompanions& companions, const SourceIndexMap& map,
                                           ExtractedFootprint& footprint,
                                           const ExtendedInformationKeys& generated_keys) {
  std::vector<std::pair<PrimitiveKey, const SideSectionRecord*>> selected;
  for (const auto& [key, records] : companions.extended_information) {
    if (!map.find(key.object_id, key.index)) continue;
    for (const SideSectionRecord* record : records) selected.emplace_back(key, record);
  }
  // The source position restores the stored order, which the table's keys do not promise.
  std::stable_sort(selected.begin(), selected.end(),
                   [](const auto& a, const auto& b) { return a.second->position < b.second->position; });
  for (const auto& [key, record] : selected) {
    const auto target = map.find(key.object_id, key.index);
    if (!target || !target->unique) {
      return std::unexpected(carry_error(
          "source_epi_owner", "source EPI owner has multiple emitted copies; address selection is unqualified"));
    }
    // Generated records are keyed by output number and type, so the source record's number has to
    // be translated before the comparison. A match is an error, because nothing here decides which
    // of the two should win.
    if (generated_keys.contains({target->output_index, upper_trimmed_text(first_field(record->text, "TYPE"))})) {
      return std::unexpected(carry_error(
          "source_epi_precedence",
          "source and generated EPI address the same target and information type; precedence is unqualified"));
    }
    const std::string_view payload = record->framed.payload;
    auto rewritten = replace_companion_fields(payload, {{"PRIMITIVEINDEX", decimal(target->output_index)}});
    if (!rewritten) return platform::forward_error(rewritten);
    // When the number did not change, the stored frame is copied as it is, without framing the
    // payload again.
    if (*rewritten == payload) {
      footprint.extended_information.emplace_back(record->framed.bytes);
      continue;
    }
    auto framed = frame_companion_payload(*rewritten);
    if (!framed) return platform::forward_error(framed);
    footprint.extended_information.push_back(std::move(*framed));
  }
  return {};
}

}  // namespace

// Replaces the values of named fields and leaves every other byte as it was. Fields are searched
// up to the first NUL, and each replacement must find one. Putting 3 for PRIMITIVEINDEX in
// "OBJECTID=Arc|PRIMITIVEINDEX=12|LAYER=TOP" gives "OBJECTID=Arc|PRIMITIVEINDEX=3|LAYER=TOP". The
// keys to replace have to differ from each other, as two values for one field would give two spans
// at the same place.
PcbResult<std::string> replace_companion_fields(std::string_view record, const Replacements& replacements) {
  const std::string_view text = record.substr(0, record.find('\0'));
  // The offsets count from the start of the record. The searched text is a prefix of it, so they
  // fit both.
  struct Span {
    std::size_t start;
    std::size_t end;
    std::size_t replacement;
  };
  std::vector<Span> spans;
  std::vector<bool> matched(replacements.size(), false);
  std::size_t piece_start = 0;
  // The bound includes the end of the text, so an empty text or a trailing bar gives one last
  // empty piece; the loop ends when no further bar is found.
  while (piece_start <= text.size()) {
    const std::size_t bar = text.find('|', piece_start);
    const std::size_t piece_end = bar == std::string_view::npos ? text.size() : bar;
    if (auto field = split_line_property_field(text.substr(piece_start, piece_end - piece_start))) {
      const std::string_view key = trim_ascii_space(field->key);
      for (std::size_t r = 0; r < replacements.size(); ++r) {
        // Once a replacement has matched, later fields with the same key keep their values.
        if (matched[r] || !core::ascii_equal_ignore_case(key, trim_ascii_space(replacements[r].first))) continue;
        matched[r] = true;
        spans.push_back({piece_start + field->value_start, piece_start + field->value_end, r});
      }
    }
    if (bar == std::string_view::npos) break;
    piece_start = bar + 1;
  }
  for (std::size_t r = 0; r < replacements.size(); ++r) {
    // A field that is not there is an error and is never appended, because a record left with its
    // old number would point at the wrong primitive.
    if (!matched[r]) {
      return std::unexpected(
          carry_error("companion_property", fmt::format("source companion lacks addressed field {}",
                                                        core::decode_windows_1252(replacements[r].first))));
    }
  }
  // The copy below moves forward through the record, so the spans must be in ascending order.
  std::stable_sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.start < b.start; });
  std::string out;
  std::size_t copied = 0;
  for (const Span& span : spans) {
    // Copies the stretch between the previous value and this one, then the new value in place of
    // the old; the old value is skipped by moving copied to its end.
    out.append(record.substr(copied, span.start - copied));
    out += replacements[span.replacement].second;
    copied = span.end;
  }
  // The rest is taken from the whole record and not from the searched text, so the NUL and all
  // that follows it survive.
  out.append(record.substr(copied));
  return out;
}

// Runs the three kinds in a fixed order and stops at the first error. The footprint may by then
// already hold what an earlier step added.
PcbResult<void> carry_source_companions(const ExtractionCompanions& companions, const SourceIndexMap& map,
                                        bool mirrored, ExtractedFootprint& footprint,
                                        const ExtendedInformationKeys& generated_keys,
                                        const FootprintPlacement& placement, double rotation_as_read, bool on_top) {
  if (auto carried = carry_companion_kind(CompanionKind::SharedUnion, select_records(companions.shared_union, map),
                                          map, mirrored, footprint, placement, rotation_as_read, on_top);
      !carried) {
    return carried;
  }
  if (auto carried =
          carry_companion_kind(CompanionKind::CustomMaskShapes, select_records(companions.custom_mask_shapes, map),
                               map, mirrored, footprint, placement, rotation_as_read, on_top);
      !carried) {
    return carried;
  }
  return carry_extended_information(companions, map, footprint, generated_keys);
}

}  // namespace norvex::pcb::extraction
