#include "sch/json/schdoc_json.hpp"

#include <algorithm>
#include <vector>

#include "core/unicode_text.hpp"
#include "sch/json/interop_render.hpp"
#include "sch/json/interop_values.hpp"
#include "sch/json/json_output.hpp"
#include "sch/record/record_collection.hpp"

namespace norvex::sch::json {

namespace {

using schdoc::Warehouse;

std::vector<const SchRecord*> document_records(const schdoc::SchDocument& document) {
  std::vector<const SchRecord*> records;
  records.reserve(document.in(Warehouse::FileHeader).records.size() + document.in(Warehouse::Additional).records.size());
  for (Warehouse w : {Warehouse::FileHeader, Warehouse::Additional}) {
    for (const auto& record : document.in(w).records) records.push_back(&record);
  }
  return records;
}

SchResult<std::string> checked_text(SchResult<std::string> text, std::string_view operation) {
  if (!text) return text;
  if (auto problem = utf8_problem(*text)) return std::unexpected(invariant_error(operation, *problem));
  return text;
}

}  // namespace

SchResult<core::JsonValue> schdoc_record_objects_json(std::span<const SchRecord* const> records) {
  core::JsonValue::Array objects;
  objects.reserve(records.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    const SchRecord& record = *records[i];
    auto fields = record_json_fields(record);
    if (!fields) return std::unexpected(std::move(fields.error()));
    core::JsonValue object = core::JsonValue::object();
    object.as_object().reserve(fields->size() + 2);
    object.as_object().emplace_back("ObjectType",
                                    core::JsonValue::string(std::string(interop_record_kind_name(record.record_number()))));
    object.as_object().emplace_back("ObjectIndex", json_unsigned(i));
    for (const auto& [key, text] : fields->fields()) {
      if (core::ascii_equal_ignore_case(key, "RECORD")) continue;
      auto value = interop_field_value(text, false);
      if (!value) return std::unexpected(std::move(value.error()));
      add_record_field_member(object, key, std::move(*value));
    }
    objects.push_back(std::move(object));
  }
  return core::JsonValue::array(std::move(objects));
}

SchResult<core::JsonValue> schdoc_json_summary(const schdoc::SchDocument& document) {
  const auto records = document_records(document);
  const auto count = [&](auto predicate) {
    return json_unsigned(static_cast<std::uint64_t>(
        std::count_if(records.begin(), records.end(), [&](const SchRecord* r) { return predicate(*r); })));
  };
  const auto of_variant = [&](SchRecordVariant v) { return count([v](const SchRecord& r) { return r.variant() == v; }); };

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

  auto objects = schdoc_record_objects_json(records);
  if (!objects) return std::unexpected(std::move(objects.error()));
  core::JsonValue summary = core::JsonValue::object();
  summary.as_object().emplace_back("Header", std::move(header));
  summary.as_object().emplace_back("Objects", std::move(*objects));
  return summary;
}

SchResult<core::JsonValue> schdoc_interop_document(const schdoc::SchDocument& document) {
  auto summary = schdoc_json_summary(document);
  if (!summary) return summary;
  core::JsonValue tagged = core::JsonValue::object();
  tagged.as_object().emplace_back("schema", core::JsonValue::string(std::string(kSchDocInteropSchema)));
  tagged.as_object().emplace_back("document", std::move(*summary));
  return tagged;
}

SchResult<std::string> serialize_schdoc_json(const schdoc::SchDocument& document) {
  auto tree = schdoc_json_summary(document);
  if (!tree) return std::unexpected(std::move(tree.error()));
  return checked_text(render_interop_json(*tree, document.limits), "serialize SchDoc JSON");
}

SchResult<std::string> serialize_schdoc_json_tagged(const schdoc::SchDocument& document, std::uint64_t output_limit) {
  auto tree = schdoc_interop_document(document);
  if (!tree) return std::unexpected(std::move(tree.error()));
  SchDocumentLimits limits = document.limits;
  limits.json_output_bytes = std::min(limits.json_output_bytes, output_limit);
  return checked_text(render_interop_json(*tree, limits), "serialize tagged SchDoc JSON");
}

}  // namespace norvex::sch::json
