#include "sch/components/components_kinds.hpp"

#include "sch/placeholder_kind.hpp"
#include "sch/record_dispatch.hpp"
#include "sch/record_identity.hpp"
#include "sch/sch_record.hpp"

namespace norvex::sch {

// Until each kind reads its own fields, a record keeps its common part and its field map.

SchResult<ComponentRecord> parse_component_record(RawFields fields) {
  return parse_common_only_record<ComponentRecord>(std::move(fields));
}

SchResult<SheetSymbolRecord> parse_sheet_symbol_record(RawFields fields) {
  return parse_common_only_record<SheetSymbolRecord>(std::move(fields));
}

SchResult<SheetEntryRecord> parse_sheet_entry_record(RawFields fields) {
  return parse_common_only_record<SheetEntryRecord>(std::move(fields));
}

SchResult<TextItemRecord> parse_hierarchy_text_record(RawFields fields) {
  return parse_common_only_record<TextItemRecord>(std::move(fields));
}

SchResult<TemplateRecord> parse_template_record(RawFields fields) {
  return parse_common_only_record<TemplateRecord>(std::move(fields));
}

SchResult<ImplementationList> parse_implementation_list_record(RawFields fields) {
  return parse_common_only_record<ImplementationList>(std::move(fields));
}

SchResult<Implementation> parse_implementation_record(RawFields fields) {
  return parse_common_only_record<Implementation>(std::move(fields));
}

SchResult<MapDefinerList> parse_map_definer_list_record(RawFields fields) {
  return parse_common_only_record<MapDefinerList>(std::move(fields));
}

SchResult<MapDefiner> parse_map_definer_record(RawFields fields) {
  return parse_common_only_record<MapDefiner>(std::move(fields));
}

SchResult<HarnessSplice> parse_harness_splice_record(RawFields fields) {
  return parse_common_only_record<HarnessSplice>(std::move(fields));
}

SchResult<HarnessLayoutLabel> parse_harness_layout_label_record(RawFields fields) {
  return parse_common_only_record<HarnessLayoutLabel>(std::move(fields));
}

SchResult<HarnessBundle> parse_harness_bundle_record(RawFields fields) {
  return parse_common_only_record<HarnessBundle>(std::move(fields));
}

SchResult<ObjectDefinitionRecord> parse_object_definition_record(RawFields fields) {
  return parse_common_only_record<ObjectDefinitionRecord>(std::move(fields));
}

SchResult<HarnessConnector> parse_harness_connector_record(RawFields fields) {
  return parse_common_only_record<HarnessConnector>(std::move(fields));
}

SchResult<HarnessEntry> parse_harness_entry_record(RawFields fields) {
  return parse_common_only_record<HarnessEntry>(std::move(fields));
}

SchResult<SignalHarness> parse_signal_harness_record(RawFields fields) {
  return parse_common_only_record<SignalHarness>(std::move(fields));
}

SchResult<RawFields> write_component_record(const ComponentRecord& record) {
  return write_record_common(record.common, 1);
}

SchResult<RawFields> write_sheet_symbol_record(const SheetSymbolRecord& record) {
  return write_record_common(record.common, 15);
}

SchResult<RawFields> write_sheet_entry_record(const SheetEntryRecord& record) {
  return write_record_common(record.common, 16);
}

SchResult<RawFields> write_hierarchy_text_record(const TextItemRecord& record, std::uint8_t record_number) {
  return write_record_common(record.common, record_number);
}

SchResult<RawFields> write_template_record(const TemplateRecord& record) {
  return write_record_common(record.common, 39);
}

SchResult<RawFields> write_implementation_list_record(const ImplementationList& record, std::uint8_t record_number) {
  return write_record_common(record.common, record_number);
}

SchResult<RawFields> write_implementation_list_record(const MapDefinerList& record, std::uint8_t record_number) {
  return write_record_common(record.common, record_number);
}

SchResult<RawFields> write_implementation_record(const Implementation& record) {
  return write_record_common(record.common, 45);
}

SchResult<RawFields> write_map_definer_record(const MapDefiner& record) {
  return write_record_common(record.common, 47);
}

SchResult<RawFields> write_harness_splice_record(const HarnessSplice& record) {
  return write_record_common(record.common, 108);
}

SchResult<RawFields> write_harness_layout_label_record(const HarnessLayoutLabel& record) {
  return write_record_common(record.common, 109);
}

SchResult<RawFields> write_harness_bundle_record(const HarnessBundle& record) {
  return write_record_common(record.common, 111);
}

SchResult<RawFields> write_object_definition_record(const ObjectDefinitionRecord& record) {
  return write_record_common(record.common, 129);
}

SchResult<RawFields> write_harness_connector_record(const HarnessConnector& record) {
  return write_record_common(record.common, 215);
}

SchResult<RawFields> write_harness_entry_record(const HarnessEntry& record) {
  return write_record_common(record.common, 216);
}

SchResult<RawFields> write_signal_harness_record(const SignalHarness& record) {
  return write_record_common(record.common, 218);
}

SchResult<ComponentRecord> author_component_record(std::uint64_t& state) {
  return author_common_only_record<ComponentRecord>(state, true);
}

SchResult<SheetSymbolRecord> author_sheet_symbol_record(std::uint64_t& state) {
  return author_common_only_record<SheetSymbolRecord>(state, true);
}

SchResult<SheetEntryRecord> author_sheet_entry_record(std::uint64_t& state) {
  return author_common_only_record<SheetEntryRecord>(state, true);
}

SchResult<TemplateRecord> author_template_record(std::uint64_t& state) {
  return author_common_only_record<TemplateRecord>(state, false);
}

SchResult<ObjectDefinitionRecord> author_object_definition_record(std::uint64_t& state) {
  // An object definition carries a GUID text instead of a UniqueID.
  auto record = author_common_only_record<ObjectDefinitionRecord>(state, false);
  (void)new_guid_text(state);
  return record;
}

SchResult<TextItemRecord> author_hierarchy_text_record(std::uint8_t record_number, std::uint64_t& state) {
  (void)record_number;
  return author_common_only_record<TextItemRecord>(state, true);
}

AnchorPoints anchor_points(const ComponentRecord& record) {
  (void)record;
  return {};
}

AnchorPoints anchor_points(const SheetSymbolRecord& record) {
  (void)record;
  return {};
}

AnchorPoints anchor_points(const TextItemRecord& record) {
  (void)record;
  return {};
}

AnchorPoints anchor_points(const HarnessSplice& record) {
  (void)record;
  return {};
}

AnchorPoints anchor_points(const HarnessLayoutLabel& record) {
  (void)record;
  return {};
}

SchResult<std::optional<SchRecord>> parse_sheet_kind_record(SchRecordKind kind, RawFields fields) {
  switch (kind) {
    case SchRecordKind::SheetSymbol:
      return wrap_record<SchRecordVariant::SheetSymbol>(parse_sheet_symbol_record(std::move(fields)));
    case SchRecordKind::SheetEntry:
      return wrap_record<SchRecordVariant::SheetEntry>(parse_sheet_entry_record(std::move(fields)));
    case SchRecordKind::Sheet:
      return wrap_record<SchRecordVariant::Sheet>(parse_sheet_header_record(std::move(fields)));
    case SchRecordKind::SheetName:
      return wrap_record<SchRecordVariant::SheetName>(parse_hierarchy_text_record(trim_field_values(std::move(fields))));
    case SchRecordKind::FileName:
      return wrap_record<SchRecordVariant::FileName>(parse_hierarchy_text_record(trim_field_values(std::move(fields))));
    case SchRecordKind::Template:
      return wrap_record<SchRecordVariant::Template>(parse_template_record(std::move(fields)));
    default:
      return std::optional<SchRecord>();
  }
}

SchResult<std::optional<SchRecord>> parse_implementation_harness_record(SchRecordKind kind, RawFields fields) {
  switch (kind) {
    case SchRecordKind::ImplementationList:
      return wrap_record<SchRecordVariant::ImplementationList>(parse_implementation_list_record(std::move(fields)));
    case SchRecordKind::Implementation:
      return wrap_record<SchRecordVariant::Implementation>(parse_implementation_record(std::move(fields)));
    case SchRecordKind::MapDefinerList:
      return wrap_record<SchRecordVariant::MapDefinerList>(parse_map_definer_list_record(std::move(fields)));
    case SchRecordKind::MapDefiner:
      return wrap_record<SchRecordVariant::MapDefiner>(parse_map_definer_record(std::move(fields)));
    case SchRecordKind::ImplParams:
      return wrap_record<SchRecordVariant::ImplParams>(parse_implementation_list_record(std::move(fields)));
    case SchRecordKind::HarnessSplice:
      return wrap_record<SchRecordVariant::HarnessSplice>(parse_harness_splice_record(std::move(fields)));
    case SchRecordKind::HarnessLayoutLabel:
      return wrap_record<SchRecordVariant::HarnessLayoutLabel>(parse_harness_layout_label_record(std::move(fields)));
    case SchRecordKind::HarnessBundle:
      return wrap_record<SchRecordVariant::HarnessBundle>(parse_harness_bundle_record(std::move(fields)));
    case SchRecordKind::HarnessConnector:
      return wrap_record<SchRecordVariant::HarnessConnector>(parse_harness_connector_record(std::move(fields)));
    case SchRecordKind::HarnessEntry:
      return wrap_record<SchRecordVariant::HarnessEntry>(parse_harness_entry_record(std::move(fields)));
    case SchRecordKind::HarnessType:
      return wrap_record<SchRecordVariant::HarnessType>(parse_hierarchy_text_record(trim_field_values(std::move(fields))));
    case SchRecordKind::SignalHarness:
      return wrap_record<SchRecordVariant::SignalHarness>(parse_signal_harness_record(std::move(fields)));
    default:
      return std::optional<SchRecord>();
  }
}

SchResult<std::optional<SchRecord>> author_harness_group_record(SchRecordKind kind, std::uint64_t& state) {
  const auto common_only = [](RecordCommon common) {
    common.clear_unique_id();
    return common;
  };
  switch (kind) {
    case SchRecordKind::ImplementationList:
    case SchRecordKind::ImplParams:
    case SchRecordKind::MapDefinerList:
    case SchRecordKind::MapDefiner: {
      ImplementationList list;
      list.common = common_only(new_authored_record_common(state));
      if (kind == SchRecordKind::MapDefinerList) return wrap_record<SchRecordVariant::MapDefinerList>(SchResult<MapDefinerList>(MapDefinerList{list.common}));
      if (kind == SchRecordKind::MapDefiner) return wrap_record<SchRecordVariant::MapDefiner>(SchResult<MapDefiner>(MapDefiner{list.common}));
      if (kind == SchRecordKind::ImplParams) return wrap_record<SchRecordVariant::ImplParams>(SchResult<ImplParams>(std::move(list)));
      return wrap_record<SchRecordVariant::ImplementationList>(SchResult<ImplementationList>(std::move(list)));
    }
    case SchRecordKind::Implementation:
      return wrap_record<SchRecordVariant::Implementation>(SchResult<Implementation>(Implementation{new_authored_record_common(state)}));
    case SchRecordKind::HarnessSplice:
      return wrap_record<SchRecordVariant::HarnessSplice>(SchResult<HarnessSplice>(HarnessSplice{new_authored_record_common(state)}));
    case SchRecordKind::HarnessLayoutLabel:
      return wrap_record<SchRecordVariant::HarnessLayoutLabel>(SchResult<HarnessLayoutLabel>(HarnessLayoutLabel{new_authored_record_common(state)}));
    case SchRecordKind::HarnessBundle:
      return wrap_record<SchRecordVariant::HarnessBundle>(SchResult<HarnessBundle>(HarnessBundle{new_authored_record_common(state)}));
    case SchRecordKind::HarnessConnector:
      return wrap_record<SchRecordVariant::HarnessConnector>(SchResult<HarnessConnector>(HarnessConnector{new_authored_record_common(state)}));
    case SchRecordKind::HarnessEntry:
      return wrap_record<SchRecordVariant::HarnessEntry>(SchResult<HarnessEntry>(HarnessEntry{new_authored_record_common(state)}));
    case SchRecordKind::HarnessType:
      return wrap_record<SchRecordVariant::HarnessType>(author_hierarchy_text_record(217, state));
    case SchRecordKind::SignalHarness:
      return wrap_record<SchRecordVariant::SignalHarness>(SchResult<SignalHarness>(SignalHarness{new_authored_record_common(state)}));
    default:
      return std::optional<SchRecord>();
  }
}

}  // namespace norvex::sch
