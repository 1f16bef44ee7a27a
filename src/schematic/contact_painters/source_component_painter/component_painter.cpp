/*
 * Paints a placed component, or a sheet template, into a PaintSink as nested source groups.
 * paint_component finds the prepared entry, settles the inks, then paints the prepared children in
 * their order; each child opens a group, is drawn by a painter chosen from its source family, gets
 * its junctions and closes the group again. What the child painters need travels in one
 * ChildContext, and their output goes to the shared sink, so the order of calls is the order of
 * drawing. A refused child goes to a fallback that redraws it or puts a placeholder in its place.
 * paint_template runs the same kind of loop and hands nested components to paint_component.
 */
#include "schematic/contact_painters/source_component_painter/component_painter.hpp"

#include <algorithm>
#include <optional>
#include <utility>

#include "core/unicode_text.hpp"
#include "sch/components/component_record.hpp"
#include "sch/pins/pin.hpp"
#include "sch/primitives/parameter_records.hpp"
#include "sch/primitives/text_frame_records.hpp"
#include "sch/typed_record/sch_record.hpp"
#include "schematic/paint_sink/accounting/render_refusals.hpp"
#include "schematic/paint_sink/accounting/paint_cost.hpp"
#include "schematic/contact_painters/source_bus_native/bus_painters.hpp"
#include "schematic/contact_painters/source_object_approximation/object_approximation.hpp"
#include "schematic/painters/source_component_parameter_native/owned_parameter_text.hpp"
#include "schematic/source/source_document/mask_dimmed_color.hpp"
#include "schematic/source/source_document/native_import_error.hpp"
#include "schematic/painters/source_document_literal_native/owned_literals.hpp"
#include "schematic/contact_painters/source_junction_steps/junction_steps.hpp"
#include "schematic/painters/source_pin_native/geometry/pin_symbol_primitives.hpp"
#include "schematic/painters/source_pin_native/pin_painter.hpp"
#include "schematic/painters/source_placed_context/designator_text.hpp"
#include "schematic/painters/source_placed_context/pin_text_context.hpp"
#include "schematic/painters/source_textframe_native/text_frame.hpp"
#include "platform/forward_error.hpp"

namespace norvex::schematic {

namespace {

using V = sch::SchRecordVariant;
using Family = source_document::SourceFamily;

// Compared by value in paint_component's fallback: a pin refused for this reason is drawn a second
// time, while other reasons lead to a placeholder. The refusal and the comparison must therefore
// keep using this one constant.
constexpr std::string_view kPadMappingReason = "unqualified_native_pin_pad_mapping_getter";

// Holds references to the caller's document, view and registries, so it must not outlive the
// paint_component call that builds it. It is filled there by position, so a change in field order
// must be made in both places.
struct ChildContext {
  const SourceDocument& document;
  const SourceView& view;
  Slot component;
  // Set from the component's map_definer. While true, paint_placed_pin refuses a pin whose
  // designator would be shown.
  bool pad_mapping = false;
  ComponentInks inks;
  // The sheet's area colour, from which the dimmed colour of masked objects is worked out.
  std::uint32_t sheet_area = 0;
  FontRegistry& fonts;
  ImageResourceRegistry* images;
  const NativeGraphicPainters& graphics;
};

// Later assignments win: the mask beats the component's override, and the override beats the
// object's own colour. The mask is tested for the child's own slot, not for the component's.
std::uint32_t text_child_color(const ChildContext& c, Slot slot, std::uint32_t own) {
  std::uint32_t color = own;
  if (c.inks.override_colors) color = c.inks.line_ink;
  if (view_masked(c.view, slot)) color = source_document::mask_dimmed_color(true, 0, c.sheet_area);
  return color;
}

// Resolves the parameter's display text with an evaluator for literals, then paints it in the
// colour chosen by text_child_color. The literal context is built first, so a failure there is
// reported even when the parameter turns out to be hidden.
SourceRenderResult<void> paint_component_parameter(const ChildContext& c, Slot slot, PaintSink& sink) {
  namespace literal = source_document_literal_native;
  auto owned = literal::owned_literal_context(slot, c.document, 0, nullptr);
  if (!owned) return std::unexpected(source_document::to_source_render_error(std::move(owned).error()));
  const sch::SchRecord* record = c.document.record(slot);
  const auto* parameter = record == nullptr ? nullptr : record->get_if<V::Parameter>();
  if (parameter == nullptr) return refuse_invalid_source("Component Parameter kind differs");
  // Hidden is a success with nothing drawn; paint_child still opens and closes the group and
  // paints the junctions.
  if (parameter->is_hidden.value) return {};
  if (parameter->image_parameter) return refuse_invalid_source("Component Parameter has image object kind");
  Slot owner = slot;
  // Climbs the owner chain until a Component is met. A chain without a cycle cannot take more
  // steps than there are slots, so the counter turns a cycle into an error instead of an endless
  // loop. The owner found serves only as proof that the parameter belongs under a component.
  for (std::uint64_t steps = 0;; ++steps) {
    if (steps > c.document.slot_count()) return refuse_invalid_source("Component Parameter owner cycle");
    if (owner >= c.document.index.owners.size() || !c.document.index.owners[owner].present) {
      return refuse_invalid_source("Parameter Component owner absent");
    }
    // The step up comes before the test, so the starting slot itself is not accepted as the owner.
    owner = c.document.index.owners[owner].slot;
    if (c.document.is_kind(owner, V::Component)) break;
  }
  literal::OwnedLiteralEvaluator evaluator(*owned);
  auto text = source_parameter_context::resolve_parameter_display_text(*parameter, owned_parameter_display(&evaluator));
  if (!text) return std::unexpected(source_document::to_source_render_error(std::move(text).error()));
  // A parameter without a stored colour falls back to 0 before override and mask are applied.
  const std::uint32_t color = text_child_color(c, slot, parameter->graphical.color.value.value_or(0));
  OwnedParameterStyle style;
  style.keep_orientation = false;
  return paint_owned_parameter_text(slot, c.view, style, text->view(), color, c.fonts, sink);
}

// The text the page places on the component's designator in place of the stored one: the
// prepared design's designator of that component, looked up by the component's UniqueID.
std::optional<std::string_view> placed_designator_text(const ChildContext& c) {
  // A null pointer and a lookup that tests false both mean that the page replaces no designators.
  const ComponentRenderOverrideLookup* lookup = c.view.placed_designators;
  if (lookup == nullptr || !*lookup) return std::nullopt;
  const sch::SchRecord* component = c.document.record(c.component);
  if (component == nullptr || !component->common().unique_id.has_value()) return std::nullopt;
  const std::optional<std::string_view> text = (*lookup)(component->common().unique_id.view());
  // An empty answer counts as no answer, so the caller falls back to the stored designator instead
  // of drawing nothing.
  if (!text || text->empty()) return std::nullopt;
  return text;
}

// Takes the page's text if there is one, otherwise the stored text, and adds the part letters of a
// multipart component. With the text U1 and current part 2 it paints U1B.
SourceRenderResult<void> paint_designator(const ChildContext& c, Slot slot, PaintSink& sink) {
  const std::optional<std::string_view> placed = placed_designator_text(c);
  const sch::SchRecord* record = c.document.record(slot);
  const auto* designator = record == nullptr ? nullptr : record->get_if<V::Designator>();
  if (designator == nullptr) return refuse_invalid_source("Component Designator kind differs");
  if (designator->is_hidden.value) return {};
  if (slot >= c.document.index.owners.size() || !c.document.index.owners[slot].present) {
    return refuse_invalid_source("Designator owner absent");
  }
  // Takes the direct owner without climbing, unlike the parameter above: this record supplies the
  // multipart test and the current part number.
  const Slot owner = c.document.index.owners[slot].slot;
  const sch::SchRecord* owner_record = c.document.record(owner);
  const auto* component = owner_record == nullptr ? nullptr : owner_record->get_if<V::Component>();
  if (component == nullptr) return refuse_appearance(slot, "unqualified_native_designator_owner_getter");
  std::string text(placed ? *placed : designator->text.value.view());
  // Only stored text can be a formula here; a text placed by the page is taken literally, even
  // with a leading equals sign. The empty test must come first, because front() on an empty string
  // is undefined.
  if (!placed && !text.empty() && text.front() == '=') {
    return refuse_appearance(slot, "unqualified_native_designator_formula");
  }
  // The prepared design's designator names the component, not its part: a part drawn under it
  // keeps its letters, as it does under its stored designator.
  auto multipart = native_component_is_multipart(c.document, owner);
  if (!multipart) return platform::forward_error(multipart);
  // A part id of 0 or below adds no letters, even on a multipart component.
  if (*multipart && component->current_part_id.value > 0) text += part_suffix(component->current_part_id.value);
  // Measured after the letters are added, so they count towards the limit. The unit is UTF-16 code
  // units, not bytes, and exactly 4000000 still passes.
  if (core::utf16_length(text) > 4000000) return std::unexpected(SourceRenderError{SourceRenderError::Limit{"utf16_unit_limit"}});
  const std::uint32_t color = text_child_color(c, slot, designator->graphical.color.value.value_or(0));
  return paint_designator_text(slot, c.view, kDesignatorFormulaColor, text, color, c.fonts, sink);
}

// Gathers the pin's texts, colours and margins into PinPaintOptions for the native pin painter.
// Inner symbols that painter holds back come out through deferred, and paint_child flushes them
// after the pin's junctions.
SourceRenderResult<void> paint_placed_pin(const ChildContext& c, Slot slot, PaintSink& sink,
                                          std::optional<DeferredPinCommands>& deferred) {
  if (auto admitted = admit_view(c.view); !admitted) return platform::forward_error(admitted);
  const sch::SchRecord* record = c.document.record(slot);
  const auto* pin = record == nullptr ? nullptr : record->get_if<V::Pin>();
  if (pin == nullptr) return refuse_invalid_source("placed Pin kind differs");
  // The pin must belong directly to the component being painted, because its orientation and its
  // hidden-pin switch are read from that record.
  if (slot >= c.document.index.owners.size() || !c.document.index.owners[slot].is(c.component)) {
    return refuse_invalid_source("placed Pin Component owner differs");
  }
  const sch::SchRecord* owner = c.document.record(c.component);
  const auto* component = owner == nullptr ? nullptr : owner->get_if<V::Component>();
  if (component == nullptr) return refuse_invalid_source("placed Pin owner kind differs");
  // This one switch brings back hidden pins and also forces the name and designator of each pin to
  // show, whatever the pin's own flags say.
  const bool show_hidden = component->show_hidden_pins.value;
  if (pin->is_hidden.value && !show_hidden) return {};
  const bool name_shown = show_hidden || pin->show_name.value;
  const bool designator_shown = show_hidden || pin->show_designator.value;
  // Only a shown designator depends on the mapping, so a pin that hides it is drawn normally.
  // paint_component answers this refusal by calling again with pad_mapping false, which gets past
  // this line.
  if (designator_shown && c.pad_mapping) return refuse_appearance(slot, kPadMappingReason);
  const std::uint32_t color = view_object_color(c.inks.override_colors, c.inks.pin_ink, slot,
                                                static_cast<std::uint32_t>(pin->extras().color.value), c.view, c.sheet_area);
  auto texts = pin_text_context(slot, *pin, color, name_shown, designator_shown);
  if (!texts) return platform::forward_error(texts);
  // The name is resolved even when it will not be shown, so a name that fails stops the pin in
  // both cases.
  auto name = pin_display_name(*pin);
  if (!name) return platform::forward_error(name);
  PinPaintOptions options;
  // Keeps the low two bits, so the result is 0 to 3 quarter turns: 5 becomes 1 and -1 becomes 3.
  options.component_orientation = static_cast<std::uint8_t>(component->orientation.value & 3);
  options.name_text = name_shown ? name->view() : std::string_view{};
  options.designator_text = designator_shown ? pin->designator.value.view() : std::string_view{};
  options.pin_color = color;
  options.name_color = texts->name_color;
  options.designator_color = texts->designator_color;
  // Blended with white from the name's final colour, so it follows any override or mask already
  // worked into that colour.
  options.superscript_color = blend_native_colors(texts->name_color, 0xFFFFFF);
  if (texts->name_margin) options.custom_name_margin = PinCustomMargin{1, *texts->name_margin};
  if (texts->designator_margin) options.custom_designator_margin = PinCustomMargin{1, *texts->designator_margin};
  options.show_hidden = show_hidden;
  return paint_native_pin(slot, c.view, options, c.fonts, sink, deferred);
}

// Chooses the painter by source family. Families without a case of their own go to the native
// graphic painter, so a new family lands there unless a case is added.
SourceRenderResult<void> paint_placed_child(const ChildContext& c, Slot slot, PaintSink& sink,
                                            std::optional<DeferredPinCommands>& deferred) {
  switch (c.document.family_of(slot)) {
    case Family::ComponentParameter: return paint_component_parameter(c, slot, sink);
    // Draws nothing by itself; the group and junctions around it are still made by the caller.
    case Family::PinParameter: return {};
    case Family::Designator: return paint_designator(c, slot, sink);
    case Family::Pin: return paint_placed_pin(c, slot, sink, deferred);
    case Family::TextFrame: {
      // A childless TextFrame of a placed component is drawn as a text frame, as in templates.
      const sch::SchRecord* record = c.document.record(slot);
      const auto* frame = record == nullptr ? nullptr : record->get_if<V::TextFrame>();
      if (frame == nullptr) return refuse_invalid_source("text frame source family differs");
      // Missing colours become 0 here, whereas paint_template refuses a text frame that lacks one.
      TextFrameColors colors{frame->graphical.color.value.value_or(0), frame->graphical.area_color.value.value_or(0),
                             frame->text_color.value.value_or(0)};
      // The override replaces line and area only; the frame's text keeps its own colour.
      if (c.inks.override_colors) colors.color = c.inks.line_ink, colors.area_color = c.inks.area_ink;
      // Runs after the override so that the mask wins, and here the text colour is replaced as
      // well.
      if (view_masked(c.view, slot)) {
        const std::uint32_t dimmed = source_document::mask_dimmed_color(true, 0, c.sheet_area);
        colors = {dimmed, dimmed, dimmed};
      }
      return paint_text_frame(slot, c.view, colors, nullptr, c.fonts, sink);
    }
    default: {
      // Line and area each carry their own flag; both get the component's single switch, so they
      // are overridden together or not at all.
      const GraphicColorOverride inks{c.inks.override_colors, c.inks.line_ink, c.inks.override_colors, c.inks.area_ink};
      return paint_native_graphic(c.document, slot, c.view, inks, c.fonts, c.images, false, c.graphics, sink);
    }
  }
}

// Tells which children paint_child closes with close_source_leaf and a checkpoint instead of
// end_group: ellipses, both arc kinds, and hidden non-image parameters owned directly by a pin.
bool is_leaf_child(const SourceDocument& document, Slot slot) {
  const sch::SchRecord* record = document.record(slot);
  if (record == nullptr) return false;
  const V kind = record->variant();
  if (kind == V::Ellipse || kind == V::EllipticalArc || kind == V::Arc) return true;
  const auto* parameter = record->get_if<V::Parameter>();
  if (parameter == nullptr || !parameter->is_hidden.value || parameter->image_parameter) return false;
  // The slot is checked against the owner table before it is used as an index; a parameter without
  // a recorded owner is not a leaf.
  return slot < document.index.owners.size() && document.index.owners[slot].present &&
         document.is_kind(document.index.owners[slot].slot, V::Pin);
}

// Refuses a slot beyond the view's link table before begin_source_group is called with it.
SourceRenderResult<void> open_child_group(Slot slot, const SourceView& view, PaintSink& sink) {
  if (slot >= view.source_links.size()) return refuse_invalid_source("source link slot is outside the view");
  return begin_source_group(slot, view.source_links, view_slot_count(view), sink);
}

}  // namespace

// Counts in letters without a zero digit, building from the last letter to the first. For 703, n
// is 702 and gives A; 702 / 26 - 1 is 26 and gives A again; 26 / 26 - 1 is 0 and gives the third
// A.
std::string part_suffix(std::int64_t part) {
  if (part < 1) return {};
  // The guard above keeps part at 1 or more, so this unsigned value cannot wrap below zero.
  std::uint64_t n = static_cast<std::uint64_t>(part) - 1;
  std::string letters(1, static_cast<char>('A' + n % 26));
  while (n >= 26) {
    // The minus one is what makes Z roll over to AA rather than BA. The loop condition guarantees
    // n / 26 is at least 1, so the subtraction cannot wrap.
    n = n / 26 - 1;
    letters.insert(letters.begin(), static_cast<char>('A' + n % 26));
  }
  return letters;
}

// Looks up the prepared data, opens the component's group, then paints children, constructor
// Comment and junction dots before closing it. The dots must come last, since they are moved to
// the front of the group that is still open.
SourceRenderResult<void> paint_component(const SourceDocument& document, Slot slot, const SourceView& view,
                                         FontRegistry& fonts, ImageResourceRegistry* images,
                                         const NativeGraphicPainters& graphics, PaintSink& sink) {
  // A slot past the end and an empty entry both give null, and so take the same error path.
  const source_document::NativeComponentSource* prepared =
      slot < document.components.size() && document.components[slot] ? &*document.components[slot] : nullptr;
  if (prepared == nullptr) {
    // A refusal recorded for this slot says why preparation failed, so it is preferred to the
    // general error below.
    if (const auto* refused = document.refusal_of(slot)) {
      return std::unexpected(source_document::to_source_render_error(refused->error));
    }
    return refuse_invalid_source("prepared Component absent");
  }
  const auto& contexts = document.component_contexts;
  // The binary search needs component_contexts sorted by ascending slot. It returns the first
  // entry not below slot, which may belong to another component, hence the equality test after it.
  const auto context = std::lower_bound(contexts.begin(), contexts.end(), slot,
                                        [](const source_document::ComponentContext& c, Slot s) { return c.slot < s; });
  if (context == contexts.end() || context->slot != slot) return refuse_invalid_source("placed Component getter context absent");
  auto sheet_area = sheet_area_color(document);
  if (!sheet_area) return platform::forward_error(sheet_area);
  // The lookups above run before this group opens, so when they fail the sink has not been
  // touched.
  if (auto opened = begin_source_group(slot, view.source_links, view_slot_count(view), sink); !opened) {
    return platform::forward_error(opened);
  }
  if (auto admitted = admit_view(view); !admitted) return platform::forward_error(admitted);
  const sch::SchRecord* record = document.record(prepared->component);
  const auto* component = record == nullptr ? nullptr : record->get_if<V::Component>();
  if (component == nullptr) return refuse_invalid_source("native Component source kind differs");
  ComponentInks inks;
  inks.override_colors = component->overide_colors.value;
  // The stored inks are required only when the override is on. A missing one is then an error and
  // is not replaced by a default.
  if (inks.override_colors) {
    if (!component->graphical.color.value) {
      return std::unexpected(SourceRenderError{SourceRenderError::InvalidOptions{"component override line ink absent"}});
    }
    if (!component->graphical.area_color.value) {
      return std::unexpected(SourceRenderError{SourceRenderError::InvalidOptions{"component override area ink absent"}});
    }
    inks.line_ink = *component->graphical.color.value;
    inks.area_ink = *component->graphical.area_color.value;
    // Dims both inks once for a masked component, so children drawn with the override receive the
    // dimmed colour.
    if (view_masked(view, prepared->component)) {
      inks.line_ink = inks.area_ink = source_document::mask_dimmed_color(true, 0, *sheet_area);
    }
  }
  // Set whether or not the override is on; paint_placed_pin passes the switch along with this ink
  // to view_object_color.
  inks.pin_ink = static_cast<std::uint32_t>(component->extras().pin_color.value);
  const ChildContext c{document, view, prepared->component, context->map_definer, inks, *sheet_area, fonts, images, graphics};
  // Without the pad mapping: how a pin whose designator the mapping would name is drawn instead.
  ChildContext unmapped = c;
  unmapped.pad_mapping = false;
  // One child, whole: its group, its drawing, its junctions and its pin's own items.
  const auto paint_child = [&](const ChildContext& context, const Slot child) -> SourceRenderResult<void> {
    std::optional<SinkCheckpoint> checkpoint;
    // The checkpoint has to be taken before the group opens, because close_source_leaf needs the
    // sink's state from before the leaf.
    if (is_leaf_child(document, child)) checkpoint = sink.checkpoint();
    if (auto ok = open_child_group(child, view, sink); !ok) return platform::forward_error(ok);
    // The link table must have exactly as many entries as the view has slots. The test above only
    // proves that this child's slot lies inside the table.
    if (view_slot_count(view) != view.source_links.size()) return refuse_invalid_source("view admission length or root differs");
    // Only the pin painter receives this, so it stays empty for other families and the flush below
    // is skipped.
    std::optional<DeferredPinCommands> deferred;
    if (auto drawn = paint_placed_child(context, child, sink, deferred); !drawn) return platform::forward_error(drawn);
    const Family family = document.family_of(child);
    // Parameters and designators take the plain slot junctions. The other families, text frames
    // included, go through the contact variant.
    if (family == Family::ComponentParameter || family == Family::PinParameter || family == Family::Designator) {
      if (auto drawn = paint_slot_junctions(document, child, view, sink); !drawn) return platform::forward_error(drawn);
    } else {
      if (auto drawn = paint_contact_junctions(document, child, view, sink); !drawn) {
        return platform::forward_error(drawn);
      }
    }
    // The deferred inner symbols flush inside the pin's group, in a source group of their own.
    if (deferred) {
      if (auto drawn = flush_deferred_pin_commands(*deferred, sink); !drawn) return platform::forward_error(drawn);
    }
    if (family == Family::Pin) {
      // A pin's children get groups nested in the pin's group, which is still open. Only pin
      // parameters are accepted; another family refuses the pin as a whole and names the offending
      // item.
      for (const Slot item : document.index.children_of(child)) {
        if (document.family_of(item) != Family::PinParameter) {
          return refuse_appearance(item, "unqualified_native_pin_child_draw_context");
        }
        // Each item takes its own checkpoint, separate from the one that may belong to the
        // enclosing child.
        SinkCheckpoint item_checkpoint = sink.checkpoint();
        if (auto ok = open_child_group(item, view, sink); !ok) return platform::forward_error(ok);
        if (auto drawn = paint_slot_junctions(document, item, view, sink); !drawn) {
          return platform::forward_error(drawn);
        }
        if (auto ok = sink.close_source_leaf(std::move(item_checkpoint)); !ok) return platform::forward_error(ok);
      }
    }
    // The choice must match the start of this function: a child that took a checkpoint closes as a
    // leaf, the others with end_group.
    if (checkpoint) return sink.close_source_leaf(std::move(*checkpoint));
    return sink.end_group();
  };
  // The first callback draws the child with the mapping in force. The second receives the reason
  // for a refusal and decides what is drawn instead, so one refused child need not cost the whole
  // component.
  for (const Slot child : prepared->children) {
    auto drawn = paint_or_approximate(
        document, child, view, sink, [&] { return paint_child(c, child); },
        [&](std::string_view reason) -> SourceRenderResult<void> {
          // The pin is drawn with its own designator, as the suite prints a pin whose mapping
          // names no other pad.
          if (reason == kPadMappingReason) return paint_child(unmapped, child);
          return paint_placeholder_group(document, child, view, fonts, sink);
        });
    // An error that is still present after the fallback ends the component here: later children,
    // the Comment and the junction dots are not painted.
    if (!drawn) return drawn;
  }
  if (prepared->constructor_comment) {
    // The recorded slot must be the component itself, and a masked component is not accepted.
    if (*prepared->constructor_comment != prepared->component || view_masked(view, prepared->component)) {
      return refuse_invalid_source("fresh constructor Comment caller context differs");
    }
    // Opened without a source slot, so the Comment's commands are not tied to a child of the
    // component.
    if (auto opened = sink.begin_group(paint_ir::PaintGroupKind::Source, paint_ir::PaintPass::Ordinary, std::nullopt);
        !opened) {
      return platform::forward_error(opened);
    }
    // Masked components were turned away above, so line_ink is the stored ink here and not a
    // dimmed one. Without the override a fixed colour is used.
    if (auto drawn = paint_constructor_comment(prepared->component, view,
                                               inks.override_colors ? inks.line_ink : 0x800000, fonts, sink);
        !drawn) {
      return platform::forward_error(drawn);
    }
    if (auto closed = sink.end_group(); !closed) return platform::forward_error(closed);
  }
  // Has to run while the component's group is still open and after everything else has been added
  // to it.
  if (auto drawn = paint_component_junction_tail(document, view, prepared->component, sink); !drawn) {
    return platform::forward_error(drawn);
  }
  return sink.end_group();
}

SourceRenderResult<void> paint_component_junction_tail(const SourceDocument& document, const SourceView& view,
                                                       Slot component, PaintSink& sink) {
  if (auto checked = sink.check_junction_tail_owner(); !checked) return platform::forward_error(checked);
  // Must be read before the dots are drawn. If 40 commands exist at this point, tail is 40, and
  // the commands from there on are the dots that get moved to the front.
  const std::uint64_t tail = sink.command_count();
  if (auto drawn = paint_slot_junctions(document, component, view, sink); !drawn) return platform::forward_error(drawn);
  return sink.move_junction_tail_first(tail);
}

}  // namespace norvex::schematic

namespace norvex::schematic {

// Opens the template's group, paints its junctions, then its children in prepared order. No
// junction move is needed as in paint_component, because the junctions are drawn before the
// children.
SourceRenderResult<void> paint_template(const SourceDocument& document, Slot slot, const SourceView& view,
                                        FontRegistry& fonts, ImageResourceRegistry* images,
                                        const NativeGraphicPainters& graphics, PaintSink& sink) {
  const source_document::TemplateEntry* prepared =
      slot < document.templates.size() && document.templates[slot] ? &*document.templates[slot] : nullptr;
  if (prepared == nullptr) return refuse_invalid_source("prepared Template absent");
  // The entry stores its own slot as well; a mismatch means the table is not indexed the way this
  // lookup relies on.
  if (prepared->template_slot != slot) return refuse_invalid_source("prepared Template owner differs");
  if (auto opened = begin_source_group(slot, view.source_links, view_slot_count(view), sink); !opened) {
    return platform::forward_error(opened);
  }
  if (auto drawn = paint_contact_junctions(document, slot, view, sink); !drawn) return platform::forward_error(drawn);
  // One child of the template, whole: a component, or a graphic in its own group.
  const auto paint_child = [&](const Slot child) -> SourceRenderResult<void> {
    // Must return before the group below is opened, since paint_component opens and closes a group
    // for the same slot itself.
    if (document.family_of(child) == Family::Component) {
      return paint_component(document, child, view, fonts, images, graphics, sink);
    }
    if (auto admitted = admit_view(view); !admitted) return platform::forward_error(admitted);
    if (child >= view.source_links.size()) return refuse_invalid_source("source link slot is outside the view");
    const sch::SchRecord* record = document.record(child);
    // Only the three curve kinds are leaves here; the hidden pin parameter accepted by
    // is_leaf_child has no counterpart in this loop.
    const bool leaf = record != nullptr && (record->variant() == V::Ellipse || record->variant() == V::EllipticalArc ||
                                            record->variant() == V::Arc);
    std::optional<SinkCheckpoint> checkpoint;
    if (leaf) checkpoint = sink.checkpoint();
    if (auto opened = begin_source_group(child, view.source_links, view_slot_count(view), sink); !opened) {
      return platform::forward_error(opened);
    }
    if (document.family_of(child) == Family::TextFrame) {
      const auto* frame = record == nullptr ? nullptr : record->get_if<V::TextFrame>();
      if (frame == nullptr) return refuse_invalid_source("Template TextFrame differs");
      // All three colours must be stored. Each is tested separately so that the error can name the
      // missing one, and the dereferences below rely on these tests.
      if (!frame->graphical.color.value) return refuse_options("TextFrame color unavailable");
      if (!frame->graphical.area_color.value) return refuse_options("TextFrame area unavailable");
      if (!frame->text_color.value) return refuse_options("TextFrame text color unavailable");
      auto literals = source_document_literal_native::template_literal_ancestor(document, view.root, child);
      if (!literals) return std::unexpected(source_document::to_source_render_error(std::move(literals).error()));
      // Set before the frame is painted, as paint_text_frame receives a pointer to this context.
      literals->service = view.runtime_service;
      const TextFrameColors colors{*frame->graphical.color.value, *frame->graphical.area_color.value,
                                   *frame->text_color.value};
      if (auto drawn = paint_text_frame(child, view, colors, &*literals, fonts, sink); !drawn) {
        return platform::forward_error(drawn);
      }
    } else {
      // No colour override is passed, so no component inks are imposed on the template's graphics.
      if (auto drawn = paint_native_graphic(document, child, view, std::nullopt, fonts, images, false, graphics, sink);
          !drawn) {
        return platform::forward_error(drawn);
      }
    }
    if (auto drawn = paint_contact_junctions(document, child, view, sink); !drawn) {
      return platform::forward_error(drawn);
    }
    if (checkpoint) return sink.close_source_leaf(std::move(*checkpoint));
    return sink.end_group();
  };
  // A child that cannot be drawn is left to paint_or_placeholder; there is no second drawing
  // attempt of the kind pins get in a component.
  for (const Slot child : prepared->children) {
    if (auto drawn = paint_or_placeholder(document, child, view, fonts, sink, [&] { return paint_child(child); });
        !drawn) {
      return drawn;
    }
  }
  return sink.end_group();
}

}  // namespace norvex::schematic
