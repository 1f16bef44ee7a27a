/*
 * Turns a parsed SchDoc document into a flat slot model and decides, slot by slot, which stored
 * owner, key, role and attachment hold for the import. The records of both warehouses first get
 * one running slot number, and owner handles become slot numbers with child lists beside them. The
 * per-slot tables are then reserved and seeded from the stored owners and UniqueIDs.
 * Classification comes last, walking the slots upwards and rewriting those tables in place. The
 * steps must run in that order, since classification indexes the tables unchecked, and the
 * document must outlive the model, which holds pointers and text views into it.
 */
#include "schematic/page/source_document_import/native_slots.hpp"

#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/case_mapping.hpp"
#include "platform/fallible_alloc.hpp"
#include "sch/primitives/connectivity_records.hpp"
#include "sch/primitives/parameter_records.hpp"
#include "sch/primitives/sheet_header_record.hpp"
#include "sch/record/record_common.hpp"
#include "sch/schdoc/schdoc_document.hpp"
#include "schematic/source/native_sheet_param_witness/stored_field_witness.hpp"
#include "schematic/source/source_index/handle_positions.hpp"
#include "schematic/contacts/source_contacts/port_scalar_witness.hpp"
#include "platform/forward_error.hpp"

namespace norvex::schematic::source_document_import {

namespace {

using sch::SchRecordVariant;
using source_document::NativeImportError;
using source_document::SourceItemRole;
using V = sch::SchRecordVariant;

constexpr std::string_view kOwnerOutside = "attached owner is outside the source";
constexpr std::string_view kOwnerTableLength = "owner table length differs";
constexpr std::string_view kOwnerInvalid = "normalized owner is invalid";
constexpr std::string_view kLacksSheet = "native document import lacks its actual sheet";

// Pairs a reason with the slot it concerns, so a caller can tell which record was refused; the
// document-wide errors below go through invalid_source and carry no slot.
std::unexpected<NativeImportError> unsupported(Slot s, std::string_view reason) {
  return std::unexpected(NativeImportError::unsupported(s, reason));
}

}  // namespace

NativeImportResult<SourceDocument> collect_native_slots(const sch::schdoc::SchDocument& document) {
  using sch::schdoc::Warehouse;
  SourceDocument model;
  model.document = &document;
  const auto& file_header = document.in(Warehouse::FileHeader);
  const auto& additional = document.in(Warehouse::Additional);
  // The three lists are parallel, so only the length they share can be used. With 19 records, 19
  // handles and 18 owners the count is 18, and the last record gets no slot.
  const auto count_of = [](const sch::schdoc::WarehouseRecords& w) {
    return std::min({w.records.size(), w.handles.size(), w.owners.size()});
  };
  const std::size_t f = count_of(file_header);
  const std::size_t a = count_of(additional);
  // This is the border between the warehouses: slots below it come from FileHeader, and Additional
  // record i sits at slot f + i. With 19 and 2 records, the Additional ones are slots 19 and 20.
  model.file_header_count = f;

  // Step 1: the item order and the handle map.
  if (!platform::try_reserve(model.records, f + a)) {
    return std::unexpected(NativeImportError::limit(source_document::kAllocationLimit));
  }
  // Handles that run on by one give their slots by arithmetic; others are found in a table.
  const auto running = source_index::RunningHandlePositions::of(file_header.handles, f, additional.handles, a);
  std::unordered_map<sch::schdoc::ObjectHandle, Slot, sch::schdoc::ObjectHandleHash> slot_of;
  if (!running && !platform::try_reserve(slot_of, f + a)) {
    return std::unexpected(NativeImportError::limit(source_document::kAllocationLimit));
  }
  // The warehouse order here fixes every slot number. The owner pass further down must walk them
  // in the same order, or owners would be stored against the wrong records.
  for (const auto* w : {&file_header, &additional}) {
    const std::size_t n = w == &file_header ? f : a;
    for (std::size_t i = 0; i < n; ++i) {
      // The size is read before the push, so it is the slot the record is about to get. When a
      // handle occurs twice, emplace keeps the entry already there and the earlier slot wins.
      if (!running) slot_of.emplace(w->handles[i], model.records.size());
      model.records.push_back(&w->records[i]);
    }
  }
  const std::uint64_t n = model.records.size();
  const auto slot_of_handle = [&](const sch::schdoc::ObjectHandle& handle) -> std::optional<Slot> {
    if (running) return running->find(handle);
    const auto found = slot_of.find(handle);
    return found == slot_of.end() ? std::nullopt : std::optional<Slot>(found->second);
  };

  // Step 2: owners, then the child lists.
  if (!platform::try_reserve(model.owners, n)) {
    return std::unexpected(NativeImportError::limit(source_document::kAllocationLimit));
  }
  // Owners need a second pass because a handle may name a record further on, so all slots must be
  // known first. Such a forward owner is accepted here and judged during classification.
  for (const auto* w : {&file_header, &additional}) {
    const std::size_t count = w == &file_header ? f : a;
    for (std::size_t i = 0; i < count; ++i) {
      const auto owner = w->owners[i];
      if (!owner) {
        // An unowned record still takes an entry, which keeps owners[s] in line with records[s].
        model.owners.push_back(OptionalSlot{});
        continue;
      }
      const auto found = slot_of_handle(*owner);
      // A handle that names no collected record fails the whole import, since the record's place
      // in the tree cannot be told.
      if (!found) return std::unexpected(NativeImportError::invalid_source(kOwnerOutside));
      model.owners.push_back(OptionalSlot::of(*found));
    }
  }
  if (model.owners.size() != n) return std::unexpected(NativeImportError::invalid_source(kOwnerTableLength));
  model.children.resize(n);
  // Slots are visited upwards, so each child list comes out in slot order.
  for (Slot s = 0; s < n; ++s) {
    if (!model.owners[s].present) continue;
    const Slot o = model.owners[s].slot;
    // Only a record that owns itself is caught here. A loop through two or more slots is stopped
    // by the test in classify that an owner comes before its child.
    if (o >= n || o == s) return std::unexpected(NativeImportError::invalid_source(kOwnerInvalid));
    model.children[o].push_back(s);
  }

  // Step 3: the Sheet.
  if (n == 0 || model.records[0]->variant() != V::Sheet || model.owners[0].present) {
    return std::unexpected(NativeImportError::invalid_source(kLacksSheet));
  }
  // The variant test above guarantees that get_if returns a record here.
  model.show_template_graphics = model.records[0]->get_if<V::Sheet>()->show_template_graphics.value;
  return model;
}

// Gives every table n entries so that later code can index by slot, and returns the first
// allocation failure. The model must already hold its records and owners, because the seeding at
// the end reads them.
NativeImportResult<ClassifiedOwnership> reserve_slot_tables(SourceDocument& model, std::uint64_t n,
                                                            NativeBudget& budget) {
  using source_document::alloc_table;
  using source_document::kTable16Weight;
  ClassifiedOwnership out;
  auto owners = alloc_table<OptionalSlot>(n, kTable16Weight, budget);
  if (!owners) return platform::forward_error(owners);
  auto keys = alloc_table<std::optional<std::string_view>>(n, kTable16Weight, budget);
  if (!keys) return platform::forward_error(keys);
  auto pin_net = alloc_table<std::optional<std::string_view>>(n, kTable16Weight, budget);
  if (!pin_net) return platform::forward_error(pin_net);
  auto role = alloc_table<SourceItemRole>(n, source_document::kFlagWeight, budget, SourceItemRole::Ordinary);
  if (!role) return platform::forward_error(role);
  auto attached = source_document::alloc_flag_table(n, budget);
  if (!attached) return platform::forward_error(attached);
  // These six go straight into the model as they are made, while the others wait in locals until
  // no allocation can fail. After an error the model may therefore hold some of its tables and
  // lack the rest.
  for (auto* table : {&model.component_comment, &model.component_designator, &model.harness_type,
                      &model.map_definer_list, &model.sheet_name, &model.file_name}) {
    auto made = alloc_table<OptionalSlot>(n, kTable16Weight, budget);
    if (!made) return platform::forward_error(made);
    *table = std::move(*made);
  }
  auto anchors = alloc_table<source_document::SheetEntryAnchor>(n, source_document::kTable48Weight, budget);
  if (!anchors) return platform::forward_error(anchors);
  auto sizes = alloc_table<source_document::FieldTextSize>(n, source_document::kTable12Weight, budget);
  if (!sizes) return platform::forward_error(sizes);
  // This is an empty list with room for n pairs, not a table indexed by slot. A parameter slot
  // adds at most one pair, so the room is enough.
  auto pairs = source_document::reserve_list<std::pair<Slot, Slot>>(n, kTable16Weight, budget);
  if (!pairs) return platform::forward_error(pairs);

  out.effective_owners = std::move(*owners);
  out.keys = std::move(*keys);
  model.pin_net_text = std::move(*pin_net);
  model.role = std::move(*role);
  model.attached = std::move(*attached);
  model.entry_anchors = std::move(*anchors);
  model.field_sizes = std::move(*sizes);
  model.pin_parameters = std::move(*pairs);

  // The preparation: effective owners start as the stored ones, keys as the records' UniqueIDs,
  // and every pin has an empty net text.
  for (Slot s = 0; s < n && s < model.records.size(); ++s) {
    if (s < model.owners.size()) out.effective_owners[s] = model.owners[s];
    const auto& id = model.records[s]->common().unique_id;
    // The key is a view of the record's own text, not a copy. A record without a UniqueID keeps an
    // empty optional.
    if (id) out.keys[s] = id.view();
    // Pins get a present but empty text and other kinds stay without a value, which keeps a pin
    // with no net apart from a record that is no pin.
    if (model.records[s]->variant() == V::Pin) model.pin_net_text[s] = std::string_view();
  }
  // Attachment spreads from the sheet: inherit copies an owner's flag to its child, so this one
  // entry is the source for the whole tree.
  if (n > 0) model.attached[0] = 1;
  return out;
}

namespace {

// The classification of one slot, with the tables it changes.
class Classifier {
 public:
  Classifier(SourceDocument& model, ClassifiedOwnership& ownership) : m_(model), own_(ownership) {}

  // Goes upwards so that an owner's rows are written before its children read them. Without
  // approximating, the first error ends the run. With it, an error that can be tied to one object
  // under the sheet is recorded against that object and the walk goes on.
  NativeImportResult<> run(bool approximating) {
    for (Slot s = 1; s < m_.slot_count(); ++s) {
      // A record of an object refused already is drawn by no painter and joins no contact.
      if (m_.has_refusal_mark(s, SourceDocument::kOutOfContacts)) {
        // This covers the records of a refused object that come after the point of refusal; refuse
        // itself clears only those up to that point.
        displace(s);
        continue;
      }
      auto ok = classify(s);
      if (ok) continue;
      // The error is only read here, and it is moved into the model on the refusal path below, so
      // the object has to be found first.
      const std::optional<Slot> object = approximating ? refused_object(s, ok.error()) : std::nullopt;
      if (!object) return ok;
      if (auto refused = refuse(*object, s, std::move(ok.error())); !refused) return refused;
    }
    return {};
  }

 private:
  const sch::SchRecord& rec(Slot s) const { return *m_.records[s]; }
  V kind(Slot s) const { return rec(s).variant(); }
  // A field that was not stored gives an empty optional, which compares unequal to any text, so
  // callers can test for a value without first testing for presence.
  std::optional<std::string_view> raw(Slot s, std::string_view key) const {
    return rec(s).common().kept_fields.get(key);
  }
  // Only the flag is copied. The effective owner and the role keep their seeded values, so an
  // ordinary record stays under its stored owner.
  void inherit(Slot s, Slot o) { m_.attached[s] = m_.attached[o]; }
  // Leaves the key and the attached flag as they are, unlike displace below, which drops both.
  void hide(Slot s) {
    own_.effective_owners[s] = OptionalSlot{};
    m_.role[s] = SourceItemRole::Hidden;
  }
  // An earlier record of the same role leaves its owner: no owner, no key, detached, hidden.
  void displace(Slot earlier) {
    own_.effective_owners[earlier] = OptionalSlot{};
    own_.keys[earlier].reset();
    m_.attached[earlier] = 0;
    m_.role[earlier] = SourceItemRole::Hidden;
  }

  // The top-level object a refusal met while classifying `s` belongs to: the record under the
  // sheet that holds `s` by stored owners, when the refusal names `s` or a record below that
  // object. None for a refusal of the sheet's own kind (not an appearance refusal, or one whose
  // owners do not lead to the sheet in item order).
  std::optional<Slot> refused_object(Slot s, const NativeImportError& error) const {
    const auto* appearance = error.appearance();
    if (appearance == nullptr) return std::nullopt;
    Slot object = s;
    // Climbs stored owners until the next step would be the sheet. For pin 9 under component 6,
    // whose owner is slot 0, the climb ends at 6.
    while (m_.owners[object].present && m_.owners[object].slot != 0) {
      // Each step must go to a lower slot. This is what makes the climb end when the stored owners
      // form a loop.
      if (m_.owners[object].slot >= object) return std::nullopt;
      object = m_.owners[object].slot;
    }
    // The climb can also end at an unowned record, which hangs under no sheet and so cannot stand
    // for an object on it.
    if (!m_.owners[object].present) return std::nullopt;
    // The error may name a slot other than s, so its own owners are climbed too. Leaving the
    // table, passing above the object or meeting an unowned record means the error lies outside
    // the object, and the run then fails as a whole.
    for (Slot at = appearance->slot; at != object; at = m_.owners[at].slot) {
      if (at >= m_.slot_count() || at < object || !m_.owners[at].present) return std::nullopt;
    }
    return object;
  }

  // The object stays in the sheet's order, to be drawn as its placeholder; its records classified
  // so far leave it, and those after it are left out as they come.
  NativeImportResult<> refuse(Slot object, Slot at, NativeImportError error) {
    if (!m_.refuse_object(object, std::move(error), false)) {
      return std::unexpected(NativeImportError::limit(source_document::kAllocationLimit));
    }
    // Starts from the children, since the object itself stays. A stack of pending slots replaces
    // recursion, so deep nesting does not use up the call stack.
    std::vector<Slot> pending(m_.children[object].begin(), m_.children[object].end());
    while (!pending.empty()) {
      const Slot below = pending.back();
      pending.pop_back();
      // Slots after the failing one have not been classified and are left to the walk in run. If
      // slot 9 fails under component 6 with children 7 to 12, slots 7, 8 and 9 are displaced here
      // and 10 to 12 are passed over.
      if (below > at) continue;
      displace(below);
      for (const Slot child : m_.children[below]) {
        if (!platform::try_emplace_back(pending, child)) {
          return std::unexpected(NativeImportError::limit(source_document::kAllocationLimit));
        }
      }
    }
    // Classification may already have changed the object's own rows, so they are set back to those
    // of an ordinary record directly on the sheet.
    own_.effective_owners[object] = OptionalSlot::of(0);
    m_.role[object] = SourceItemRole::Ordinary;
    inherit(object, 0);
    // These entries could still name fields that were displaced just above, so the object must
    // give them up.
    for (auto* table : {&m_.component_comment, &m_.component_designator, &m_.harness_type, &m_.map_definer_list,
                        &m_.sheet_name, &m_.file_name}) {
      (*table)[object] = OptionalSlot{};
    }
    return {};
  }

  // Writes the rows of one slot or returns why it cannot. The load flag is tested before the
  // owner, so an ignored record gets the strict checks of ignored_on_load even when it has no
  // owner.
  NativeImportResult<> classify(Slot s) {
    if (raw(s, "IgnoreOnLoad") == std::optional<std::string_view>("T")) return ignored_on_load(s);
    // A record without an owner is not an error: it is hidden, keeps its key and is never
    // attached.
    if (!m_.owners[s].present) {
      m_.role[s] = SourceItemRole::Hidden;
      return {};
    }
    const Slot o = m_.owners[s].slot;
    // The cases below read the owner's kind and attached flag, and the flag is settled only once
    // the owner has been classified. A record at slot 7 owned by slot 12 is therefore refused.
    if (o >= s) return unsupported(s, "unqualified_document_import_chronology");
    namespace w = native_sheet_param_witness;
    switch (kind(s)) {
      case V::Component:
      case V::Pin:
      case V::IeeeSymbol:
      case V::Label:
      case V::Bezier:
      case V::Polyline:
      case V::Polygon:
      case V::Ellipse:
      case V::PieChart:
      case V::RoundRectangle:
      case V::EllipticalArc:
      case V::Arc:
      case V::Line:
      case V::Rectangle:
      case V::PowerPort:
      case V::NoErc:
      case V::NetLabel:
      case V::Wire:
      case V::TextFrame:
      case V::Image:
      case V::Template:
      case V::ParameterSet:
      case V::CompileMask:
      case V::Blanket:
        // These kinds are accepted under any earlier owner and are attached exactly when that
        // owner is.
        inherit(s, o);
        return {};
      case V::Bus:
      case V::BusEntry:
      case V::SignalHarness:
        if (auto ok = w::witness_connection_family(s, rec(s)); !ok) return ok;
        inherit(s, o);
        return {};
      case V::SheetSymbol:
        if (auto ok = w::witness_sheet_fields(s, rec(s)); !ok) return ok;
        if (o != 0) return unsupported(s, "unqualified_native_sheet_symbol_owner");
        inherit(s, o);
        return {};
      case V::SheetEntry:
        if (kind(o) != V::SheetSymbol) return unsupported(s, "unqualified_native_sheet_entry_owner");
        if (!m_.children[s].empty()) return unsupported(s, "unqualified_native_sheet_entry_label_reposition");
        if (auto ok = w::witness_sheet_fields(s, rec(s)); !ok) return ok;
        inherit(s, o);
        return {};
      case V::Port:
        if (auto ok = source_contacts::read_port_original_scalars(s, rec(s)); !ok) return ok;
        if (o != 0 || !m_.children[s].empty()) return unsupported(s, "unqualified_native_port_owner_context");
        inherit(s, o);
        return {};
      case V::Junction:
        // A junction counts only when it is locked; an unlocked one loses its effective owner and
        // is hidden.
        if (rec(s).get_if<V::Junction>()->locked.value) {
          inherit(s, o);
        } else {
          hide(s);
        }
        return {};
      case V::SheetName:
      case V::FileName: {
        if (kind(o) != V::SheetSymbol) return unsupported(s, "unqualified_native_sheet_field_owner");
        const bool name = kind(s) == V::SheetName;
        auto& table = name ? m_.sheet_name : m_.file_name;
        // The last name or file name of a symbol wins. If symbol 14 has SheetName records at 16
        // and 20, slot 16 is displaced and the table entry for 14 becomes 20.
        if (table[o].present) displace(table[o].slot);
        table[o] = OptionalSlot::of(s);
        m_.role[s] = name ? SourceItemRole::SheetName : SourceItemRole::FileName;
        // The table entry and role are written before this check, so a failure leaves them behind.
        // In an approximating run refuse then clears them, as the owning symbol is the refused
        // object.
        if (auto ok = w::witness_sheet_fields(s, rec(s)); !ok) return ok;
        inherit(s, o);
        return {};
      }
      case V::Designator:
        if (kind(o) != V::Component) return unsupported(s, "unqualified_document_designator_owner");
        // Unlike a sheet name, a second designator is refused rather than put in place of the
        // first.
        if (m_.component_designator[o].present) {
          return unsupported(s, "unqualified_document_replaced_designator_warehouse");
        }
        m_.component_designator[o] = OptionalSlot::of(s);
        m_.role[s] = SourceItemRole::ComponentDesignator;
        inherit(s, o);
        return {};
      case V::Parameter:
        return parameter(s, o);
      case V::ImplementationList:
      // These two are hidden containers; Implementation and parameter below lift their children to
      // the container's own owner.
      case V::ImplParams:
        hide(s);
        return {};
      case V::Implementation:
        if (kind(o) != V::ImplementationList) {
          inherit(s, o);
        } else if (m_.owners[o].present) {
          // The hidden list is stepped over. For component 6, list 20 and implementation 21, the
          // effective owner of 21 becomes 6, while the attached flag is still copied from 20.
          own_.effective_owners[s] = m_.owners[o];
          inherit(s, o);
        } else {
          hide(s);
        }
        return {};
      case V::MapDefinerList:
        if (kind(o) != V::Implementation) return unsupported(s, "unqualified_document_map_field_owner");
        // A later list under the same implementation takes over this entry. The earlier one is not
        // displaced and keeps its role.
        m_.map_definer_list[o] = OptionalSlot::of(s);
        own_.effective_owners[s] = OptionalSlot{};
        m_.role[s] = SourceItemRole::MapDefinerList;
        return {};
      case V::MapDefiner:
        // A definer below a component's map definer list is classified as the list is: no
        // effective owner, hidden and never attached, so it is never drawn. Refusing it would
        // refuse ordinary sheets whose components map their pins.
        own_.effective_owners[s] = OptionalSlot{};
        m_.role[s] = SourceItemRole::Hidden;
        return {};
      case V::Note:
        if (auto ok = w::witness_note_fields(s, rec(s)); !ok) return ok;
        if (o != 0 || !m_.children[s].empty()) return unsupported(s, "unqualified_native_note_ordinary_owner_context");
        inherit(s, o);
        return {};
      case V::HarnessConnector:
        if (auto ok = w::witness_harness_connector_fields(s, rec(s)); !ok) return ok;
        if (o != 0) return unsupported(s, "unqualified_native_harness_connector_owner");
        inherit(s, o);
        return {};
      case V::HarnessEntry:
        if (auto ok = w::witness_harness_entry_fields(s, rec(s)); !ok) return ok;
        if (kind(o) != V::HarnessConnector) return unsupported(s, "unqualified_native_harness_entry_owner");
        inherit(s, o);
        return {};
      case V::HarnessType:
        if (auto ok = w::witness_harness_type_fields(s, rec(s)); !ok) return ok;
        // Under a connector the last harness type wins, as with sheet names. Under any other owner
        // the record is hidden, not refused.
        if (kind(o) == V::HarnessConnector) {
          if (m_.harness_type[o].present) displace(m_.harness_type[o].slot);
          m_.harness_type[o] = OptionalSlot::of(s);
          m_.role[s] = SourceItemRole::HarnessType;
          inherit(s, o);
        } else {
          hide(s);
        }
        return {};
      // Slot 0 never reaches this switch, so a Sheet here is a further one that has an owner.
      case V::Sheet:
      case V::HarnessSplice:
      case V::HarnessLayoutLabel:
      case V::HarnessBundle:
      case V::ObjectDefinition:
      case V::Hyperlink:
      case V::CrossSheetConnector:
        return unsupported(s, "unqualified_document_native_attachment_family");
    }
    // Reached only by a kind with no case above. As the switch has no default label, a compiler
    // that warns about unhandled enumerators can point out a newly added kind.
    return unsupported(s, "unqualified_document_native_attachment_family");
  }

  // Accepts only a Wire without children whose stored RECORD text is exactly 27; any other record
  // flagged IgnoreOnLoad is refused.
  NativeImportResult<> ignored_on_load(Slot s) {
    if (kind(s) != V::Wire || !m_.children[s].empty() || raw(s, "RECORD") != std::optional<std::string_view>("27")) {
      return unsupported(s, "unqualified_document_null_warehouse_context");
    }
    for (const std::string_view key : {"OwnerPartDisplayMode", "SelectionMemory"}) {
      auto value = native_sheet_param_witness::original_integer(s, raw(s, key));
      if (!value) return platform::forward_error(value);
      // Both fields must fit one byte: 255 passes, while 256 and -1 make the source invalid, even
      // though the wire is to be ignored.
      if (*value < 0 || *value > 255) {
        return std::unexpected(NativeImportError::invalid_source("native ignored Wire original graphical scalar exceeds Byte"));
      }
    }
    own_.effective_owners[s] = OptionalSlot{};
    // The key is dropped as well, which hide would have kept.
    own_.keys[s].reset();
    m_.role[s] = SourceItemRole::Hidden;
    return {};
  }

  // Sorts a parameter by its name, ignoring case, and then by its owner's kind. The special names
  // are tested first, so only names not caught there reach the general rules at the end.
  NativeImportResult<> parameter(Slot s, Slot o) {
    const auto* p = rec(s).get_if<V::Parameter>();
    const std::string_view name = p->name.value.view();
    const auto is = [&](std::string_view n) { return core::eq_ignore_case(name, n); };
    const V owner_kind = kind(o);
    // Under these owners a Comment, Description or Net is a hidden field. A component hides the
    // last two as well but binds its Comment, and other owners are refused for all three.
    const bool field_owner = owner_kind == V::Pin || owner_kind == V::Sheet || owner_kind == V::ParameterSet ||
                             owner_kind == V::Implementation || owner_kind == V::ImplParams;
    // The role is given and the effective owner dropped even when the owner is no pin; in that
    // case nothing is recorded for the owner.
    if (is("DefaultNet") || is("HiddenNetName") || is("PinSelectionMemory") || is("PinUniqueId")) {
      own_.effective_owners[s] = OptionalSlot{};
      m_.role[s] = SourceItemRole::PinParameter;
      if (owner_kind == V::Pin) {
        m_.pin_parameters.emplace_back(o, s);  // reserved for one pair per slot
        if (is("PinUniqueId")) {
          // Replaces the key seeded from the pin's own record. A pin with UniqueID PINA and a
          // PinUniqueId text of PINX ends up with the key PINX, and a later PinUniqueId would
          // replace that in turn.
          own_.keys[o] = p->text.value.view();
        } else if (is("DefaultNet") || is("HiddenNetName")) {
          // Both names write the same entry, so when a pin has both, the one at the higher slot
          // stands.
          m_.pin_net_text[o] = p->text.value.view();
        }
      }
      return {};
    }
    if (is("Comment")) {
      if (owner_kind == V::Component) {
        // A second Comment is refused, as a second designator is, so a component's bound field
        // never changes once it is set.
        if (m_.component_comment[o].present) return unsupported(s, "unqualified_document_replaced_comment_warehouse");
        m_.component_comment[o] = OptionalSlot::of(s);
        m_.role[s] = SourceItemRole::ComponentComment;
        inherit(s, o);
        return {};
      }
      if (field_owner) {
        hide(s);
        return {};
      }
      return unsupported(s, "unqualified_document_comment_owner");
    }
    if (is("Description") || is("Net")) {
      if (owner_kind == V::Component || field_owner) {
        hide(s);
        return {};
      }
      return unsupported(s, "unqualified_document_special_parameter_owner");
    }
    if (is("LengthParameter") && owner_kind == V::HarnessBundle) {
      return unsupported(s, "unqualified_document_length_field_context");
    }
    if (owner_kind == V::ImplParams) {
      // The parameter container is stepped over like an implementation list: the effective owner
      // is the container's owner, and the flag comes from the container.
      if (m_.owners[o].present) {
        own_.effective_owners[s] = m_.owners[o];
        inherit(s, o);
      } else {
        hide(s);
      }
      return {};
    }
    inherit(s, o);
    return {};
  }

  // Both are borrowed from the caller and changed in place, so when a run ends in an error the
  // slots before the failing one have already been rewritten.
  SourceDocument& m_;
  ClassifiedOwnership& own_;
};

}  // namespace

// Needs a model from collect_native_slots whose tables were made by reserve_slot_tables for its
// full slot count, together with the ownership that call returned.
NativeImportResult<> classify_slots(SourceDocument& model, ClassifiedOwnership& ownership, bool approximating) {
  return Classifier(model, ownership).run(approximating);
}

}  // namespace norvex::schematic::source_document_import
