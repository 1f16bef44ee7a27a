#pragma once

// Components in the source model. Takes the model under construction; gives per Component its
// `NativeComponentSource`: the designator and Comment bindings proved against the stored fields,
// and the children its painter draws, in draw order. Also the small readers of stored component
// fields the painters share. Children are those of the checked ownership (the source index), so
// a record the classification left without an effective owner, such as a pin's PinUniqueId
// parameter, is never scheduled.

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "sch/fields/raw_fields.hpp"
#include "schematic/source/source_document/source_document.hpp"

namespace norvex::schematic::source_component_native {

using source_document::NativeComponentSource;
using source_document::NativeImportResult;
using source_document::Slot;
using source_document::SourceDocument;

// ---- Readers of stored fields

// Every key ASCII and free of surrounding white space, "%UTF8%" at most once and only as the
// leading prefix; true for a record without stored fields.
bool has_canonical_field_keys(const sch::RawFields& fields);
// The same walk of the keys, telling too whether some key holds a percent sign (in full only when
// the keys are canonical): a record whose keys hold none has no "%UTF8%" twin to look up.
struct FieldKeyScan {
  bool canonical = true;
  bool any_percent = false;
};
FieldKeyScan scan_field_keys(const sch::RawFields& fields);
// Canonical keys, no "%UTF8%IgnoreOnLoad", IgnoreOnLoad absent or exactly "F".
bool is_kept_on_load(const sch::RawFields& fields);
// The strict integer of `key`; a "%UTF8%" twin of the key is refused.
NativeImportResult<std::int32_t> read_stored_integer(Slot slot, const sch::RawFields& fields, std::string_view key);
// Whether the stored PartCount says the component has at most two parts.
bool single_part_witness(const sch::RawFields& fields);

struct ComponentScalars {
  std::uint8_t display_mode_count = 0;
  std::uint8_t display_mode = 0;
  std::int16_t current_part_id = 0;
};
NativeImportResult<ComponentScalars> read_component_scalars(Slot slot, const sch::SchRecord& component);
// True for a checked multi-part component, false for a single-part one.
NativeImportResult<bool> read_component_part_scalars(const SourceDocument& model, Slot slot);
// The Designator child and the last plain "Comment" Parameter child of a Component.
NativeImportResult<std::pair<Slot, std::optional<Slot>>> find_component_designator_and_comment(
    const SourceDocument& model, Slot slot);

// ---- Child schedule

enum class ScheduleMode : std::uint8_t { Plain, Template };
// The visible descendants of `slot`, depth first, a component's designator and Comment last.
NativeImportResult<> schedule_component_children(const SourceDocument& model, Slot slot,
                                                 std::vector<Slot>& schedule, ScheduleMode mode, Slot mode_slot);

// ---- Component import

NativeImportResult<NativeComponentSource> import_template_component(const SourceDocument& model, Slot slot,
                                                                    source_document::ConstructorCommentClass klass);
NativeImportResult<NativeComponentSource> import_placed_component(const SourceDocument& model, Slot slot,
                                                                  bool compile_mask_present,
                                                                  source_document::ConstructorCommentClass klass);
NativeImportResult<Slot> check_constructor_comment(const SourceDocument& model, Slot component, Slot designator,
                                                   bool compile_mask_present,
                                                   source_document::ConstructorCommentClass klass,
                                                   bool single_part);

}  // namespace norvex::schematic::source_component_native
