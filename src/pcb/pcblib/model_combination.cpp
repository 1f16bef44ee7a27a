/*
 * Turns the 3D models that a footprint's ComponentBodies link to into embedded model records, one
 * per distinct placement. For a body, combine_footprint_models finds the linked library model,
 * checks that fields held on both sides agree, then builds a record: identity mainly from the
 * model, rotation and Z offset from the body, payload from the model's stream. A hash index, first
 * filled with the records already in the output list, keeps repeats out, so one list can be passed
 * through calls for several footprints. The small field readers hand out views into the property
 * text, which must outlive them.
 */
#include "pcb/pcblib/model_combination.hpp"

#include <fmt/format.h>

#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <unordered_map>

#include "core/error_text.hpp"
#include "platform/fallible_alloc.hpp"
#include "core/seeded_hash.hpp"
#include "core/unicode_text.hpp"
#include "core/windows_1252.hpp"
#include "pcb/primitives/component_body.hpp"
#include "pcb/records/property_text.hpp"
#include "pcb/records/property_values.hpp"
#include "platform/forward_error.hpp"

namespace norvex::pcb::pcblib {

namespace {

PcbError combine_error(std::string_view message) {
  return make_pcb_error(PcbErrorKind::InvalidValue, PcbErrorContext{}, message);
}

// Drops the NULs that end a metadata payload, since the last field would otherwise keep them:
// NAME=Part followed by a NUL would read as five bytes.
std::string_view without_trailing_nuls(std::string_view text) {
  while (!text.empty() && text.back() == '\0') text.remove_suffix(1);
  return text;
}

// The value of a model metadata field, trimmed of ASCII white space.
std::optional<std::string_view> model_field(std::string_view metadata, std::string_view key) {
  PropertyPairIter iter(without_trailing_nuls(metadata), PropertyTrim::Raw);
  const auto value = find_property_bytes(iter, key);
  if (!value) return std::nullopt;
  return trim_ascii_space(*value);
}

// Yields the value untrimmed; names, sources and flags then go through carried_text or embed_flag,
// which trim it.
std::optional<std::string_view> body_field(std::string_view properties, std::string_view key) {
  PropertyPairIter iter(properties, PropertyTrim::Raw);
  return find_property_bytes(iter, key);
}

// What a body or a model says about embedding: TRUE or T, FALSE or F in any case; nothing when
// the field is absent or reads as neither.
std::optional<bool> embed_flag(std::optional<std::string_view> value) {
  if (!value) return std::nullopt;
  const std::string_view text = trim_property_value(*value);
  if (core::ascii_equal_ignore_case(text, "true") || core::ascii_equal_ignore_case(text, "t")) return true;
  if (core::ascii_equal_ignore_case(text, "false") || core::ascii_equal_ignore_case(text, "f")) return false;
  // Other text, such as YES, counts as unstated and so cannot contradict the other side.
  return std::nullopt;
}

// A name or source as a body carries it, without surrounding white space and NULs; nothing
// when that leaves no text.
std::optional<std::string_view> carried_text(std::optional<std::string_view> value) {
  if (!value) return std::nullopt;
  const std::string_view text = trim_property_value(*value);
  // An empty MODEL.NAME therefore counts as not given: it cannot contradict the model's name.
  if (text.empty()) return std::nullopt;
  return text;
}

std::string shown(std::string_view bytes) { return core::quote_text(core::decode_windows_1252(bytes)); }

// Equality of two records as de-duplication sees it: the ID ignoring ASCII case, rotations by
// value (a NaN equals nothing), the Z offset, name, source, checksum and payload bytes.
bool same_record(const models::EmbeddedModel& a, const models::EmbeddedModel& b) {
  return core::ascii_equal_ignore_case(a.id, b.id) && a.rotx == b.rotx && a.roty == b.roty && a.rotz == b.rotz &&
         a.dz == b.dz && a.name == b.name && a.model_source == b.model_source && a.checksum == b.checksum &&
         a.compressed_payload == b.compressed_payload;
}

// Must give equal hashes to records that same_record calls equal, so the ID is upper-cased, and
// -0.0, which equals 0.0 but has other bits, hashes as 0.0. Leaving out the model source is
// allowed: records that differ just there share a hash and are told apart by same_record.
std::size_t record_hash(const models::EmbeddedModel& m) {
  core::WordHasher hasher;
  hasher.add(core::hash_bytes(core::ascii_upper(m.id)));
  for (double r : {m.rotx, m.roty, m.rotz}) hasher.add(std::bit_cast<std::uint64_t>(r == 0 ? 0.0 : r));
  hasher.add(static_cast<std::uint32_t>(m.dz));
  hasher.add(core::hash_bytes(m.name));
  hasher.add(static_cast<std::uint32_t>(m.checksum));
  hasher.add(core::hash_bytes(m.compressed_payload));
  return hasher.finish();
}

}  // namespace

PcbResult<std::string> copy_extracted_stream_bytes(std::string_view bytes) {
  std::string copy;
  if (!platform::try_reserve(copy, bytes.size())) return std::unexpected(combine_error("could not reserve extracted PcbLib stream"));
  // The room is already reserved, so this assign needs no further allocation that could throw.
  copy.assign(bytes);
  return copy;
}

PcbResult<std::int32_t> parse_model_checksum(std::string_view bytes) {
  // Refuses bytes that a lossy UTF-8 conversion would alter, such as a lone 0xFF, before the trim
  // below reads them as Unicode text. Other non-digit characters get past this test and fail in
  // the digit loop.
  if (core::utf8_lossy(bytes) != bytes) return std::unexpected(combine_error("model CHECKSUM is not ASCII"));
  std::string_view text = core::trim_unicode_white_space(bytes);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // Catches blank text and a lone sign, which the loop below would otherwise let through as 0.
  if (text.empty()) return std::unexpected(combine_error("model CHECKSUM is not a decimal integer"));
  std::uint32_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::unexpected(combine_error("model CHECKSUM is not a decimal integer"));
    // Unsigned arithmetic wraps modulo 2^32 with defined behaviour, so any number of digits is
    // accepted: 4294967296 ends as 0.
    value = value * 10u + static_cast<std::uint32_t>(c - '0');
  }
  // The negation stays unsigned too: for -1 it gives 4294967295, which the cast below turns into
  // -1.
  if (negative) value = 0u - value;
  return static_cast<std::int32_t>(value);
}

// Records are appended as the loop goes, so when a later body fails, those made from earlier
// bodies stay in the list.
PcbStatus combine_footprint_models(const PcbLibrary& library, const PcbLibFootprint& footprint,
                                   std::vector<models::EmbeddedModel>& combined) {
  const auto parsed = footprint.parse_data();
  // A footprint with nothing to parse links no models and succeeds; a parse that failed, tested
  // next, is an error.
  if (!parsed) return {};
  if (!*parsed) return std::unexpected(parsed->error());
  const PrimitiveFrameIndex& frames = (**parsed).frames;
  // Records already in the list, by hash; equal records are compared in full.
  std::unordered_multimap<std::size_t, std::size_t> seen;
  for (std::size_t i = 0; i < combined.size(); ++i) seen.emplace(record_hash(combined[i]), i);

  for (std::size_t i = 0; i < frames.size(); ++i) {
    const PrimitiveFrame frame = frames[i];
    if (frame.kind != PrimitiveKind::ComponentBody) continue;
    auto body = primitives::decode_component_body(frame, frames.context, i);
    if (!body) return platform::forward_error(body);
    const models::LibraryModelEntry* model = models::find_body_model(library.embedded_models, body->properties);
    // A body that links no model, or a model without a payload stream, adds nothing and is no
    // error. This comes before the field checks, so the fields of such a model are not examined.
    if (model == nullptr || !model->payload_stream) continue;
    const std::string_view metadata = model->metadata.payload;

    // The model's CHECKSUM; an empty value carries none.
    std::optional<std::int32_t> model_checksum;
    if (const auto text = model_field(metadata, "CHECKSUM"); text && !text->empty()) {
      auto parsed_checksum = parse_model_checksum(*text);
      if (!parsed_checksum) return platform::forward_error(parsed_checksum);
      // Zero is folded into "none" here, so neither the comparison nor the choice of the record's
      // checksum has to treat it separately.
      if (*parsed_checksum != 0) model_checksum = *parsed_checksum;
    }
    const auto model_id = model_field(metadata, "ID").value_or("");
    const auto model_name = carried_text(model_field(metadata, "NAME"));
    // Not passed through carried_text, unlike the name: a MODELSOURCE that is present but empty
    // stays empty in the record and keeps the body's source from being used.
    const auto model_source = model_field(metadata, "MODELSOURCE");
    const auto body_name = carried_text(body_field(body->properties, "MODEL.NAME"));
    const auto body_source = carried_text(body_field(body->properties, "MODEL.MODELSOURCE"));
    const auto body_checksum = primitives::component_body_model_checksum(*body);
    const auto body_embed = embed_flag(body_field(body->properties, "MODEL.EMBED"));
    const auto model_embed = embed_flag(model_field(metadata, "EMBED"));

    // A body names its model by MODELID and need not restate the model's fields; what it does
    // restate must agree with the model. A checksum of 0 stands for none, and a body may hold
    // the unsigned form of the model's signed value.
    const auto contradiction = [&](std::string_view body_key, std::string body_value, std::string_view model_key,
                                   std::string model_value) {
      PcbErrorContext context;
      context.stream = frames.context.stream;
      // This index counts the footprint's frames of every kind, not just its bodies.
      context.record_index = i;
      return make_pcb_error(
          PcbErrorKind::InvalidValue, std::move(context),
          fmt::format("source-backed PcbLib combine requires resolved model fields on linked bodies: a body of "
                      "footprint {} links model {} with {}={} but the model holds {}={}",
                      core::quote_text(footprint.name), shown(model_id), body_key, body_value, model_key, model_value));
    };
    // PART and Part agree; the record then takes the model's spelling.
    if (body_name && model_name && !core::ascii_equal_ignore_case(*body_name, *model_name)) {
      return std::unexpected(contradiction("MODEL.NAME", shown(*body_name), "NAME", shown(*model_name)));
    }
    // Compared in unsigned form: a model's -1498666459 becomes 2796300837, the value a body may
    // hold.
    if (body_checksum && *body_checksum != 0 && model_checksum &&
        *body_checksum != static_cast<std::uint32_t>(*model_checksum)) {
      return std::unexpected(contradiction("MODEL.CHECKSUM", fmt::format("{}", *body_checksum), "CHECKSUM",
                                           fmt::format("{}", *model_checksum)));
    }
    if (body_embed && model_embed && *body_embed != *model_embed) {
      return std::unexpected(contradiction("MODEL.EMBED", *body_embed ? "TRUE" : "FALSE", "EMBED",
                                           *model_embed ? "TRUE" : "FALSE"));
    }

    models::EmbeddedModel record;
    record.id = core::decode_windows_1252(model_id);
    record.name = core::decode_windows_1252(model_name ? *model_name : body_name.value_or(""));
    record.model_source = model_source ? core::decode_windows_1252(*model_source)
                          : body_source ? core::decode_windows_1252(*body_source)
                                        : std::string("Undefined");
    // A missing or unreadable angle counts as 0 and raises no error.
    const auto angle = [&](std::string_view key) {
      const auto value = body_field(body->properties, key);
      return value ? parse_property_float(*value).value_or(0) : 0.0;
    };
    record.rotx = angle("MODEL.3D.ROTX");
    record.roty = angle("MODEL.3D.ROTY");
    record.rotz = angle("MODEL.3D.ROTZ");
    const auto dz_text = body_field(body->properties, "MODEL.3D.DZ");
    const double dz = dz_text ? std::nearbyint(parse_property_coord(*dz_text).value_or(0)) : 0.0;
    // The range test must precede the cast below, because converting a NaN or an out-of-range
    // double to an integer is undefined. With 10000 units per mil, 300000mil is 3000000000, above
    // 2147483647, and is refused.
    if (!std::isfinite(dz) || dz < std::numeric_limits<std::int32_t>::min() || dz > std::numeric_limits<std::int32_t>::max()) {
      return std::unexpected(models::model_z_offset_error(PcbErrorContext{}));
    }
    record.dz = static_cast<std::int32_t>(dz);
    // The body's checksum is used just where the model has none: a model with CHECKSUM=0 and a
    // body with 9 give 9. The cast brings an unsigned body value back to signed form.
    record.checksum = model_checksum ? *model_checksum
                      : body_checksum ? static_cast<std::int32_t>(*body_checksum)
                                      : 0;
    // Copied even when the placement turns out to be a repeat, because the payload bytes take part
    // in both the hash and the comparison.
    auto payload = copy_extracted_stream_bytes(*model->payload_stream);
    if (!payload) return platform::forward_error(payload);
    record.compressed_payload = std::move(*payload);

    const std::size_t hash = record_hash(record);
    // The index holds positions rather than pointers, as push_back may move the records when the
    // vector grows.
    const auto [first, last] = seen.equal_range(hash);
    if (std::any_of(first, last, [&](const auto& entry) { return same_record(combined[entry.second], record); })) continue;
    if (auto valid = models::validate_embedded_model(record); !valid) return platform::forward_error(valid);
    // Must run before the push: combined.size() is at this point the position the new record is
    // about to take.
    seen.emplace(hash, combined.size());
    combined.push_back(std::move(record));
  }
  return {};
}

}  // namespace norvex::pcb::pcblib
