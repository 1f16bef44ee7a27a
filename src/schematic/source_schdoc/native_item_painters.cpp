/*
 * Builds the default table of item painters, in which nearly every entry refuses its item as an
 * unimplemented family. The table is returned by value, so entries can be replaced in the copy
 * without touching later calls. Three entries differ: paint_no_erc is installed as the no_erc
 * painter, the literal reference test answers false, and blanket collection succeeds when the
 * order holds no blanket.
 */
#include "schematic/source_schdoc/native_item_painters.hpp"

namespace norvex::schematic {

namespace {

// The error names the slot, so the refusal can be tied to the item that caused it.
std::unexpected<SourceRenderError> unimplemented(Slot slot) {
  return std::unexpected(SourceRenderError{SourceRenderError::UnsupportedAppearance{slot, kUnimplementedSourceFamily}});
}

}  // namespace

NativeItemPainters default_item_painters() {
  NativeItemPainters p;
  // One lambda is shared by several entries with the same signature; the ones that take an image
  // registry, only a font registry or neither are kept apart.
  const auto image_item = [](const SourceDocument&, Slot slot, const SourceView&, FontRegistry&,
                             ImageResourceRegistry*, PaintSink&) -> SourceRenderResult<void> { return unimplemented(slot); };
  const auto text_item = [](const SourceDocument&, Slot slot, const SourceView&, FontRegistry&,
                            PaintSink&) -> SourceRenderResult<void> { return unimplemented(slot); };
  const auto item = [](const SourceDocument&, Slot slot, const SourceView&, PaintSink&) -> SourceRenderResult<void> {
    return unimplemented(slot);
  };
  const auto zones = [](Slot slot, std::int32_t, const SheetGeometry&, const ZonePaintContext&, const SourceView&,
                        FontRegistry&, PaintSink&) -> SourceRenderResult<void> { return unimplemented(slot); };
  p.component = p.template_item = p.native_graphic = image_item;
  p.power_port = p.port = p.sheet_symbol = p.harness_connector = p.parameter_set = p.note = text_item;
  p.bus = p.bus_entry = p.wire = p.contact_junctions = item;
  p.collect_blanket_plans = [](std::span<const Slot> order, const SourceDocument& document,
                               const SourceView&) -> SourceRenderResult<std::vector<BlanketPlan>> {
    // Collection runs over the whole order, so it must not refuse outright: a document without
    // blankets gets an empty plan list, and the first blanket found stops the scan with its own
    // slot in the error.
    for (const Slot slot : order) {
      if (document.family_of(slot) == source_document::SourceFamily::Blanket) return unimplemented(slot);
    }
    return std::vector<BlanketPlan>{};
  };
  p.blanket_colors = [](const SourceDocument&, Slot slot, std::uint32_t) -> SourceRenderResult<BlanketColors> {
    return unimplemented(slot);
  };
  // This signature carries no slot, so the refusal reports slot 0.
  p.blanket_back = [](const SourceView&, PaintSink&, std::span<const NativeIntPoint>, std::uint32_t,
                      std::uint8_t) -> SourceRenderResult<void> { return unimplemented(0); };
  p.blanket = [](Slot slot, const SourceView&, const BlanketPlan&, const BlanketColors&,
                 PaintSink&) -> SourceRenderResult<void> { return unimplemented(slot); };
  p.net_label = [](Slot slot, const SourceView&, std::uint32_t, FontRegistry&, PaintSink&) -> SourceRenderResult<void> {
    return unimplemented(slot);
  };
  p.compile_mask = [](Slot slot, const SourceView&, PaintSink&, const CompileMaskColors&) -> SourceRenderResult<void> {
    return unimplemented(slot);
  };
  p.text_frame = [](Slot slot, const SourceView&, std::uint32_t, std::uint32_t, std::uint32_t,
                    const PreparedDocumentContext*, FontRegistry&, PaintSink&) -> SourceRenderResult<void> {
    return unimplemented(slot);
  };
  p.no_erc = paint_no_erc;
  p.native_image = [](Slot slot, const SourceView&, FontRegistry&, ImageResourceRegistry*, std::uint32_t, bool,
                      PaintSink&) -> SourceRenderResult<std::optional<std::string_view>> { return unimplemented(slot); };
  // It returns a plain bool and has no way to refuse.
  p.document_literal_reference = [](const SourceDocument&, Slot, Slot) { return false; };
  p.horizontal_zones = p.vertical_zones = zones;
  p.grid_lines = [](Slot slot, const GridSpecification&, const paint_ir::Stroke&, const PaintCost&, double, double,
                    PaintSink&) -> SourceRenderResult<void> { return unimplemented(slot); };
  return p;
}

}  // namespace norvex::schematic
