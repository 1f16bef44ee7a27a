#pragma once

#include <cstdint>
#include <optional>

#include "sch/kind_fields/anchor_point.hpp"
#include "sch/components/component_record.hpp"
#include "sch/components/harness_authoring.hpp"
#include "sch/components/harness_bundle.hpp"
#include "sch/components/harness_connector.hpp"
#include "sch/components/harness_entry.hpp"
#include "sch/components/harness_layout_label.hpp"
#include "sch/components/harness_splice.hpp"
#include "sch/components/implementation_records.hpp"
#include "sch/components/object_definition_record.hpp"
#include "sch/components/sheet_entry_record.hpp"
#include "sch/components/sheet_symbol_record.hpp"
#include "sch/components/signal_harness.hpp"
#include "sch/components/text_item_record.hpp"
#include "sch/fields/raw_fields.hpp"
#include "sch/record/record_common.hpp"
#include "sch/record/record_kind.hpp"
#include "sch/sch_error.hpp"

namespace norvex::sch {

// The component, object definition, implementation, map definer, harness and sheet-hierarchy
// record kinds as the record core reaches them: one parser and one writer per kind and the
// authoring of new records.

inline RecordCommon& record_common_of(ComponentRecord& r) { return r.graphical.common; }
inline const RecordCommon& record_common_of(const ComponentRecord& r) { return r.graphical.common; }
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
inline RecordCommon& record_common_of(HarnessSplice& r) { return r.graphical.common; }
inline const RecordCommon& record_common_of(const HarnessSplice& r) { return r.graphical.common; }
inline RecordCommon& record_common_of(HarnessLayoutLabel& r) { return r.graphical.common; }
inline const RecordCommon& record_common_of(const HarnessLayoutLabel& r) { return r.graphical.common; }
inline RecordCommon& record_common_of(HarnessBundle& r) { return r.wire.graphical.common; }
inline const RecordCommon& record_common_of(const HarnessBundle& r) { return r.wire.graphical.common; }
inline RecordCommon& record_common_of(ObjectDefinitionRecord& r) { return r.common; }
inline const RecordCommon& record_common_of(const ObjectDefinitionRecord& r) { return r.common; }
inline RecordCommon& record_common_of(HarnessConnector& r) { return r.graphical.common; }
inline const RecordCommon& record_common_of(const HarnessConnector& r) { return r.graphical.common; }
inline RecordCommon& record_common_of(HarnessEntry& r) { return r.common; }
inline const RecordCommon& record_common_of(const HarnessEntry& r) { return r.common; }
inline RecordCommon& record_common_of(SignalHarness& r) { return r.graphical.common; }
inline const RecordCommon& record_common_of(const SignalHarness& r) { return r.graphical.common; }

// New records with the defaults a record placed fresh in a document or library receives,
// drawing identities from `state`. A sheet symbol draws three (its own, then those of the sheet
// name and file name it owns); a template draws one that it does not keep; an object
// definition draws a GUID text as its ObjectDefinitionId instead of a UniqueID.
SchResult<ComponentRecord> author_component_record(std::uint64_t& state);
SchResult<SheetSymbolRecord> author_sheet_symbol_record(std::uint64_t& state);
SchResult<SheetEntryRecord> author_sheet_entry_record(std::uint64_t& state);
SchResult<TemplateRecord> author_template_record(std::uint64_t& state);
SchResult<ObjectDefinitionRecord> author_object_definition_record(std::uint64_t& state);

// The anchor points a writer must be able to store (Location, where the kind has one).
AnchorPoints anchor_points(const ComponentRecord& record);
AnchorPoints anchor_points(const SheetSymbolRecord& record);
AnchorPoints anchor_points(const TextItemRecord& record);
AnchorPoints anchor_points(const HarnessSplice& record);
AnchorPoints anchor_points(const HarnessLayoutLabel& record);

}  // namespace norvex::sch
