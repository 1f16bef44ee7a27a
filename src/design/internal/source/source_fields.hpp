#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "design/errors.hpp"
#include "design/internal/source/extraction_context.hpp"
#include "design/loaded_sources.hpp"
#include "design/internal/source/source_ignore.hpp"
#include "design/internal/source/source_records.hpp"
#include "sch/components/sheet_symbol_record.hpp"
#include "sch/typed_record/sch_record.hpp"
#include "sch/schdoc/schdoc_document.hpp"

namespace norvex::design::internal::source {

// A field record with its handle, and with its ordinal among its owner's records of its kind.
struct SourceField {
  ObjectHandle handle;
  const sch::SchRecord* record = nullptr;
};
struct OrdinalSourceField {
  SourceField field;
  std::uint64_t ordinal = 0;
};

// What a component says of itself through the records bound to it, read once as its fields are
// bound: every stage after, on either road to a compiled design, takes these texts from here. They
// are views of the document's records. Names are compared ignoring case as names are everywhere
// in a design, unless said otherwise. ("Description" names a compiler field, whose parameters the
// binding leaves out, so both descriptions are the ComponentDescription in practice; they differ
// in the effective one's fallback.)
struct AuthoredComponentFacts {
  // The text of its designator record; empty without one.
  std::string_view designator;
  // The model name of its current footprint implementation; empty without one.
  std::string_view footprint;
  // The text of its last "Value" parameter; empty without one.
  std::string_view value;
  // The text of its "Comment" parameter, else its DesignItemId.
  std::string_view comment;
  // Its effective description, which the local extraction gives its row: the text of its last
  // "Description" parameter, else its ComponentDescription; when that is empty, its DesignItemId.
  std::string_view effective_description;
  // The description of its drawn body's authored facts: of its parameters whose names are
  // "description" in ASCII letters of any case, the one whose name comes first in byte order (of
  // two with that very name the later one), else its ComponentDescription.
  std::string_view body_description;
};

// An admitted component with its admitted pins, parameters (at most one Comment), its last
// designator, its first current PCB footprint implementation and what these say of it.
//
// The implementation is the first Implementation record in physical order that binds to the
// component (below one of its implementation lists, or right below it), is current and is of
// model type "pcblib" (ASCII case ignored), of the records the ignore sets admit. The document's
// component views name a current footprint by a rule of their own (list by list, whatever the
// sets hold), which the compile does not take.
struct ComponentFields {
  SourceField component;
  std::vector<SourceField> pins;
  std::vector<SourceField> parameters;
  std::optional<SourceField> designator;
  std::optional<SourceField> implementation;
  AuthoredComponentFacts facts;
};

// An admitted sheet symbol with its admitted entries, its last sheet name and file name.
struct SheetSymbolFields {
  SourceField symbol;
  std::uint64_t symbol_ordinal = 0;
  std::vector<OrdinalSourceField> entries;
  std::optional<SourceField> sheet_name;
  std::optional<SourceField> sheet_file_name;
  std::uint64_t entry_count = 0;
};

// An admitted harness connector with its admitted entries and its last harness type.
struct HarnessConnectorFields {
  SourceField connector;
  std::uint64_t connector_ordinal = 0;
  std::vector<OrdinalSourceField> entries;
  std::optional<SourceField> harness_type;
  std::uint64_t entry_count = 0;
};

// Pin handle to the pin's identity text: its PinUniqueId parameter, else its UniqueID, else "".
// The texts are views of the document's records, which outlive the state; the pins are one list
// sorted by handle, so a document's pins cost no node and no text each.
class PinIdentityState {
 public:
  using Entry = std::pair<ObjectHandle, std::string_view>;
  using const_iterator = std::vector<Entry>::const_iterator;

  // The pin's entry, or end().
  const_iterator find(const ObjectHandle& pin) const;
  const_iterator end() const { return entries_.end(); }
  std::size_t size() const { return entries_.size(); }

 private:
  friend DesignResult<PinIdentityState> build_pin_identity_state(const sch::schdoc::SchDocument& document,
                                                                 const SourceIgnore& ignore,
                                                                 const std::vector<ComponentFields>& components);
  std::vector<Entry> entries_;
};

using SlotMap = std::unordered_map<WarehouseSlot, std::size_t, WarehouseSlotHash>;

// The object a field record binds to: its owner, or the owner's owner for an implementation
// below an implementation list and a plain parameter below an ImplParams record; none for a
// compiler-field parameter other than a component's Comment.
std::optional<WarehouseSlot> resolve_field_owner(const sch::schdoc::SchDocument& document, const sch::SchRecord& record,
                                                 const std::optional<sch::schdoc::OwnerRef>& owner);
// The same for a walk that knows the class of the record's name (ParameterNames), which a
// Parameter record's binding depends on; the name itself is not read.
std::optional<WarehouseSlot> resolve_field_owner(const sch::schdoc::SchDocument& document, const sch::SchRecord& record,
                                                 const std::optional<sch::schdoc::OwnerRef>& owner,
                                                 ParameterNameClass name_class);

// A sheet symbol's own UniqueID, empty when it stores none (the reader gives such a symbol
// "$$$", which no stage takes for an identity).
std::string_view sheet_symbol_unique_id(const sch::SheetSymbolRecord& symbol);
// The identity a bound sheet symbol gives what it places: a copy of its UniqueID, or
// "sheet_symbol:{ordinal}" when it stores none; AllocationFailed {phase, resource} when the text
// cannot be had.
DesignResult<std::string> sheet_symbol_identity(const SheetSymbolFields& bound, std::string_view phase,
                                                std::string_view resource);

DesignResult<SlotMap> new_hierarchy_source_field_map(std::uint64_t objects);

DesignResult<std::vector<ComponentFields>> bind_component_fields(const sch::schdoc::SchDocument& document,
                                                                 const SourceIgnore& ignore);
// What the records bound in `fields` say of the component: its `facts`, which the binding above
// fills in.
AuthoredComponentFacts read_authored_facts(const ComponentFields& fields);

using SharedComponentFields = std::shared_ptr<const std::vector<ComponentFields>>;
struct PinOwnedParameter;  // source_ignore.hpp
using SharedPinOwnedParameters = std::shared_ptr<const std::vector<PinOwnedParameter>>;

// What the ignore sets of a document keep of its binding, and of the document it was made from:
// its id and its record lists, which stay where they are while the document lives or is moved,
// so a copy of the document, or another document given with the same sets, is bound afresh.
struct BindingCache {
  std::uint64_t document_id = 0;
  std::array<const sch::SchRecord*, 2> records{};
  std::array<std::size_t, 2> record_counts{};
  SharedComponentFields components;
  SharedPinOwnedParameters pin_owned_parameters;
};

// The document's components bound under `ignore`: the binding its sets keep, made on the first
// call. Every call reads the same binding, so the stages of one compile bind each document once;
// the refusal is the one bind_component_fields makes.
DesignResult<SharedComponentFields> shared_component_fields(const sch::schdoc::SchDocument& document,
                                                           const SourceIgnore& ignore);

// The parameters that describe the document's admitted pins, as collect_pin_owned_parameters
// lists them: the list the sets keep, made on the first call, as the binding above is.
DesignResult<SharedPinOwnedParameters> shared_pin_owned_parameters(const sch::schdoc::SchDocument& document,
                                                                   const SourceIgnore& ignore);

// The admitted pins of the document's admitted components, as list_unignored_component_pins
// lists them: counted from the binding the sets keep when one is made, else listed afresh.
std::uint64_t count_unignored_component_pins(const sch::schdoc::SchDocument& document, const SourceIgnore& ignore);
// The records of those pins, in that order.
std::vector<const sch::SchRecord*> unignored_component_pin_records(const sch::schdoc::SchDocument& document,
                                                                   const SourceIgnore& ignore);

DesignResult<std::vector<SheetSymbolFields>> bind_sheet_symbol_fields(const sch::schdoc::SchDocument& document,
                                                                      const SourceIgnore& ignore);
DesignResult<std::vector<HarnessConnectorFields>> bind_harness_connector_fields(const sch::schdoc::SchDocument& document,
                                                                                const SourceIgnore& ignore);
DesignResult<PinIdentityState> build_pin_identity_state(const sch::schdoc::SchDocument& document,
                                                        const SourceIgnore& ignore,
                                                        const std::vector<ComponentFields>& components);

}  // namespace norvex::design::internal::source
