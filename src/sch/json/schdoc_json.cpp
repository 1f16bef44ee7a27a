#include "sch/json/schdoc_json.hpp"

#include <algorithm>
#include <charconv>
#include <vector>

#include "core/json_writer.hpp"
#include "core/unicode_text.hpp"
#include "sch/json/interop_render.hpp"
#include "sch/json/interop_values.hpp"
#include "sch/json/json_output.hpp"
#include "sch/json/record_json_fields.hpp"
#include "sch/record/record_dispatch.hpp"

namespace norvex::sch::json {

namespace {

using schdoc::Warehouse;
using Container = core::JsonContainerWriter<BoundedJsonOutput>;
constexpr core::JsonLayout kLayout = core::JsonLayout::Pretty;

std::vector<const SchRecord*> document_records(const schdoc::SchDocument& document) {
  std::vector<const SchRecord*> records;
  records.reserve(document.in(Warehouse::FileHeader).records.size() + document.in(Warehouse::Additional).records.size());
  for (Warehouse w : {Warehouse::FileHeader, Warehouse::Additional}) {
    for (const auto& record : document.in(w).records) records.push_back(&record);
  }
  return records;
}

core::JsonValue header_json(const schdoc::SchDocument& document, const std::vector<const SchRecord*>& records) {
  const auto of_variant = [&](SchRecordVariant v) {
    return json_unsigned(static_cast<std::uint64_t>(
        std::count_if(records.begin(), records.end(), [v](const SchRecord* r) { return r->variant() == v; })));
  };
  core::JsonValue header = core::JsonValue::object();
  auto& h = header.as_object();
  h.emplace_back("Filename", core::JsonValue::string(document.filename));
  h.emplace_back("ObjectCount", json_unsigned(records.size()));
  h.emplace_back("ComponentCount", of_variant(SchRecordVariant::Component));
  h.emplace_back("WireCount", of_variant(SchRecordVariant::Wire));
  h.emplace_back("BusCount", of_variant(SchRecordVariant::Bus));
  h.emplace_back("NetLabelCount", of_variant(SchRecordVariant::NetLabel));
  h.emplace_back("PowerPortCount", of_variant(SchRecordVariant::PowerPort));
  h.emplace_back("CrossSheetConnectorCount", of_variant(SchRecordVariant::CrossSheetConnector));
  h.emplace_back("JunctionCount", of_variant(SchRecordVariant::Junction));
  h.emplace_back("PortCount", of_variant(SchRecordVariant::Port));
  h.emplace_back("SheetSymbolCount", of_variant(SchRecordVariant::SheetSymbol));
  h.emplace_back("ImageCount", of_variant(SchRecordVariant::Image));
  h.emplace_back("EmbeddedImageCount", json_unsigned(document.image_storage.size()));
  if (!document.fonts.fonts.empty()) {
    h.emplace_back("FontCount", json_unsigned(document.fonts.fonts.size()));
    h.emplace_back("Fonts", schdoc_font_entries_json(document.fonts.fonts));
  }
  return header;
}

void write_scalar(BoundedJsonOutput& out, const InteropFieldScalar& value) {
  switch (value.kind) {
    case InteropFieldScalar::Kind::Boolean: out.write(value.boolean ? "true" : "false"); return;
    case InteropFieldScalar::Kind::Integer: {
      char digits[24];
      const auto end = std::to_chars(digits, digits + sizeof digits, value.integer).ptr;
      out.write(std::string_view(digits, static_cast<std::size_t>(end - digits)));
      return;
    }
    case InteropFieldScalar::Kind::Double: out.write(format_interop_double(value.real)); return;
    case InteropFieldScalar::Kind::Text: core::write_json_string(out, value.text); return;
  }
}

// Writes the record objects as the items of an array, each straight from the record's fields:
// "ObjectType" and "ObjectIndex" first, then every field but RECORD in order. A field named
// exactly like one of the first two gives that member its value in place. Every field is
// converted before its record is written, so that a refused value is reported whether or not
// the output has already passed its limit.
class RecordObjectWriter {
 public:
  explicit RecordObjectWriter(BoundedJsonOutput& out) : out_(out) {}

  SchResult<void> write(Container& objects, const SchRecord& record, std::size_t position) {
    auto serialized = serialize_schematic_record(record);
    if (!serialized) return std::unexpected(std::move(serialized.error()));
    record_json_field_texts(record, *serialized, fields_);
    InteropFieldScalar leading[2] = {
        {.kind = InteropFieldScalar::Kind::Text, .text = interop_record_kind_name(record.record_number())},
        {.kind = InteropFieldScalar::Kind::Integer, .integer = static_cast<std::int64_t>(position)}};
    values_.clear();
    for (const auto& [key, text] : fields_) {
      if (core::ascii_equal_ignore_case(key, "RECORD")) continue;
      auto value = interop_field(text, false);
      if (!value) return std::unexpected(std::move(value.error()));
      if (key == kLeadingNames[0]) {
        leading[0] = *value;
      } else if (key == kLeadingNames[1]) {
        leading[1] = *value;
      } else {
        values_.push_back({key, *value});
      }
    }
    if (out_.counter().exceeded()) return {};
    objects.next_item();
    Container object(out_, Container::Kind::Object, kLayout, objects.inner_level());
    object.open();
    for (int i = 0; i < 2; ++i) {
      object.next_member(kLeadingNames[i]);
      write_scalar(out_, leading[i]);
    }
    for (const auto& [key, value] : values_) {
      object.next_member(key);
      write_scalar(out_, value);
    }
    object.close();
    return {};
  }

 private:
  static constexpr std::string_view kLeadingNames[2] = {"ObjectType", "ObjectIndex"};

  BoundedJsonOutput& out_;
  std::vector<FieldText> fields_;
  std::vector<std::pair<std::string_view, InteropFieldScalar>> values_;
};

// The untagged document `level` levels in.
SchResult<void> write_document(BoundedJsonOutput& out, const schdoc::SchDocument& document, std::size_t level) {
  const auto records = document_records(document);
  Container summary(out, Container::Kind::Object, kLayout, level);
  summary.open();
  summary.next_member("Header");
  core::write_json_value(out, header_json(document, records), kLayout, summary.inner_level());
  summary.next_member("Objects");
  Container objects(out, Container::Kind::Array, kLayout, summary.inner_level());
  objects.open();
  RecordObjectWriter writer(out);
  const std::size_t sample = records.size() / 16;
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (i == sample && sample >= 64) out.reserve_at_rate(static_cast<double>(i) / static_cast<double>(records.size()));
    if (auto written = writer.write(objects, *records[i], i); !written) return written;
  }
  objects.close();
  summary.close();
  return {};
}

// Renders the document, tagged or not, under the limits. Refusals come in this order: a record
// that cannot be shown, limits out of range, the output past json_output_bytes, text that is
// not UTF-8.
SchResult<std::string> render(const schdoc::SchDocument& document, const SchDocumentLimits& limits, bool tagged,
                              std::string_view operation) {
  auto valid = schdoc::validate_sch_document_limits(limits);
  std::string text;
  // Nothing is kept under limits that are out of range.
  BoundedJsonOutput out(text, valid ? limits.json_output_bytes : 0);
  if (tagged) {
    Container root(out, Container::Kind::Object, kLayout, 0);
    root.open();
    root.next_member("schema");
    core::write_json_string(out, kSchDocInteropSchema);
    root.next_member("document");
    if (auto written = write_document(out, document, root.inner_level()); !written) return std::unexpected(written.error());
    root.close();
  } else {
    if (auto written = write_document(out, document, 0); !written) return std::unexpected(written.error());
  }
  if (!valid) return std::unexpected(std::move(valid.error()));
  if (out.counter().exceeded()) {
    return std::unexpected(
        limit_exceeded_error("json_output_bytes", out.counter().attempted(), limits.json_output_bytes));
  }
  if (auto problem = utf8_problem(text)) return std::unexpected(invariant_error(operation, *problem));
  return text;
}

}  // namespace

SchResult<std::string> serialize_schdoc_json(const schdoc::SchDocument& document) {
  return render(document, document.limits, false, "serialize SchDoc JSON");
}

SchResult<std::string> serialize_schdoc_json_tagged(const schdoc::SchDocument& document, std::uint64_t output_limit) {
  SchDocumentLimits limits = document.limits;
  limits.json_output_bytes = std::min(limits.json_output_bytes, output_limit);
  return render(document, limits, true, "serialize tagged SchDoc JSON");
}

}  // namespace norvex::sch::json
