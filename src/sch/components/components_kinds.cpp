#include "sch/components/components_kinds.hpp"

#include "sch/primitives/sheet_header_record.hpp"
#include "sch/record_dispatch.hpp"
#include "sch/sch_record.hpp"

namespace norvex::sch {
namespace {

using V = SchRecordVariant;

}  // namespace

SchResult<std::optional<SchRecord>> parse_sheet_kind_record(SchRecordKind kind, RawFields fields) {
  switch (kind) {
    case SchRecordKind::SheetSymbol: return wrap_record<V::SheetSymbol>(parse_sheet_symbol_record(fields));
    case SchRecordKind::SheetEntry: return wrap_record<V::SheetEntry>(parse_sheet_entry_record(fields));
    case SchRecordKind::Sheet: return wrap_record<V::Sheet>(parse_sheet_header_record(fields));
    case SchRecordKind::SheetName:
      return wrap_record<V::SheetName>(parse_text_item_record(trim_field_values(std::move(fields))));
    case SchRecordKind::FileName:
      return wrap_record<V::FileName>(parse_text_item_record(trim_field_values(std::move(fields))));
    case SchRecordKind::Template: return wrap_record<V::Template>(parse_template_record(fields));
    default: return std::optional<SchRecord>();
  }
}

SchResult<std::optional<SchRecord>> parse_implementation_harness_record(SchRecordKind kind, RawFields fields) {
  switch (kind) {
    case SchRecordKind::ImplementationList:
      return wrap_record<V::ImplementationList>(parse_implementation_list(fields));
    case SchRecordKind::Implementation: return wrap_record<V::Implementation>(parse_implementation(fields));
    case SchRecordKind::MapDefinerList: return wrap_record<V::MapDefinerList>(parse_map_definer_list(fields));
    case SchRecordKind::MapDefiner: return wrap_record<V::MapDefiner>(parse_map_definer(fields));
    case SchRecordKind::ImplParams:
      return wrap_record<V::ImplParams>(parse_implementation_list(fields));
    case SchRecordKind::HarnessSplice: return wrap_record<V::HarnessSplice>(parse_harness_splice(fields));
    case SchRecordKind::HarnessLayoutLabel:
      return wrap_record<V::HarnessLayoutLabel>(parse_harness_layout_label(fields));
    case SchRecordKind::HarnessBundle: return wrap_record<V::HarnessBundle>(parse_harness_bundle(fields));
    case SchRecordKind::HarnessConnector: return wrap_record<V::HarnessConnector>(parse_harness_connector(fields));
    case SchRecordKind::HarnessEntry: return wrap_record<V::HarnessEntry>(parse_harness_entry(fields));
    case SchRecordKind::HarnessType:
      return wrap_record<V::HarnessType>(parse_text_item_record(trim_field_values(std::move(fields))));
    case SchRecordKind::SignalHarness: return wrap_record<V::SignalHarness>(parse_signal_harness(fields));
    default: return std::optional<SchRecord>();
  }
}

AnchorPoints anchor_points(const ComponentRecord& record) { return graphical_anchor_points(record.graphical); }
AnchorPoints anchor_points(const SheetSymbolRecord& record) {
  return AnchorPoints{point_parts(record.location), std::nullopt};
}
AnchorPoints anchor_points(const TextItemRecord& record) {
  return AnchorPoints{point_parts(record.location), std::nullopt};
}
AnchorPoints anchor_points(const HarnessSplice& record) { return graphical_anchor_points(record.graphical); }
AnchorPoints anchor_points(const HarnessLayoutLabel& record) {
  return graphical_anchor_points(record.graphical);
}

}  // namespace norvex::sch
