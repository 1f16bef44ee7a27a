/*
 * Reduces each selected schematic source to the components, pins, owned drawing records and sheet
 * symbols that the projection needs, copying their texts and numbers out of the full records. The
 * sources are selected from the compile order and turned into views one by one, so a view has the
 * same position as its source in the selection. Within a source, pins are matched to their
 * prepared identities by record handle, and owned records are found by binary search in a list
 * sorted by owner. A failure in one source ends the whole collection, and no partial list is
 * returned.
 */
#include "design/internal/compiled_graph/projection/projection_sources.hpp"

#include <algorithm>
#include <vector>

#include "design/internal/allocation_site.hpp"
#include "platform/fallible_alloc.hpp"
#include "core/unicode_text.hpp"
#include "design/internal/budget.hpp"
#include "design/internal/compiled_graph/projection_parts/projection_budget.hpp"
#include "design/internal/source/loader.hpp"
#include "design/internal/source/source_fields.hpp"
#include "sch/components/component_record.hpp"
#include "sch/components/sheet_symbol_record.hpp"
#include "sch/components/text_item_record.hpp"
#include "sch/pins/pin.hpp"
#include "sch/primitives/connectivity_records.hpp"
#include "sch/primitives/label_records.hpp"
#include "sch/typed_record/sch_record.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::compiled_graph::projection {

namespace {

using sch::SchRecordVariant;
using sch::schdoc::ObjectHandle;
using sch::schdoc::Warehouse;

// A variant not named here falls to Other, Component and SheetSymbol among them. A new variant
// therefore stays out of both named classes until it is added to one of the two groups.
DrawingClass drawing_class(SchRecordVariant variant) {
  switch (variant) {
    case SchRecordVariant::Label:
    case SchRecordVariant::Bezier:
    case SchRecordVariant::Polyline:
    case SchRecordVariant::Polygon:
    case SchRecordVariant::Ellipse:
    case SchRecordVariant::RoundRectangle:
    case SchRecordVariant::EllipticalArc:
    case SchRecordVariant::Arc:
    case SchRecordVariant::Line:
    case SchRecordVariant::Rectangle:
    case SchRecordVariant::PowerPort:  // the cross-sheet connector is a variant of its own
    case SchRecordVariant::Port:
    case SchRecordVariant::NoErc:
    case SchRecordVariant::NetLabel:
    case SchRecordVariant::TextFrame:
    case SchRecordVariant::Image:
    case SchRecordVariant::SheetName:
    case SchRecordVariant::FileName:
    case SchRecordVariant::ParameterSet:
    case SchRecordVariant::CompileMask:
    case SchRecordVariant::HarnessConnector:
    case SchRecordVariant::SignalHarness:
    case SchRecordVariant::Blanket: return DrawingClass::Drawable;
    case SchRecordVariant::Pin:
    case SchRecordVariant::SheetEntry:
    case SchRecordVariant::Designator:
    case SchRecordVariant::Parameter:
    case SchRecordVariant::ImplementationList:
    case SchRecordVariant::HarnessEntry: return DrawingClass::NeverBodyElement;
    default: return DrawingClass::Other;
  }
}

// A label or net label shows something when it has text (a net label also not flagged); a
// sheet or file name when it has text and is not hidden.
bool shows_content(const sch::SchRecord& record) {
  if (const auto* label = record.get_if<SchRecordVariant::Label>()) return !std::string_view(label->text.value).empty();
  if (const auto* net_label = record.get_if<SchRecordVariant::NetLabel>()) {
    return !std::string_view(net_label->text.value).empty() && !net_label->is_hidden;
  }
  // Sheet names and file names are read through the same pointer, so one test covers both
  // variants. It stays null for every remaining variant, which then counts as showing content.
  const auto* name = record.get_if<SchRecordVariant::SheetName>();
  if (!name) name = record.get_if<SchRecordVariant::FileName>();
  if (name) return !std::string_view(name->text.value).empty() && !name->is_hidden.value;
  return true;
}

OwnedDrawingRecord owned_record(const sch::SchRecord& record) {
  const sch::RecordCommon& common = record.common();
  OwnedDrawingRecord owned;
  owned.drawing_class = drawing_class(record.variant());
  // A missing part id stays empty and can be told apart from part 0, whereas a missing display
  // mode becomes 0 and cannot.
  if (const auto part = common.owner_part_id()) owned.owner_part_id = *part;
  owned.owner_part_display_mode = common.owner_part_display_mode().value_or(0);
  owned.not_accessible = common.is_not_accessible;
  owned.shows_content = shows_content(record);
  // An id of nothing but white space is trimmed to empty and then reads the same as no id.
  if (common.unique_id) owned.element_id = core::trim_unicode_white_space(*common.unique_id);
  return owned;
}

// A record and the record that owns it.
struct OwnedSourceRecord {
  ObjectHandle owner;
  const sch::SchRecord* record = nullptr;
};
// Orders by document id first and by serial only within one document, so serial 9 of a lower
// document id comes before serial 3 of a higher one. The sort and the later search must both use
// this same order, or the search would miss records.
bool owner_before(const OwnedSourceRecord& a, const OwnedSourceRecord& b) {
  return a.owner.document_id != b.owner.document_id ? a.owner.document_id < b.owner.document_id
                                                    : a.owner.serial < b.owner.serial;
}

DesignError sources_allocation(std::string_view resource, std::uint64_t n) {
  return projection_parts::projection_allocation(resource, n);
}

// Both the document and the ignore set of the source must be set, as they are dereferenced at
// once. The owned records are listed and sorted before the component loop, which searches that
// list for each component it keeps.
DesignResult<ProjectionSourceView> view_of(const source::SourceView& source) {
  const sch::schdoc::SchDocument& document = *source.document;
  const source::SourceIgnore& ignore = *source.source_ignore;
  ProjectionSourceView view;
  auto bound = source::shared_component_fields(document, ignore);
  if (!bound) return platform::forward_error(bound);
  // Borrowed from what bound holds, so bound has to outlive the loops that read the components.
  const std::vector<source::ComponentFields>* components = bound->get();
  auto identities = source::build_pin_identity_state(document, ignore, *components);
  if (!identities) return platform::forward_error(identities);

  // The records of both warehouses that have an owner, the ignored ones left out, in one list
  // ordered by owner: the records of one owner stay in document order.
  std::vector<OwnedSourceRecord> owned;
  auto owned_indexed = allocating_step(
      [&]() -> DesignResult<void> {
        // Runs the same filter twice, first to count and then to fill. If 3 of 10 records pass,
        // the first round counts 3 and reserves for 3, and the second pushes 3 without growing the
        // list. The filter must be the same in both rounds for the count to hold.
        for (const bool count_only : {true, false}) {
          std::size_t count = 0;
          for (const Warehouse w : {Warehouse::FileHeader, Warehouse::Additional}) {
            const auto& records = document.in(w);
            for (std::size_t i = 0; i < records.records.size(); ++i) {
              const auto owner = records.owners[i];
              // Owners, handles and records are parallel lists read at one index. The exclusion is
              // tested on the record itself, not on its owner.
              if (!owner || ignore.excludes(records.handles[i])) continue;
              ++count;
              if (!count_only) owned.push_back({*owner, &records.records[i]});
            }
          }
          if (count_only) owned.reserve(count);
        }
        // The sort has to be stable, since an unstable one could shuffle the records of one owner
        // out of document order.
        std::ranges::stable_sort(owned, owner_before);
        return {};
      },
      [&] { return sources_allocation("component_owned_drawing_elements", 1); });
  if (!owned_indexed) return platform::forward_error(owned_indexed);

  if (!platform::try_reserve(view.components, components->size())) {
    return std::unexpected(sources_allocation("source_component_uid_index", components->size()));
  }
  for (const source::ComponentFields& fields : *components) {
    const sch::SchRecord& record = *fields.component.record;
    const auto* component = record.get_if<SchRecordVariant::Component>();
    const sch::OptionalText& uid = record.common().unique_id;
    // Components without a uid are skipped before their pins are looked at, so positions in the
    // view can differ from those in the bound list: of five components, two without a uid leave
    // three.
    if (component == nullptr || !uid || uid->empty()) continue;
    SourceComponent c;
    c.uid = *uid;
    c.current_part_id = component->current_part_id.value;
    c.display_mode = component->extras().display_mode.value;
    if (auto reserved = reserve_items(c.pins, fields.pins.size(), projection_parts::kGraphProjectionPhase,
                                      "source_component_pins");
        !reserved) {
      return platform::forward_error(reserved);
    }
    for (const source::SourceField& pin_field : fields.pins) {
      const auto* pin = pin_field.record->get_if<SchRecordVariant::Pin>();
      const auto identity = identities->find(pin_field.handle);
      // A pin without an identity fails the whole view instead of being dropped, so each pin that
      // is listed carries its runtime identity.
      if (pin == nullptr || identity == identities->end()) {
        return std::unexpected(invariant_failed(projection_parts::kGraphProjectionPhase,
                                                "admitted source pin has no prepared runtime identity"));
      }
      SourcePin& p = c.pins.emplace_back();
      p.designator = std::string_view(pin->designator.value);
      p.name = std::string_view(pin->name.value);
      if (const auto part = pin_field.record->common().owner_part_id()) p.owner_part_id = *part;
      p.unique_id = pin_field.record->common().unique_id;
      p.runtime_identity = identity->second;
    }
    // The probe needs only an owner, because the comparison never reads the record pointer and
    // null will do. A component that owns nothing gets an empty range and keeps an empty list.
    const auto records = std::ranges::equal_range(owned, OwnedSourceRecord{fields.component.handle, nullptr}, owner_before);
    if (!records.empty()) {
      if (auto reserved = reserve_items(c.owned_records, records.size(), projection_parts::kGraphProjectionPhase,
                                        "component_owned_drawing_elements");
          !reserved) {
        return platform::forward_error(reserved);
      }
      for (const OwnedSourceRecord& r : records) c.owned_records.push_back(owned_record(*r.record));
    }
    view.components.push_back(std::move(c));
  }

  auto symbols = source::bind_sheet_symbol_fields(document, ignore);
  if (!symbols) return platform::forward_error(symbols);
  if (auto reserved = reserve_items(view.sheet_symbols, symbols->size(), projection_parts::kGraphProjectionPhase,
                                    "source_sheet_symbols");
      !reserved) {
    return platform::forward_error(reserved);
  }
  for (const source::SheetSymbolFields& fields : *symbols) {
    SourceSheetSymbol symbol;
    // A symbol is pushed even when this test fails, with an empty unique id, so the list keeps the
    // length and order of the bound symbols.
    if (const auto* record = fields.symbol.record->get_if<SchRecordVariant::SheetSymbol>()) {
      symbol.unique_id = std::string(source::sheet_symbol_unique_id(*record));
    }
    for (const source::OrdinalSourceField& entry : fields.entries) {
      const sch::OptionalText& id = entry.field.record->common().unique_id;
      // An entry without an id is kept as an empty string, which holds the later entries at their
      // positions.
      symbol.entry_unique_ids.emplace_back(id ? std::string(*id) : std::string());
    }
    view.sheet_symbols.push_back(std::move(symbol));
  }
  return view;
}

}  // namespace

DesignResult<std::vector<ProjectionSourceView>> collect_projection_sources(const source::LoadedDesign& design) {
  std::vector<source::SourceView> selected;
  // Makes room for at least four views: a compile order of two reserves four, and one of nine
  // reserves nine.
  if (!platform::try_reserve(selected, std::max<std::size_t>(design.compile_order.size(), 4))) {
    return std::unexpected(sources_allocation("selected_schematic_index", design.compile_order.size()));
  }
  source::extend_source_views(selected, design.compile_order, design);
  std::vector<ProjectionSourceView> views;
  if (!platform::try_reserve(views, selected.size())) {
    return std::unexpected(sources_allocation("selected_schematic_index", selected.size()));
  }
  // A source with no components or sheet symbols still adds its empty view; leaving it out would
  // shift the position of every view after it.
  for (const source::SourceView& source : selected) {
    auto view = view_of(source);
    if (!view) return platform::forward_error(view);
    views.push_back(std::move(*view));
  }
  return views;
}

}  // namespace norvex::design::internal::compiled_graph::projection
