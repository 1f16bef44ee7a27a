/*
 * Paints a page's root items into the sink in draw order, inside one DocumentItems group. The walk
 * admits the view, takes the Sheet record from slot 0 and charges the blankets against a budget
 * before it collects their plans. It then lays the back fills and hands the slots of
 * native_root_order, one by one, to the painter chosen by family. The painters arrive as a table
 * of callables, so this code settles order, groups, colours and refusals, while the shapes are
 * drawn elsewhere. Blanket plans and root order advance together through a cursor, so both must
 * list the blankets in the same order.
 */
#include "schematic/page/source_schdoc/document_items.hpp"

#include "schematic/contact_painters/source_object_approximation/object_approximation.hpp"
#include "schematic/contacts/source_contacts/source_contacts.hpp"
#include "schematic/source/source_document/mask_dimmed_color.hpp"
#include "sch/primitives/primitives_kinds.hpp"
#include "platform/forward_error.hpp"

namespace norvex::schematic {

namespace {

using Family = source_document::SourceFamily;
using V = sch::SchRecordVariant;

// Used where the document contradicts itself or the walk, such as a record whose variant does not
// match its family. The reason is held as a view, and the callers here pass string literals, which
// outlive the error.
std::unexpected<SourceRenderError> item_refusal(std::string_view reason) {
  return std::unexpected(SourceRenderError{SourceRenderError::InvalidSource{reason}});
}
// The walk uses this kind for a record that is of the right variant but lacks a colour, which
// keeps it apart from the InvalidSource refusals.
std::unexpected<SourceRenderError> item_option_refusal(std::string_view reason) {
  return std::unexpected(SourceRenderError{SourceRenderError::InvalidOptions{reason}});
}

// Gives null for an absent record, for a variant other than `kind`, and for a kind not listed in
// the switch, so a caller needs one null test for all three. The pointer looks into the document's
// own record and lives no longer than that. A new kind has to be added to the switch, or its items
// are refused as differing.
const sch::GraphicalCommon* graphical_of(const SourceDocument& document, Slot slot, V kind) {
  const sch::SchRecord* record = document.record(slot);
  if (record == nullptr || record->variant() != kind) return nullptr;
  switch (kind) {
    case V::NoErc: return &record->get_if<V::NoErc>()->graphical;
    case V::NetLabel: return &record->get_if<V::NetLabel>()->graphical;
    case V::CompileMask: return &record->get_if<V::CompileMask>()->graphical;
    case V::TextFrame: return &record->get_if<V::TextFrame>()->graphical;
    default: return nullptr;
  }
}

// Drops the top byte before colours are compared: 0xFF123456 and 0x00123456 both become 0x123456
// and count as equal.
std::uint32_t low24(std::uint32_t color) { return color & 0xFFFFFFU; }

// The group carries the slot's link from the view, so the caller must still end the group itself,
// after the drawing and the junctions.
SourceRenderResult<void> open_item_group(Slot slot, const SourceView& view, PaintSink& sink) {
  return begin_source_group(slot, view.source_links, view_slot_count(view), sink);
}

// Steps G: a graphic item in its own group; arcs and ellipses that draw nothing leave none.
SourceRenderResult<void> paint_graphic(Slot slot, const SourceView& view, FontRegistry& fonts,
                                       ImageResourceRegistry* images, PaintSink& sink, const SourceDocument& document,
                                       const NativeItemPainters& painters) {
  const sch::SchRecord* record = document.record(slot);
  // Judged by the record's variant, since the walk sends several families here and does not pass
  // on which one it was.
  const bool may_be_empty = record != nullptr && (record->variant() == V::Ellipse || record->variant() == V::EllipticalArc ||
                                                  record->variant() == V::Arc);
  std::optional<SinkCheckpoint> checkpoint;
  // Must be taken before the group is opened, so that the state it marks has no trace of the
  // group.
  if (may_be_empty) checkpoint = sink.checkpoint();
  if (auto opened = open_item_group(slot, view, sink); !opened) return platform::forward_error(opened);
  if (auto drawn = painters.native_graphic(document, slot, view, fonts, images, sink); !drawn) {
    return platform::forward_error(drawn);
  }
  // Junctions go into the item's own group and after its drawing, so they come later in the paint
  // order than the graphic they belong to.
  if (auto drawn = painters.contact_junctions(document, slot, view, sink); !drawn) {
    return platform::forward_error(drawn);
  }
  // With a checkpoint the sink decides whether the group stays or is dropped as empty; the other
  // graphics keep their group even when nothing was drawn in it.
  if (checkpoint) return sink.close_source_leaf(std::move(*checkpoint));
  return sink.end_group();
}

// Bounds the edge tests before any plan is built. It charges the Blanket slots of the whole
// document, whether or not they stand in the root order, against one shared allowance, so many
// small blankets can use it up as well as a single large one.
SourceRenderResult<void> blanket_budget(const SourceDocument& document) {
  std::uint64_t left = kBlanketEdgeTestBudget;
  for (Slot s = 0; s < document.slot_count(); ++s) {
    if (document.family_of(s) != Family::Blanket) continue;
    const sch::SchRecord* record = document.record(s);
    const auto* blanket = record == nullptr ? nullptr : record->get_if<V::Blanket>();
    if (blanket == nullptr) continue;
    // The square is taken in 128 bits, because a 64-bit product could wrap for a huge vertex count
    // and slip under the limit.
    const auto n = static_cast<unsigned __int128>(blanket->vertices.size());
    // The cost grows with the square of the vertices and doubles for a collapsed blanket. With
    // 1000000 to spend, an open blanket of 500 vertices costs 500 * 500 * 4 = 1000000 and just
    // fits; a collapsed one fits up to 353 vertices (996872), while 354 would cost 1002528.
    const unsigned __int128 cost = n * n * (blanket->collapsed.value ? 8 : 4);
    if (cost > left) return std::unexpected(SourceRenderError{SourceRenderError::Limit{"blanket_render_edge_test_limit"}});
    // The cast loses nothing, since the cost was just found to be no greater than `left`, which is
    // itself 64 bits wide. For the same reason the subtraction cannot go below zero.
    left -= static_cast<std::uint64_t>(cost);
  }
  return {};
}

}  // namespace

// Takes the same drawing steps as paint_graphic, but checks the view and the slot's link first and
// keeps the group even if the painter draws nothing. The walk picks it for labels that
// document_literal_reference accepts.
SourceRenderResult<void> paint_literal_text(Slot slot, const SourceView& view, PaintSink& sink,
                                            const SourceDocument& document, FontRegistry& fonts,
                                            ImageResourceRegistry* images, const NativeItemPainters& painters) {
  if (auto admitted = admit_view(view); !admitted) return platform::forward_error(admitted);
  if (auto checked = check_source_link_slot(view, slot); !checked) return platform::forward_error(checked);
  if (auto opened = open_item_group(slot, view, sink); !opened) return platform::forward_error(opened);
  if (auto drawn = painters.native_graphic(document, slot, view, fonts, images, sink); !drawn) {
    return platform::forward_error(drawn);
  }
  if (auto drawn = painters.contact_junctions(document, slot, view, sink); !drawn) {
    return platform::forward_error(drawn);
  }
  return sink.end_group();
}

// The colours are parameters, so the caller has to read them from the record and deal with missing
// ones beforehand. The view and link checks come before the group is opened; membership is tested
// after that, so a refusal there returns with the group still open.
SourceRenderResult<void> paint_document_text_frame(Slot slot, const SourceView& view, PaintSink& sink,
                                                   const SourceDocument& document, std::uint32_t color,
                                                   std::uint32_t area_color, std::uint32_t text_color,
                                                   FontRegistry& fonts, const NativeItemPainters& painters,
                                                   const PreparedDocumentContext* prepared) {
  if (auto admitted = admit_view(view); !admitted) return platform::forward_error(admitted);
  if (auto checked = check_source_link_slot(view, slot); !checked) return platform::forward_error(checked);
  if (auto opened = open_item_group(slot, view, sink); !opened) return platform::forward_error(opened);
  // A frame counts as the document's own only when the view is rooted at slot 0, slot 0 is an
  // ownerless Sheet, and the slot is an admitted Note or TextFrame of ordinary role owned directly
  // by slot 0. The order matters: each size test on `owners` and `admitted` for `slot` stands
  // before the indexing it guards.
  const bool member = view.root == 0 && document.slot_count() > 0 && !document.owners[0].present &&
                      document.is_kind(0, V::Sheet) && (document.is_kind(slot, V::Note) || document.is_kind(slot, V::TextFrame)) &&
                      slot < document.owners.size() && document.owners[slot].is(0) && slot < document.admitted.size() &&
                      document.admitted[slot] == 1 && document.role_of(slot) == source_document::SourceItemRole::Ordinary;
  if (!member) return item_refusal("document literal source/import membership differs");
  // A prepared context without a project is treated like none at all, so the painter sees either a
  // context with a project or null.
  const PreparedDocumentContext* literals = prepared != nullptr && prepared->project ? prepared : nullptr;
  if (auto drawn = painters.text_frame(slot, view, color, area_color, text_color, literals, fonts, sink); !drawn) {
    return platform::forward_error(drawn);
  }
  if (auto drawn = painters.contact_junctions(document, slot, view, sink); !drawn) {
    return platform::forward_error(drawn);
  }
  return sink.end_group();
}

// The result has three outcomes: an error, success with no reason, and success with a reason
// reported by the image painter. A reason does not stop the drawing, as the junctions are still
// painted and the group is ended before it is returned.
SourceRenderResult<std::optional<std::string_view>> paint_document_image(
    Slot slot, const SourceView& view, PaintSink& sink, const SourceDocument& document, FontRegistry& fonts,
    ImageResourceRegistry* images, bool emf_playback_allowed, const NativeItemPainters& painters) {
  if (auto admitted = admit_view(view); !admitted) return platform::forward_error(admitted);
  if (auto checked = check_source_link_slot(view, slot); !checked) return platform::forward_error(checked);
  if (auto opened = open_item_group(slot, view, sink); !opened) return platform::forward_error(opened);
  // The sheet is needed for its area colour, which the dimming of a masked border below takes as
  // input.
  const sch::SheetRecord* sheet = document.slot_count() > 0 && document.record(0) != nullptr
                                      ? document.record(0)->get_if<V::Sheet>()
                                      : nullptr;
  if (sheet == nullptr) return item_refusal("sheet source is absent");
  const sch::SchRecord* record = document.record(slot);
  const sch::ImageRecord* image = record == nullptr ? nullptr : record->get_if<V::Image>();
  if (image == nullptr) return item_refusal("image source family differs");
  // Two levels of absence are kept apart: an empty outer result means the border colour cannot be
  // used and refuses the image, while a present result with no colour inside falls back to 0
  // below.
  const auto border = sch::image_border_color(*image);
  if (!border) {
    return std::unexpected(
        SourceRenderError{SourceRenderError::UnsupportedAppearance{slot, "unqualified_native_image_border_color"}});
  }
  std::uint32_t border_color = border->value_or(0);
  // Slots beyond the end of `view.masked` count as unmasked. Only the border colour is dimmed
  // here; the image itself is left to its painter.
  if (slot < view.masked.size() && view.masked[slot] == 1) {
    border_color = source_document::mask_dimmed_color(true, border_color, static_cast<std::uint32_t>(sheet->area_color.value));
  }
  auto reason = painters.native_image(slot, view, fonts, images, border_color, emf_playback_allowed, sink);
  if (!reason) return platform::forward_error(reason);
  if (auto drawn = painters.contact_junctions(document, slot, view, sink); !drawn) {
    return platform::forward_error(drawn);
  }
  if (auto closed = sink.end_group(); !closed) return platform::forward_error(closed);
  // Read only after the check above has shown that `reason` holds a value; the text it views
  // belongs to the painter's result, not to this function.
  return *reason;
}

// Adds the view and link checks in front of the power port painter. It opens no group and paints
// no junctions, so whatever the port needs of these is left to the painter.
SourceRenderResult<void> paint_admitted_power_port(Slot slot, const SourceView& view, PaintSink& sink,
                                                   const SourceDocument& document, FontRegistry& fonts,
                                                   const NativeItemPainters& painters) {
  if (auto admitted = admit_view(view); !admitted) return platform::forward_error(admitted);
  if (auto checked = check_source_link_slot(view, slot); !checked) return platform::forward_error(checked);
  return painters.power_port(document, slot, view, fonts, sink);
}

namespace {

// The transparent-back pass: the areas of the blankets whose area differs from the sheet's,
// drawn under every item, in one group opened only when there is one.
SourceRenderResult<void> paint_transparent_backs(const SourceView& view, PaintSink& sink,
                                                 const SourceDocument& document, const NativeItemPainters& painters,
                                                 std::span<const BlanketPlan> plans, std::uint32_t sheet_area) {
  using paint_ir::PaintGroupKind;
  using paint_ir::PaintPass;
  // Tracks whether the outer group exists, so that it is begun at the first blanket that needs a
  // fill and ended once after the loop. A page without such blankets gets no empty group.
  bool back_open = false;
  for (const BlanketPlan& plan : plans) {
    auto colors = painters.blanket_colors(document, plan.slot, sheet_area);
    if (!colors) return platform::forward_error(colors);
    // A fill in the sheet's own colour would not show, so it is skipped. The top byte is ignored:
    // an area of 0xFF123456 on a sheet of 0x123456 gets no back.
    if (low24(colors->area) == low24(sheet_area)) continue;
    if (!back_open) {
      if (auto opened = sink.begin_group(PaintGroupKind::TransparentBack, PaintPass::TransparentBack, std::nullopt);
          !opened) {
        return platform::forward_error(opened);
      }
      back_open = true;
    }
    // Both bounds are tested because the slot comes from a plan and is about to index
    // `source_links` directly.
    if (plan.slot >= view_slot_count(view) || plan.slot >= view.source_links.size()) {
      return item_refusal("source link slot is outside the view");
    }
    // The fill is only part of the blanket, whose main drawing follows in the ordinary pass under
    // a Source group. Using DerivedSource with the same link lets both be traced to one slot.
    if (auto opened =
            sink.begin_group(PaintGroupKind::DerivedSource, PaintPass::TransparentBack, view.source_links[plan.slot]);
        !opened) {
      return platform::forward_error(opened);
    }
    if (!document.is_kind(plan.slot, V::Blanket)) return item_refusal("prepared Blanket slot differs");
    // Only a blanket that is translucent and not collapsed gets the see-through alpha of 125; a
    // collapsed one is filled at 255 even when its plan says translucent.
    const std::uint8_t alpha = plan.translucent && !plan.collapsed ? 125 : 255;
    if (auto drawn = painters.blanket_back(view, sink, plan.outline, colors->area, alpha); !drawn) {
      return platform::forward_error(drawn);
    }
    if (auto closed = sink.end_group(); !closed) return platform::forward_error(closed);
  }
  // Without this the ordinary items would be nested in the back group, and the last end_group of
  // the walk would close the wrong one.
  if (back_open) {
    if (auto closed = sink.end_group(); !closed) return platform::forward_error(closed);
  }
  return {};
}

}  // namespace

// Setup runs in a fixed order: view, sheet, budget, plans, back fills, then items and
// approximation marks. On success the sink has as many open groups as before; an error returns at
// once and leaves the DocumentItems group open, so the caller cannot go on with that sink as if
// nothing had been written.
SourceRenderResult<void> paint_document_items(const SourceView& given, FontRegistry& fonts,
                                              ImageResourceRegistry* images, PaintSink& sink,
                                              const SourceDocument& document, const NativeItemPainters& painters,
                                              const PreparedDocumentContext* prepared) {
  // The painters check the page's contacts per object; the walk checks them once for all.
  source_contacts::PageContactCheck contacts_check;
  // Copied so that the check can be attached without touching the caller's view. The copy points
  // to a local object, so neither it nor its pointer may be kept past this call.
  SourceView page_view = given;
  // A check that the caller already supplied is kept, so its results can be shared beyond this
  // walk.
  if (page_view.contacts_check == nullptr) page_view.contacts_check = &contacts_check;
  const SourceView& view = page_view;
  using paint_ir::PaintGroupKind;
  using paint_ir::PaintPass;
  if (auto opened = sink.begin_group(PaintGroupKind::DocumentItems, PaintPass::Ordinary, std::nullopt); !opened) {
    return platform::forward_error(opened);
  }
  if (auto admitted = admit_view(view); !admitted) return platform::forward_error(admitted);
  const sch::SheetRecord* sheet = document.slot_count() > 0 && document.record(0) != nullptr
                                      ? document.record(0)->get_if<V::Sheet>()
                                      : nullptr;
  if (sheet == nullptr) return item_refusal("sheet source is absent");
  const auto sheet_area = static_cast<std::uint32_t>(sheet->area_color.value);
  // Has to come before the plans are collected, or the work it is meant to limit would already be
  // done.
  if (auto ok = blanket_budget(document); !ok) return platform::forward_error(ok);
  const std::span<const Slot> order = document.native_root_order;
  // The plans must hold one entry per Blanket in the order of `order`; the cursor below relies on
  // that and does not search.
  auto plans = painters.collect_blanket_plans(order, document, view);
  if (!plans) return platform::forward_error(plans);

  // Done before the first item, because what is written to the sink earlier lies underneath.
  if (auto painted = paint_transparent_backs(view, sink, document, painters, *plans, sheet_area); !painted) {
    return painted;
  }

  // The ordinary pass.
  std::size_t plan_cursor = 0;
  // One item of the draw order, whole: its group, its drawing and its junctions.
  const auto paint_item = [&](const Slot slot, const Family family) -> SourceRenderResult<void> {
    // An object the import refused is met by its refusal, and the page draws its placeholder.
    if (const auto* refused = document.refusal_of(slot)) {
      // Returned before the family is looked at, so no painter gets to see a slot whose import
      // failed.
      return std::unexpected(source_document::to_source_render_error(refused->error));
    }
    // What the family's painter gave; the cases that paint in several steps check each themselves.
    SourceRenderResult<void> painted;
    // Has no default branch, so a compiler that warns about unhandled enumerators can point here
    // when a family is added.
    switch (family) {
      case Family::None:
      case Family::SheetEntry:
      case Family::SheetSymbolField:
      case Family::HarnessEntry:
      case Family::HarnessType:
      case Family::ParameterSetParameter:
        // These draw nothing of their own at root level. `painted` was default-constructed, which
        // for an expected of void means success, so the walk simply moves on.
        break;
      case Family::Component: painted = painters.component(document, slot, view, fonts, images, sink); break;
      case Family::Template: painted = painters.template_item(document, slot, view, fonts, images, sink); break;
      case Family::ComponentParameter:
      case Family::PinParameter:
      case Family::Designator:
      case Family::Pin:
        // Such a slot in the root order means that the order itself is wrong, so it is refused
        // rather than drawn out of place.
        return item_refusal("placed child reached document root");
      case Family::PowerPort: {
        // The size test guards the index, and a slot past the end counts as having no custom
        // power. Both ways end in the same power_port painter; a custom entry only adds the view
        // and link checks in front.
        const bool prepainted = slot < document.custom_power.size() &&
                                !std::holds_alternative<std::monostate>(document.custom_power[slot]);
        painted = prepainted ? paint_admitted_power_port(slot, view, sink, document, fonts, painters)
                             : painters.power_port(document, slot, view, fonts, sink);
        break;
      }
      case Family::Port: painted = painters.port(document, slot, view, fonts, sink); break;
      case Family::Bus: painted = painters.bus(document, slot, view, sink); break;
      case Family::BusEntry: painted = painters.bus_entry(document, slot, view, sink); break;
      case Family::SheetSymbol: painted = painters.sheet_symbol(document, slot, view, fonts, sink); break;
      case Family::HarnessConnector: painted = painters.harness_connector(document, slot, view, fonts, sink); break;
      case Family::Polyline:
      case Family::Line:
      case Family::Arc:
      case Family::Shape:
      case Family::Junction: painted = paint_graphic(slot, view, fonts, images, sink, document, painters); break;
      case Family::Label:
        painted = painters.document_literal_reference(document, view.root, slot)
                      ? paint_literal_text(slot, view, sink, document, fonts, images, painters)
                      : paint_graphic(slot, view, fonts, images, sink, document, painters);
        break;
      case Family::Image: {
        // EMF playback is switched off for images reached by the walk. The result serves only to
        // tell failure from success here; a reason returned with success does not stop the page.
        auto reason = paint_document_image(slot, view, sink, document, fonts, images, false, painters);
        if (!reason) return platform::forward_error(reason);
        break;
      }
      case Family::Sheet:
        // The sheet is part of its own root order and has nothing left to draw at this point, but
        // a second sheet, or one that is not the view's root, is refused.
        if (slot != view.root) return item_refusal("item root differs from the current view");
        break;
      case Family::SheetParameter:
        // A sheet parameter is not drawn here, yet its owner is still checked, so that one hanging
        // under another slot is reported instead of passed over.
        if (!(slot < document.owners.size() && document.owners[slot].is(view.root))) {
          return item_refusal("document parameter owner differs");
        }
        break;
      case Family::ParameterSet: painted = painters.parameter_set(document, slot, view, fonts, sink); break;
      case Family::Wire: painted = painters.wire(document, slot, view, sink); break;
      case Family::NoErc: {
        if (auto opened = open_item_group(slot, view, sink); !opened) return platform::forward_error(opened);
        const sch::GraphicalCommon* marker = graphical_of(document, slot, V::NoErc);
        if (marker == nullptr) return item_refusal("NoERC source differs");
        // The colour is optional in the record, and no default is put in its place, so the
        // dereference below is reached only with a value.
        if (!marker->color.value) return item_option_refusal("NoERC color unavailable");
        const std::uint32_t color = source_document::mask_dimmed_color(document.mask.is_masked(slot),
                                                                       *marker->color.value, sheet_area);
        if (auto drawn = painters.no_erc(slot, view, sink, color); !drawn) return platform::forward_error(drawn);
        if (auto drawn = painters.contact_junctions(document, slot, view, sink); !drawn) {
          return platform::forward_error(drawn);
        }
        if (auto closed = sink.end_group(); !closed) return platform::forward_error(closed);
        break;
      }
      case Family::NetLabel: {
        const sch::GraphicalCommon* label = graphical_of(document, slot, V::NetLabel);
        if (label == nullptr) return item_refusal("NetLabel source differs");
        if (!label->color.value) return item_option_refusal("NetLabel color unavailable");
        if (auto opened = open_item_group(slot, view, sink); !opened) return platform::forward_error(opened);
        // The mask state is taken from the document, and the sheet's area colour goes in because
        // dimming depends on the background as well as on the item's colour.
        const std::uint32_t color = source_document::mask_dimmed_color(document.mask.is_masked(slot),
                                                                       *label->color.value, sheet_area);
        if (auto drawn = painters.net_label(slot, view, color, fonts, sink); !drawn) {
          return platform::forward_error(drawn);
        }
        if (auto drawn = painters.contact_junctions(document, slot, view, sink); !drawn) {
          return platform::forward_error(drawn);
        }
        if (auto closed = sink.end_group(); !closed) return platform::forward_error(closed);
        break;
      }
      case Family::Blanket: {
        // Guards the index: more Blanket slots than plans would otherwise read past the end.
        if (plan_cursor >= plans->size()) return item_refusal("prepared Blanket is absent");
        const BlanketPlan& plan = (*plans)[plan_cursor];
        // Catches plans that are complete in number but in another order, which would draw one
        // blanket with the outline of another.
        if (plan.slot != slot) return item_refusal("prepared Blanket order differs");
        if (auto opened = open_item_group(slot, view, sink); !opened) return platform::forward_error(opened);
        // Asked for again, as the back pass keeps no colours; the same arguments are passed in
        // both passes.
        auto colors = painters.blanket_colors(document, slot, sheet_area);
        if (!colors) return platform::forward_error(colors);
        if (auto drawn = painters.blanket(slot, view, plan, *colors, sink); !drawn) {
          return platform::forward_error(drawn);
        }
        if (auto drawn = painters.contact_junctions(document, slot, view, sink); !drawn) {
          return platform::forward_error(drawn);
        }
        if (auto closed = sink.end_group(); !closed) return platform::forward_error(closed);
        break;
      }
      case Family::CompileMask: {
        const sch::GraphicalCommon* mask = graphical_of(document, slot, V::CompileMask);
        if (mask == nullptr) return item_refusal("CompileMask source differs");
        if (!mask->color.value) return item_option_refusal("CompileMask color unavailable");
        if (!mask->area_color.value) return item_option_refusal("CompileMask area unavailable");
        // Worked out before the group is opened and handed over as a finished set, so the painter
        // needs neither the document nor the sheet colour.
        const CompileMaskColors colors =
            compile_mask_colors(*mask->color.value, *mask->area_color.value, 255, document, slot, sheet_area);
        if (auto opened = open_item_group(slot, view, sink); !opened) return platform::forward_error(opened);
        if (auto drawn = painters.compile_mask(slot, view, sink, colors); !drawn) return platform::forward_error(drawn);
        if (auto drawn = painters.contact_junctions(document, slot, view, sink); !drawn) {
          return platform::forward_error(drawn);
        }
        if (auto closed = sink.end_group(); !closed) return platform::forward_error(closed);
        break;
      }
      case Family::TextFrame: {
        const sch::GraphicalCommon* frame = graphical_of(document, slot, V::TextFrame);
        if (frame == nullptr) return item_refusal("TextFrame source differs");
        if (!frame->color.value) return item_option_refusal("TextFrame color unavailable");
        if (!frame->area_color.value) return item_option_refusal("TextFrame area unavailable");
        // Neither pointer needs a null test, since graphical_of has already found a record of this
        // variant in the slot.
        const auto* record = document.record(slot)->get_if<V::TextFrame>();
        if (!record->text_color.value) return item_option_refusal("TextFrame text color unavailable");
        if (auto drawn =
                paint_document_text_frame(slot, view, sink, document, *frame->color.value, *frame->area_color.value,
                                          *record->text_color.value, fonts, painters, prepared);
            !drawn) {
          return platform::forward_error(drawn);
        }
        break;
      }
      case Family::Note: painted = painters.note(document, slot, view, fonts, sink); break;
    }
    return painted;
  };
  // Each item is passed as a callable, so paint_or_placeholder can act before and after the
  // drawing and put a placeholder in its place. An error that still comes out ends the walk, and
  // later items are not painted.
  for (const Slot slot : order) {
    const Family family = document.family_of(slot);
    if (auto painted =
            paint_or_placeholder(document, slot, view, fonts, sink, [&] { return paint_item(slot, family); });
        !painted) {
      return painted;
    }
    // A blanket drawn as its placeholder has used its plan as well.
    if (family == Family::Blanket) ++plan_cursor;
  }
  // Comes after the loop so that the marks lie over the items, and before end_group so that they
  // still belong to the DocumentItems group.
  if (auto marked = paint_approximation_marks(document, view, fonts, sink); !marked) return marked;
  return sink.end_group();
}

}  // namespace norvex::schematic
