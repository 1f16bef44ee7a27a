#pragma once

// The front door of the prepared design: a board project or a single schematic compiled once and
// tied to the files it came from, for the libraries above design.
//
// Takes: a compiler or a project on disk, and the limits. Gives:
// - the `PreparedDesign` (`prepare_project_design`, `compile_prepared_design`), holding the
//   structural graph, the admitted compiled view and the source trace (`PreparedSourceTrace`);
//   the stable identities, the terminal partition and the owned source records it holds are for
//   design's own later steps alone;
// - the records that carry the authored net names a rename may edit (`naming_carrier`,
//   `carrier_value`) and the UniqueID a record is known by (`record_unique_id`);
// - the connectors of a child board a System pairs, resolved to the board's canonical nets
//   (`resolve_paired_connector_endpoints`);
// - the schematic sources it keeps, exported as documents (`RetainedSourceStore`,
//   `render_source_document_json`, `check_source_document_export_limits`), and the document a
//   page is drawn from (`source_document_for_page`).
// Its pages are drawn by the page-drawing library above design (prepared_graphics), which reads
// what it needs of the preparation through drawing.hpp. A new step of the preparation goes into
// its table of steps, beside the stage folders it runs.

#include <string_view>

#include "design/internal/prepared_design/paired_connector_endpoints.hpp"
#include "design/internal/prepared_design/prepared_design.hpp"
#include "design/internal/prepared_source_trace/naming_carriers.hpp"
#include "design/internal/prepared_source_trace/prepared_source_trace.hpp"
#include "design/internal/source_document_export/source_document_export.hpp"
#include "sch/typed_record/sch_record.hpp"

namespace norvex::design {

// A record's UniqueID, empty when it has none.
std::string_view record_unique_id(const sch::SchRecord& record);

using internal::assembly_parts::ComponentPairingRow;
using internal::prepared_design::compile_prepared_design;
using internal::prepared_design::PageGraph;
using internal::prepared_design::PairedConnectorMembers;
using internal::prepared_design::prepare_project_design;
using internal::prepared_design::PreparedDesign;
using internal::prepared_design::resolve_paired_connector_endpoints;
using internal::prepared_source_trace::carrier_value;
using internal::prepared_source_trace::naming_carrier;
using internal::prepared_source_trace::NetTraceRow;
using internal::prepared_source_trace::PreparedSourceTrace;
using internal::prepared_source_trace::TracedCarrierField;
using internal::source_document_export::check_source_document_export_limits;
using internal::source_document_export::render_source_document_json;
using internal::source_document_export::resolve_registered_source_document;
using internal::source_document_export::RetainedSourceStore;
using internal::source_document_export::SchematicTextRecord;
using internal::source_document_export::source_document_for_page;

}  // namespace norvex::design
