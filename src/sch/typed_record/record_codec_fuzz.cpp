// Fuzz target: record framing, field decoding, typing and writing back of one record stream.
//
// Every complete text record is read twice: as the stream reader reads it (plain payloads
// straight from their bytes, the others span by span) and by cutting, decoding and merging its
// fields one by one. Everything a caller can tell of the two maps must agree: the fields, their
// lookups, the bytes written for them as they are and with a changed owner index, and the typed
// record made of them. A record typed and written back unedited never gains a field that its
// stored bytes do not hold.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "core/record_encoding.hpp"
#include "core/unicode_text.hpp"
#include "sch/fields/raw_fields.hpp"
#include "sch/record/record_codec.hpp"
#include "sch/typed_record/record_dispatch.hpp"

namespace {

using namespace norvex::sch;

// A broken requirement names its line, so that a replayed input tells which answer differed.
void require(bool holds, int line = __builtin_LINE()) {
  if (holds) return;
  std::fprintf(stderr, "record codec requirement of line %d does not hold\n", line);
  std::abort();
}

std::string written(const RawFields& fields) {
  std::string out;
  if (!append_raw_record(out, fields, 0)) return "(error)";
  return out;
}

std::string written_with_owner(const RawFields& fields) {
  std::string out;
  if (!append_raw_record_with(out, fields, "OwnerIndex", std::string_view("7"), 0)) return "(error)";
  return out;
}

// The same answer to every lookup of a key, under each of its spellings.
void require_same_lookups(const RawFields& read, const RawFields& reference, std::string_view key) {
  for (const std::string& spelling : {std::string(key), norvex::core::ascii_upper(key), norvex::core::ascii_lower(key)}) {
    require(read.get(spelling) == reference.get(spelling));
    require(read.stored_key(spelling) == reference.stored_key(spelling));
    require(read.contains(spelling) == reference.contains(spelling));
    require(read.position(spelling) == reference.position(spelling));
    require(get_text_preferring_utf8(read, spelling) == get_text_preferring_utf8(reference, spelling));
  }
}

// Fields written for a record nobody edited: each is one the stored fields hold (keys compared as
// lookups compare them). The writers may spell a flag anew or drop a field as their kind's rules
// say, but a field the file left out stays out. The rules that write a field whatever was read
// are passed over: a blanket sets its vertex keys again, an implementation writes the data-file
// entities it read empty as the model's name, and a record holding "%UTF8%" twins is read as its
// twins say, which its writer then writes under the plain keys.
void require_nothing_gained(const RawFields& written_fields, const RawFields& stored, SchRecordVariant variant) {
  if (variant == SchRecordVariant::Blanket) return;
  for (const FieldText field : stored.fields()) {
    if (norvex::sch::contains_twin_marker(field.key)) return;
  }
  for (const FieldText field : written_fields.fields()) {
    if (variant == SchRecordVariant::Implementation && field.key.starts_with("ModelDatafileEntity")) continue;
    require(stored.contains(field.key));
  }
}

void check_record(const RawFields& read) {
  const auto stored = read.source_bytes();
  // A record cut short by the end of its stream is decoded as the reference is.
  if (!stored || stored->size() < 5 || read.source()->fields_as_read) return;
  const std::string_view payload = stored->substr(4, stored->size() - 5);
  const auto spans = norvex::core::split_record_fields(payload);
  const RawFields reference = RawFields::from_pairs(norvex::core::decode_record_fields(spans));

  require(read.fields() == reference.fields());
  for (const auto& [key, value] : reference.fields()) require_same_lookups(read, reference, key);
  for (std::string_view absent : {"RECORD", "OwnerIndex", "Text", "%UTF8%Text", "UNHANDLED0", ""}) {
    require_same_lookups(read, reference, absent);
  }
  // Fields that are exactly what their bytes decode to are written as those bytes; the others
  // are written anew.
  const bool merged = reference.size() != spans.size();
  require(written(read) == (merged ? written(reference) : std::string(*stored)));
  require(written_with_owner(read) == written_with_owner(reference));

  auto record = parse_schematic_record(read);
  auto reference_record = parse_schematic_record(reference);
  require(record.has_value() == reference_record.has_value());
  if (!record) {
    require(record.error().structured() == reference_record.error().structured());
    return;
  }
  auto fields = serialize_schematic_record(*record);
  auto reference_fields = serialize_schematic_record(*reference_record);
  require(fields.has_value() == reference_fields.has_value());
  if (!fields) return;
  require(fields->fields() == reference_fields->fields());
  require_nothing_gained(*fields, reference, record->variant());
  std::string framed;
  if (append_schematic_record(framed, *record, 0)) require(framed == written(*fields));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto records = parse_raw_record_stream(bytes);
  (void)encode_raw_record_stream(records);
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (const auto* fields = std::get_if<RawFields>(&records[i])) check_record(*fields);
  }
  return 0;
}
