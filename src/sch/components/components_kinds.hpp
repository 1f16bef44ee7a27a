#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "sch/anchor_point.hpp"
#include "sch/raw_fields.hpp"
#include "sch/record_common.hpp"
#include "sch/record_kind.hpp"
#include "sch/sch_error.hpp"

namespace norvex::sch {

class SchRecord;

// The component, object definition, implementation, map definer, harness and sheet-hierarchy record kinds.
//
// Each typed record holds its RecordCommon, which keeps the record's whole field map, so a
// record whose kind code does not read a field still writes it back unchanged.

// Component (RECORD 1).
struct ComponentRecord {
  RecordCommon common;
};

// SheetSymbol (RECORD 15).
struct SheetSymbolRecord {
  RecordCommon common;
};

// SheetEntry (RECORD 16).
struct SheetEntryRecord {
  RecordCommon common;
};

// SheetName (RECORD 32), FileName (RECORD 33) and HarnessType (RECORD 217).
struct TextItemRecord {
  RecordCommon common;
};

// Template (RECORD 39).
struct TemplateRecord {
  RecordCommon common;
};

// ImplementationList (RECORD 44) and ImplParams (RECORD 48).
struct ImplementationList {
  RecordCommon common;
};

// Implementation (RECORD 45).
struct Implementation {
  RecordCommon common;
};

// MapDefinerList (RECORD 46).
struct MapDefinerList {
  RecordCommon common;
};

// MapDefiner (RECORD 47).
struct MapDefiner {
  RecordCommon common;
};

// HarnessSplice (RECORD 108).
struct HarnessSplice {
  RecordCommon common;
};

// HarnessLayoutLabel (RECORD 109).
struct HarnessLayoutLabel {
  RecordCommon common;
};

// HarnessBundle (RECORD 111).
struct HarnessBundle {
  RecordCommon common;
};

// ObjectDefinition (RECORD 129).
struct ObjectDefinitionRecord {
  RecordCommon common;
};

// HarnessConnector (RECORD 215).
struct HarnessConnector {
  RecordCommon common;
};

// HarnessEntry (RECORD 216).
struct HarnessEntry {
  RecordCommon common;
};

// SignalHarness (RECORD 218).
struct SignalHarness {
  RecordCommon common;
};

// ImplParams records have the same content as ImplementationList records.
using ImplParams = ImplementationList;

// Access to each kind's common part, whatever the kind nests it in.

inline RecordCommon& record_common_of(ComponentRecord& r) { return r.common; }
inline const RecordCommon& record_common_of(const ComponentRecord& r) { return r.common; }
inline RecordCommon& record_common_of(SheetSymbolRecord& r) { return r.common; }
inline const RecordCommon& record_common_of(const SheetSymbolRecord& r) { return r.common; }
inline RecordCommon& record_common_of(SheetEntryRecord& r) { return r.common; }
inline const RecordCommon& record_common_of(const SheetEntryRecord& r) { return r.common; }
inline RecordCommon& record_common_of(TextItemRecord& r) { return r.common; }
inline const RecordCommon& record_common_of(const TextItemRecord& r) { return r.common; }
inline RecordCommon& record_common_of(TemplateRecord& r) { return r.common; }
inline const RecordCommon& record_common_of(const TemplateRecord& r) { return r.common; }
inline RecordCommon& record_common_of(ImplementationList& r) { return r.common; }
inline const RecordCommon& record_common_of(const ImplementationList& r) { return r.common; }
inline RecordCommon& record_common_of(Implementation& r) { return r.common; }
inline const RecordCommon& record_common_of(const Implementation& r) { return r.common; }
inline RecordCommon& record_common_of(MapDefinerList& r) { return r.common; }
inline const RecordCommon& record_common_of(const MapDefinerList& r) { return r.common; }
inline RecordCommon& record_common_of(MapDefiner& r) { return r.common; }
inline const RecordCommon& record_common_of(const MapDefiner& r) { return r.common; }
inline RecordCommon& record_common_of(HarnessSplice& r) { return r.common; }
inline const RecordCommon& record_common_of(const HarnessSplice& r) { return r.common; }
inline RecordCommon& record_common_of(HarnessLayoutLabel& r) { return r.common; }
inline const RecordCommon& record_common_of(const HarnessLayoutLabel& r) { return r.common; }
inline RecordCommon& record_common_of(HarnessBundle& r) { return r.common; }
inline const RecordCommon& record_common_of(const HarnessBundle& r) { return r.common; }
inline RecordCommon& record_common_of(ObjectDefinitionRecord& r) { return r.common; }
inline const RecordCommon& record_common_of(const ObjectDefinitionRecord& r) { return r.common; }
inline RecordCommon& record_common_of(HarnessConnector& r) { return r.common; }
inline const RecordCommon& record_common_of(const HarnessConnector& r) { return r.common; }
inline RecordCommon& record_common_of(HarnessEntry& r) { return r.common; }
inline const RecordCommon& record_common_of(const HarnessEntry& r) { return r.common; }
inline RecordCommon& record_common_of(SignalHarness& r) { return r.common; }
inline const RecordCommon& record_common_of(const SignalHarness& r) { return r.common; }

// Parsers: each takes its own copy of the record's field map and keeps it in the record.
SchResult<ComponentRecord> parse_component_record(RawFields fields);
SchResult<SheetSymbolRecord> parse_sheet_symbol_record(RawFields fields);
SchResult<SheetEntryRecord> parse_sheet_entry_record(RawFields fields);
SchResult<TextItemRecord> parse_hierarchy_text_record(RawFields fields);
SchResult<TemplateRecord> parse_template_record(RawFields fields);
SchResult<ImplementationList> parse_implementation_list_record(RawFields fields);
SchResult<Implementation> parse_implementation_record(RawFields fields);
SchResult<MapDefinerList> parse_map_definer_list_record(RawFields fields);
SchResult<MapDefiner> parse_map_definer_record(RawFields fields);
SchResult<HarnessSplice> parse_harness_splice_record(RawFields fields);
SchResult<HarnessLayoutLabel> parse_harness_layout_label_record(RawFields fields);
SchResult<HarnessBundle> parse_harness_bundle_record(RawFields fields);
SchResult<ObjectDefinitionRecord> parse_object_definition_record(RawFields fields);
SchResult<HarnessConnector> parse_harness_connector_record(RawFields fields);
SchResult<HarnessEntry> parse_harness_entry_record(RawFields fields);
SchResult<SignalHarness> parse_signal_harness_record(RawFields fields);

// The sheet-kind group: SheetSymbol, SheetEntry, Sheet, SheetName, FileName and Template; none
// for any other kind.
SchResult<std::optional<SchRecord>> parse_sheet_kind_record(SchRecordKind kind, RawFields fields);
// The implementation and harness group: RECORD 44 to 48, 108, 109, 111 and 215 to 218; none for
// any other kind.
SchResult<std::optional<SchRecord>> parse_implementation_harness_record(SchRecordKind kind, RawFields fields);

// Writers: the field map of the record, starting from its kept fields; the record is unchanged.
SchResult<RawFields> write_component_record(const ComponentRecord& record);
SchResult<RawFields> write_sheet_symbol_record(const SheetSymbolRecord& record);
SchResult<RawFields> write_sheet_entry_record(const SheetEntryRecord& record);
SchResult<RawFields> write_hierarchy_text_record(const TextItemRecord& record, std::uint8_t record_number);
SchResult<RawFields> write_template_record(const TemplateRecord& record);
SchResult<RawFields> write_implementation_list_record(const ImplementationList& record, std::uint8_t record_number);
SchResult<RawFields> write_implementation_list_record(const MapDefinerList& record, std::uint8_t record_number);
SchResult<RawFields> write_implementation_record(const Implementation& record);
SchResult<RawFields> write_map_definer_record(const MapDefiner& record);
SchResult<RawFields> write_harness_splice_record(const HarnessSplice& record);
SchResult<RawFields> write_harness_layout_label_record(const HarnessLayoutLabel& record);
SchResult<RawFields> write_harness_bundle_record(const HarnessBundle& record);
SchResult<RawFields> write_object_definition_record(const ObjectDefinitionRecord& record);
SchResult<RawFields> write_harness_connector_record(const HarnessConnector& record);
SchResult<RawFields> write_harness_entry_record(const HarnessEntry& record);
SchResult<RawFields> write_signal_harness_record(const SignalHarness& record);

// New records with the defaults of their kind, drawing identities from `state`.
SchResult<ComponentRecord> author_component_record(std::uint64_t& state);
SchResult<SheetSymbolRecord> author_sheet_symbol_record(std::uint64_t& state);
SchResult<SheetEntryRecord> author_sheet_entry_record(std::uint64_t& state);
SchResult<TemplateRecord> author_template_record(std::uint64_t& state);
SchResult<ObjectDefinitionRecord> author_object_definition_record(std::uint64_t& state);
SchResult<TextItemRecord> author_hierarchy_text_record(std::uint8_t record_number, std::uint64_t& state);
// New records of the implementation and harness kinds (RECORD 44 to 48, 108, 109, 111, 215 to
// 218) with their defaults; none for any other kind.
SchResult<std::optional<SchRecord>> author_harness_group_record(SchRecordKind kind, std::uint64_t& state);

// The anchor points a writer must be able to store (Location, and Corner where the kind has one).
AnchorPoints anchor_points(const ComponentRecord& record);
AnchorPoints anchor_points(const SheetSymbolRecord& record);
AnchorPoints anchor_points(const TextItemRecord& record);
AnchorPoints anchor_points(const HarnessSplice& record);
AnchorPoints anchor_points(const HarnessLayoutLabel& record);

}  // namespace norvex::sch
