/*
 * Works out one masked flag per slot from strict containment in the mask rectangles, in two
 * rounds. The first decides objects by position and hands each decision down the ownership order;
 * the second gives pins and entries of unmasked owners their own flag and hands down only what
 * changed. Both rounds share the masked and resolved arrays and need an order in which owners come
 * before their children. Inconsistent ownership or contacts end the build with an error rather
 * than a partial answer.
 */
#include "schematic/contacts/source_mask_context/source_mask_context.hpp"

#include <algorithm>

#include "core/checked_reserve.hpp"
#include "sch/components/component_record.hpp"
#include "sch/components/harness_connector.hpp"
#include "sch/components/sheet_symbol_record.hpp"
#include "sch/primitives/connectivity_records.hpp"
#include "sch/primitives/wire_records.hpp"
#include "sch/primitives/no_erc_record.hpp"
#include "sch/primitives/parameter_records.hpp"
#include "sch/primitives/port_records.hpp"
#include "schematic/source/native_shape_frame/native_coordinates.hpp"
#include "schematic/source/native_sheet_param_witness/stored_field_witness.hpp"
#include "schematic/contacts/source_contacts/contact_geometry.hpp"
#include "schematic/contacts/source_contacts/port_scalar_witness.hpp"
#include "schematic/painters/source_netlabel_native/net_label_extent.hpp"
#include "platform/forward_error.hpp"

namespace norvex::schematic::source_mask_context {

namespace {

using source_document::IntRect;
using source_document::Slot;
using source_document::SourceDocument;
using V = sch::SchRecordVariant;

SourceRenderError invalid(std::string_view reason) { return SourceRenderError{SourceRenderError::InvalidSource{reason}}; }

bool strictly_inside(const IntRect& r, std::int64_t x, std::int64_t y) {
  // The edges are outside: with x0 = 0 and x1 = 10, x = 9 can be inside and x = 10 cannot. A
  // rectangle of zero width or height therefore holds no point.
  return r.x0 < x && x < r.x1 && r.y0 < y && y < r.y1;
}
bool point_masked(std::span<const IntRect> rects, std::int64_t x, std::int64_t y) {
  return std::any_of(rects.begin(), rects.end(), [&](const IntRect& r) { return strictly_inside(r, x, y); });
}
bool box_masked(std::span<const IntRect> rects, std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1) {
  return std::any_of(rects.begin(), rects.end(), [&](const IntRect& r) {
    // One rectangle must hold the whole box, and touching an edge is not enough: a 0..10 box is
    // not inside a 0..10 rectangle, a 1..9 box is. So a box equal to a rectangle is not masked by
    // it.
    return r.x0 < x0 && x1 < r.x1 && r.y0 < y0 && y1 < r.y1;
  });
}

// An attached slot of these families, unless it is a template member, stops the build with an
// unsupported appearance instead of getting a guessed flag.
bool outside_mask_families(V v) {
  return v == V::Template || v == V::HarnessSplice || v == V::HarnessLayoutLabel || v == V::HarnessBundle ||
         v == V::ObjectDefinition || v == V::Hyperlink || v == V::CrossSheetConnector;
}

// Propagation skips these families: they stay unmasked and unresolved, so nothing passes through
// them to the slots they own.
bool implementation_family(V v) {
  return v == V::ImplementationList || v == V::Implementation || v == V::MapDefinerList || v == V::MapDefiner ||
         v == V::ImplParams;
}

// A family without a case here yields a default point, so one added to the shared component case
// of build_mask_context needs a case here as well.
NativeIntPoint location_of(const sch::SchRecord& r) {
  switch (r.variant()) {
    case V::Component: return native_int_point(r.get_if<V::Component>()->graphical.location);
    case V::HarnessConnector: return native_int_point(r.get_if<V::HarnessConnector>()->graphical.location);
    case V::SheetSymbol: return native_int_point(r.get_if<V::SheetSymbol>()->location);
    case V::BusEntry: return native_int_point(r.get_if<V::BusEntry>()->graphical.location);
    case V::Port: return native_int_point(r.get_if<V::Port>()->graphical.location);
    case V::PowerPort: return native_int_point(r.get_if<V::PowerPort>()->graphical.location);
    default: return {};
  }
}

}  // namespace

std::vector<IntRect> collect_compile_mask_rects(const SourceDocument& model) {
  std::vector<IntRect> rects;
  for (Slot s = 0; s < model.slot_count(); ++s) {
    if (s >= model.attached.size() || model.attached[s] != 1) continue;
    const auto* mask = model.records[s]->get_if<V::CompileMask>();
    // A collapsed mask adds no rectangle and so masks nothing.
    if (mask == nullptr || mask->collapsed.value) continue;
    const auto a = native_sheet_param_witness::typed_point(mask->graphical.location);
    const auto b = native_sheet_param_witness::typed_point(mask->corner);
    // The two stored corners may be any opposite pair: (30, 5) and (10, 20) give 10, 5, 30, 20.
    // The strict tests rely on the smaller value coming first.
    rects.push_back({std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)});
  }
  return rects;
}

SourceRenderResult<bool> is_component_masked(const SourceDocument& model, Slot slot, std::int64_t x, std::int64_t y,
                                             std::span<const IntRect> rects,
                                             const source_contacts::SourceContacts& contacts) {
  auto ends = contacts.part_slot_contacts(slot);
  if (!ends) return platform::forward_error(ends);
  for (const auto& e : *ends) {
    if (e.owner_slot != slot) return std::unexpected(invalid("native PartBase core pin owner differs"));
    // Ends of kind 0 are pins, and the model's own index must agree with the contacts about who
    // owns them.
    if (e.kind == 0 && !model.index.owners.at(e.slot).is(slot)) {
      return std::unexpected(invalid("native PartBase pin attachment differs"));
    }
  }
  if (ends->empty()) return point_masked(rects, x, y);
  // The same rectangle must hold the location and all visible ends. With masks spanning x 0..10
  // and 8..20, a part at x = 5 with an end at x = 15 stays unmasked, though each point lies in
  // some mask. Hidden ends are ignored, so a part with only hidden ends is decided by its
  // location.
  return std::any_of(rects.begin(), rects.end(), [&](const IntRect& r) {
    if (!strictly_inside(r, x, y)) return false;
    return std::all_of(ends->begin(), ends->end(),
                       [&](const auto& e) { return e.hidden || strictly_inside(r, e.x, e.y); });
  });
}

SourceRenderResult<void> propagate_mask_state(const SourceDocument& model, std::span<const Slot> order,
                                              std::vector<std::uint8_t>& masked, std::vector<std::uint8_t>& resolved) {
  const auto& owners = model.index.owners;
  for (Slot v : order) {
    if (!model.is_attached(v)) {
      // Clearing resolved as well keeps a detached slot from passing a value to its children.
      masked[v] = resolved[v] = 0;
      continue;
    }
    if (model.is_template_member(v)) {
      // Template members take no part in either round, so a nonzero value here means a caller
      // wrote to a slot it should have skipped.
      if (masked[v] != 0 || resolved[v] != 0) return std::unexpected(invalid("fresh template mask getter was changed"));
      continue;
    }
    const sch::SchRecord* r = model.record(v);
    if (r == nullptr) return std::unexpected(invalid("mask source is absent"));
    if (outside_mask_families(r->variant())) {
      return std::unexpected(SourceRenderError{
          SourceRenderError::UnsupportedAppearance{v, "unimplemented_source_mask_spatial_family"}});
    }
    if (implementation_family(r->variant())) continue;
    // A slot that already has its own decision keeps it. Otherwise it copies its owner's and
    // becomes resolved itself, which carries a value from component to pin to the pin's children
    // in one walk, provided owners come first in the order.
    if (v < owners.size() && owners[v].present && resolved[owners[v].slot] != 0 && resolved[v] == 0) {
      masked[v] = masked[owners[v].slot];
      resolved[v] = 1;
    }
  }
  return {};
}

SourceRenderResult<source_document::MaskContext> build_mask_context(const SourceDocument& model,
                                                                    std::span<const IntRect> rects,
                                                                    const source_contacts::SourceContacts& contacts) {
  if (auto ok = contacts.check_document(model); !ok) return platform::forward_error(ok);
  const std::uint64_t n = model.slot_count();
  // The slot count is bounded before the per-slot arrays are allocated.
  if (n > 13421772) return std::unexpected(SourceRenderError{SourceRenderError::Limit{"canonical_byte_limit"}});
  const auto& owners = model.index.owners;

  // The ownership must be a tree: breadth first from the slots without an owner.
  std::vector<Slot> order;
  std::vector<std::uint8_t> visited(n, 0);
  core::reserve_bounded(order, n);
  for (Slot s = 0; s < n; ++s) {
    if (s >= owners.size() || !owners[s].present) {
      order.push_back(s);
      visited[s] = 1;
    }
  }
  // The list grows while it is walked, so it is read by index; push_back may move its storage and
  // would invalidate iterators.
  for (std::uint64_t i = 0; i < order.size(); ++i) {
    const Slot node = order[i];
    for (Slot child : model.index.children_of(node)) {
      // The child must name this node as its owner and be met for the first time, which also
      // rejects a child listed twice.
      if (child >= n || child >= owners.size() || !owners[child].is(node) || visited[child] != 0) {
        return std::unexpected(invalid("mask source ownership is not a one-parent tree"));
      }
      visited[child] = 1;
      order.push_back(child);
    }
  }
  // Slots in a cycle all have owners, so none starts the walk and none is reached: if slots 1 and
  // 2 own each other, the order holds only slot 0 and its size is 1 instead of 3.
  if (order.size() != n) return std::unexpected(invalid("mask source ownership contains a cycle"));

  // The masked array is the answer; resolved marks the slots whose value is settled and may pass
  // to children.
  std::vector<std::uint8_t> masked(n, 0), resolved(n, 0);
  for (Slot k = 0; k < n; ++k) {
    if (!model.is_attached(k) || model.is_template_member(k)) continue;
    const sch::SchRecord& r = *model.records[k];
    bool m = false;
    switch (r.variant()) {
      case V::Component: case V::HarnessConnector: case V::SheetSymbol: case V::BusEntry: case V::Port: {
        if (r.variant() == V::Port) {
          // Only the success of this read matters here; a port whose scalars cannot be read ends
          // the build.
          if (auto ok = source_contacts::read_port_original_scalars(k, r); !ok) {
            return std::unexpected(source_document::to_source_render_error(std::move(ok.error())));
          }
        }
        const NativeIntPoint at = location_of(r);
        auto masked_here = is_component_masked(model, k, at.x, at.y, rects, contacts);
        if (!masked_here) return platform::forward_error(masked_here);
        m = *masked_here;
        break;
      }
      case V::PowerPort: {
        // The port's one end stands for it; on a sheet with the proximity setting the end is
        // where the contact analysis placed it, which may differ from the stored Location.
        auto ends = contacts.part_slot_contacts(k);
        if (!ends) return platform::forward_error(ends);
        if (ends->size() != 1 || (*ends)[0].hidden || (*ends)[0].kind != 1) {
          return std::unexpected(invalid("native PowerObject core pin differs"));
        }
        // The end's position is passed as the location too, so both tests in is_component_masked
        // look at the same point.
        auto masked_here = is_component_masked(model, k, (*ends)[0].x, (*ends)[0].y, rects, contacts);
        if (!masked_here) return platform::forward_error(masked_here);
        m = *masked_here;
        break;
      }
      case V::NoErc: {
        const auto* marker = r.get_if<V::NoErc>();
        const NativeIntPoint at = native_int_point(marker->graphical.location);
        m = marker->is_active.value && point_masked(rects, at.x, at.y);
        break;
      }
      case V::NetLabel: {
        const auto* label = r.get_if<V::NetLabel>();
        // Leaving the switch with m false still settles the slot as unmasked, so a blank label
        // does not take its owner's value.
        if (source_contacts::trimmed_label_text(label->text.value.view()).empty()) break;
        const NetLabelExtent box = net_label_extent(*label);
        m = box_masked(rects, box.left, box.bottom, box.right, box.top);
        break;
      }
      case V::ParameterSet: {
        const NativeIntPoint at = native_int_point(r.get_if<V::ParameterSet>()->graphical.location);
        m = point_masked(rects, at.x, at.y);
        break;
      }
      case V::CompileMask: {
        const auto* mask = r.get_if<V::CompileMask>();
        if (mask->collapsed.value) break;
        const NativeIntPoint a = native_int_point(mask->graphical.location), b = native_int_point(mask->corner);
        m = box_masked(rects, std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
        break;
      }
      case V::Blanket: {
        const auto* blanket = r.get_if<V::Blanket>();
        // A blanket needs at least four vertices to be tested; a smaller or collapsed one is
        // settled as unmasked.
        if (blanket->collapsed.value || blanket->vertices.size() <= 3) break;
        // The bounds start inverted so that the first vertex sets all four. The blanket is judged
        // by this bounding box, not by its outline.
        std::int64_t x0 = INT64_MAX, y0 = INT64_MAX, x1 = INT64_MIN, y1 = INT64_MIN;
        for (const auto& v : blanket->vertices) {
          const NativeIntPoint p = native_int_point(v);
          x0 = std::min<std::int64_t>(x0, p.x), y0 = std::min<std::int64_t>(y0, p.y);
          x1 = std::max<std::int64_t>(x1, p.x), y1 = std::max<std::int64_t>(y1, p.y);
        }
        m = box_masked(rects, x0, y0, x1, y1);
        break;
      }
      default:
        if (outside_mask_families(r.variant())) {
          return std::unexpected(SourceRenderError{
              SourceRenderError::UnsupportedAppearance{k, "unimplemented_source_mask_family"}});
        }
        // Other families, pins among them, stay unresolved and wait for their owner's value in the
        // propagation.
        continue;
    }
    masked[k] = m ? 1 : 0;
    resolved[k] = 1;
  }
  if (auto ok = propagate_mask_state(model, order, masked, resolved); !ok) return platform::forward_error(ok);

  // Without this reset, children settled in the first round would refuse a new value from their
  // pin. Now only slots changed below pass anything on.
  std::fill(resolved.begin(), resolved.end(), 0);
  for (Slot k = 0; k < n; ++k) {
    // A masked owner is skipped because its pins and entries already took its value.
    if (!model.is_attached(k) || model.is_template_member(k) || masked[k] != 0) continue;
    const V v = model.records[k]->variant();
    if (v != V::Component && v != V::SheetSymbol && v != V::PowerPort && v != V::BusEntry &&
        v != V::HarnessConnector && v != V::Port) {
      continue;
    }
    auto ends = contacts.part_slot_contacts(k);
    if (!ends) return platform::forward_error(ends);
    for (const auto& e : *ends) {
      if (e.hidden || (e.kind != 0 && e.kind != 3 && e.kind != 4)) continue;
      const V expected = e.kind == 0 ? V::Pin : e.kind == 3 ? V::SheetEntry : V::HarnessEntry;
      // The end must point at a slot of the matching family owned by this part before its flag is
      // overwritten.
      if (!model.is_kind(e.slot, expected) || e.owner_slot != k || !owners.at(e.slot).is(k)) {
        return std::unexpected(invalid("native selected core pin differs"));
      }
      // Any one mask over the hotspot is enough here, wherever the owner lies: with a mask over x
      // 0..10, an unmasked part may have a masked pin at x = 5 and an unmasked one at x = 15.
      const std::uint8_t inside = point_masked(rects, e.x, e.y) ? 1 : 0;
      if (masked[e.slot] != inside) {
        masked[e.slot] = inside;
        resolved[e.slot] = 1;
      }
    }
  }
  // Slots not reached from a changed pin or entry keep their flags from the first round.
  if (auto ok = propagate_mask_state(model, order, masked, resolved); !ok) return platform::forward_error(ok);
  return source_document::MaskContext{std::move(masked)};
}

}  // namespace norvex::schematic::source_mask_context
