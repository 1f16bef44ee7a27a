#include "sch/schdoc/schdoc_index.hpp"

#include <algorithm>
#include <array>
#include <span>
#include <bit>

#include <fmt/format.h>

#include "core/checked_reserve.hpp"
#include "core/unicode_text.hpp"
#include "platform/invariant.hpp"
#include "sch/record/record_codec.hpp"
#include "sch/primitives/parameter_records.hpp"
#include "sch/kind_fields/coordinates.hpp"
#include "sch/kind_fields/vertex_list.hpp"
#include "sch/primitives/wire_records.hpp"
#include "sch/record/record_common.hpp"
#include "sch/schdoc/finding_tally.hpp"

namespace norvex::sch::schdoc {

namespace {

// A few keys, looked up without regard to ASCII letter case. Every field of every record is asked
// of them, so a key is turned away by its length and its last letter before any text is compared.
template <std::size_t N>
class CaseFreeKeys {
 public:
  consteval explicit CaseFreeKeys(const std::string_view (&keys)[N]) {
    for (std::size_t i = 0; i < N; ++i) {
      keys_[i] = keys[i];
      sizes_ |= std::uint32_t{1} << keys[i].size();
    }
  }

  bool contains(std::string_view key) const {
    const std::size_t size = key.size();
    if (size == 0 || size >= 32 || (sizes_ & (std::uint32_t{1} << size)) == 0) return false;
    const char last = static_cast<char>(key.back() | 0x20);
    for (std::string_view known : keys_) {
      if (known.size() == size && static_cast<char>(known.back() | 0x20) == last &&
          core::ascii_equal_ignore_case(known, key)) {
        return true;
      }
    }
    return false;
  }

 private:
  std::array<std::string_view, N> keys_{};
  std::uint32_t sizes_ = 0;
};

// Whether a key names a coordinate of a place, a size or a length, whole part or fraction, other
// than a path's vertex: a point's Name.X and Name.Y, a length stored under its key and the key
// followed by "_Frac", and any such fraction. The readers take each within 32 bits and read any
// other text as 0. Every field of every record is asked, so the common keys are turned away by
// their last byte and their length before any text is compared.
bool is_coordinate_key(std::string_view key) {
  const std::size_t size = key.size();
  if (size < 2) return false;
  const char last = static_cast<char>(key.back() | 0x20);
  if (key[size - 2] == '.') return last == 'x' || last == 'y';
  constexpr std::string_view kFraction = "_Frac";
  if (last == 'c' && size > kFraction.size() && core::ascii_equal_ignore_case(key.substr(size - 5), kFraction)) {
    return !vertex_key_parts(key.substr(0, size - kFraction.size()));
  }
  // The lengths stored with a fraction beside their whole part.
  static constexpr CaseFreeKeys kLengths({"CornerXRadius", "CornerYRadius", "CustomMarginWidth", "CustomX", "CustomY",
                                          "DistanceFromTop", "Height", "HotSpotGridSize", "Length", "PinLength",
                                          "PinPackageLength", "PrimaryConnectionPosition", "Radius", "ScaleFactor",
                                          "SecondaryRadius", "SnapGridSize", "TextMargin", "VisibleGridSize", "Width",
                                          "XSize", "YSize"});
  return kLengths.contains(key);
}

// A field of a record as a finding names it: by the record's kind and identifier.
std::string field_of_record(const SchRecord& record, std::string_view key) {
  if (record.kind() == SchRecordKind::Sheet) return fmt::format("{} of the sheet", key);
  const auto& unique_id = record.common().unique_id;
  if (unique_id.has_value() && !unique_id.view().empty()) {
    return fmt::format("{} of {} {}", key, record_kind_name(record.kind()), unique_id.view());
  }
  const std::string_view kind = record_kind_name(record.kind());
  const bool vowel = !kind.empty() && std::string_view("AEIOU").find(kind.front()) != std::string_view::npos;
  return fmt::format("{} of {} {}", key, vowel ? "an" : "a", kind);
}

// The finding of the fields `what` names whose texts are not numbers and are read as 0, `also`
// saying how else they are read; none where there are no such fields.
std::optional<std::string> unreadable_fields_finding(const FindingTally& fields, std::string_view what,
                                                     std::string_view also = {}) {
  if (fields.count == 0) return std::nullopt;
  const bool one = fields.count == 1;
  return fmt::format("{} field{} {} {} not a number, read as 0{} ({})", fields.count, one ? "" : "s", what,
                     one ? "is" : "are", also, fields.named());
}

// Whether a text is a whole number of at most nine digits, with a minus sign or not, and so
// within 32 bits.
[[gnu::always_inline]] inline bool is_short_plain_number(std::string_view text) {
  const std::size_t start = !text.empty() && text[0] == '-' ? 1 : 0;
  if (text.size() <= start || text.size() - start > 9) return false;
  for (std::size_t i = start; i < text.size(); ++i) {
    if (static_cast<unsigned char>(text[i] - '0') > 9) return false;
  }
  return true;
}

// Whether a key holds a number that places a record as a whole rather than a coordinate: a
// shape's count of vertices (read as none, the shape is drawn without them) and the edge an
// entry or a harness connector sits on.
bool is_counted_place_key(std::string_view key) {
  static constexpr CaseFreeKeys kCounted({"HarnessConnectorSide", "LocationCount", "Side"});
  return kCounted.contains(key);
}

// The numbers of how a record is drawn, whatever its kind: a colour (Color, AreaColor, TextColor
// and the like), and the others: a font (FontID, TextFontID), a line's width and style, an
// orientation, a justification or alignment, a shape's style (a power port's, a port's, a
// sheet's size), or the parts and display mode a component is drawn in. Their readers take a
// text that is not a number as 0, a font as the record's default font, and a colour below 0 or
// beyond 32 bits as 0 too.
enum class StyleNumber : std::uint8_t { None, Colour, Other };

// Whether a key ends as `end` does, whatever the case of its letters; its last letter, in lower
// case, is `last`, which turns most keys away before any comparison.
bool ends_as(std::string_view key, char last, std::string_view end) {
  return key.size() >= end.size() && (end.back() | 0x20) == last &&
         core::ascii_equal_ignore_case(key.substr(key.size() - end.size()), end);
}

char last_letter(std::string_view key) { return key.empty() ? '\0' : static_cast<char>(key.back() | 0x20); }

bool is_colour_key(std::string_view key) { return ends_as(key, last_letter(key), "Color"); }

StyleNumber style_number_key(std::string_view key) {
  const char last = last_letter(key);
  if (ends_as(key, last, "Color")) return StyleNumber::Colour;
  if (ends_as(key, last, "FontID")) return StyleNumber::Other;
  static constexpr CaseFreeKeys kStyles({"Alignment", "DisplayMode", "DisplayModeCount", "IOType", "Justification",
                                         "LineStyle", "LineStyleExt", "LineWidth", "Orientation", "PartCount",
                                         "SheetStyle", "Style"});
  return kStyles.contains(key) ? StyleNumber::Other : StyleNumber::None;
}

// Whether a value of such a key reads as stored.
bool style_number_reads(StyleNumber kind, std::string_view value) {
  const auto parsed = parse_trimmed_i64(value);
  return parsed && (kind != StyleNumber::Colour || (*parsed >= 0 && *parsed <= 4294967295LL));
}

// Whether a key may name a vertex of a path (X3, ey12_Frac): a cheap look before the parts are
// read.
bool may_be_vertex_key(std::string_view key) {
  std::size_t at = 0;
  if (key.size() >= 3 && (key[0] | 0x20) == 'e') at = 1;
  if (key.size() < at + 2) return false;
  const char axis = static_cast<char>(key[at] | 0x20);
  return (axis == 'x' || axis == 'y') && key[at + 1] >= '1' && key[at + 1] <= '9';
}

std::optional<std::int64_t> raw_integer(const SchRecord& record, std::string_view key) {
  auto text = record.common().kept_fields.get(key);
  if (!text) return std::nullopt;
  return parse_trimmed_i32(*text);
}

// The part and display mode a component shows, which decide the pins it shows.
struct ShownPart {
  explicit ShownPart(const SchRecord& component)
      : current_part(raw_integer(component, "CurrentPartId").value_or(0)),
        display_modes(raw_integer(component, "DisplayModeCount").value_or(0)),
        display_mode(raw_integer(component, "DisplayMode").value_or(0)) {}

  // A pin of no part, or of part 0, belongs to every part.
  bool of_part(const RecordCommon& pin) const {
    const auto part_id = pin.owner_part_id();
    return !part_id || *part_id == 0 || *part_id == current_part;
  }
  bool of_mode(const RecordCommon& pin) const {
    const auto part_mode = pin.owner_part_display_mode();
    return display_modes < 2 || (part_mode ? *part_mode == display_mode : display_mode == 0);
  }

  std::int64_t current_part;
  std::int64_t display_modes;
  std::int64_t display_mode;
};

std::size_t slot_hash(const ObjectHandle& handle) { return ObjectHandleHash{}(handle); }

}  // namespace

std::uint32_t AuthoringIndex::find(const ObjectHandle& handle) const {
  if (slots_.empty()) return kNone;
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = slot_hash(handle) & mask;; at = (at + 1) & mask) {
    const std::uint32_t slot = slots_[at];
    if (slot == 0) return kNone;
    if (entries_[slot - 1].handle == handle) return slot - 1;
  }
}

std::uint32_t AuthoringIndex::enter(const ObjectHandle& handle) {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = slot_hash(handle) & mask;; at = (at + 1) & mask) {
    std::uint32_t& slot = slots_[at];
    if (slot == 0) {
      entries_.push_back(Entry{handle, {}, 0, 0});
      slot = static_cast<std::uint32_t>(entries_.size());
      return slot - 1;
    }
    if (entries_[slot - 1].handle == handle) return slot - 1;
  }
}

std::optional<HandleLocation> AuthoringIndex::location(const ObjectHandle& handle) const {
  const std::uint32_t entry = find(handle);
  if (entry == kNone) return std::nullopt;
  return entries_[entry].location;
}

std::span<const ObjectHandle> AuthoringIndex::children(const ObjectHandle& owner) const {
  const std::uint32_t entry = find(owner);
  if (entry == kNone) return {};
  const Entry& e = entries_[entry];
  return std::span<const ObjectHandle>(children_).subspan(e.children_begin, e.children_end - e.children_begin);
}

AuthoringIndex build_authoring_index(const SchDocument& document) {
  AuthoringIndex index;
  std::size_t total = 0;
  for (const auto& w : document.warehouses) {
    platform::check_invariant(w.handles.size() == w.owners.size(), "handle and owner handle lists differ in length");
    total += w.handles.size();
  }
  platform::check_invariant(total < AuthoringIndex::kNone, "more records than the authoring index can number");
  core::reserve_bounded(index.entries_, total);
  // At most half full, so that probes stay short.
  index.slots_.assign(std::bit_ceil(std::max<std::size_t>(2 * total, 2)), 0);
  for (Warehouse w : kWarehouses) {
    const auto& handles = document.in(w).handles;
    for (std::size_t i = 0; i < handles.size(); ++i) {
      index.entries_[index.enter(handles[i])].location = HandleLocation{w, i};
    }
  }
  // Child lists: counted per owner, laid out one after another, then filled in record order.
  std::vector<std::uint32_t> owner_entry;
  core::reserve_bounded(owner_entry, total);
  for (Warehouse w : kWarehouses) {
    for (const auto& owner : document.in(w).owners) {
      const std::uint32_t entry = owner ? index.find(*owner) : AuthoringIndex::kNone;
      owner_entry.push_back(entry);
      if (entry != AuthoringIndex::kNone) ++index.entries_[entry].children_end;
    }
  }
  std::uint32_t next = 0;
  for (auto& e : index.entries_) {
    e.children_begin = next;
    next += e.children_end;
    e.children_end = e.children_begin;
  }
  index.children_.resize(next);
  std::size_t at = 0;
  for (Warehouse w : kWarehouses) {
    for (const ObjectHandle& handle : document.in(w).handles) {
      const std::uint32_t entry = owner_entry[at++];
      if (entry != AuthoringIndex::kNone) index.children_[index.entries_[entry].children_end++] = handle;
    }
  }
  return index;
}

std::vector<ComponentView> component_views(const SchDocument& document) {
  std::vector<ComponentView> views;
  bool any = false;
  for (Warehouse w : {Warehouse::FileHeader, Warehouse::Additional}) {
    for (const auto& r : document.in(w).records) any = any || r.kind() == SchRecordKind::Component;
  }
  if (!any) return views;
  const AuthoringIndex index = build_authoring_index(document);
  const auto record_at = [&](const ObjectHandle& handle) -> std::optional<std::pair<HandleLocation, const SchRecord*>> {
    const auto found = index.location(handle);
    platform::check_invariant(found.has_value(), "indexed child must have an indexed location");
    if (found->warehouse == Warehouse::ObjectDefinitions) return std::nullopt;
    return std::pair{*found, &document.in(found->warehouse).records[found->position]};
  };
  for (Warehouse w : {Warehouse::FileHeader, Warehouse::Additional}) {
    const auto& wh = document.in(w);
    for (std::size_t i = 0; i < wh.records.size(); ++i) {
      const SchRecord& component = wh.records[i];
      if (component.kind() != SchRecordKind::Component) continue;
      ComponentView view{wh.handles[i], &component, {}, {}, {}, {}};
      const ShownPart shown(component);
      for (const ObjectHandle& child : index.children(view.component_handle)) {
        auto located = record_at(child);
        if (!located) continue;
        const SchRecord& record = *located->second;
        const RecordCommon& common = record.common();
        switch (record.kind()) {
          case SchRecordKind::Pin:
            if (shown.of_part(common) && shown.of_mode(common)) view.pins.emplace_back(child, &record);
            break;
          case SchRecordKind::Parameter: view.parameters.emplace_back(child, &record); break;
          case SchRecordKind::Designator:
            if (!view.designator) view.designator = std::pair{child, &record};
            break;
          case SchRecordKind::ImplementationList: {
            if (view.current_footprint) break;
            for (const ObjectHandle& model : index.children(child)) {
              auto m = record_at(model);
              if (!m || m->second->kind() != SchRecordKind::Implementation) continue;
              const RawFields& f = m->second->common().kept_fields;
              const auto type = f.get("ModelType");
              const bool current = f.get("IsCurrent") == std::optional<std::string_view>("T");
              if (current && type && type->size() == 6 && core::ascii_lower(*type) == "pcblib") {
                view.current_footprint = std::pair{model, m->second};
                break;
              }
            }
            break;
          }
          default: break;
        }
      }
      views.push_back(std::move(view));
    }
  }
  return views;
}

std::vector<ComponentPinPair> component_pin_pairs(const SchDocument& document) {
  std::vector<ComponentPinPair> pairs;
  for (const ComponentView& view : component_views(document)) {
    for (const auto& [handle, pin] : view.pins) pairs.push_back(ComponentPinPair{pin, handle, view.component_handle, view.component});
  }
  return pairs;
}

namespace {

// What a finding says of one component: the pins of its shown display mode that `left_out`
// picks, the part of the first of them, and the component's name (its designator, else its
// UniqueID).
struct LeftOutPins {
  std::uint64_t count = 0;
  std::int64_t first_part = 0;
  std::string name;
};

template <class Pick>
LeftOutPins left_out_pins(const SchDocument& document, const AuthoringIndex& index, Warehouse w, std::size_t i,
                          Pick&& left_out) {
  const SchRecord& component = document.in(w).records[i];
  const ShownPart shown(component);
  LeftOutPins pins;
  std::string_view designator;
  for (const ObjectHandle& child : index.children(document.in(w).handles[i])) {
    const auto found = index.location(child);
    if (!found || found->warehouse == Warehouse::ObjectDefinitions) continue;
    const SchRecord& record = document.in(found->warehouse).records[found->position];
    if (record.kind() == SchRecordKind::Pin && shown.of_mode(record.common()) && left_out(shown, record.common())) {
      if (pins.count++ == 0) pins.first_part = record.common().owner_part_id().value_or(0);
    }
    const auto* text = record.get_if<SchRecordVariant::Designator>();
    if (text != nullptr && designator.empty()) designator = text->text.value;
  }
  const std::string_view unique_id = component.common().unique_id.has_value() ? component.common().unique_id.view()
                                                                              : std::string_view();
  pins.name = !designator.empty()   ? std::string(designator)
              : !unique_id.empty() ? fmt::format("UniqueID {}", unique_id)
                                   : std::string("a component");
  return pins;
}

// The parts a component has, numbered from 1: PartCount - 1.
std::int64_t parts_of(const SchRecord& component) {
  return std::max<std::int64_t>(raw_integer(component, "PartCount").value_or(0) - 1, 0);
}

// Whether a component shows one of its parts.
bool shows_a_part(const SchRecord& component) {
  const std::int64_t part = ShownPart(component).current_part;
  return part >= 1 && part <= parts_of(component);
}

// "{count} component(s) {verb} ..., {pins} of {its/their} pins left out ({named})": the one form
// of the findings of pins a component's view leaves out.
std::string left_out_pins_finding(const FindingTally& components, std::uint64_t pins, std::string_view one_verb,
                                  std::string_view verb, std::string_view what) {
  const bool one = components.count == 1;
  return fmt::format("{} component{} {} {} {} not have, {} of {} pins left out ({})", components.count,
                     one ? "" : "s", one ? one_verb : verb, what, one ? "it does" : "they do", pins,
                     one ? "its" : "their", components.named());
}

}  // namespace

std::optional<std::string> missing_part_finding(const SchDocument& document) {
  // A component's parts are numbered from 1 to PartCount - 1. Sheets seldom hold one showing
  // another part, so the components are checked before an index of their pins is built.
  std::vector<std::pair<Warehouse, std::size_t>> showing_none;
  for (Warehouse w : {Warehouse::FileHeader, Warehouse::Additional}) {
    const auto& records = document.in(w).records;
    for (std::size_t i = 0; i < records.size(); ++i) {
      if (records[i].kind() == SchRecordKind::Component && !shows_a_part(records[i])) showing_none.emplace_back(w, i);
    }
  }
  if (showing_none.empty()) return std::nullopt;
  const AuthoringIndex index = build_authoring_index(document);
  FindingTally components;
  std::uint64_t pins = 0;
  for (const auto& [w, i] : showing_none) {
    const LeftOutPins left_out = left_out_pins(document, index, w, i, [](const ShownPart& shown, const RecordCommon& pin) {
      return !shown.of_part(pin);
    });
    if (left_out.count == 0) continue;
    pins += left_out.count;
    const SchRecord& component = document.in(w).records[i];
    components.add(fmt::format("{} shows part {} of {}", left_out.name, ShownPart(component).current_part,
                               parts_of(component)));
  }
  if (components.count == 0) return std::nullopt;
  return left_out_pins_finding(components, pins, "shows", "show", "a part");
}

std::optional<std::string> unowned_part_pin_finding(const SchDocument& document) {
  // A pin of part 0 (or of no part) belongs to every part; any other part beyond the component's
  // own belongs to none. Sheets seldom hold such a pin, so the pins are checked against the most
  // parts any component has before an index of them is built.
  std::int64_t most_parts = 0;
  bool any_pin = false;
  for (Warehouse w : {Warehouse::FileHeader, Warehouse::Additional}) {
    for (const SchRecord& record : document.in(w).records) {
      if (record.kind() == SchRecordKind::Component) most_parts = std::max(most_parts, parts_of(record));
    }
  }
  const auto of_no_part = [](const RecordCommon& pin, std::int64_t parts) {
    const std::int64_t part = pin.owner_part_id().value_or(0);
    return part != 0 && (part < 0 || part > parts);
  };
  for (Warehouse w : {Warehouse::FileHeader, Warehouse::Additional}) {
    for (const SchRecord& record : document.in(w).records) {
      any_pin = any_pin || (record.kind() == SchRecordKind::Pin && of_no_part(record.common(), most_parts));
    }
  }
  if (!any_pin) return std::nullopt;
  const AuthoringIndex index = build_authoring_index(document);
  FindingTally components;
  std::uint64_t pins = 0;
  for (Warehouse w : {Warehouse::FileHeader, Warehouse::Additional}) {
    const auto& records = document.in(w).records;
    for (std::size_t i = 0; i < records.size(); ++i) {
      // A component showing a part it does not have is told of with all the pins it leaves out.
      if (records[i].kind() != SchRecordKind::Component || !shows_a_part(records[i])) continue;
      const std::int64_t parts = parts_of(records[i]);
      const LeftOutPins left_out = left_out_pins(document, index, w, i, [&](const ShownPart&, const RecordCommon& pin) {
        return of_no_part(pin, parts);
      });
      if (left_out.count == 0) continue;
      pins += left_out.count;
      components.add(fmt::format("{} has pins of part {} of {}", left_out.name, left_out.first_part, parts));
    }
  }
  if (components.count == 0) return std::nullopt;
  return left_out_pins_finding(components, pins, "holds", "hold", "pins of a part");
}

namespace {

// The wires and buses whose fields `key_of` finds a key in, each named by that key.
template <class KeyOf>
FindingTally wiring_paths_with(const SchDocument& document, KeyOf key_of) {
  FindingTally paths;
  for (Warehouse w : {Warehouse::FileHeader, Warehouse::Additional}) {
    for (const SchRecord& record : document.in(w).records) {
      const SchRecordKind kind = record.kind();
      if (kind != SchRecordKind::Wire && kind != SchRecordKind::Bus) continue;
      const auto key = key_of(record.common().kept_fields);
      if (!key) continue;
      const std::string_view what = kind == SchRecordKind::Wire ? "wire" : "bus";
      const auto& unique_id = record.common().unique_id;
      paths.add(unique_id.has_value() && !unique_id.view().empty() ? fmt::format("{} of {} {}", *key, what, unique_id.view())
                                                                  : fmt::format("{} of a {}", *key, what));
    }
  }
  return paths;
}

}  // namespace

std::optional<std::string> unreadable_path_finding(const SchDocument& document) {
  const FindingTally paths = wiring_paths_with(document, unreadable_path_key);
  if (paths.count == 0) return std::nullopt;
  const bool one = paths.count == 1;
  return fmt::format("{} wiring path{} {} a coordinate that is not a number, read as 0 ({})", paths.count,
                     one ? "" : "s", one ? "holds" : "hold", paths.named());
}

std::optional<std::string> uncounted_path_finding(const SchDocument& document) {
  const FindingTally paths = wiring_paths_with(document, uncounted_path_key);
  if (paths.count == 0) return std::nullopt;
  const bool one = paths.count == 1;
  return fmt::format("{} wiring path{} {} vertices past {} count, left out ({})", paths.count, one ? "" : "s",
                     one ? "holds" : "hold", one ? "its" : "their", paths.named());
}

UnreadableNumberFindings unreadable_number_findings(const SchDocument& document) {
  FindingTally places;
  FindingTally styles;
  for (Warehouse w : {Warehouse::FileHeader, Warehouse::Additional}) {
    for (const SchRecord& record : document.in(w).records) {
      const SchRecordKind kind = record.kind();
      const RawFields& fields = record.common().kept_fields;
      // A wire's or a bus's path is told of as a wiring path, above.
      const bool wiring = kind == SchRecordKind::Wire || kind == SchRecordKind::Bus;
      const auto add = [&](FindingTally& tally, std::string_view key) { tally.add(field_of_record(record, key)); };
      for (const auto& [key, value] : fields.fields()) {
        // Most values are short plain numbers, which every reader of a coordinate, a unit or a
        // style takes as they are, but a colour below 0: only the others are held against their
        // keys.
        if (is_short_plain_number(value)) {
          if (value.front() == '-' && is_colour_key(key)) add(styles, key);
          continue;
        }
        if (is_coordinate_key(key)) {
          if (!coord_text_reads(value)) add(places, key);
        } else if (!wiring && may_be_vertex_key(key) && unreadable_vertex_field(fields, key, value, true)) {
          add(places, key);
        } else if (kind == SchRecordKind::Sheet && core::ascii_equal_ignore_case(key, "Display_Unit") &&
                   !parse_trimmed_i64(value)) {
          add(places, key);
        } else if (!wiring && is_counted_place_key(key) && !parse_trimmed_i64(value)) {
          add(places, key);
        } else if (const StyleNumber style = style_number_key(key);
                   style != StyleNumber::None && !style_number_reads(style, value)) {
          add(styles, key);
        }
      }
    }
  }
  return {unreadable_fields_finding(places, "of a place or unit"),
          unreadable_fields_finding(styles, "of how a record is drawn", ", a font as the record's default font")};
}

std::optional<std::string> unreadable_owner_finding(const SchDocument& document) {
  // Every record of the sheet is asked for these keys: their filter bits are worked out once,
  // when compiling, rather than for each record.
  static constexpr std::array<PresetKey, 3> kOwnerKeys{PresetKey("OwnerIndex"), PresetKey("OwnerPartId"),
                                                       PresetKey("OwnerPartDisplayMode")};
  FindingTally records;
  for (Warehouse w : {Warehouse::FileHeader, Warehouse::Additional}) {
    for (const SchRecord& record : document.in(w).records) {
      for (const PresetKey& preset : kOwnerKeys) {
        const auto text = record.common().kept_fields.get(preset);
        if (!text || parse_trimmed_i32(*text)) continue;
        records.add(field_of_record(record, preset));
      }
    }
  }
  return unreadable_fields_finding(records, "naming a record's owner or part");
}

}  // namespace norvex::sch::schdoc
