#include "sch/json/schdoc_json.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <type_traits>
#include <vector>

#include "core/checked_reserve.hpp"
#include "core/json_writer.hpp"
#include "core/unicode_text.hpp"
#include "sch/json/interop_render.hpp"
#include "sch/json/interop_values.hpp"
#include "sch/json/interop_writer.hpp"
#include "sch/json/json_output.hpp"
#include "sch/record/record_common.hpp"
#include "sch/typed_record/record_json_fields.hpp"
#include "sch/typed_record/written_back_fields.hpp"
#include "sch/typed_record/record_dispatch.hpp"
#include "sch/schdoc/schdoc_warehouse.hpp"
#include "platform/forward_error.hpp"

namespace norvex::sch::json {

namespace {

using schdoc::Warehouse;
using ObjectsOut = core::json_rows::JsonArrayOut<BoundedJsonOutput>;

std::vector<const SchRecord*> document_records(const schdoc::SchDocument& document) {
  std::vector<const SchRecord*> records;
  core::reserve_bounded(records, document.in(Warehouse::FileHeader).records.size() +
                                 document.in(Warehouse::Additional).records.size());
  for (Warehouse w : {Warehouse::FileHeader, Warehouse::Additional}) {
    for (const auto& record : document.in(w).records) records.push_back(&record);
  }
  return records;
}

// The records of a document by variant, for the header's counts.
using VariantCounts = std::array<std::uint64_t, kSchRecordVariantCount>;

void count_variant(VariantCounts& counts, const SchRecord& record) { ++counts[static_cast<std::size_t>(record.variant())]; }

// The header: the counts and the fonts of the table, and, only for a document read in part, its
// findings as "Issues". Its description stands apart from the library's rows, which may share a
// unit with it.
namespace sheet_header {
struct SchDocHeader {
  std::string_view filename;
  std::uint64_t object_count = 0;
  std::uint64_t component_count = 0;
  std::uint64_t wire_count = 0;
  std::uint64_t bus_count = 0;
  std::uint64_t net_label_count = 0;
  std::uint64_t power_port_count = 0;
  std::uint64_t cross_sheet_connector_count = 0;
  std::uint64_t junction_count = 0;
  std::uint64_t port_count = 0;
  std::uint64_t sheet_symbol_count = 0;
  std::uint64_t image_count = 0;
  std::uint64_t embedded_image_count = 0;
  std::optional<std::uint64_t> font_count;
  std::optional<std::vector<InteropFont>> fonts;
  std::optional<std::span<const std::string>> issues;
};
constexpr auto describe(RowOf<SchDocHeader>) {
  using R = SchDocHeader;
  using core::json_rows::field;
  using core::json_rows::omitted;
  return core::json_rows::row_fields(
      "SchDocHeader", field("Filename", &R::filename), field("ObjectCount", &R::object_count),
      field("ComponentCount", &R::component_count), field("WireCount", &R::wire_count),
      field("BusCount", &R::bus_count), field("NetLabelCount", &R::net_label_count),
      field("PowerPortCount", &R::power_port_count),
      field("CrossSheetConnectorCount", &R::cross_sheet_connector_count), field("JunctionCount", &R::junction_count),
      field("PortCount", &R::port_count), field("SheetSymbolCount", &R::sheet_symbol_count),
      field("ImageCount", &R::image_count), field("EmbeddedImageCount", &R::embedded_image_count),
      omitted("FontCount", &R::font_count), omitted("Fonts", &R::fonts), omitted("Issues", &R::issues));
}
}  // namespace sheet_header
using sheet_header::SchDocHeader;

SchDocHeader schdoc_header(const schdoc::SchDocument& document, const VariantCounts& counts) {
  const auto of_variant = [&](SchRecordVariant v) { return counts[static_cast<std::size_t>(v)]; };
  std::uint64_t total = 0;
  for (std::uint64_t n : counts) total += n;
  SchDocHeader header{
      .filename = document.filename,
      .object_count = total,
      .component_count = of_variant(SchRecordVariant::Component),
      .wire_count = of_variant(SchRecordVariant::Wire),
      .bus_count = of_variant(SchRecordVariant::Bus),
      .net_label_count = of_variant(SchRecordVariant::NetLabel),
      .power_port_count = of_variant(SchRecordVariant::PowerPort),
      .cross_sheet_connector_count = of_variant(SchRecordVariant::CrossSheetConnector),
      .junction_count = of_variant(SchRecordVariant::Junction),
      .port_count = of_variant(SchRecordVariant::Port),
      .sheet_symbol_count = of_variant(SchRecordVariant::SheetSymbol),
      .image_count = of_variant(SchRecordVariant::Image),
      .embedded_image_count = document.image_storage.size(),
  };
  if (!document.fonts.fonts.empty()) {
    header.font_count = document.fonts.fonts.size();
    header.fonts = interop_fonts(document.fonts.fonts, false);
  }
  if (!document.reading_findings.empty()) header.issues = document.reading_findings;
  return header;
}

// How a field's text shows in a record object: as JSON text it already is (a number as stored,
// true, false), as a string, or as the value interop_field makes of it.
struct ShownText {
  enum class As : std::uint8_t { Json, String, Value };
  As as = As::String;
  std::string_view text;
  InteropFieldScalar value;
};

// Most texts are settled by their first bytes: one that begins with a letter (T and F alone
// aside) or another character that begins no number is a string, and digits without a leading
// zero short enough to fit are the number they spell, shown as they are; interop_field settles
// the rest.
[[gnu::always_inline]] inline std::optional<ShownText::As> settled_by_first_bytes(std::string_view text) {
  constexpr std::size_t kDigitsThatFit = 18;
  if (text.empty()) return std::nullopt;
  const unsigned first = static_cast<unsigned char>(text.front());
  if (first - unsigned{'1'} < 9u && text.size() <= kDigitsThatFit &&
      std::all_of(text.begin() + 1, text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return ShownText::As::Json;
  }
  if (first - unsigned{'0'} >= 10u && first != '-' && (text.size() != 1 || (first != 'T' && first != 'F'))) {
    return ShownText::As::String;
  }
  return std::nullopt;
}

[[gnu::always_inline]] inline SchResult<ShownText> shown_field_text(std::string_view text) {
  if (const auto as = settled_by_first_bytes(text)) return ShownText{*as, text};
  auto value = interop_field(text, false);
  if (!value) return platform::forward_error(value);
  return ShownText{ShownText::As::Value, {}, *value};
}

// A shown text as the member `name`.
template <class Sink>
void write_shown_member(core::json_rows::JsonObjectOut<Sink>& object, core::JsonKey name, const ShownText& shown) {
  switch (shown.as) {
    case ShownText::As::Json: object.value_text(name, shown.text); return;
    case ShownText::As::String: object.str(name, shown.text); return;
    case ShownText::As::Value: object.key(name) && write_interop_scalar(object.sink(), shown.value); return;
  }
}

// A field as the member of its key, shown as any field's text.
template <class Sink>
SchResult<void> write_field_member(core::json_rows::JsonObjectOut<Sink>& object, FieldText field) {
  auto shown = shown_field_text(field.value);
  if (!shown) return platform::forward_error(shown);
  write_shown_member(object, core::JsonKey(field.key), *shown);
  return {};
}

// The members of fields taken unparsed, after the first two of their object `level` levels in,
// to a sink that joins pieces, from the form each value was found in by the check of the record
// writers' forms, whose keys need no escape: RECORD not at all, a number as it is stored (digits
// without a leading zero), T as true, and any other text as any field's; each member whose value
// needs no escape as one piece with its separator, name and colon. The field at `last`, if any,
// is written after all the others.
// Each piece lies at the start of 16 bytes of its own, so that a sink may copy it as one block.
constexpr char kAfterTakenNameBlock[16] = "\": ";
constexpr char kAfterTakenNameQuoteBlock[16] = "\": \"";
constexpr char kTakenQuoteBlock[16] = "\"";
constexpr char kTakenTrueBlock[16] = "\": true";
constexpr std::string_view kAfterTakenName(kAfterTakenNameBlock, 3);
constexpr std::string_view kAfterTakenNameQuote(kAfterTakenNameQuoteBlock, 4);
constexpr std::string_view kTakenQuote(kTakenQuoteBlock, 1);
constexpr std::string_view kTakenTrue(kTakenTrueBlock, 7);

// A taken member's pieces, copied a block of 16 bytes at a time where the sink can and every
// piece's source holds 16 bytes from its start (`in_blocks`), else as they are.
template <class Sink, class... Pieces>
[[gnu::always_inline]] inline void write_taken_pieces(Sink& sink, bool in_blocks, Pieces... pieces) {
  if constexpr (requires { sink.write_joined_in_blocks(pieces...); }) {
    if (in_blocks) {
      sink.write_joined_in_blocks(pieces...);
      return;
    }
  }
  sink.write_joined(pieces...);
}

// A taken member whose text its first bytes do not settle as plain, written as any field's text
// shows; apart, so that the members they settle are written without its room for a value.
template <class Sink>
[[gnu::noinline]] SchResult<void> write_unsettled_member(Sink& sink, std::string_view before, const FieldText& field) {
  auto shown = shown_field_text(field.value);
  if (!shown) return platform::forward_error(shown);
  switch (shown->as) {
    case ShownText::As::Json: sink.write_joined(before, field.key, kAfterTakenName, shown->text); break;
    case ShownText::As::String:
      if (!core::json_writer_detail::text_needs_escape(shown->text)) {
        sink.write_joined(before, field.key, kAfterTakenNameQuote, shown->text, kTakenQuote);
      } else {
        sink.write_joined(before, field.key, kAfterTakenName);
        core::write_json_string(sink, shown->text);
      }
      break;
    case ShownText::As::Value:
      sink.write_joined(before, field.key, kAfterTakenName);
      write_interop_scalar(sink, shown->value);
      break;
  }
  return {};
}

template <class Sink>
SchResult<void> write_taken_members(Sink& sink, std::size_t level, const FieldRange& fields,
                                    std::span<const WrittenBackForm> forms, std::size_t last, std::string_view stream) {
  // Every level's break lies in 16 bytes or more of its own.
  const std::string_view before = core::json_writer_detail::joined_break(level);
  // A field whose key and value lie in the stream the fields were read from, each with 16 bytes
  // of the stream from its start, has its texts copied in blocks; as nearly every field has.
  const auto stream_start = reinterpret_cast<std::uintptr_t>(stream.data());
  const bool stream_blocks = stream.size() >= 16;
  const std::size_t last_block_start = stream_blocks ? stream.size() - 16 : 0;
  const auto in_blocks = [&](const FieldText& field) __attribute__((always_inline)) {
    return stream_blocks && reinterpret_cast<std::uintptr_t>(field.key.data()) - stream_start <= last_block_start &&
           reinterpret_cast<std::uintptr_t>(field.value.data()) - stream_start <= last_block_start;
  };
  // In line at both its calls: as a call of its own for every member it cost a dump of the public
  // sheets 4% more instructions.
  const auto write_member = [&](const FieldText& field,
                                WrittenBackForm form) __attribute__((always_inline)) -> SchResult<void> {
    switch (form) {
      case WrittenBackForm::RecordNumber: return {};
      case WrittenBackForm::Integer:
        write_taken_pieces(sink, in_blocks(field), before, field.key, kAfterTakenName, field.value);
        return {};
      case WrittenBackForm::True: write_taken_pieces(sink, in_blocks(field), before, field.key, kTakenTrue); return {};
      default: break;
    }
    // Most texts are settled by their first bytes, and most strings need no escape.
    if (const auto as = settled_by_first_bytes(field.value)) {
      if (*as == ShownText::As::Json) {
        write_taken_pieces(sink, in_blocks(field), before, field.key, kAfterTakenName, field.value);
        return {};
      }
      if (!core::json_writer_detail::text_needs_escape(field.value)) {
        write_taken_pieces(sink, in_blocks(field), before, field.key, kAfterTakenNameQuote, field.value, kTakenQuote);
        return {};
      }
    }
    return write_unsettled_member(sink, before, field);
  };
  std::size_t i = 0;
  std::optional<FieldText> moved;
  for (const FieldText field : fields) {
    const std::size_t at = i++;
    if (at == last) {
      moved = field;
      continue;
    }
    if (auto written = write_member(field, forms[at]); !written) return written;
  }
  if (moved) return write_member(*moved, forms[last]);
  return {};
}

// The place of the field a record object of the kind shows last, as the record's fields show
// it (record_json_field_texts): a component's current part when spelled otherwise than its
// writer spells it; npos for none.
// In line at both its calls, as one that stays apart costs every record shown a call.
[[gnu::always_inline]] inline std::size_t field_shown_last(SchRecordKind kind, const FieldRange& fields) {
  if (kind != SchRecordKind::Component) return std::string_view::npos;
  std::size_t i = 0;
  for (const FieldText field : fields) {
    if (field.key == "CurrentPartID" || field.key == "CURRENTPARTID") return i;
    ++i;
  }
  return std::string_view::npos;
}

// The record object of fields taken unparsed, from the forms found for them (see below): the
// record's kind and place, then the fields' members. Apart from the object of any other fields, so
// that it is written without the other's room for the fields shown in place of the first members.
template <class Sink>
[[gnu::noinline]] SchResult<void> write_taken_record_object(core::json_rows::JsonArrayOut<Sink>& objects,
                                                            std::uint8_t record_number, std::size_t position,
                                                            const FieldRange& fields,
                                                            std::span<const WrittenBackForm> forms, std::size_t last,
                                                            std::string_view stream) {
  if (!objects.next()) return {};
  core::json_rows::JsonObjectOut<Sink> object(objects.sink(), kInteropLayout, objects.inner_level());
  object.open();
  object.str("ObjectType", interop_record_kind_name(record_number));
  object.value_text("ObjectIndex", core::json_integer_text(position).view());
  if (auto written = write_taken_members(object.sink(), object.inner_level(), fields, forms, last, stream); !written) {
    return written;
  }
  object.close();
  return {};
}

// The record object of a record's fields as the next element of `objects`, written straight
// from them: "ObjectType" and "ObjectIndex" first, then every field but RECORD in order. A field
// named exactly ObjectType or ObjectIndex gives that member its value in place; the fields of a
// record have distinct names, so no other member is searched for. `forms`, when given, holds the
// form each field's value was found in, as fields taken unparsed were checked, and the fields are
// those of the record's map in their order, read from `stream`. A field that cannot be shown fails
// the object.
template <class Sink, class Fields>
SchResult<void> write_record_object(core::json_rows::JsonArrayOut<Sink>& objects, std::uint8_t record_number,
                                    std::size_t position, const Fields& fields, std::span<const WrittenBackForm> forms,
                                    std::size_t last = std::string_view::npos, std::string_view stream = {}) {
  // The forms serve a sink that joins pieces, within the levels it joins; any other writes the
  // fields as any record's, which shows them the same.
  if constexpr (core::sink_joins_pieces<Sink>() && std::is_same_v<Fields, FieldRange>) {
    if (!forms.empty() && objects.inner_level() + 1 <= core::json_writer_detail::kJoinedLevels) {
      return write_taken_record_object(objects, record_number, position, fields, forms, last, stream);
    }
  }
  std::optional<std::string_view> type_field;
  std::optional<std::string_view> index_field;
  for (const FieldText field : fields) {
    if (field.key == "ObjectType") type_field = field.value;
    if (field.key == "ObjectIndex") index_field = field.value;
  }
  // A field shown in place of one of the first members is written before those before it,
  // which may fail in turn: the first field in order that cannot be shown is the one reported.
  if (type_field || index_field) {
    for (const FieldText field : fields) {
      if (auto value = interop_field(field.value, false); !value) return platform::forward_error(value);
    }
  }
  if (!objects.next()) return {};
  core::json_rows::JsonObjectOut<Sink> object(objects.sink(), kInteropLayout, objects.inner_level());
  object.open();
  if (type_field) {
    auto shown = shown_field_text(*type_field);
    if (!shown) return platform::forward_error(shown);
    write_shown_member(object, "ObjectType", *shown);
  } else {
    object.str("ObjectType", interop_record_kind_name(record_number));
  }
  if (index_field) {
    auto shown = shown_field_text(*index_field);
    if (!shown) return platform::forward_error(shown);
    write_shown_member(object, "ObjectIndex", *shown);
  } else {
    object.value_text("ObjectIndex", core::json_integer_text(position).view());
  }
  std::size_t at = 0;
  std::optional<FieldText> moved;
  for (const FieldText field : fields) {
    if (at++ == last) {
      moved = field;
      continue;
    }
    if (core::ascii_equal_ignore_case(field.key, "RECORD")) continue;
    if (field.key == "ObjectType" || field.key == "ObjectIndex") continue;
    if (auto written = write_field_member(object, field); !written) return written;
  }
  if (moved) {
    if (auto written = write_field_member(object, *moved); !written) return written;
  }
  object.close();
  return {};
}

// Writes the record objects of records one after another, each from the fields it shows.
class RecordObjectWriter {
 public:
  // `just_read`: the record comes straight from its stream, unedited, so that when its kind
  // writes back the fields it keeps, those are shown without writing it.
  template <class Sink>
  SchResult<void> write(core::json_rows::JsonArrayOut<Sink>& objects, const SchRecord& record, std::size_t position,
                        bool just_read = false) {
    if (just_read && read_record_writes_back_kept_fields(record)) {
      fields_.read_kept(record);
    } else if (auto read = fields_.read(record); !read) {
      return read;
    }
    auto written = write_record_object(objects, record.record_number(), position, fields_.fields(), {});
    // Nothing of a record is held once it is written, so that the records after it share their
    // stream's room for fields in turn.
    fields_.let_go();
    return written;
  }

  // A record unchanged since it was read, whose kind writes back exactly the fields it keeps, is
  // shown from those fields and the forms their check finds, as a sheet's records are shown
  // straight from its streams: what writing it back would show. Its pieces are cut otherwise than
  // the usual way's, so only where the output has room for all of its object, where the cuts
  // count alike; false when the record is to go the usual way.
  bool write_as_kept(ObjectsOut& objects, const SchRecord& record, std::size_t position, SchResult<void>& written) {
    const std::size_t level = objects.inner_level();
    if (record.may_have_changed() || level + 1 > core::json_writer_detail::kJoinedLevels) return false;
    const RawFields& kept = record.common().kept_fields;
    // A record held as the fields it was read from writes those back.
    const RawFields* held = record.held_fields();
    if (held != nullptr && !kept.same_fields(*held)) return false;
    const FieldRange shown = kept.fields();
    // The most its object can take: a value at most eight times its text (escaped, or a number
    // written out), each member with its break, name, colon and quotation marks.
    const std::size_t member_room = 2 * level + 32;
    std::size_t room = 512 + 4 * member_room;
    for (const FieldText field : shown) room += member_room + field.key.size() + 8 * field.value.size();
    if (!objects.sink().has_room(room)) return false;
    // A record held as its fields was held for their passing the check when it was read: only
    // what the check learns of them is found again.
    const bool taken = held != nullptr ? read_written_back_fields_again(kept, record.kind(), reading_)
                                       : read_fields_write_back_as_kept(kept, record.kind(), reading_);
    if (!taken || written_back_variant(record.kind()) != record.variant()) {
      return false;
    }
    written = write_taken_record_object(objects, record.record_number(), position, shown, reading_.forms(),
                                        field_shown_last(record.kind(), shown), kept.source_stream_bytes());
    return true;
  }

 private:
  RecordJsonFieldTexts fields_;
  WrittenBackReading reading_;
};

// Writes the elements of the "Objects" array, or fails with the first record that cannot be shown.
using ObjectItemsWriter = std::function<SchResult<void>(ObjectsOut& objects)>;

// The "Objects" member, its elements streamed by a writer, and what that writing gave.
struct StreamedObjects {
  static constexpr std::string_view kName = "Objects";
  static constexpr std::string_view kSchema = kSchDocInteropSchema;
  const ObjectItemsWriter& write_items;
  SchResult<void> outcome{};

  bool write(core::json_rows::JsonObjectOut<BoundedJsonOutput>& document, core::JsonKey name) {
    ObjectsOut objects(document.sink(), kInteropLayout, document.inner_level());
    if (!document.key(name) || !objects.open()) return false;
    outcome = write_items(objects);
    return outcome && objects.close();
  }
};

// The document's text, tagged (the untagged document one level in) or not.
SchResult<void> write_schdoc_text(BoundedJsonOutput& out, const schdoc::SchDocument& document,
                                  const VariantCounts& counts, bool tagged, const ObjectItemsWriter& write_objects) {
  StreamedObjects objects{write_objects};
  write_interop_document(out, InteropDocument<SchDocHeader, StreamedObjects>{schdoc_header(document, counts), &objects},
                         tagged);
  return objects.outcome;
}

// The level of the "Objects" array: in the untagged document, or one level further in.
std::size_t objects_array_level(bool tagged) { return tagged ? 2 : 1; }

// Renders the document, tagged or not, under the limits. Refusals come in this order: a record
// that cannot be shown, limits out of range, the output past json_output_bytes, text that is
// not UTF-8.
SchResult<std::string> render(const schdoc::SchDocument& document, const SchDocumentLimits& limits, bool tagged,
                              std::string_view operation) {
  LimitedInteropText text(limits);
  BoundedJsonOutput& out = text.out();
  const auto records = document_records(document);
  VariantCounts counts{};
  for (const SchRecord* record : records) count_variant(counts, *record);
  const ObjectItemsWriter write_objects = [&](ObjectsOut& objects) -> SchResult<void> {
    RecordObjectWriter writer;
    const std::size_t sample = records.size() / 16;
    for (std::size_t i = 0; i < records.size(); ++i) {
      if (i == sample && sample >= 64) out.reserve_at_rate(static_cast<double>(i) / static_cast<double>(records.size()));
      SchResult<void> written;
      if (!writer.write_as_kept(objects, *records[i], i, written)) written = writer.write(objects, *records[i], i);
      if (!written) return written;
    }
    return {};
  };
  if (auto written = write_schdoc_text(out, document, counts, tagged, write_objects); !written) {
    return platform::forward_error(written);
  }
  return text.take(operation);
}

}  // namespace

std::optional<SchDocJsonText> render_schdoc_streams_json_in_one_pass(const schdoc::SchDocStreams& streams, bool tagged,
                                                                     std::vector<std::string>* findings) {
  const SchDocumentLimits limits;  // what a document read from streams carries
  if (!schdoc::validate_sch_document_limits(limits)) return std::nullopt;
  // The record objects after the sheet's, which comes first however late it is read. Their text
  // is about twice the size of their streams; room reserved and never used costs no memory.
  std::uint64_t stream_bytes = 0;
  for (std::string_view name : {"FileHeader", "Additional"}) {
    if (const auto bytes = schdoc::find_root_stream(streams.streams, name)) stream_bytes += bytes->size();
  }
  // Room for the beginning is kept before them: a sheet's header and object take one or two KiB.
  constexpr std::size_t kBeginningRoom = 4096;
  std::string text;
  core::reserve_bounded(text, std::min<std::uint64_t>(limits.json_output_bytes, stream_bytes * 3 + 65536) + kBeginningRoom);
  text.resize(kBeginningRoom);
  core::JsonBufferedStringSink objects_out(text);
  core::json_rows::JsonArrayOut<core::JsonBufferedStringSink> later_objects(objects_out, kInteropLayout,
                                                                            objects_array_level(tagged));
  later_objects.continue_after_items();
  RecordObjectWriter writer;
  VariantCounts counts{};
  const auto within_limit = [&](SchResult<void> written) -> SchResult<void> {
    if (!written) return written;
    // Past the limit the text is not wanted: the reading stops here.
    const std::size_t objects_size = objects_out.size() - kBeginningRoom;
    if (objects_size > limits.json_output_bytes) {
      return std::unexpected(limit_exceeded_error("json_output_bytes", objects_size, limits.json_output_bytes));
    }
    return {};
  };
  const schdoc::KeptRecordSink render_record = [&](SchRecord& record, const schdoc::KeptRecordPlace& place) {
    count_variant(counts, record);
    return within_limit(writer.write(later_objects, record, place.position, true));
  };
  // Records whose fields are known to be what they would show are rendered from those fields,
  // without being parsed: parsing them could not fail and would change nothing shown. What the
  // check read of them (the form of each value, the owner) serves the owners and the writing.
  WrittenBackReading reading;
  const schdoc::UntypedRecordTaker take_written_back = [&](const RawFields& fields,
                                                           SchRecordKind kind) -> const WrittenBackReading* {
    return read_fields_write_back_as_kept(fields, kind, reading) ? &reading : nullptr;
  };
  const schdoc::KeptFieldsSink render_fields = [&](const RawFields& fields, SchRecordKind kind,
                                                   const WrittenBackReading& taken, const schdoc::KeptRecordPlace& place) {
    ++counts[static_cast<std::size_t>(written_back_variant(kind))];
    // Fields written back as they are kept are shown as they are, in their order.
    const FieldRange shown = fields.fields();
    return within_limit(write_record_object(later_objects, static_cast<std::uint8_t>(kind), place.position, shown,
                                            taken.forms(), field_shown_last(kind, shown), fields.source_stream_bytes()));
  };
  // The JSON counts the pictures and shows none of them: their bytes are not read.
  auto document = schdoc::read_schdoc_streams_passing_records(streams, render_record, take_written_back, render_fields,
                                                              RowBodies::Skipped);
  if (!document) return std::nullopt;
  objects_out.flush();
  const SchRecord& sheet = document->in(schdoc::Warehouse::FileHeader).records.front();
  count_variant(counts, sheet);

  // The rest of the document around the objects written so far: everything up to the sheet's
  // object goes in front of them, the closing brackets after them.
  std::string frame;
  BoundedJsonOutput frame_out(frame, limits.json_output_bytes);
  std::size_t splice = 0;
  const ObjectItemsWriter write_sheet = [&](ObjectsOut& objects) -> SchResult<void> {
    if (auto written = writer.write(objects, sheet, 0); !written) return written;
    splice = frame_out.size();
    return {};
  };
  if (!write_schdoc_text(frame_out, *document, counts, tagged, write_sheet)) return std::nullopt;
  frame_out.flush();
  if (frame_out.counter().exceeded() || frame.size() + text.size() - kBeginningRoom > limits.json_output_bytes) {
    return std::nullopt;
  }
  SchDocJsonText out;
  if (splice <= kBeginningRoom) {
    out.begin = kBeginningRoom - splice;
    frame.copy(text.data() + out.begin, splice);
  } else {
    text.replace(0, kBeginningRoom, frame, 0, splice);
  }
  text.append(frame, splice);
  out.held = std::move(text);
  if (utf8_problem(out.text())) return std::nullopt;
  if (findings != nullptr) *findings = document->reading_findings;
  return out;
}

SchResult<std::string> serialize_schdoc_json(const schdoc::SchDocument& document) {
  return render(document, document.limits, false, "serialize SchDoc JSON");
}

SchResult<std::string> serialize_schdoc_json_tagged(const schdoc::SchDocument& document, std::uint64_t output_limit) {
  SchDocumentLimits limits = document.limits;
  limits.json_output_bytes = std::min(limits.json_output_bytes, output_limit);
  return render(document, limits, true, "serialize tagged SchDoc JSON");
}

SchResult<SchDocJsonText> render_schdoc_streams_json(schdoc::SchDocStreams streams, bool tagged,
                                                     std::vector<std::string>* findings) {
  // Only a success comes from the one pass; any failure is met again on the usual road, which
  // gives the error it would give.
  if (auto text = render_schdoc_streams_json_in_one_pass(streams, tagged, findings)) return std::move(*text);
  auto document = schdoc::read_schdoc_streams(std::move(streams), RowBodies::Skipped);
  if (!document) return platform::forward_error(document);
  if (findings != nullptr) *findings = document->reading_findings;
  auto text = tagged ? serialize_schdoc_json_tagged(*document, document->limits.json_output_bytes)
                     : serialize_schdoc_json(*document);
  if (!text) return platform::forward_error(text);
  return SchDocJsonText{std::move(*text), 0};
}

}  // namespace norvex::sch::json
