/*
 * Parses one framed MODEL record into values and writes such a record back. Parsing keeps the
 * record's exact bytes together with a snapshot of the values read from them. Writing compares the
 * current values with that snapshot: if nothing changed, the stored bytes are returned as they
 * are, otherwise the text is built anew and becomes the new source. Reading is lenient about
 * property values, which fall back to defaults, but strict about the framing, which gives an
 * error.
 */
#include "pcb/models/model_record.hpp"

#include <fmt/format.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>

#include "core/bytes.hpp"
#include "core/case_mapping.hpp"
#include "platform/fallible_alloc.hpp"
#include "core/unicode_text.hpp"
#include "core/windows_1252.hpp"
#include "pcb/records/property_values.hpp"
#include "pcb/records/text_codec.hpp"

namespace norvex::pcb::models {

namespace {

// A missing key and an unreadable number both give 0, so the caller can't tell them apart.
double number_or_zero(const std::map<std::string, std::string>& keys, const char* key) {
  const auto it = keys.find(key);
  if (it == keys.end()) return 0;
  return parse_decimal_float(it->second).value_or(0);
}

// The plus sign is removed by hand because from_chars does not accept one. The whole text must be
// a number within 64 bits: "+12" gives 12, while "12x" and an empty text give 0.
std::int64_t checksum_or_zero(const std::map<std::string, std::string>& keys) {
  const auto it = keys.find("CHECKSUM");
  if (it == keys.end()) return 0;
  std::string_view text = it->second;
  if (text.starts_with('+')) text.remove_prefix(1);
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return 0;
  return value;
}

// Equal numbers, or the same bits: an unchanged NaN is unchanged, and 0 equals -0.
bool same_number(double a, double b) {
  return a == b || std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// Decides whether the stored bytes may be reused, so a field added to the values must be compared
// here too; otherwise a change to it would be lost on writing.
bool same_values(const ModelRecordValues& a, const ModelRecordValues& b) {
  return a.name == b.name && a.id == b.id && a.model_source == b.model_source && a.embed == b.embed &&
         same_number(a.rotx, b.rotx) && same_number(a.roty, b.roty) && same_number(a.rotz, b.rotz) &&
         same_number(a.dz, b.dz) && a.checksum == b.checksum;
}

// Whole offsets get no decimals and others get three: 300 gives "300" and 2.5 gives "2.500". The
// test for zero also catches negative zero, which would otherwise print as "-0". Infinity equals
// its own truncation, hence the separate test for finite values.
std::string z_offset_text(double dz) {
  if (std::isnan(dz)) return "nan";
  if (dz == 0) return "0";
  if (std::isfinite(dz) && std::trunc(dz) == dz) return fmt::format("{:.0f}", dz);
  return format_model_rotation(dz);
}

}  // namespace

// The values are set by position, so this order must follow the order of the fields in
// ModelRecordValues.
ModelRecordValues ModelRecord::values() const {
  return ModelRecordValues{name, id, model_source, embed, rotx, roty, rotz, dz, checksum};
}

PcbError model_record_error(std::string_view message) {
  PcbErrorContext context;
  context.operation = "author PCB MODEL record";
  context.stream = "Models/Data";
  return make_pcb_error(PcbErrorKind::InvalidValue, std::move(context), message);
}

// NaN is handled apart because its sign would otherwise show up as "-nan".
std::string format_model_rotation(double degrees) {
  if (std::isnan(degrees)) return "nan";
  return fmt::format("{:.3f}", degrees);
}

ModelRecord default_model_record() {
  ModelRecord model;
  model.model_source = "Undefined";
  return model;
}

// Returns the model and the number of bytes used, so a caller can add that number to the offset to
// reach the next record.
PcbResult<std::pair<ModelRecord, std::size_t>> parse_model_record(std::string_view data, std::size_t offset) {
  // The offset is compared first because the unsigned subtraction would wrap if it lay beyond the
  // data.
  if (offset > data.size() || data.size() - offset < 4) {
    return std::unexpected(model_record_error("data too short for MODEL record"));
  }
  // Held in 64 bits so that adding a length near 2^32 is not cut to 32 bits.
  const std::uint64_t length = core::load_le<std::uint32_t>(data.data() + offset);
  if (offset + 4 + length > data.size()) return std::unexpected(model_record_error("MODEL record is truncated"));
  std::string_view payload = data.substr(offset + 4, static_cast<std::size_t>(length));
  while (!payload.empty() && payload.back() == '\0') payload.remove_suffix(1);
  const std::string text = core::decode_windows_1252(payload);

  // Keys trimmed and upper-cased; a later key replaces an earlier one.
  std::map<std::string, std::string> keys;
  // A piece without an equals sign, such as the empty one before a leading bar, is skipped. The
  // first equals sign splits a piece, so "A=b=c" gives A the value "b=c".
  std::string_view rest = text;
  while (true) {
    const std::size_t bar = rest.find('|');
    const std::string_view piece = rest.substr(0, bar);
    if (const std::size_t eq = piece.find('='); eq != std::string_view::npos) {
      keys[core::full_uppercase_system(core::trim_unicode_white_space(piece.substr(0, eq)))] =
          std::string(core::trim_unicode_white_space(piece.substr(eq + 1)));
    }
    if (bar == std::string_view::npos) break;
    rest.remove_prefix(bar + 1);
  }

  ModelRecord model;
  const auto text_of = [&](const char* key, std::string fallback) {
    const auto it = keys.find(key);
    return it == keys.end() ? fallback : it->second;
  };
  model.name = text_of("NAME", "");
  model.id = text_of("ID", "");
  model.embed = core::full_uppercase_system(text_of("EMBED", "FALSE")) == "TRUE";
  // The default covers a missing key; a key that is present but empty stays empty here and becomes
  // "Undefined" when the record is rebuilt.
  model.model_source = text_of("MODELSOURCE", "Undefined");
  model.rotx = number_or_zero(keys, "ROTX");
  model.roty = number_or_zero(keys, "ROTY");
  model.rotz = number_or_zero(keys, "ROTZ");
  model.dz = number_or_zero(keys, "DZ");
  model.checksum = checksum_or_zero(keys);

  // Counts the stored length, including the NULs that were trimmed from the payload: a length of
  // 11 uses 15 bytes.
  const std::size_t consumed = static_cast<std::size_t>(4 + length);
  ModelRecordSource source;
  if (!platform::try_reserve(source.record_bytes, consumed)) {
    return std::unexpected(model_record_error("could not reserve MODEL source record"));
  }
  source.record_bytes.assign(data.substr(offset, consumed));
  // Taken after the last field is set; an earlier snapshot would differ from the model and make an
  // untouched record look edited.
  source.snapshot = model.values();
  model.source = std::move(source);
  return std::pair(std::move(model), consumed);
}

// The model is not const because a rebuilt record is stored in it. A second call with no edits in
// between then returns the same bytes.
PcbResult<std::string> author_model_record(ModelRecord& model) {
  const ModelRecordValues now = model.values();
  // Returning the stored bytes keeps keys this code does not know and the original number
  // formatting. After an edit the record is rebuilt from the nine keys below, and other keys are
  // dropped.
  if (model.source && same_values(now, model.source->snapshot)) return model.source->record_bytes;
  // The checksum is reduced to 32 bits and written as signed: 4294967289 becomes -7.
  const std::string text = fmt::format(
      "EMBED={}|MODELSOURCE={}|ID={}|ROTX={}|ROTY={}|ROTZ={}|DZ={}|CHECKSUM={}|NAME={}", model.embed ? "TRUE" : "FALSE",
      model.model_source.empty() ? "Undefined" : model.model_source, model.id, format_model_rotation(model.rotx),
      format_model_rotation(model.roty), format_model_rotation(model.rotz), z_offset_text(model.dz),
      static_cast<std::int32_t>(static_cast<std::uint32_t>(model.checksum)), trim_code_page_text(model.name));
  const std::string bytes = core::encode_windows_1252(text);
  if (bytes.size() >= std::numeric_limits<std::uint32_t>::max()) {
    return std::unexpected(model_record_error("MODEL payload length exceeds u32"));
  }
  std::string record;
  // Five extra bytes: four for the length and one for the NUL.
  if (!platform::try_reserve(record, bytes.size() + 5))
    return std::unexpected(model_record_error("could not reserve MODEL output"));
  core::append_le<std::uint32_t>(record, static_cast<std::uint32_t>(bytes.size() + 1));
  record += bytes;
  record.push_back('\0');
  // The snapshot holds the name untrimmed, as the model does, so the next comparison sees no
  // change.
  model.source = ModelRecordSource{record, now};
  return record;
}

}  // namespace norvex::pcb::models
