/*
 * Checks a component's stored text fields against its parsed record and the model's ownership
 * tables, then gives back its designator, its Comment and the visible descendants its painter
 * draws. The two import functions are the way in: they read the stored scalars, settle which
 * Designator and Comment belong to the component, then walk the ownership index with an explicit
 * stack and pass the result to the draw order step. The model stays const throughout, so nothing
 * is repaired here: a mismatch ends the import with an error. The order of the checks therefore
 * decides which reason a caller sees when several would fail.
 */
#include "schematic/source/source_component_native/source_component_native.hpp"

#include <algorithm>
#include <cstdint>

#include "core/byte_words.hpp"
#include "core/case_mapping.hpp"
#include "platform/fallible_alloc.hpp"
#include "core/unicode_text.hpp"
#include "sch/components/component_record.hpp"
#include "sch/pins/pin.hpp"
#include "sch/primitives/parameter_records.hpp"
#include "sch/record/record_common.hpp"
#include "schematic/source/native_sheet_param_witness/stored_field_witness.hpp"
#include "schematic/source/source_draw_order/source_draw_order.hpp"
#include "platform/forward_error.hpp"

namespace norvex::schematic::source_component_native {

namespace {

using source_document::ConstructorCommentClass;
using source_document::NativeImportError;
using source_document::SourceItemRole;
using V = sch::SchRecordVariant;

// Prefix that marks the twin of a field: `%UTF8%PartCount` is the twin of `PartCount`. The readers
// below refuse a record that holds a twin of a field they need, instead of choosing between two
// values.
constexpr std::string_view kUtf8 = "%UTF8%";
constexpr std::string_view kKindDiffers = "native Component source kind differs";
constexpr std::string_view kScalarByte = "native Component original scalar exceeds Byte";
constexpr std::string_view kScheduleLimit = "native_component_schedule_allocation_limit";

// Carries the slot along with the reason, so a caller can tell which record was refused; `invalid`
// below has a reason alone.
std::unexpected<NativeImportError> unsupported(Slot s, std::string_view reason) {
  return std::unexpected(NativeImportError::unsupported(s, reason));
}
std::unexpected<NativeImportError> invalid(std::string_view reason) {
  return std::unexpected(NativeImportError::invalid_source(reason));
}

// The cast matters where char is signed: a byte such as 0xC3 would otherwise be negative, compare
// below 0x80 and pass as ASCII.
bool is_ascii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}
// Keeps the low 16 bits and reads them as signed, so values wrap instead of saturating: 65538
// gives 2 and 32768 gives -32768.
std::int16_t low16(std::int64_t v) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(v)); }

const sch::RawFields& fields_of(const sch::SchRecord& r) { return r.common().kept_fields; }
bool loaded(const sch::SchRecord& r) { return r.common().loaded; }
// Compares the exact stored text, not its value, so "01" does not match "1" and an absent field
// matches nothing.
bool stored_is(const sch::SchRecord& r, std::string_view key, std::string_view text) {
  return fields_of(r).get(key) == std::optional<std::string_view>(text);
}
bool has_field(const sch::SchRecord& r, std::string_view key) { return fields_of(r).get(key).has_value(); }

// A Parameter that is the component's Comment: not an image parameter, named Comment.
bool is_plain_comment(const sch::SchRecord& r) {
  const auto* p = r.get_if<V::Parameter>();
  // The name is taken from the parsed record and compared without regard to case, so "COMMENT"
  // counts too.
  return p != nullptr && !p->image_parameter && core::eq_ignore_case(p->name.value.view(), "Comment");
}

// Null stands both for a slot past the end and for a record of another kind, so callers need one
// test before they use the slot as a component.
const sch::ComponentRecord* component_at(const SourceDocument& m, Slot s) {
  return s < m.slot_count() ? m.records[s]->get_if<V::Component>() : nullptr;
}

}  // namespace

// ---- Readers

bool has_canonical_field_keys(const sch::RawFields& fields) { return scan_field_keys(fields).canonical; }

FieldKeyScan scan_field_keys(const sch::RawFields& fields) {
  // A key of ASCII keeps its ends when neither end byte is white space; one without a percent
  // sign names no twin.
  const auto white = [](char c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); };
  FieldKeyScan scan;
  const auto refused = [&] {
    scan.canonical = false;
    return scan;
  };
  for (const auto& f : fields.fields()) {
    const std::string_view key = f.key;
    // This has to come before the fast path, which looks for percent signs and high bytes and
    // would let " Name" through. An empty key has no ends to test and passes.
    if (!key.empty() && (white(key.front()) || white(key.back()))) return refused();
    // Nearly every key is ASCII with no percent sign, which one look a word at a time settles.
    const bool plain = !core::any_text_byte(
        key, [](std::uint64_t w) { return (w & core::kEveryByteHigh) != 0 || core::any_byte_is(w, '%'); },
        [](unsigned char c) { return c >= 0x80 || c == '%'; });
    if (plain) continue;
    const bool past_ascii = core::any_text_byte(
        key, [](std::uint64_t w) { return (w & core::kEveryByteHigh) != 0; }, [](unsigned char c) { return c >= 0x80; });
    if (past_ascii) return refused();
    // Not plain and all ASCII: the key holds a percent sign.
    scan.any_percent = true;
    // A percent sign outside the prefix is allowed: "Load%" sets `any_percent` and stays
    // canonical.
    const std::size_t first = key.find(kUtf8);
    if (first == std::string_view::npos) continue;
    // The second search starts just past the six characters of the prefix. "A%UTF8%B" fails
    // because the prefix is not in front, "%UTF8%%UTF8%Name" because it occurs again.
    if (first != 0 || key.find(kUtf8, kUtf8.size()) != std::string_view::npos) return refused();
    const std::string_view rest = key.substr(kUtf8.size());
    // The earlier end test saw the percent sign as the first character, so white space right
    // behind the prefix, as in "%UTF8% Name", is caught here.
    if (core::trim_unicode_white_space(rest) != rest) return refused();
  }
  return scan;
}

bool is_kept_on_load(const sch::RawFields& fields) {
  // Testing the keys here means that a true answer also vouches for canonical keys, which callers
  // use where they do not scan the keys themselves.
  if (!has_canonical_field_keys(fields) || fields.get("%UTF8%IgnoreOnLoad")) return false;
  const auto ignore = fields.get("IgnoreOnLoad");
  // The match is exact, so "f" or an empty value counts as not kept.
  return !ignore || *ignore == "F";
}

NativeImportResult<std::int32_t> read_stored_integer(Slot slot, const sch::RawFields& fields, std::string_view key) {
  if (fields.get(std::string(kUtf8) + std::string(key))) {
    return unsupported(slot, "unqualified_native_multicomponent_numeric_read_context");
  }
  // An absent key is passed on as an empty optional, so what a missing field means is decided in
  // `original_integer`, not here.
  return native_sheet_param_witness::original_integer(slot, fields.get(key));
}

// Unlike `read_stored_integer` this gives no error, just yes or no. An absent, empty or "2"
// PartCount gives true; "3", a lone sign or a stray letter gives false.
bool single_part_witness(const sch::RawFields& fields) {
  if (fields.get("%UTF8%PartCount")) return false;
  const std::string_view text = fields.get("PartCount").value_or("0");
  if (text.empty()) return true;
  std::string_view digits = text;
  bool negative = false;
  if (digits[0] == '+' || digits[0] == '-') {
    negative = digits[0] == '-';
    digits.remove_prefix(1);
  }
  if (digits.empty()) return false;
  std::int64_t value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return false;
    // Once the value has passed 2147483648 it stops growing, so a long run of digits cannot
    // overflow 64 bits. The loop still goes on, because a later character that is no digit must
    // give false.
    if (value <= 2147483648LL) value = value * 10 + (c - '0');
  }
  if (negative) value = -value;
  // A number outside the 32-bit range is answered with true and is not wrapped: "2147483648" ends
  // here.
  if (value < -2147483648LL || value > 2147483647LL) return true;
  // Within the range the count is cut to 16 bits first, so "65538" is taken as 2 and gives true,
  // while "65539" is taken as 3 and gives false.
  return low16(value) < 3;
}

NativeImportResult<ComponentScalars> read_component_scalars(Slot slot, const sch::SchRecord& component) {
  // The flag marks the fields that must fit a byte, 0 to 255. The rows are positional: the return
  // statement picks DisplayModeCount, DisplayMode and CurrentPartId by index 1, 12 and 14, so a
  // row inserted or moved means changing those numbers too.
  static constexpr std::pair<std::string_view, bool> kKeys[] = {
      {"PartCount", false},        {"DisplayModeCount", true},     {"OwnerIndex", false},
      {"IndexInSheet", false},     {"OwnerPartId", false},         {"OwnerPartDisplayMode", true},
      {"SelectionMemory", true},   {"UnionIndex", false},          {"Location.X", false},
      {"Location.X_Frac", false},  {"Location.Y", false},          {"Location.Y_Frac", false},
      {"DisplayMode", true},       {"Orientation", true},          {"CurrentPartId", false},
      {"ComponentKind", true},     {"ComponentKindVersion2", true}, {"ComponentKindVersion3", true}};
  std::int32_t values[std::size(kKeys)] = {};
  // The whole table is read although three values are returned: the others are read so that a
  // component with an unreadable integer among them is refused.
  for (std::size_t i = 0; i < std::size(kKeys); ++i) {
    auto v = read_stored_integer(slot, fields_of(component), kKeys[i].first);
    if (!v) return platform::forward_error(v);
    values[i] = *v;
  }
  // Ranges are tested in a second pass, so a field that cannot be read is reported ahead of one
  // that is out of range, whatever their order in the table.
  for (std::size_t i = 0; i < std::size(kKeys); ++i) {
    if (kKeys[i].second && (values[i] < 0 || values[i] > 255)) return invalid(kScalarByte);
  }
  return ComponentScalars{static_cast<std::uint8_t>(values[1]), static_cast<std::uint8_t>(values[12]),
                          low16(values[14])};
}

// Sets the parsed count `p` against the stored count `q`, where 3 is the first value treated as
// multi-part. Both below 3 gives false; both at least 3 and equal gives true once mode and part
// agree as well; the other combinations are refused.
NativeImportResult<bool> read_component_part_scalars(const SourceDocument& m, Slot slot) {
  const auto* c = component_at(m, slot);
  if (c == nullptr) return invalid(kKindDiffers);
  const sch::SchRecord& r = *m.records[slot];
  const std::int64_t p = c->part_count.value;
  // A small parsed count on a record that was not loaded is answered without consulting its stored
  // fields. A larger one needs the stored witness and is refused just below.
  if (p < 3 && !loaded(r)) return false;
  if (!loaded(r) || !stored_is(r, "Record", "1") || !has_canonical_field_keys(fields_of(r)) ||
      has_field(r, "%UTF8%PartCount")) {
    return unsupported(slot, "unqualified_native_multicomponent_class_witness");
  }
  auto stored_count = read_stored_integer(slot, fields_of(r), "PartCount");
  if (!stored_count) return platform::forward_error(stored_count);
  const std::int16_t q = low16(*stored_count);
  if (p <= 2 && q < 3) return false;
  auto mode_count = read_stored_integer(slot, fields_of(r), "DisplayModeCount");
  if (!mode_count) return platform::forward_error(mode_count);
  auto mode = read_stored_integer(slot, fields_of(r), "DisplayMode");
  if (!mode) return platform::forward_error(mode);
  // The mode scalars and the part are read and tested before the counts are compared, so a damaged
  // scalar is reported ahead of a count mismatch.
  if (*mode_count < 0 || *mode_count > 255 || *mode < 0 || *mode > 255) return invalid(kScalarByte);
  auto part = read_stored_integer(slot, fields_of(r), "CurrentPartId");
  if (!part) return platform::forward_error(part);
  // Examples for the three refusals: p=4 with q=2 stops here, p=2 with q=4 is the retained case on
  // the next line, and p=3 with q=4 fails the equality after it.
  if (q < 3) return unsupported(slot, "unqualified_native_current_multicomponent_class");
  if (p < 3) return unsupported(slot, "unqualified_native_retained_multicomponent_class");
  if (p != q) return unsupported(slot, "unqualified_native_current_multicomponent_class");
  // The stored part is cut to 16 bits before it is compared with the parsed one, in the same way
  // as the count.
  if (c->extras().display_mode.value != *mode || c->current_part_id.value != low16(*part)) {
    return unsupported(slot, "unqualified_native_multicomponent_current_part_mode_context");
  }
  return true;
}

// A component must have exactly one Designator child: a second one is refused in the loop, none at
// all after it. A Comment may be missing, and a later plain Comment replaces an earlier one.
NativeImportResult<std::pair<Slot, std::optional<Slot>>> find_component_designator_and_comment(
    const SourceDocument& m, Slot slot) {
  if (component_at(m, slot) == nullptr) return invalid(kKindDiffers);
  std::optional<Slot> designator;
  std::optional<Slot> comment;
  for (const Slot c : m.index.children_of(slot)) {
    if (c >= m.slot_count()) continue;
    const sch::SchRecord& r = *m.records[c];
    if (r.variant() == V::Designator) {
      if (designator) return unsupported(slot, "unqualified_native_replaced_designator_membership");
      designator = c;
    } else if (is_plain_comment(r)) {
      comment = c;
    }
  }
  if (!designator) return unsupported(slot, "unqualified_native_constructor_designator_source");
  return std::pair<Slot, std::optional<Slot>>{*designator, comment};
}

// ---- Schedule

namespace {

// One level of the depth-first walk. It hands out the listed children by `cursor` first, then
// moves `field_state` on to the designator and the Comment, which is how these two come last.
struct Frame {
  bool multi_part = false;
  std::int16_t current_part_id = 0;
  std::optional<Slot> designator;
  std::uint8_t comment_state = 2;  // 0 no Comment, 1 a Comment, 2 no designator information
  Slot comment = 0;
  Slot node = 0;
  std::size_t cursor = 0;
  std::uint8_t field_state = 0;  // 0 designator next, 1 Comment next, 2 done
};

// Grows by doubling from 8; refused once `most` entries are held.
template <class T>
bool grow_for_one(std::vector<T>& list, std::size_t most) {
  // With room to spare, the `push_back` that follows in the caller does not allocate, so running
  // out of memory shows up as a false result here and not as an exception there.
  if (list.size() < list.capacity()) return true;
  if (list.size() > most) return false;
  return platform::try_reserve(list, std::max<std::size_t>(8, list.capacity() * 2));
}

// A node that is no component, or for which no designator information is wanted, keeps the default
// `comment_state` of 2 and the walk just follows its child list. For a component, a failed
// designator search or part check ends the whole schedule.
NativeImportResult<Frame> frame_for(const SourceDocument& m, Slot slot, bool designator_information) {
  Frame f;
  f.node = slot;
  if (!designator_information || component_at(m, slot) == nullptr) return f;
  auto found = find_component_designator_and_comment(m, slot);
  if (!found) return platform::forward_error(found);
  auto multi = read_component_part_scalars(m, slot);
  if (!multi) return platform::forward_error(multi);
  f.designator = found->first;
  // `comment` falls back to 0, which is also a real slot, so `comment_state` is what tells whether
  // there is a Comment.
  f.comment_state = found->second ? 1 : 0;
  f.comment = found->second.value_or(0);
  f.multi_part = *multi;
  f.current_part_id = component_at(m, slot)->current_part_id.value;
  return f;
}

// These kinds are passed over quietly, and what hangs below them goes too, since no frame is
// pushed for them.
bool never_scheduled(V kind) {
  switch (kind) {
    case V::ImplementationList:
    case V::Implementation:
    case V::MapDefinerList:
    case V::MapDefiner:
    case V::ImplParams:
      return true;
    default:
      return false;
  }
}

// One record of these kinds, at whatever depth the walk reaches it, refuses the whole schedule
// instead of being left out, so an incomplete list is not returned as a good one.
bool refused_below_component(V kind) {
  switch (kind) {
    case V::Sheet:
    case V::SheetSymbol:
    case V::SheetEntry:
    case V::SheetName:
    case V::FileName:
    case V::Template:
    case V::HarnessSplice:
    case V::HarnessLayoutLabel:
    case V::HarnessBundle:
    case V::ObjectDefinition:
    case V::Note:
    case V::HarnessConnector:
    case V::HarnessEntry:
    case V::HarnessType:
    case V::SignalHarness:
    case V::Hyperlink:
    case V::CrossSheetConnector:
      return true;
    default:
      return false;
  }
}

// Applies the display rules of a parent component to one child. Its own mode and part count as 0
// when absent.
NativeImportResult<bool> visible_under(const SourceDocument& m, Slot n, Slot c) {
  const auto* comp = component_at(m, n);
  // A parent that is not a component hides nothing, so the children of a pin or of another drawn
  // object are not filtered by mode or part.
  if (comp == nullptr) return true;
  const sch::SchRecord& r = *m.records[c];
  const auto& common = r.common();
  const std::int64_t mode = common.owner_part_display_mode().value_or(0);
  const std::int64_t part = common.owner_part_id().value_or(0);
  const std::int64_t current = comp->current_part_id.value;
  switch (r.variant()) {
    // Designators and parameters ignore display mode and part number; their hidden flag decides,
    // and the component's `show_hidden_fields` can override it.
    case V::Designator:
      return comp->show_hidden_fields.value || !r.get_if<V::Designator>()->is_hidden.value;
    case V::Parameter: {
      const auto* p = r.get_if<V::Parameter>();
      // An image parameter stays hidden even when the component shows its hidden fields.
      if (p->image_parameter) return !p->is_hidden.value;
      return comp->show_hidden_fields.value || !p->is_hidden.value;
    }
    case V::Pin:
      // Part 0 belongs to every part for a pin, but not for the other graphics in the default
      // case. With current part 2 and a matching mode, an unhidden pin of part 0 is drawn and a
      // line of part 0 is not; a current part of -1 lets every part through.
      return mode == comp->extras().display_mode.value && (comp->show_hidden_pins.value || !r.get_if<V::Pin>()->is_hidden.value) &&
             (part == 0 || part == current || current == -1);
    case V::Component:
      return std::unexpected(NativeImportError::unsupported(c, "unqualified_native_nested_component_context"));
    default:
      return mode == comp->extras().display_mode.value && (part == current || current == -1);
  }
}

}  // namespace

NativeImportResult<> schedule_component_children(const SourceDocument& m, Slot slot, std::vector<Slot>& schedule,
                                                 ScheduleMode mode, Slot mode_slot) {
  // `mode_slot` is looked at in Template mode alone.
  if (mode == ScheduleMode::Template && mode_slot != slot) return invalid("constructor field iterator owner differs");
  std::vector<Frame> stack;
  if (!platform::try_reserve(stack, 8)) return std::unexpected(NativeImportError::limit(kScheduleLimit));
  // In Template mode the root gets no designator information, so its children come out in plain
  // list order and without the part filter below. Frames pushed later ask for it in both modes.
  auto root = frame_for(m, slot, mode == ScheduleMode::Plain);
  if (!root) return platform::forward_error(root);
  stack.push_back(*root);
  const std::uint64_t n = m.slot_count();
  // Counts the candidates taken up for scheduling. In a proper ownership tree a slot comes up
  // once, so reaching the slot count means the links run in a circle; without this limit such a
  // walk would not end.
  std::uint64_t visits = 0;
  while (!stack.empty()) {
    Frame& f = stack.back();
    const auto& kids = m.index.children_of(f.node);
    const bool info = f.comment_state != 2;
    std::optional<Slot> candidate;
    bool from_list = false;
    if (f.cursor < kids.size()) {
      const Slot c = kids[f.cursor++];
      // Plain Comments are passed over in the list, as is the designator, because the field steps
      // below hand them out last. A component with two plain Comments therefore draws the later
      // one alone.
      if (info && c < n && (f.designator == c || is_plain_comment(*m.records[c]))) continue;
      candidate = c;
      from_list = true;
    } else if (info && f.field_state == 0) {
      // The optional holds a value here: `frame_for` sets the designator whenever it moves
      // `comment_state` away from 2.
      candidate = *f.designator;
      f.field_state = 1;
    } else if (info && f.field_state == 1 && f.comment_state == 1) {
      candidate = f.comment;
      f.field_state = 2;
    } else {
      // This ends the life of `f`, so the loop has to start over without touching it. A component
      // without a Comment also arrives here, after its designator.
      stack.pop_back();
      continue;
    }
    const Slot c = *candidate;
    const Slot node = f.node;
    const bool multi_part = f.multi_part;
    const std::int16_t current_part = f.current_part_id;
    // The owner table must agree that `c` belongs to this node. That also covers the designator
    // and Comment, which come from the frame and not from the list.
    if (visits >= n || c >= m.index.owners.size() || !m.index.owners[c].is(node)) {
      return invalid("native component iterator ownership cycle");
    }
    if (c >= n) return invalid("component child absent");
    ++visits;
    const sch::SchRecord& r = *m.records[c];
    if (refused_below_component(r.variant())) return unsupported(c, "unqualified_native_component_iterator_object_family");
    if (never_scheduled(r.variant())) continue;
    // The part filter is for listed children; the designator and Comment are exempt. Parts 0 and
    // -1 pass here and can still be dropped by `visible_under`. A child that is skipped takes its
    // descendants with it.
    if (from_list && multi_part) {
      const auto part = r.common().owner_part_id();
      if (part && *part != 0 && *part != -1 && *part != current_part) continue;
    }
    auto visible = visible_under(m, node, c);
    if (!visible) return platform::forward_error(visible);
    if (!*visible) continue;
    if (!grow_for_one(schedule, 8388608)) return std::unexpected(NativeImportError::limit(kScheduleLimit));
    // A parent is entered before its descendants, and a hidden parent has already left the loop,
    // so nothing below it is listed.
    schedule.push_back(c);
    if (!m.index.childless(c)) {
      auto frame = frame_for(m, c, true);
      if (!frame) return platform::forward_error(frame);
      // Growing the stack may move the frames, so `f` must not be used from here to the end of the
      // turn.
      if (!grow_for_one(stack, 1048576)) return std::unexpected(NativeImportError::limit(kScheduleLimit));
      stack.push_back(*frame);
    }
  }
  return {};
}

// ---- Imports

namespace {

constexpr std::string_view kFieldRoles = "unqualified_native_template_constructor_field_roles";

// A twin of these fields could name another kind or owner than the plain field the callers
// compare, so its mere presence fails the test.
bool no_utf8_ownership_fields(const sch::SchRecord& r) {
  return !has_field(r, "%UTF8%Record") && !has_field(r, "%UTF8%OwnerIndex") &&
         !has_field(r, "%UTF8%OwnerIndexAdditionalList");
}
bool additional_list_plain(const sch::SchRecord& r) {
  const auto v = fields_of(r).get("OwnerIndexAdditionalList");
  return !v || *v == "F";
}

// The parsed DisplayModeCount equals the stored one raised to at least 1, DisplayMode and
// CurrentPartId equal the stored ones, and PartCount is at most 2.
bool current_part_mode_matches(const sch::ComponentRecord& c, const ComponentScalars& stored) {
  // Raising the stored count to 1 means that a stored 0 matches a parsed 1.
  return c.part_count.value <= 2 && c.display_mode_count.value == std::max<std::uint8_t>(stored.display_mode_count, 1) &&
         c.extras().display_mode.value == stored.display_mode && c.current_part_id.value == stored.current_part_id;
}

// Passes the component as its own `mode_slot`, which meets the owner check of Template mode. The
// depth-first list is the input of the draw order step, so the schedule has to be complete before
// that step runs.
NativeImportResult<std::vector<Slot>> ordered_schedule(const SourceDocument& m, Slot s, ScheduleMode mode) {
  std::vector<Slot> schedule;
  if (auto ok = schedule_component_children(m, s, schedule, mode, s); !ok) return platform::forward_error(ok);
  if (auto ok = source_draw_order::apply_native_draw_order(schedule, m.records); !ok) {
    return platform::forward_error(ok);
  }
  return schedule;
}

// For a template component whose designator and Comment are both bound already. Proves the chain
// from root to template to component, then the two fields, by making the stored fields, the source
// index and the model's owner table agree.
NativeImportResult<NativeComponentSource> saved_template_component(const SourceDocument& m, Slot s,
                                                                   const ComponentScalars& stored) {
  const auto& normalised = m.index.owners;
  if (!m.owners[s].present) return invalid("saved Template Component owner absent");
  const Slot t = m.owners[s].slot;
  struct Link {
    Slot slot;
    std::string_view record;
    std::optional<Slot> owner;
  };
  // The chain runs from the root down: slot 0 with Record "31" and no owner, the template with
  // "39" owned by slot 0, the component with "1" owned by the template.
  for (const Link& link : {Link{0, "31", std::nullopt}, Link{t, "39", Slot{0}}, Link{s, "1", t}}) {
    if (link.slot >= m.index.records.size()) return invalid("saved Template original owner source absent");
    const sch::SchRecord& r = *m.index.records[link.slot];
    // For the root this is an empty optional, so both owner tables must show that slot 0 has no
    // owner.
    const source_document::OptionalSlot expected = link.owner ? source_document::OptionalSlot::of(*link.owner) : source_document::OptionalSlot{};
    if (!loaded(r) || !has_canonical_field_keys(fields_of(r)) || !stored_is(r, "Record", link.record) ||
        !is_kept_on_load(fields_of(r)) || !no_utf8_ownership_fields(r) || !additional_list_plain(r) ||
        normalised[link.slot] != expected || m.owners[link.slot] != expected) {
      return unsupported(s, kFieldRoles);
    }
    if (link.owner) {
      auto index = read_stored_integer(link.slot, fields_of(r), "OwnerIndex");
      if (!index) return platform::forward_error(index);
      // The negative case is tested before the cast, which would otherwise turn -1 into a large
      // slot number.
      if (*index < 0 || static_cast<Slot>(*index) != *link.owner) return unsupported(s, kFieldRoles);
    }
  }
  const sch::SchRecord& r = *m.records[s];
  const auto* c = r.get_if<V::Component>();
  if (!m.is_attached(s) || !m.is_template_member(s) || !m.is_kind(t, V::Template) || !m.owners[t].is(0) ||
      !normalised[s].is(t) || !loaded(r) || !is_kept_on_load(fields_of(r)) || !single_part_witness(fields_of(r))) {
    return unsupported(s, kFieldRoles);
  }
  auto multi = read_component_part_scalars(m, s);
  if (!multi) return platform::forward_error(multi);
  // `show_hidden_fields` is refused because it would bring the designator and Comment into the
  // drawing, and the check further down requires both to be hidden.
  if (*multi || !sch::component_template_guid(*c).empty() || !current_part_mode_matches(*c, stored) ||
      c->show_hidden_fields.value) {
    return unsupported(s, kFieldRoles);
  }
  auto found = find_component_designator_and_comment(m, s);
  if (!found) return platform::forward_error(found);
  const Slot d = found->first;
  // The Comment is optional in the search but required on this path, since the caller came here on
  // the strength of a bound one.
  if (!found->second) return invalid("saved Template Comment role absent");
  const Slot k = *found->second;
  // The fields found by walking the children must be the ones the model has bound, with matching
  // roles and with this component as owner in both tables.
  if (!m.component_designator[s].is(d) || !m.component_comment[s].is(k) ||
      m.role[d] != SourceItemRole::ComponentDesignator || m.role[k] != SourceItemRole::ComponentComment ||
      !m.is_attached(d) || !m.is_attached(k) || !m.owners[d].is(s) || !m.owners[k].is(s) || !normalised[d].is(s) ||
      !normalised[k].is(s)) {
    return invalid("saved Template field membership differs");
  }
  for (const auto& [field, text] : {std::pair<Slot, std::string_view>{d, "34"}, {k, "41"}}) {
    if (field >= m.slot_count()) return invalid("saved Template field source absent");
    const sch::SchRecord& fr = *m.records[field];
    const auto* p = fr.variant() == V::Designator ? fr.get_if<V::Designator>() : fr.get_if<V::Parameter>();
    if (p == nullptr || (fr.variant() == V::Parameter && !is_plain_comment(fr))) {
      return invalid("saved Template field kind differs");
    }
    // With both fields hidden and `show_hidden_fields` off, `visible_under` drops them: the result
    // names them in `designator` and `comment`, but they are not among `children`.
    if (!p->is_hidden.value || !loaded(fr) || !has_canonical_field_keys(fields_of(fr)) ||
        !stored_is(fr, "Record", text) || !is_kept_on_load(fields_of(fr)) || !no_utf8_ownership_fields(fr) ||
        has_field(fr, "%UTF8%Name") || !additional_list_plain(fr)) {
      return unsupported(s, kFieldRoles);
    }
    auto index = read_stored_integer(field, fields_of(fr), "OwnerIndex");
    if (!index) return platform::forward_error(index);
    if (*index < 0 || static_cast<Slot>(*index) != s) return unsupported(s, kFieldRoles);
  }
  auto schedule = ordered_schedule(m, s, ScheduleMode::Plain);
  if (!schedule) return platform::forward_error(schedule);
  NativeComponentSource out;
  out.designator = d;
  out.comment = k;
  out.children = std::move(*schedule);
  out.component = s;
  return out;
}

// For a template component without bound fields. It has to show that no stored record claims to be
// its designator or Comment, so it searches the whole record list and not just the children.
NativeImportResult<NativeComponentSource> plain_template_member(const SourceDocument& m, Slot s,
                                                                ConstructorCommentClass klass,
                                                                const ComponentScalars& stored) {
  if (!m.owners[s].present) return invalid("Template Component owner absent");
  const Slot t = m.owners[s].slot;
  const sch::SchRecord& r = *m.records[s];
  const auto* c = r.get_if<V::Component>();
  if (!m.is_attached(s) || !m.is_template_member(s) || !m.is_kind(t, V::Template) || !m.owners[t].is(0) ||
      m.component_designator[s].present || m.component_comment[s].present || klass != ConstructorCommentClass::None ||
      !loaded(r) || !is_kept_on_load(fields_of(r)) || !single_part_witness(fields_of(r))) {
    return unsupported(s, kFieldRoles);
  }
  auto multi = read_component_part_scalars(m, s);
  if (!multi) return platform::forward_error(multi);
  if (*multi || !sch::component_template_guid(*c).empty()) return unsupported(s, kFieldRoles);
  for (Slot i = 0; i < m.index.records.size(); ++i) {
    const sch::SchRecord& any = *m.index.records[i];
    // One record that was not loaded or has irregular keys refuses the component even if it is
    // unrelated, since its owner could not be read with certainty.
    if (!loaded(any) || !has_canonical_field_keys(fields_of(any))) {
      return unsupported(s, "unqualified_native_template_constructor_original_domain");
    }
    auto index = read_stored_integer(i, fields_of(any), "OwnerIndex");
    if (!index) return platform::forward_error(index);
    if (*index < 0 || static_cast<Slot>(*index) != s) continue;
    if (stored_is(any, "Record", "34")) return unsupported(s, "unqualified_native_template_constructor_bound_field");
    if (stored_is(any, "Record", "41")) {
      // A parameter without a name gets the empty text here and passes. One with a twin name or
      // with characters past ASCII is refused before the names are compared.
      const std::string_view name = fields_of(any).get("Name").value_or("");
      if (has_field(any, "%UTF8%Name") || !is_ascii(name)) {
        return unsupported(s, "unqualified_native_template_constructor_binding_name");
      }
      if (core::eq_ignore_case(name, "Comment") || core::eq_ignore_case(name, "Net") ||
          core::eq_ignore_case(name, "Description")) {
        return unsupported(s, "unqualified_native_template_constructor_bound_field");
      }
    }
  }
  if (!current_part_mode_matches(*c, stored)) {
    return unsupported(s, "unqualified_native_template_constructor_current_part_mode");
  }
  auto schedule = ordered_schedule(m, s, ScheduleMode::Template);
  if (!schedule) return platform::forward_error(schedule);
  NativeComponentSource out;
  // `designator` and `comment` are left at their defaults; `template_member` marks the result as
  // coming from this path.
  out.template_member = s;
  out.children = std::move(*schedule);
  out.component = s;
  return out;
}

}  // namespace

NativeImportResult<NativeComponentSource> import_template_component(const SourceDocument& m, Slot s,
                                                                    ConstructorCommentClass klass) {
  if (component_at(m, s) == nullptr) return invalid(kKindDiffers);
  auto stored = read_component_scalars(s, *m.records[s]);
  if (!stored) return platform::forward_error(stored);
  // Both bindings are needed for the saved path. A component with just one of them goes to the
  // plain path, which refuses it for having a binding at all.
  if (m.component_designator[s].present && m.component_comment[s].present) {
    return saved_template_component(m, s, *stored);
  }
  return plain_template_member(m, s, klass, *stored);
}

NativeImportResult<NativeComponentSource> import_placed_component(const SourceDocument& m, Slot s,
                                                                  bool compile_mask_present,
                                                                  ConstructorCommentClass klass) {
  if (component_at(m, s) == nullptr) return invalid(kKindDiffers);
  // A placed component hangs directly from slot 0, which must be a Sheet without an owner. A
  // component below a template fails here.
  if (m.slot_count() == 0 || !m.is_kind(0, V::Sheet) || m.owners[0].present || !m.owners[s].is(0)) {
    return invalid("placed component owner differs");
  }
  const sch::SchRecord& r = *m.records[s];
  // Filled when no Comment is bound, the case in which a constructor Comment may be needed later
  // on.
  std::optional<bool> witness;
  if (!m.component_comment[s].present) {
    if (!loaded(r) || !stored_is(r, "Record", "1") || has_field(r, "%UTF8%Record") ||
        !has_canonical_field_keys(fields_of(r))) {
      return unsupported(s, "unqualified_native_constructor_comment_original_component_class");
    }
    witness = single_part_witness(fields_of(r));
  }
  // Just the checks count here and the answer is dropped, so a multi-part component passes this
  // point.
  if (auto multi = read_component_part_scalars(m, s); !multi) return platform::forward_error(multi);
  if (!sch::component_template_guid(*r.get_if<V::Component>()).empty()) {
    return unsupported(s, "unqualified_native_generic_component_emphasis");
  }
  auto found = find_component_designator_and_comment(m, s);
  if (!found) return platform::forward_error(found);
  NativeComponentSource out;
  out.designator = found->first;
  out.comment = found->second;
  if (!found->second) {
    // The model has a Comment bound but no plain Comment was found among the children. An image
    // parameter named Comment leads here, since `is_plain_comment` turns it down.
    if (m.component_comment[s].present) return unsupported(s, "unqualified_native_bound_image_comment_source");
    if (!witness) return invalid("native constructor Comment class witness absent");
    auto constructor = check_constructor_comment(m, s, found->first, compile_mask_present, klass, *witness);
    if (!constructor) return platform::forward_error(constructor);
    // The value returned is the component's own slot, not that of a Comment record, as there is
    // none.
    out.constructor_comment = *constructor;
  }
  auto schedule = ordered_schedule(m, s, ScheduleMode::Plain);
  if (!schedule) return platform::forward_error(schedule);
  out.children = std::move(*schedule);
  out.component = s;
  return out;
}

// Decides whether a component without a Comment record may have one supplied by the constructor.
// The field binding comes first, then the stored witness, and last the conditions of part count,
// compile mask and Comment class.
NativeImportResult<Slot> check_constructor_comment(const SourceDocument& m, Slot s, Slot d, bool compile_mask_present,
                                                   ConstructorCommentClass klass, bool single_part) {
  if (component_at(m, s) == nullptr) return invalid(kKindDiffers);
  if (m.attached[s] != 1 || !m.component_designator[s].is(d) || m.component_comment[s].present ||
      d >= m.slot_count() || m.role[d] != SourceItemRole::ComponentDesignator || !m.owners[d].is(s)) {
    return invalid("native constructor Comment field binding differs");
  }
  const sch::SchRecord& dr = *m.records[d];
  if (dr.variant() != V::Designator) return invalid("native constructor Comment Designator differs");
  const sch::SchRecord& cr = *m.records[s];
  bool witnessed = loaded(cr) && loaded(dr) && is_kept_on_load(fields_of(cr)) && is_kept_on_load(fields_of(dr)) &&
                   stored_is(cr, "Record", "1") && stored_is(dr, "Record", "34") &&
                   m.index.childless(d);
  if (witnessed) {
    // An unsigned decimal: an optional "+" and digits only.
    std::string_view index = fields_of(dr).get("OwnerIndex").value_or("");
    if (!index.empty() && index[0] == '+') index.remove_prefix(1);
    std::uint64_t value = 0;
    bool digits = !index.empty();
    for (const char ch : index) {
      // The limit is tested before the multiplication, so `value * 10 + 9` still fits in 64 bits.
      // A longer number fails the witness instead of wrapping round to a slot that happens to
      // match.
      if (ch < '0' || ch > '9' || value > (UINT64_MAX - 9) / 10) {
        digits = false;
        break;
      }
      value = value * 10 + static_cast<std::uint64_t>(ch - '0');
    }
    // The stored owner must equal the component's slot. For slot 5, "5", "+5" and "05" match,
    // while "-5", an empty value or an absent field does not.
    witnessed = digits && value == s;
  }
  if (!witnessed) return unsupported(s, "unqualified_native_constructor_comment_import_witness");
  if (!single_part) return unsupported(s, "unqualified_native_constructor_comment_original_component_class");
  if (compile_mask_present) return unsupported(s, "unqualified_native_constructor_comment_mask_context");
  if (klass == ConstructorCommentClass::Plain) return unsupported(s, "unqualified_native_constructor_comment_mutated_binding");
  // Plain has its own reason on the line before, and the remaining classes share this one, so None
  // alone gets through.
  if (klass != ConstructorCommentClass::None) return unsupported(s, "unqualified_native_constructor_comment_original_context");
  return s;
}

}  // namespace norvex::schematic::source_component_native
