#pragma once

// The drawing source model of one schematic sheet: what the native import gives the sheet
// painters. Takes nothing; gives the `SourceDocument` and the values it carries, per slot in
// flat tables: owners and children, the checked ownership (`DocumentSourceIndex`), each slot's
// role, attachment, template membership, family and admission, the root order, sheet symbol
// sizes, templates, custom power objects, components with their draw schedules, source
// identities and compile masks, the sheet's geometry and the import's settings.
//
// Slots number the document's records in one item order: the FileHeader records first, then
// the Additional records, each in stored order; slot 0 is the Sheet. The parsed document
// outlives the model: the model holds references to its records and views of their texts.

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "schematic/document/paint_ir/paint_ir.hpp"
#include "schematic/source/source_document/native_import_error.hpp"
#include "sch/typed_record/sch_record.hpp"

namespace norvex::sch::schdoc {
struct SchDocument;
}

namespace norvex::schematic::source_document {

using Slot = std::uint64_t;

// A present flag and a slot: an owner, or the field a record keeps in one of the slot tables.
struct OptionalSlot {
  bool present = false;
  Slot slot = 0;
  static constexpr OptionalSlot of(Slot s) { return OptionalSlot{true, s}; }
  constexpr bool is(Slot s) const { return present && slot == s; }
  friend constexpr bool operator==(const OptionalSlot&, const OptionalSlot&) = default;
};

// What a record is on the sheet besides an ordinary object.
enum class SourceItemRole : std::uint8_t {
  Ordinary = 0,
  Hidden = 1,
  ComponentComment = 2,
  ComponentDesignator = 3,
  HarnessType = 4,
  MapDefinerList = 5,
  SheetName = 6,
  FileName = 7,
  PinParameter = 8,
};

// The drawing family of a slot, the code on which the sheet painters dispatch.
enum class SourceFamily : std::uint8_t {
  None = 0,
  Component = 1,
  Template = 2,
  ComponentParameter = 3,
  PinParameter = 4,
  Designator = 5,
  Pin = 6,
  PowerPort = 7,
  Port = 8,
  Bus = 9,  // Bus and SignalHarness
  BusEntry = 10,
  SheetSymbol = 11,
  SheetEntry = 12,
  SheetSymbolField = 13,  // SheetName and FileName
  HarnessConnector = 14,
  HarnessEntry = 15,
  HarnessType = 16,
  Polyline = 17,
  Line = 18,
  Arc = 19,
  Shape = 20,
  Label = 21,
  Image = 22,
  Junction = 23,
  Sheet = 24,
  SheetParameter = 25,
  ParameterSet = 26,
  ParameterSetParameter = 27,
  Wire = 28,
  NoErc = 29,
  NetLabel = 30,
  Blanket = 31,
  CompileMask = 32,
  TextFrame = 33,
  Note = 34,
};

// The checked ownership every step after the classification and every painter uses: a slot's
// owner is its effective owner, its children are listed in increasing slot order, and a root is
// a slot whose owner is slot 0.
struct DocumentSourceIndex {
  std::vector<const sch::SchRecord*> records;
  std::vector<OptionalSlot> owners;
  // The record's UniqueID, for a pin the Text of its PinUniqueId parameter; none for a hidden
  // wire and a displaced field record.
  std::vector<std::optional<std::string_view>> keys;
  std::vector<std::vector<Slot>> children;

  std::uint64_t size() const { return records.size(); }
  bool is_root(Slot s) const { return s < owners.size() && owners[s].is(0); }
  // The slot's owner; none for a slot beyond the table.
  OptionalSlot owner_of(Slot s) const { return s < owners.size() ? owners[s] : OptionalSlot{}; }
  const std::vector<Slot>& children_of(Slot s) const {
    static const std::vector<Slot> kNone;
    return s < children.size() ? children[s] : kNone;
  }
  bool childless(Slot s) const { return children_of(s).empty(); }
  // Whether `slot` is `object` or one of its records, its owners followed up to the sheet; a
  // walk longer than the table is a cycle and answers no.
  bool within(Slot object, Slot slot) const {
    for (std::uint64_t steps = 0; steps <= owners.size(); ++steps) {
      if (slot == object) return true;
      if (slot == 0 || slot >= owners.size() || !owners[slot].present) return false;
      slot = owners[slot].slot;
    }
    return false;
  }
};

// Where a sheet entry sits on its symbol's border, in 1/100000 mil.
struct SheetEntryAnchor {
  bool present = false;
  Slot entry = 0;
  Slot symbol = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint8_t side = 0;
  std::int32_t distance = 0;
  friend bool operator==(const SheetEntryAnchor&, const SheetEntryAnchor&) = default;
};

// The measured size of a sheet symbol's name or file name, in the units text measurement gives.
struct FieldTextSize {
  bool present = false;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  friend bool operator==(const FieldTextSize&, const FieldTextSize&) = default;
};

// A root Template and the children drawn with it, in child order.
struct TemplateEntry {
  std::vector<Slot> children;
  Slot template_slot = 0;
  friend bool operator==(const TemplateEntry&, const TemplateEntry&) = default;
};

// A rectangle of four signed 32-bit values.
struct IntRect {
  std::int32_t x0 = 0;
  std::int32_t y0 = 0;
  std::int32_t x1 = 0;
  std::int32_t y1 = 0;
  friend bool operator==(const IntRect&, const IntRect&) = default;
};

// A custom power port drawn from its ObjectDefinition: the definition's children (indexes into
// the ObjectDefinitions warehouse), their copies placed at the port, and the net name's
// rectangle (none when the net name is not shown).
struct ImportedCustomPower {
  std::vector<std::uint64_t> definition_children;
  std::vector<sch::SchRecord> placed;
  std::optional<IntRect> net_name_frame;
};
// A custom power port whose import was refused with a reason the painters show as such.
struct RefusedCustomPower {
  NativeImportError error;
};
using CustomPowerState = std::variant<std::monostate, ImportedCustomPower, RefusedCustomPower>;

// An object the import could not take as it is stored, on a page that draws such an object
// approximately: no painter draws it, the page draws its placeholder and records it with the
// refusal. An object whose records themselves are refused (a stored field the import cannot
// prove, an owner it cannot hold, a sheet symbol it cannot size) is left out of the contacts
// too, and its own records are not drawn; a component refused only for the drawing its records
// would give keeps its contacts.
struct RefusedObject {
  Slot slot = 0;
  NativeImportError error;
  bool keeps_contacts = false;
};

// Where a component's Comment text comes from before its import.
enum class ConstructorCommentClass : std::uint8_t { None = 0, Plain = 1, Unverified = 2 };

// A Component as its painter draws it: its bound fields and its children in draw order.
struct NativeComponentSource {
  std::optional<Slot> designator;
  std::optional<Slot> comment;
  // The component itself, when its Comment text comes from its own Comment field.
  std::optional<Slot> constructor_comment;
  // The component, when it is drawn as a plain template member.
  std::optional<Slot> template_member;
  std::vector<Slot> children;
  Slot component = 0;
  friend bool operator==(const NativeComponentSource&, const NativeComponentSource&) = default;
};

// A Component slot and whether a MapDefiner hangs below it.
struct ComponentContext {
  Slot slot = 0;
  bool map_definer = false;
  friend bool operator==(const ComponentContext&, const ComponentContext&) = default;
};

// The stable name of an admitted slot: "source:sha256:" and the digest of its locator's
// canonical text, the locator (persisted_uid or source_ordinal), the source kind and role.
struct SourceIdentity {
  std::string source_key;
  paint_ir::PaintSourceLocator locator;
  paint_ir::PaintRecordKind record_kind = paint_ir::PaintRecordKind::Line;
  paint_ir::PaintSourceRole role = paint_ir::PaintSourceRole::Object;
  friend bool operator==(const SourceIdentity&, const SourceIdentity&) = default;
};

// The key of a locator where the caller has made it already, else nothing. A key is the digest
// of its locator's canonical text, so a key made once for an equal locator serves as it is.
using KnownSourceKeys = std::function<std::optional<std::string_view>(const paint_ir::PaintSourceLocator& locator)>;

// One masked flag per slot.
struct MaskContext {
  std::vector<std::uint8_t> masked;
  bool is_masked(Slot s) const { return s < masked.size() && masked[s] != 0; }
};

// The page of a sheet, in fine units (1/100000 of the record's whole unit).
struct SheetGeometry {
  std::int32_t width = 0;
  std::int32_t height = 0;
  IntRect outer;
  IntRect inner;
  std::int32_t zone_count_x = 0;
  std::int32_t zone_count_y = 0;
  std::int64_t reference_zone_style = 0;
  std::int64_t system_font = 0;
  std::int32_t title_anchor_x = 0;
  std::int32_t title_anchor_y = 0;
  bool has_inner_area = false;
  friend bool operator==(const SheetGeometry&, const SheetGeometry&) = default;
};

// What the import takes from its options and fixes for the painters.
struct SourceImportSettings {
  static constexpr std::uint64_t kDefaultDetailLimit = 8388608;
  std::uint64_t detail_limit_a = kDefaultDetailLimit;
  std::uint64_t detail_limit_b = kDefaultDetailLimit;
  // Kept for the parameter context.
  bool parameter_flag = false;
  // Copied from the options for the painters.
  bool model_flag = false;
  std::int32_t fixed_measure_a = 200000;
  std::int32_t fixed_measure_b = 300000;
  std::array<bool, 4> fixed_flags{true, true, true, true};
};

struct SourceDocument {
  const sch::schdoc::SchDocument* document = nullptr;
  // Per slot, the document's record.
  std::vector<const sch::SchRecord*> records;
  std::uint64_t file_header_count = 0;
  // The stored owners, and each slot's children under them in item order.
  std::vector<OptionalSlot> owners;
  std::vector<std::vector<Slot>> children;
  DocumentSourceIndex index;
  std::vector<std::uint8_t> attached;
  std::vector<SourceItemRole> role;
  // Indexed by the owner's slot.
  std::vector<OptionalSlot> component_comment;
  std::vector<OptionalSlot> component_designator;
  std::vector<OptionalSlot> harness_type;
  std::vector<OptionalSlot> map_definer_list;
  std::vector<OptionalSlot> sheet_name;
  std::vector<OptionalSlot> file_name;
  // For pins only: empty, or the Text of the pin's DefaultNet or HiddenNetName parameter.
  std::vector<std::optional<std::string_view>> pin_net_text;
  // (pin slot, parameter slot), in item order.
  std::vector<std::pair<Slot, Slot>> pin_parameters;
  std::vector<std::uint8_t> template_member;
  bool show_template_graphics = false;
  std::vector<Slot> native_root_order;
  std::vector<SheetEntryAnchor> entry_anchors;
  std::vector<FieldTextSize> field_sizes;
  // Per slot; empty when the sheet shows no template graphics or has no root Template.
  std::vector<std::optional<TemplateEntry>> templates;
  // Per slot; empty when no root is a custom power port.
  std::vector<CustomPowerState> custom_power;
  std::vector<ConstructorCommentClass> constructor_comment_class;
  bool has_compile_masks = false;
  std::vector<std::optional<NativeComponentSource>> components;
  std::vector<ComponentContext> component_contexts;
  // The objects refused at import, in slot order (empty where the page draws nothing
  // approximately), and per slot the marks they give (empty when there are none).
  std::vector<RefusedObject> refused_objects;
  std::vector<std::uint8_t> refusal_marks;
  static constexpr std::uint8_t kRefusedObject = 1;
  static constexpr std::uint8_t kOutOfContacts = 2;  // the object, or a record of one, left out of the contacts
  std::vector<SourceFamily> family;
  std::vector<std::uint8_t> admitted;
  std::vector<std::optional<SourceIdentity>> identities;
  std::vector<IntRect> mask_rects;
  MaskContext mask;
  // One more byte per slot, all 0, for the painters.
  std::vector<std::uint8_t> painter_marks;
  SheetGeometry sheet;
  SourceImportSettings settings;

  std::uint64_t slot_count() const { return records.size(); }
  // The record at a slot; null beyond the last slot.
  const sch::SchRecord* record(Slot s) const { return s < records.size() ? records[s] : nullptr; }
  bool is_kind(Slot s, sch::SchRecordVariant v) const {
    const auto* r = record(s);
    return r != nullptr && r->variant() == v;
  }
  bool is_attached(Slot s) const { return s < attached.size() && attached[s] != 0; }
  bool is_template_member(Slot s) const { return s < template_member.size() && template_member[s] != 0; }
  bool is_admitted(Slot s) const { return s < admitted.size() && admitted[s] != 0; }
  SourceFamily family_of(Slot s) const { return s < family.size() ? family[s] : SourceFamily::None; }
  SourceItemRole role_of(Slot s) const { return s < role.size() ? role[s] : SourceItemRole::Ordinary; }
  const SourceIdentity* identity(Slot s) const {
    return s < identities.size() && identities[s] ? &*identities[s] : nullptr;
  }
  bool has_refusal_mark(Slot s, std::uint8_t mark) const {
    return s < refusal_marks.size() && (refusal_marks[s] & mark) != 0;
  }
  // The refusal of the object at `s`; null when the import took it.
  // Gives the slot the mark, the table made at the first mark; false when it cannot be made.
  bool add_refusal_mark(Slot s, std::uint8_t mark);
  // Records the object's refusal and marks it (and, unless it keeps its contacts, every record
  // of it in the index's tree, as `kOutOfContacts`); false when the record cannot grow.
  bool refuse_object(Slot s, NativeImportError error, bool keeps_contacts);
  const RefusedObject* refusal_of(Slot s) const {
    if (!has_refusal_mark(s, kRefusedObject)) return nullptr;
    const auto found = std::lower_bound(refused_objects.begin(), refused_objects.end(), s,
                                        [](const RefusedObject& r, Slot slot) { return r.slot < slot; });
    return found != refused_objects.end() && found->slot == s ? &*found : nullptr;
  }
};

}  // namespace norvex::schematic::source_document
