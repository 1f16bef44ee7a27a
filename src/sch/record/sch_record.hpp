#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

#include "sch/components/components_kinds.hpp"
#include "sch/pins/pins_kinds.hpp"
#include "sch/primitives/primitives_kinds.hpp"
#include "sch/record_common.hpp"
#include "sch/record_kind.hpp"

namespace norvex::sch {

// An owning pointer with value semantics: copying copies the pointee. Every record kind is held
// through it, so that a record is two words however large its kind, moves cost nothing and a
// collection of records holds only the space each kind needs.
template <class T>
class Boxed {
 public:
  Boxed() : ptr_(std::make_unique<T>()) {}
  explicit Boxed(T value) : ptr_(std::make_unique<T>(std::move(value))) {}
  Boxed(const Boxed& other) : ptr_(std::make_unique<T>(*other.ptr_)) {}
  Boxed(Boxed&&) noexcept = default;
  Boxed& operator=(const Boxed& other) {
    if (this != &other) ptr_ = std::make_unique<T>(*other.ptr_);
    return *this;
  }
  Boxed& operator=(Boxed&&) noexcept = default;
  T& operator*() { return *ptr_; }
  const T& operator*() const { return *ptr_; }
  T* operator->() { return ptr_.get(); }
  const T* operator->() const { return ptr_.get(); }

 private:
  std::unique_ptr<T> ptr_;
};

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

namespace detail {

using SchRecordStorage = std::variant<
    Boxed<ComponentRecord>,
    Boxed<Pin>,
    Boxed<IeeeSymbolRecord>,
    Boxed<LabelRecord>,
    Boxed<BezierRecord>,
    Boxed<PolylineRecord>,
    Boxed<PolygonRecord>,
    Boxed<EllipseRecord>,
    Boxed<PieChartRecord>,
    Boxed<RoundRectangleRecord>,
    Boxed<EllipticalArcRecord>,
    Boxed<ArcRecord>,
    Boxed<LineRecord>,
    Boxed<RectangleRecord>,
    Boxed<SheetSymbolRecord>,
    Boxed<SheetEntryRecord>,
    Boxed<PowerPortRecord>,
    Boxed<PortRecord>,
    Boxed<NoErcRecord>,
    Boxed<NetLabelRecord>,
    Boxed<WireData>,
    Boxed<WireData>,
    Boxed<TextFrameRecord>,
    Boxed<JunctionRecord>,
    Boxed<ImageRecord>,
    Boxed<SheetRecord>,
    Boxed<TextItemRecord>,
    Boxed<TextItemRecord>,
    Boxed<ParameterRecord>,
    Boxed<BusEntryRecord>,
    Boxed<TemplateRecord>,
    Boxed<ParameterRecord>,
    Boxed<ParameterSetRecord>,
    Boxed<ImplementationList>,
    Boxed<Implementation>,
    Boxed<MapDefinerList>,
    Boxed<MapDefiner>,
    Boxed<ImplParams>,
    Boxed<HarnessSplice>,
    Boxed<HarnessLayoutLabel>,
    Boxed<HarnessBundle>,
    Boxed<ObjectDefinitionRecord>,
    Boxed<NoteRecord>,
    Boxed<CompileMaskRecord>,
    Boxed<HarnessConnector>,
    Boxed<HarnessEntry>,
    Boxed<TextItemRecord>,
    Boxed<SignalHarness>,
    Boxed<BlanketRecord>,
    Boxed<LabelRecord>,
    Boxed<PowerPortRecord>>;

template <class T>
struct Unboxed {
  using type = T;
};
template <class T>
struct Unboxed<Boxed<T>> {
  using type = T;
};

template <class T>
T& unbox(T& value) {
  return value;
}
template <class T>
T& unbox(Boxed<T>& value) {
  return *value;
}
template <class T>
const T& unbox(const T& value) {
  return value;
}
template <class T>
const T& unbox(const Boxed<T>& value) {
  return *value;
}

inline constexpr std::array<SchRecordKind, 51> kVariantKinds = {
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
using SchRecordAlternative = typename detail::Unboxed<
    std::variant_alternative_t<static_cast<std::size_t>(V), detail::SchRecordStorage>>::type;

// One typed schematic record. Copying a record is a deep copy that keeps its variant, every
// field and its identity; only immutable shared buffers (the stored stream bytes) are shared.
class SchRecord {
 public:
  template <SchRecordVariant V>
  static SchRecord make(SchRecordAlternative<V> record) {
    using Stored = std::variant_alternative_t<static_cast<std::size_t>(V), detail::SchRecordStorage>;
    return SchRecord(detail::SchRecordStorage(std::in_place_index<static_cast<std::size_t>(V)>, Stored(std::move(record))));
  }

  SchRecordVariant variant() const { return static_cast<SchRecordVariant>(storage_.index()); }
  SchRecordKind kind() const { return detail::kVariantKinds[storage_.index()]; }
  // The RECORD number of the variant's kind (17 for CrossSheetConnector).
  std::uint8_t record_number() const { return static_cast<std::uint8_t>(kind()); }

  template <SchRecordVariant V>
  SchRecordAlternative<V>* get_if() {
    auto* stored = std::get_if<static_cast<std::size_t>(V)>(&storage_);
    return stored ? &detail::unbox(*stored) : nullptr;
  }
  template <SchRecordVariant V>
  const SchRecordAlternative<V>* get_if() const {
    const auto* stored = std::get_if<static_cast<std::size_t>(V)>(&storage_);
    return stored ? &detail::unbox(*stored) : nullptr;
  }

  // Calls `f` with the held record type, unboxed.
  template <class F>
  decltype(auto) visit(F&& f) {
    return std::visit([&](auto& stored) -> decltype(auto) { return f(detail::unbox(stored)); }, storage_);
  }
  template <class F>
  decltype(auto) visit(F&& f) const {
    return std::visit([&](const auto& stored) -> decltype(auto) { return f(detail::unbox(stored)); }, storage_);
  }

  const RecordCommon& common() const;
  RecordCommon& common_mut();
  // Frees the record from its collection: no identity lock, no token, OwnerIndex 0,
  // IndexInSheet absent, and those keys and OwnerIndexAdditionalList gone from the kept fields.
  void clear_ownership();
  SchRecord clone() const { return *this; }

 private:
  explicit SchRecord(detail::SchRecordStorage storage) : storage_(std::move(storage)) {}
  detail::SchRecordStorage storage_;
};

// Wraps a kind parser's or author's result into the given variant, for the group operations.
template <SchRecordVariant V, class T>
SchResult<std::optional<SchRecord>> wrap_record(SchResult<T> result) {
  if (!result) return std::unexpected(std::move(result.error()));
  return std::optional<SchRecord>(SchRecord::make<V>(std::move(*result)));
}

}  // namespace norvex::sch
