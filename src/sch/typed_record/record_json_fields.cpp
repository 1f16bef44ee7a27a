#include "sch/typed_record/record_json_fields.hpp"

#include <algorithm>

#include "core/checked_reserve.hpp"
#include "core/record_encoding.hpp"
#include "sch/typed_record/record_dispatch.hpp"
#include "sch/typed_record/written_back_fields.hpp"
#include "sch/record/record_common.hpp"
#include "platform/forward_error.hpp"

namespace norvex::sch {

namespace {

// record_json_field_texts for the fields a record of the variant keeps.
void kept_record_json_field_texts(SchRecordVariant variant, const RawFields& kept, const RawFields& serialized,
                                  std::vector<FieldText>& out) {
  out.clear();
  if (kept.empty()) {
    for (const auto& field : serialized.fields()) out.push_back(field);
    return;
  }
  core::reserve_bounded(out, kept.size() + 2);
  if (&serialized == &kept || serialized.same_fields(kept)) {
    // A record written back as it was read, the usual case: its kept fields as they are.
    for (const auto& field : kept.fields()) out.push_back(field);
  } else {
    for (const auto& [key, value] : kept.fields()) {
      if (const auto written = serialized.get(key)) {
        out.push_back({key, *written});
      } else if (key.starts_with(core::kPlaceholderKey)) {
        out.push_back({key, value});
      }
    }
    for (const auto& field : serialized.fields()) {
      if (!kept.contains(field.key)) out.push_back(field);
    }
  }
  // Moves a field to the end under the given spelling.
  const auto move_to_end = [&](std::string_view key, std::string_view spelling) {
    const auto at = std::find_if(out.begin(), out.end(), [&](const FieldText& f) { return same_canonical_key(f.key, key); });
    if (at == out.end()) return;
    const std::string_view value = at->value;
    out.erase(at);
    out.push_back({spelling, value});
  };
  if (variant == SchRecordVariant::Component) {
    const auto stored = kept.stored_key("CurrentPartId");
    if (stored && (*stored == "CurrentPartID" || *stored == "CURRENTPARTID")) move_to_end("CurrentPartId", *stored);
  }
  if (variant == SchRecordVariant::HarnessEntry || variant == SchRecordVariant::HarnessType) {
    for (std::string_view key : {std::string_view("OwnerIndex"), std::string_view("IndexInSheet")}) {
      const auto spelling = kept.stored_key(key) ? kept.stored_key(key) : serialized.stored_key(key);
      if (spelling) move_to_end(key, *spelling);
    }
  }
}

}  // namespace

void record_json_field_texts(const SchRecord& record, const RawFields& serialized, std::vector<FieldText>& out) {
  kept_record_json_field_texts(record.variant(), record.common().kept_fields, serialized, out);
}

SchResult<void> RecordJsonFieldTexts::read(const SchRecord& record, UnkeptRecordFields unkept) {
  // A record unchanged since it was read whose kind writes back exactly the fields it keeps is
  // written as those fields (serialize_schematic_record): they are viewed where the record holds
  // them rather than copied to be written.
  const RawFields* written = nullptr;
  bool unchanged_typed = false;
  if (!record.may_have_changed()) {
    if (const RawFields* held = record.held_fields()) {
      written = held;
    } else if (read_record_writes_back_kept_fields(record)) {
      written = &record.common().kept_fields;
    } else {
      unchanged_typed = true;
    }
  }
  if (written == nullptr) {
    // One that is not is written by its kind's writer, without being checked again.
    auto serialized = unchanged_typed ? serialize_typed_fields(record) : serialize_schematic_record(record);
    if (!serialized) return platform::forward_error(serialized);
    serialized_ = std::move(*serialized);
    written = &serialized_;
  }
  if (unkept == UnkeptRecordFields::AsWritten && record.common().kept_fields.empty()) {
    fields_.clear();
    for (const auto& field : written->fields()) fields_.push_back(field);
  } else {
    record_json_field_texts(record, *written, fields_);
  }
  return {};
}

void RecordJsonFieldTexts::let_go() {
  fields_.clear();
  serialized_ = RawFields();
}

void RecordJsonFieldTexts::read_kept(const SchRecord& record) {
  const RawFields& kept = record.common().kept_fields;
  kept_record_json_field_texts(record.variant(), kept, kept, fields_);
}

}  // namespace norvex::sch
