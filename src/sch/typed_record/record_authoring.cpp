/*
 * Builds a new record by choosing, from its kind, the function that fills in the defaults, and
 * wrapping the result under the matching variant. author_schematic_record is the general entry:
 * its own switch covers most kinds, and what is left goes to author_harness_record and then to
 * author_object_group_record. Those two answer with an empty optional for a kind that is not
 * theirs, which keeps "not mine" apart from a real error. The caller owns the identity state and
 * passes it by reference through all of them, so the order of the calls decides which identity a
 * record gets.
 */
#include "sch/typed_record/record_authoring.hpp"

#include <fmt/format.h>

#include "sch/components/harness_authoring.hpp"
#include "sch/components/components_kinds.hpp"
#include "sch/pins/pins_kinds.hpp"
#include "sch/primitives/primitives_kinds.hpp"
#include "sch/typed_record/record_dispatch.hpp"
#include "platform/forward_error.hpp"

namespace norvex::sch {

namespace {

using V = SchRecordVariant;

// Reached when a kind has no case in any of the three switches; the message names the kind so that
// the missing case can be found.
SchError escaped_dispatch(SchRecordKind kind) {
  return invariant_error("author-schematic-record",
                         fmt::format("record type {} escaped typed dispatch", record_kind_name(kind)));
}

}  // namespace

SchResult<std::optional<SchRecord>> author_harness_record(SchRecordKind kind, std::uint64_t& state) {
  switch (kind) {
    case SchRecordKind::ImplementationList:
      // The argument decides whether OwnerPartId is written: true gives RECORD=44 its
      // OwnerPartId=-1, while false leaves the field out of RECORD=46. No state is passed, so the
      // next record gets the identity it would have had without this one.
      return SchRecord::make<V::ImplementationList>(ImplementationList{common_without_identity(true)});
    case SchRecordKind::Implementation:
      return SchRecord::make<V::Implementation>(new_implementation(state));
    case SchRecordKind::MapDefinerList:
      return SchRecord::make<V::MapDefinerList>(MapDefinerList{common_without_identity(false)});
    case SchRecordKind::MapDefiner: {
      // Only the common part is set; the other members keep the values of a default-constructed
      // MapDefiner.
      MapDefiner record;
      record.common = common_without_identity(false);
      return SchRecord::make<V::MapDefiner>(std::move(record));
    }
    case SchRecordKind::ImplParams:
      return SchRecord::make<V::ImplParams>(ImplParams{common_without_identity(true)});
    case SchRecordKind::HarnessSplice:
      return SchRecord::make<V::HarnessSplice>(new_harness_splice(state));
    case SchRecordKind::HarnessLayoutLabel:
      return SchRecord::make<V::HarnessLayoutLabel>(new_harness_layout_label(state));
    case SchRecordKind::HarnessBundle:
      return SchRecord::make<V::HarnessBundle>(new_harness_bundle(state));
    case SchRecordKind::HarnessConnector:
      // Takes two draws, the first of them for the connector's own UniqueID. Changing their number
      // or order would change the identities that follow from the same state.
      return SchRecord::make<V::HarnessConnector>(new_harness_connector(state));
    case SchRecordKind::HarnessEntry:
      return SchRecord::make<V::HarnessEntry>(new_harness_entry(state));
    case SchRecordKind::HarnessType:
      // The kind is passed because new_text_item_record also serves SheetName and FileName; it has
      // to agree with the variant named in make.
      return SchRecord::make<V::HarnessType>(new_text_item_record(SchRecordKind::HarnessType, state));
    case SchRecordKind::SignalHarness:
      return SchRecord::make<V::SignalHarness>(new_signal_harness(state));
    default:
      // This becomes a successful result holding no record. The state must still be untouched
      // here, because the caller goes on to use it for another attempt.
      return std::nullopt;
  }
}

SchResult<std::optional<SchRecord>> author_object_group_record(SchRecordKind kind, std::uint64_t& state) {
  switch (kind) {
    case SchRecordKind::Component: return wrap_record<V::Component>(author_component_record(state));
    case SchRecordKind::Pin: return wrap_record<V::Pin>(author_pin_record(state));
    case SchRecordKind::Image: return wrap_record<V::Image>(author_image_record(state));
    case SchRecordKind::ObjectDefinition: return wrap_record<V::ObjectDefinition>(author_object_definition_record(state));
    default: return std::optional<SchRecord>();
  }
}

SchResult<SchRecord> author_schematic_record(SchRecordKind kind, std::uint64_t& state) {
  switch (kind) {
    // Refused before anything is drawn, so a state of 7 is still 7 afterwards.
    case SchRecordKind::Header: return std::unexpected(header_record_error("author"));
    // Geometry kinds.
    case SchRecordKind::IeeeSymbol: return as_record<V::IeeeSymbol>(author_ieee_symbol_record(state));
    case SchRecordKind::Bezier: return as_record<V::Bezier>(author_bezier_record(state));
    case SchRecordKind::Polyline: return as_record<V::Polyline>(author_polyline_record(state));
    case SchRecordKind::Polygon: return as_record<V::Polygon>(author_polygon_record(state));
    case SchRecordKind::Ellipse: return as_record<V::Ellipse>(author_ellipse_record(state));
    case SchRecordKind::PieChart: return as_record<V::PieChart>(author_pie_chart_record(state));
    case SchRecordKind::RoundRectangle: return as_record<V::RoundRectangle>(author_round_rectangle_record(state));
    case SchRecordKind::EllipticalArc: return as_record<V::EllipticalArc>(author_elliptical_arc_record(state));
    case SchRecordKind::Arc: return as_record<V::Arc>(author_arc_record(state));
    case SchRecordKind::Line: return as_record<V::Line>(author_line_shape_record(state));
    case SchRecordKind::Rectangle: return as_record<V::Rectangle>(author_rectangle_record(state));
    case SchRecordKind::TextFrame: return as_record<V::TextFrame>(author_text_frame_record(state));
    // Text kinds; a new PowerPort is never a cross-sheet connector.
    case SchRecordKind::Label: return as_record<V::Label>(author_label_record(state));
    // Shares the label's function, so a change to the defaults of a new label reaches hyperlinks
    // too; only the variant tells them apart.
    case SchRecordKind::Hyperlink: return as_record<V::Hyperlink>(author_label_record(state));
    case SchRecordKind::PowerPort: return as_record<V::PowerPort>(author_power_port_record(state));
    case SchRecordKind::Port: return as_record<V::Port>(author_port_record(state));
    // Designator and Parameter come from one function, and the flag is true for the designator
    // only.
    case SchRecordKind::Designator: return as_record<V::Designator>(author_parameter_record(state, true));
    case SchRecordKind::Parameter: return as_record<V::Parameter>(author_parameter_record(state, false));
    case SchRecordKind::ParameterSet: return as_record<V::ParameterSet>(author_parameter_set_record(state));
    case SchRecordKind::Note: return as_record<V::Note>(author_note_record(state));
    // Wiring and area kinds.
    case SchRecordKind::NoErc: return as_record<V::NoErc>(author_no_erc_record(state));
    case SchRecordKind::NetLabel: return as_record<V::NetLabel>(author_net_label_record(state));
    // Bus and Wire start from the same data, and the variant alone makes it one or the other.
    case SchRecordKind::Bus: return as_record<V::Bus>(author_wire_data(state));
    case SchRecordKind::Wire: return as_record<V::Wire>(author_wire_data(state));
    case SchRecordKind::Junction: return as_record<V::Junction>(author_junction_record(state));
    case SchRecordKind::BusEntry: return as_record<V::BusEntry>(author_bus_entry_record(state));
    case SchRecordKind::CompileMask: return as_record<V::CompileMask>(author_compile_mask_record(state));
    case SchRecordKind::Blanket: return as_record<V::Blanket>(author_blanket_record(state));
    // Sheet kinds.
    case SchRecordKind::SheetSymbol: return as_record<V::SheetSymbol>(author_sheet_symbol_record(state));
    case SchRecordKind::SheetEntry: return as_record<V::SheetEntry>(author_sheet_entry_record(state));
    case SchRecordKind::Sheet: return as_record<V::Sheet>(author_sheet_header_record(state));
    case SchRecordKind::Template: return as_record<V::Template>(author_template_record(state));
    case SchRecordKind::SheetName: return SchRecord::make<V::SheetName>(new_text_item_record(SchRecordKind::SheetName, state));
    case SchRecordKind::FileName: return SchRecord::make<V::FileName>(new_text_item_record(SchRecordKind::FileName, state));
    // Because of this default the compiler need not warn about a kind without a case. It surfaces
    // at run time as the error at the end of the function, which the test that authors every
    // numbered kind would report.
    default: break;
  }
  // The answer is tested twice: the result for an error, then the optional inside it for a record.
  // Pin, for example, gets a success with an empty optional here, the state unchanged, and is then
  // built by author_object_group_record. Testing the result alone would take that empty answer for
  // a record.
  auto harness = author_harness_record(kind, state);
  if (!harness) return platform::forward_error(harness);
  if (*harness) return std::move(**harness);
  auto object = author_object_group_record(kind, state);
  if (!object) return platform::forward_error(object);
  if (*object) return std::move(**object);
  return std::unexpected(escaped_dispatch(kind));
}

}  // namespace norvex::sch
