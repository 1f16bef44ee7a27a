/*
 * Builds new harness and implementation records with their starting values. Identities come from
 * the caller's `state`, which is passed by reference, so consecutive calls continue one sequence
 * and the order of calls decides which record gets which identity. The common part is made first,
 * because several records then copy its unique id into a tracked text of their own.
 */
#include "sch/components/harness_authoring.hpp"

#include "sch/components/text_item_record.hpp"
#include "sch/kind_fields/graphical_common.hpp"
#include "sch/record/record_identity.hpp"

namespace norvex::sch {
// The common values of a record that draws no identity.
RecordCommon common_without_identity(bool with_owner_part) {
  RecordCommon common;
  // The current value and the value as read are set alike, so the -1 of a new record does not look
  // like an edit.
  common.owner_index = -1;
  common.owner_index_as_read = -1;
  common.set_index_in_sheet_both(-1);
  if (with_owner_part) common.set_owner_part_id_both(-1);
  common.set_owner_part_display_mode_both(0);
  return common;
}

Implementation new_implementation(std::uint64_t& state) {
  Implementation record;
  record.common = common_without_identity(false);
  // Must come before the next line, which dereferences the optional id to repeat it in the
  // record's own field.
  record.common.set_unique_id(next_unique_id(state));
  record.unique_id = TrackedText::from_text(*record.common.unique_id);
  // The owned list gets common values without an identity, so it takes nothing from `state`.
  record.map_definer_list.common = common_without_identity(false);
  return record;
}

HarnessSplice new_harness_splice(std::uint64_t& state) {
  HarnessSplice record;
  record.graphical = new_record_common(state);
  set_fixed_color(record.graphical.color, 8388608);
  set_fixed_color(record.graphical.area_color, 16777215);
  record.show_name = TrackedBool{true, true, false};
  record.designator_locked = TrackedBool{false, false, false};
  record.border_color = authored_integer(12632256);
  record.font_id = authored_integer(1);
  record.text = TrackedText::from_text("SPL1");
  return record;
}

HarnessLayoutLabel new_harness_layout_label(std::uint64_t& state) {
  HarnessLayoutLabel record;
  record.graphical = new_record_common(state);
  set_fixed_color(record.graphical.color, 8388608);
  set_fixed_color(record.graphical.area_color, 58879);
  record.font_id = authored_integer(1);
  record.alignment = authored_integer(1);
  record.text_color = authored_integer(16711680);
  record.text = TrackedText::from_text("Harness Layout Label");
  record.use_library_name = TrackedBool{true, true, false};
  record.source_library_name = TrackedText::from_text("*");
  record.library_path = TrackedText::from_text("*");
  record.lib_reference = TrackedText::from_text("*");
  return record;
}

HarnessBundle new_harness_bundle(std::uint64_t& state) {
  HarnessBundle record;
  record.wire.graphical = new_record_common(state);
  set_fixed_color(record.wire.graphical.color, 8388608);
  record.wire.line_width = 1;
  return record;
}

HarnessConnector new_harness_connector(std::uint64_t& state) {
  HarnessConnector record;
  record.graphical = new_record_common(state);
  set_fixed_color(record.graphical.color, 13213327);
  set_fixed_color(record.graphical.area_color, 16511725);
  record.line_width = authored_integer(1);
  record.side = authored_integer(1);
  record.x_size = TrackedFracPair{80, 0, 80, 0, false};
  record.y_size = TrackedFracPair{50, 0, 50, 0, false};
  record.font_id = authored_integer(1);
  // The connector carries its id twice, in the common part and as a tracked text; a missing id
  // would become an empty text.
  const std::string id = record.graphical.common.unique_id.value_or("");
  record.unique_id = TrackedText::from_text(id);
  // Made after the connector's own common part. Swapping the two would change the identities that
  // a given `state` yields.
  TextItemRecord type = new_text_item_record(SchRecordKind::HarnessType, state);
  // Has to happen before the move below, after which `type` no longer holds the item.
  type.common.set_index_in_sheet(-1);
  record.harness_type = std::move(type);
  return record;
}

HarnessEntry new_harness_entry(std::uint64_t& state) {
  HarnessEntry record;
  record.common = new_authored_record_common(state);
  record.unique_id = TrackedText::from_text(record.common.unique_id.value_or(""));
  record.name = TrackedText::from_text("0");
  // Only the value as read is given here; the current text style keeps the default of the record
  // type.
  record.text_style_as_read = "Full";
  record.color = authored_integer(7354880);
  record.area_color = authored_integer(8454143);
  record.text_color = authored_integer(7354880);
  record.text_font_id = authored_integer(1);
  return record;
}

SignalHarness new_signal_harness(std::uint64_t& state) {
  SignalHarness record;
  record.graphical = new_record_common(state);
  record.line_width = authored_integer(2);
  // This colour goes into the record's own field, unlike the splice, label, bundle and connector,
  // which set the one in their graphical part.
  record.color = authored_integer(15187117);
  return record;
}

}  // namespace norvex::sch
