#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "sch/record/record_kind.hpp"
#include "sch/sch_error.hpp"
#include "platform/forward_error.hpp"

namespace norvex::sch {

class RawFields;
class CollectionToken;

// The record types, defined with their kinds in sch/components/, sch/pins/ and sch/primitives/.
// A record only points at its typed value, so this header needs their names and not their
// definitions; code that reads a kind's fields includes that kind's header.
struct RecordCommon;
struct ComponentRecord;
struct Pin;
struct IeeeSymbolRecord;
struct LabelRecord;
struct BezierRecord;
struct PolylineRecord;
struct PolygonRecord;
struct EllipseRecord;
struct PieChartRecord;
struct RoundRectangleRecord;
struct EllipticalArcRecord;
struct ArcRecord;
struct LineRecord;
struct RectangleRecord;
struct SheetSymbolRecord;
struct SheetEntryRecord;
struct PowerPortRecord;
struct PortRecord;
struct NoErcRecord;
struct NetLabelRecord;
struct WireData;
struct TextFrameRecord;
struct JunctionRecord;
struct ImageRecord;
struct SheetRecord;
struct TextItemRecord;
struct ParameterRecord;
struct BusEntryRecord;
struct TemplateRecord;
struct ParameterSetRecord;
struct ImplementationList;
struct Implementation;
struct MapDefinerList;
struct MapDefiner;
struct HarnessSplice;
struct HarnessLayoutLabel;
struct HarnessBundle;
struct ObjectDefinitionRecord;
struct NoteRecord;
struct CompileMaskRecord;
struct HarnessConnector;
struct HarnessEntry;
struct SignalHarness;
struct BlanketRecord;
using ImplParams = ImplementationList;

// The variants of a typed record: the kinds other than Header in RECORD order, then
// CrossSheetConnector (a RECORD 17 that holds the same record type as PowerPort).
enum class SchRecordVariant : std::uint8_t {
  Component,
  Pin,
  IeeeSymbol,
  Label,
  Bezier,
  Polyline,
  Polygon,
  Ellipse,
  PieChart,
  RoundRectangle,
  EllipticalArc,
  Arc,
  Line,
  Rectangle,
  SheetSymbol,
  SheetEntry,
  PowerPort,
  Port,
  NoErc,
  NetLabel,
  Bus,
  Wire,
  TextFrame,
  Junction,
  Image,
  Sheet,
  SheetName,
  FileName,
  Designator,
  BusEntry,
  Template,
  Parameter,
  ParameterSet,
  ImplementationList,
  Implementation,
  MapDefinerList,
  MapDefiner,
  ImplParams,
  HarnessSplice,
  HarnessLayoutLabel,
  HarnessBundle,
  ObjectDefinition,
  Note,
  CompileMask,
  HarnessConnector,
  HarnessEntry,
  HarnessType,
  SignalHarness,
  Blanket,
  Hyperlink,
  CrossSheetConnector
};

inline constexpr std::size_t kSchRecordVariantCount = 51;

namespace detail {

template <SchRecordVariant V>
struct RecordTypeOf;
#define NORVEX_SCH_RECORD_TYPE(variant, Type) \
  template <>                                 \
  struct RecordTypeOf<SchRecordVariant::variant> { using type = Type; };
NORVEX_SCH_RECORD_TYPE(Component, ComponentRecord)
NORVEX_SCH_RECORD_TYPE(Pin, Pin)
NORVEX_SCH_RECORD_TYPE(IeeeSymbol, IeeeSymbolRecord)
NORVEX_SCH_RECORD_TYPE(Label, LabelRecord)
NORVEX_SCH_RECORD_TYPE(Bezier, BezierRecord)
NORVEX_SCH_RECORD_TYPE(Polyline, PolylineRecord)
NORVEX_SCH_RECORD_TYPE(Polygon, PolygonRecord)
NORVEX_SCH_RECORD_TYPE(Ellipse, EllipseRecord)
NORVEX_SCH_RECORD_TYPE(PieChart, PieChartRecord)
NORVEX_SCH_RECORD_TYPE(RoundRectangle, RoundRectangleRecord)
NORVEX_SCH_RECORD_TYPE(EllipticalArc, EllipticalArcRecord)
NORVEX_SCH_RECORD_TYPE(Arc, ArcRecord)
NORVEX_SCH_RECORD_TYPE(Line, LineRecord)
NORVEX_SCH_RECORD_TYPE(Rectangle, RectangleRecord)
NORVEX_SCH_RECORD_TYPE(SheetSymbol, SheetSymbolRecord)
NORVEX_SCH_RECORD_TYPE(SheetEntry, SheetEntryRecord)
NORVEX_SCH_RECORD_TYPE(PowerPort, PowerPortRecord)
NORVEX_SCH_RECORD_TYPE(Port, PortRecord)
NORVEX_SCH_RECORD_TYPE(NoErc, NoErcRecord)
NORVEX_SCH_RECORD_TYPE(NetLabel, NetLabelRecord)
NORVEX_SCH_RECORD_TYPE(Bus, WireData)
NORVEX_SCH_RECORD_TYPE(Wire, WireData)
NORVEX_SCH_RECORD_TYPE(TextFrame, TextFrameRecord)
NORVEX_SCH_RECORD_TYPE(Junction, JunctionRecord)
NORVEX_SCH_RECORD_TYPE(Image, ImageRecord)
NORVEX_SCH_RECORD_TYPE(Sheet, SheetRecord)
NORVEX_SCH_RECORD_TYPE(SheetName, TextItemRecord)
NORVEX_SCH_RECORD_TYPE(FileName, TextItemRecord)
NORVEX_SCH_RECORD_TYPE(Designator, ParameterRecord)
NORVEX_SCH_RECORD_TYPE(BusEntry, BusEntryRecord)
NORVEX_SCH_RECORD_TYPE(Template, TemplateRecord)
NORVEX_SCH_RECORD_TYPE(Parameter, ParameterRecord)
NORVEX_SCH_RECORD_TYPE(ParameterSet, ParameterSetRecord)
NORVEX_SCH_RECORD_TYPE(ImplementationList, ImplementationList)
NORVEX_SCH_RECORD_TYPE(Implementation, Implementation)
NORVEX_SCH_RECORD_TYPE(MapDefinerList, MapDefinerList)
NORVEX_SCH_RECORD_TYPE(MapDefiner, MapDefiner)
NORVEX_SCH_RECORD_TYPE(ImplParams, ImplParams)
NORVEX_SCH_RECORD_TYPE(HarnessSplice, HarnessSplice)
NORVEX_SCH_RECORD_TYPE(HarnessLayoutLabel, HarnessLayoutLabel)
NORVEX_SCH_RECORD_TYPE(HarnessBundle, HarnessBundle)
NORVEX_SCH_RECORD_TYPE(ObjectDefinition, ObjectDefinitionRecord)
NORVEX_SCH_RECORD_TYPE(Note, NoteRecord)
NORVEX_SCH_RECORD_TYPE(CompileMask, CompileMaskRecord)
NORVEX_SCH_RECORD_TYPE(HarnessConnector, HarnessConnector)
NORVEX_SCH_RECORD_TYPE(HarnessEntry, HarnessEntry)
NORVEX_SCH_RECORD_TYPE(HarnessType, TextItemRecord)
NORVEX_SCH_RECORD_TYPE(SignalHarness, SignalHarness)
NORVEX_SCH_RECORD_TYPE(Blanket, BlanketRecord)
NORVEX_SCH_RECORD_TYPE(Hyperlink, LabelRecord)
NORVEX_SCH_RECORD_TYPE(CrossSheetConnector, PowerPortRecord)
#undef NORVEX_SCH_RECORD_TYPE

inline constexpr std::array<SchRecordKind, kSchRecordVariantCount> kVariantKinds = {
    SchRecordKind::Component,
    SchRecordKind::Pin,
    SchRecordKind::IeeeSymbol,
    SchRecordKind::Label,
    SchRecordKind::Bezier,
    SchRecordKind::Polyline,
    SchRecordKind::Polygon,
    SchRecordKind::Ellipse,
    SchRecordKind::PieChart,
    SchRecordKind::RoundRectangle,
    SchRecordKind::EllipticalArc,
    SchRecordKind::Arc,
    SchRecordKind::Line,
    SchRecordKind::Rectangle,
    SchRecordKind::SheetSymbol,
    SchRecordKind::SheetEntry,
    SchRecordKind::PowerPort,
    SchRecordKind::Port,
    SchRecordKind::NoErc,
    SchRecordKind::NetLabel,
    SchRecordKind::Bus,
    SchRecordKind::Wire,
    SchRecordKind::TextFrame,
    SchRecordKind::Junction,
    SchRecordKind::Image,
    SchRecordKind::Sheet,
    SchRecordKind::SheetName,
    SchRecordKind::FileName,
    SchRecordKind::Designator,
    SchRecordKind::BusEntry,
    SchRecordKind::Template,
    SchRecordKind::Parameter,
    SchRecordKind::ParameterSet,
    SchRecordKind::ImplementationList,
    SchRecordKind::Implementation,
    SchRecordKind::MapDefinerList,
    SchRecordKind::MapDefiner,
    SchRecordKind::ImplParams,
    SchRecordKind::HarnessSplice,
    SchRecordKind::HarnessLayoutLabel,
    SchRecordKind::HarnessBundle,
    SchRecordKind::ObjectDefinition,
    SchRecordKind::Note,
    SchRecordKind::CompileMask,
    SchRecordKind::HarnessConnector,
    SchRecordKind::HarnessEntry,
    SchRecordKind::HarnessType,
    SchRecordKind::SignalHarness,
    SchRecordKind::Blanket,
    SchRecordKind::Hyperlink,
    SchRecordKind::PowerPort};

}  // namespace detail

// The record type a variant holds.
template <SchRecordVariant V>
using SchRecordAlternative = typename detail::RecordTypeOf<V>::type;

// One typed schematic record: its variant and an owning pointer to a value of the variant's
// record type, so that a record is two words however large its kind, moves cost nothing and a
// collection of records holds only the space each kind needs. Copying a record is a deep copy
// that keeps its variant, every field and its identity; only immutable shared buffers (the
// stored stream bytes) are shared. How each type is copied and freed is kept in one table in
// sch_record.cpp, so users of records need not see the record types' definitions.
//
// A record also knows whether it may have changed since it was read: every access that can
// change it (a mutable alternative, common_mut, clear_ownership) marks it, copies and moves
// keep the mark, and only parse_schematic_record hands out records without it. A record made
// in any other way counts as changed.
//
// A record read from fields that its kind is known to accept and write back as they are is held
// as those fields until its parts are first asked for: most records of a file are written back
// or shown unedited, and need no typing at all. The common part is read when first asked for;
// asking for the typed value (through get_if) types the fields then, as parsing would have, with
// the common part as it stands; a read-only request keeps the typed value beside the fields for
// later requests. The common part keeps its place while the record stays held; a typed value got
// by a read-only request lasts until the record is next opened to change.
class SchRecord {
 public:
  // The value moved or copied once, into the record's own room: every record typed is made here.
  template <SchRecordVariant V>
  static SchRecord make(SchRecordAlternative<V>&& record) {
    return SchRecord(V, new SchRecordAlternative<V>(std::move(record)));
  }
  template <SchRecordVariant V>
  static SchRecord make(const SchRecordAlternative<V>& record) {
    return SchRecord(V, new SchRecordAlternative<V>(record));
  }

  SchRecord(const SchRecord& other);
  SchRecord(SchRecord&& other) noexcept
      : variant_(other.variant_), may_have_changed_(other.may_have_changed_), held_as_fields_(other.held_as_fields_),
        record_(std::exchange(other.record_, nullptr)) {}
  SchRecord& operator=(const SchRecord& other);
  SchRecord& operator=(SchRecord&& other) noexcept;
  ~SchRecord();

  SchRecordVariant variant() const { return variant_; }
  SchRecordKind kind() const { return detail::kVariantKinds[static_cast<std::size_t>(variant_)]; }
  // The RECORD number of the variant's kind (17 for CrossSheetConnector).
  std::uint8_t record_number() const { return static_cast<std::uint8_t>(kind()); }

  // Whether the record may differ from what parse_schematic_record read; see the class.
  bool may_have_changed() const { return may_have_changed_; }

  // The held record of variant V, open to change (which marks the record), or null.
  template <SchRecordVariant V>
  SchRecordAlternative<V>* get_if() {
    if (variant_ != V) return nullptr;
    may_have_changed_ = true;
    if (held_as_fields_) type_now();
    return static_cast<SchRecordAlternative<V>*>(record_);
  }
  template <SchRecordVariant V>
  const SchRecordAlternative<V>* get_if() const {
    if (variant_ != V) return nullptr;
    return static_cast<const SchRecordAlternative<V>*>(held_as_fields_ ? typed_for_reading() : record_);
  }

  // Whether the record is still held as the fields it was read from (see the class).
  bool held_as_fields() const { return held_as_fields_; }
  // For a record still held as the fields it was read from and unchanged since: types it (or
  // takes the value a read-only request typed) and holds the typed value alone from then on,
  // still unmarked, as the kind's parser would have given it on reading. For an owner that reads
  // the typed value anyway: the held fields and their common part then no longer stand beside
  // it. Any other record stays as it is. Changes the record, so no reader may be holding a part
  // of it.
  void hold_typed();
  // The fields a record held as fields was read from (its kept fields before any edit); null
  // for a typed record.
  const RawFields* held_fields() const;
  // For a record held as fields whose common part has been opened to change: that part as it
  // was read, but for its kept fields, which were the held fields and are left empty here;
  // null otherwise.
  const RecordCommon* held_common_as_read() const;

  const RecordCommon& common() const;
  // The common part, open to change (which marks the record).
  RecordCommon& common_mut();
  // For a typed record: its kept fields in a store of their own (RawFields::hold_apart), for a
  // reader that holds it beside records it lets go. No field changes, so the record is not marked.
  void hold_fields_apart();
  // Frees the record from its collection: no identity lock, no token, OwnerIndex 0,
  // IndexInSheet absent, and those keys and OwnerIndexAdditionalList gone from the kept fields.
  void clear_ownership();
  // Ties the record to the collection of `token` (identity_lock, collection_token). Writing a
  // record shows neither, so a record just read stays unchanged.
  void lock_identity(CollectionToken token);
  SchRecord clone() const { return *this; }

 private:
  // The reader's record just as read: unmarked.
  friend SchResult<SchRecord> parse_schematic_record(RawFields fields);
  friend SchResult<SchRecord> parse_schematic_record_now(RawFields fields);
  void mark_as_read() { may_have_changed_ = false; }
  // A record of `variant` held as the fields it was read from, which its kind's parser accepts
  // and writes back as they are; unmarked.
  static SchRecord held_as_read(SchRecordVariant variant, RawFields fields);

  // Types the held fields and holds the typed value instead, with the common part as it stands.
  void type_now();
  // A new typed value of a held record's fields, with the held common part.
  static void* typed_value_of(SchRecordVariant variant, const void* held);
  // The typed value of a record held as fields, typed on the first request and kept.
  const void* typed_for_reading() const;

  SchRecord(SchRecordVariant variant, void* record) noexcept : variant_(variant), record_(record) {}
  SchRecordVariant variant_;
  bool may_have_changed_ = true;
  // `record_` points at a held record (the fields and common part) rather than the typed value.
  bool held_as_fields_ = false;
  // A SchRecordAlternative<variant_> owned by this record, or its held record; null only once
  // moved from.
  void* record_;
};

// Wraps a kind parser's or author's result into the given variant, for the group operations.
template <SchRecordVariant V, class T>
SchResult<std::optional<SchRecord>> wrap_record(SchResult<T> result) {
  if (!result) return platform::forward_error(result);
  return std::optional<SchRecord>(SchRecord::make<V>(std::move(*result)));
}

}  // namespace norvex::sch
