/*
 * Brings source identities into a normal form with trimmed keys and texts and without blank
 * members, and builds the identities of schematic pins. The normaliser first probes whether an
 * identity is already normal; if so it only repeats the checks and charges, otherwise it builds a
 * new object, and both ways meet the same ceilings in the same order. Pins likewise have two
 * roads: one builds a JSON value and reports refusals, the other writes the text directly and
 * hands back nothing when the value road has to decide. Running totals belong to one identity, so
 * a Normalizer is made for each call.
 */
#include "design/internal/project/design_limits.hpp"
#include "design/internal/identity/source/graph_source_identity.hpp"

#include <algorithm>
#include <charconv>
#include <initializer_list>
#include <new>
#include <unordered_map>
#include <vector>

#include "core/checked_arithmetic.hpp"
#include "platform/fallible_alloc.hpp"
#include "core/unicode_text.hpp"
#include "design/internal/budget.hpp"
#include "design/internal/identity/canonical_json.hpp"
#include "design/internal/identity/stable_identity.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::identity::source {

namespace {

using core::JsonValue;
using Member = SortedMembers::Member;

// Refusals over the shape or content of an identity, as opposed to a limit that was exceeded.
DesignError identity_contract(std::string_view reason) {
  return DesignError{DesignError::Contract{kGraphNamespace, std::string(reason)}};
}

constexpr std::string_view kIdentityCount = "normalized_identity";

DesignError normalized_overflow() { return arithmetic_overflow(kGraphIdentityPhase, kIdentityCount, "checked_add"); }

// The identity's texts, each held to the ceiling on one text and charged to `total`.
GeneratedTexts identity_texts(const project::DesignLimits& limits, std::uint64_t& total) {
  return {total, limits.generated_string_bytes, limits.total_generated_string_bytes,
          {kGraphIdentityPhase, kIdentityCount}};
}

// Compares as a double, so 0, 0.0 and -0.0 are equally zero.
bool is_zero(const JsonValue& number) { return number.as_number().to_double() == 0; }

// Carries the reference count and the byte total of one identity through its nested objects and
// sequences. Walking a second identity with the same instance would add to the first one's totals.
class Normalizer {
 public:
  explicit Normalizer(const project::DesignLimits& limits) : limits_(limits) {}

  // Members are visited in the order of their raw keys and stored in that order, so trimming can
  // leave the result unsorted: " b" comes before "a", giving b, a. A reader that needs key order
  // has to sort again.
  DesignResult<JsonValue> object(const JsonValue::Object& source, std::uint64_t depth) {
    auto sorted = open_object(source, depth);
    if (!sorted) return platform::forward_error(sorted);

    JsonValue result = JsonValue::object();
    // Maps a trimmed key to its place in the result. The views point into the source's keys, which
    // outlive the walk.
    std::unordered_map<std::string_view, std::size_t> positions;
    for (const Member* member : sorted->members()) {
      const std::string_view key = core::trim_unicode_white_space(member->first);
      // A blank key drops the member before its value is looked at, so nothing inside that value
      // is counted, charged or refused.
      if (key.empty()) continue;
      // The value is handled, and charged, before its key. A dropped value therefore costs no key
      // bytes, and charge_normal has to keep to the same order to meet the same refusal first.
      auto value = member_value(member->second, depth);
      if (!value) return platform::forward_error(value);
      if (!*value) continue;
      auto key_copy = charged_copy(key, "normalized_identity_key");
      if (!key_copy) return platform::forward_error(key_copy);
      if (!platform::try_allocating([&] {
        const auto [it, added] = positions.emplace(key, result.as_object().size());
        // Two raw keys can trim to the same key. With " a" and "a", the first takes the place and
        // the second then replaces its value there; both have been charged by that time.
        if (added) {
          result.as_object().emplace_back(std::move(*key_copy), std::move(**value));
        } else {
          result.as_object()[it->second].second = std::move(**value);
        }
      })) {
        return std::unexpected(allocation_failed(kGraphIdentityPhase, "normalized_identity_members", source.size()));
      }
    }
    return result;
  }

  // Whether normalisation would give back the same members, but perhaps in another order: every
  // key trimmed, not empty and given once, and no member dropped or rewritten. Such an identity
  // reads as its own normal form wherever members are found by name or written in key order.
  bool normal_but_for_order(const JsonValue::Object& source, std::uint64_t depth) const {
    if (depth > limits_.json_recursion_depth || source.size() > SortedMembers::kInline) return false;
    auto sorted = SortedMembers::of(source, "normalized_identity_members");
    if (!sorted) return false;
    const Member* previous = nullptr;
    for (const Member* member : sorted->members()) {
      // The members are sorted, so the strict comparison fails just when two keys are equal.
      // Repeated keys would collapse into one member and are therefore not normal.
      if (!is_trimmed_text(member->first) || (previous != nullptr && !(previous->first < member->first))) return false;
      if (!normal_value(member->second, depth)) return false;
      previous = member;
    }
    return true;
  }

  // The checks and charges that building the normal form of an identity for which
  // normal_but_for_order holds makes, in the same order, without building it.
  DesignResult<void> charge_normal(const JsonValue::Object& source, std::uint64_t depth) {
    auto sorted = open_object(source, depth);
    if (!sorted) return platform::forward_error(sorted);
    for (const Member* member : sorted->members()) {
      const JsonValue& value = member->second;
      if (value.is_string()) {
        if (auto charged = charge(value.as_string().size()); !charged) return charged;
      } else if (value.is_object()) {
        // Adding one cannot wrap, since the probe has already turned down a nested object at the
        // greatest depth.
        if (auto charged = charge_normal(value.as_object(), depth + 1); !charged) return charged;
      } else if (value.is_array()) {
        if (auto seen = see(value.as_array().size()); !seen) return platform::forward_error(seen);
        for (const JsonValue& entry : value.as_array()) {
          // as_string() relies on the probe, which accepts a sequence only when its entries are
          // texts.
          if (auto charged = charge(entry.as_string().size()); !charged) return charged;
        }
      }
      if (auto charged = charge(member->first.size()); !charged) return charged;
    }
    return {};
  }

 private:
  // The checks every object of an identity meets first, then its members in key order.
  DesignResult<SortedMembers> open_object(const JsonValue::Object& source, std::uint64_t depth) {
    // The root has depth 0, so a limit of 0 still admits a flat object and refuses the first
    // nested one.
    if (depth > limits_.json_recursion_depth) {
      return std::unexpected(limit_exceeded(kGraphIdentityPhase, "json_recursion_depth", depth, limits_.json_recursion_depth));
    }
    // The count is taken before sorting, so an object with too many members is refused without the
    // work of ordering it. Members that are dropped later have been counted all the same.
    if (auto seen = see(source.size()); !seen) return platform::forward_error(seen);
    return SortedMembers::of(source, "normalized_identity_members");
  }

  // Comparing sizes is enough, because trimming only takes away from the ends.
  static bool is_trimmed_text(std::string_view text) {
    return !text.empty() && core::trim_unicode_white_space(text).size() == text.size();
  }

  bool normal_value(const JsonValue& value, std::uint64_t depth) const {
    if (value.is_null()) return false;
    if (value.is_bool() || value.is_number()) return true;
    if (value.is_string()) return is_trimmed_text(value.as_string());
    if (value.is_object()) {
      // An empty nested object is not normal because the building road drops it.
      return !value.as_object().empty() && depth < UINT64_MAX && normal_but_for_order(value.as_object(), depth + 1);
    }
    // An empty sequence passes, as the building road keeps it. A number or bool inside a sequence
    // does not, because it would be rewritten as text.
    return std::ranges::all_of(value.as_array(),
                               [](const JsonValue& entry) { return entry.is_string() && is_trimmed_text(entry.as_string()); });
  }

  DesignResult<void> charge(std::uint64_t length) { return identity_texts(limits_, string_bytes_).charge(length); }

  // The normalised value of a member, or nothing when the member is dropped.
  DesignResult<std::optional<JsonValue>> member_value(const JsonValue& value, std::uint64_t depth) {
    if (value.is_null()) return std::optional<JsonValue>{};
    if (value.is_bool() || value.is_number()) return std::optional<JsonValue>{value};
    if (value.is_string()) {
      const std::string_view text = core::trim_unicode_white_space(value.as_string());
      if (text.empty()) return std::optional<JsonValue>{};
      auto copy = charged_copy(text, "normalized_identity_value");
      if (!copy) return platform::forward_error(copy);
      return std::optional<JsonValue>{JsonValue::string(std::move(*copy))};
    }
    if (value.is_object()) {
      std::uint64_t inner = 0;
      if (core::add_wraps(depth, 1, &inner)) return std::unexpected(normalized_overflow());
      auto object_value = object(value.as_object(), inner);
      if (!object_value) return platform::forward_error(object_value);
      // Tested after normalisation, so {"a":{"b":null}} loses a altogether, while {"a":[null]}
      // keeps it as an empty sequence.
      if (object_value->as_object().empty()) return std::optional<JsonValue>{};
      return std::optional<JsonValue>{std::move(*object_value)};
    }
    auto sequence_value = sequence(value.as_array());
    if (!sequence_value) return platform::forward_error(sequence_value);
    return std::optional<JsonValue>{std::move(*sequence_value)};
  }

  // Turns the entries into a flat list of texts. [true, false, 0, 7, " x "] becomes ["True", "7",
  // "x"]: all five entries count as references, but only the 6 bytes that remain are charged.
  // There is no depth to check, since nested content is refused.
  DesignResult<JsonValue> sequence(const JsonValue::Array& source) {
    if (auto seen = see(source.size()); !seen) return platform::forward_error(seen);
    JsonValue::Array entries;
    // Room for the full source length is enough even if nothing is dropped, so push_back below
    // does not have to grow the array.
    if (auto room = reserve_items(entries, source.size(), kGraphIdentityPhase, "normalized_identity_sequence"); !room) {
      return platform::forward_error(room);
    }
    for (const JsonValue& entry : source) {
      std::string text;
      if (entry.is_null() || (entry.is_bool() && !entry.as_bool())) continue;
      if (entry.is_bool()) {
        text = "True";
      } else if (entry.is_number()) {
        if (is_zero(entry)) continue;
        text = core::json_number_text(entry.as_number()).view();
      } else if (entry.is_string()) {
        text = core::trim_unicode_white_space(entry.as_string());
        if (text.empty()) continue;
      } else {
        const bool empty = entry.is_array() ? entry.as_array().empty() : entry.as_object().empty();
        // An empty array or object is skipped like a blank text; one with content has no flat form
        // and refuses the whole identity.
        if (empty) continue;
        return std::unexpected(identity_contract("compiled schematic identity sequences require flat scalar entries"));
      }
      auto copy = charged_copy(text, "normalized_sequence_text");
      if (!copy) return platform::forward_error(copy);
      entries.push_back(JsonValue::string(std::move(*copy)));
    }
    return JsonValue::array(std::move(entries));
  }

  // Members and sequence entries seen, against total_cross_references.
  DesignResult<void> see(std::uint64_t count) {
    return add_to_total(cross_references_, count,
                        {.phase = kGraphIdentityPhase,
                         .resource = "total_cross_references",
                         .overflow_resource = kIdentityCount,
                         .limit = limits_.total_cross_references});
  }

  DesignResult<std::string> charged_copy(std::string_view text, std::string_view resource) {
    return identity_texts(limits_, string_bytes_).copy(text, resource);
  }

  // A copy, so the normaliser does not depend on the limits object it was made from staying alive
  // or unchanged.
  project::DesignLimits limits_;
  std::uint64_t cross_references_ = 0;
  std::uint64_t string_bytes_ = 0;
};

// Truthiness in the scripting sense: null, false, zero and empty texts, arrays or objects count as
// absent. Texts are not trimmed here, so "  " is present unless the identity was normalised first.
bool is_present(const JsonValue& value) {
  if (value.is_null()) return false;
  if (value.is_bool()) return value.as_bool();
  if (value.is_number()) return !is_zero(value);
  if (value.is_string()) return !value.as_string().empty();
  if (value.is_array()) return !value.as_array().empty();
  return !value.as_object().empty();
}

// An identity object of text members, in the order given, each text moved in (a braced list of
// members would copy every key and text once more).
DesignResult<JsonValue> identity_of_texts(std::initializer_list<std::pair<std::string_view, std::string&&>> members) {
  JsonValue::Object object;
  if (!platform::try_allocating([&] {
    object.reserve(members.size());
    for (const auto& [key, text] : members) object.emplace_back(std::string(key), JsonValue::string(std::move(text)));
  })) {
    return std::unexpected(allocation_failed(kGraphIdentityPhase, "pin_source_identity", members.size()));
  }
  return JsonValue::object(std::move(object));
}

// Adds a text's length to the pin identity's running total, both held to their ceilings.
DesignResult<void> charge_pin_text(std::uint64_t length, std::uint64_t& total, const project::DesignLimits& limits) {
  return identity_texts(limits, total).charge(length);
}

}  // namespace

namespace {

// The normaliser of one identity, once the limits are valid and the identity is an object.
DesignResult<Normalizer> normalizer_for(const JsonValue& source_identity, const project::DesignLimits& limits) {
  // Limits are checked before the identity, so with both at fault the refusal is about the limits.
  auto validated = project::validate_design_limits(limits);
  if (!validated) return platform::forward_error(validated);
  if (!source_identity.is_object()) {
    return std::unexpected(identity_contract("compiled schematic source identity must be an object"));
  }
  return Normalizer(*validated);
}

}  // namespace

DesignResult<JsonValue> normalize_graph_source_identity(const JsonValue& source_identity,
                                                        const project::DesignLimits& limits) {
  auto normalizer = normalizer_for(source_identity, limits);
  if (!normalizer) return platform::forward_error(normalizer);
  // The root starts at depth 0 and with both totals at zero.
  return normalizer->object(source_identity.as_object(), 0);
}

DesignResult<std::optional<JsonValue>> normalize_graph_source_identity_unless_normal(const JsonValue& source_identity,
                                                                                 const project::DesignLimits& limits) {
  auto normalizer = normalizer_for(source_identity, limits);
  if (!normalizer) return platform::forward_error(normalizer);
  // The probe leaves the totals untouched, so either road below starts from zero and nothing is
  // charged twice.
  if (normalizer->normal_but_for_order(source_identity.as_object(), 0)) {
    if (auto charged = normalizer->charge_normal(source_identity.as_object(), 0); !charged) {
      return platform::forward_error(charged);
    }
    // Nothing returned means that the source can be read as its own normal form. That holds for
    // finding members by name or writing them in key order, but the source may list them in
    // another order than the built form.
    return std::optional<JsonValue>();
  }
  auto normalized = normalizer->object(source_identity.as_object(), 0);
  if (!normalized) return platform::forward_error(normalized);
  return std::optional<JsonValue>(std::move(*normalized));
}

JsonValue select_present_identity_members(const JsonValue& source_identity,
                                          std::initializer_list<std::string_view> keys) {
  JsonValue selected = JsonValue::object();
  // The result follows the order of `keys`, not that of the source, and a key listed twice would
  // be added twice. If no key is present the result is an empty object, which the caller has to
  // deal with.
  for (const std::string_view key : keys) {
    if (identity_member_present(source_identity, key)) {
      // The pointer can be followed without a check because presence has just been established.
      selected.as_object().emplace_back(std::string(key), *source_identity.find(key));
    }
  }
  return selected;
}

bool identity_member_present(const JsonValue& source_identity, std::string_view key) {
  // A missing member and one holding an empty value give the same answer.
  const JsonValue* value = source_identity.find(key);
  return value != nullptr && is_present(*value);
}

// A pin with its own UID is identified by that alone. Otherwise it is the owning component's UID
// plus a sub-object text made from part, designator and name, so two pins of one component that
// share all three get the same identity.
DesignResult<JsonValue> build_pin_source_identity(std::string_view component_source_uid,
                                                  std::optional<std::int64_t> part_id, std::string_view pin_designator,
                                                  std::string_view pin_name,
                                                  std::optional<std::string_view> pin_source_uid,
                                                  const project::DesignLimits& limits) {
  // A UID of nothing but white space is treated like none at all and leads to the component road.
  const std::string_view pin_uid = pin_source_uid ? core::trim_unicode_white_space(*pin_source_uid) : std::string_view();
  if (!pin_uid.empty()) {
    auto validated = project::validate_design_limits(limits);
    if (!validated) return platform::forward_error(validated);
    std::uint64_t total = 0;
    if (auto charged = charge_pin_text(pin_uid.size(), total, limits); !charged) return platform::forward_error(charged);
    auto copy = try_copy_string(pin_uid, kGraphIdentityPhase, "pin_source_uid");
    if (!copy) return platform::forward_error(copy);
    return identity_of_texts({{kSourceUuidKey, std::move(*copy)}});
  }
  const std::string_view component_uid = core::trim_unicode_white_space(component_source_uid);
  // Checked before the limits, so a pin without any UID gets this refusal even when the limits are
  // invalid too.
  if (component_uid.empty()) {
    return std::unexpected(identity_contract("UID-less compiled schematic pin requires an owning component source UID"));
  }
  auto validated = project::validate_design_limits(limits);
  if (!validated) return platform::forward_error(validated);
  std::uint64_t total = 0;
  // The designator and name are charged and used as given, with their white space; only the
  // component UID is trimmed.
  for (const std::uint64_t length : {component_uid.size(), pin_designator.size(), pin_name.size()}) {
    if (auto charged = charge_pin_text(length, total, limits); !charged) return platform::forward_error(charged);
  }
  // An absent part, 0, 1 and negative numbers all give ordinal 1; part 3 gives 3. Pins of a
  // component without parts therefore share their form with those of its first part.
  const std::uint64_t ordinal = part_id && *part_id >= 2 ? static_cast<std::uint64_t>(*part_id) : 1;
  auto designator = try_copy_string(pin_designator, kGraphIdentityPhase, "pin_designator");
  if (!designator) return platform::forward_error(designator);
  auto name = try_copy_string(pin_name, kGraphIdentityPhase, "pin_name");
  if (!name) return platform::forward_error(name);
  const JsonValue pin = JsonValue::array({JsonValue::string("pin"), JsonValue::unsigned_integer(ordinal),
                                          JsonValue::string(std::move(*designator)), JsonValue::string(std::move(*name))});
  auto pin_text = render_canonical_json(pin, limits);
  if (!pin_text) return platform::forward_error(pin_text);
  // The rendered text is charged on top of its ingredients. For component C1, part 1, designator 1
  // and name VCC, that is 2 + 1 + 3 = 6 bytes and then 19 for ["pin",1,"1","VCC"], 25 in all.
  if (auto charged = charge_pin_text(pin_text->size(), total, limits); !charged) return platform::forward_error(charged);
  auto uid = try_copy_string(component_uid, kGraphIdentityPhase, "component_source_uid");
  if (!uid) return platform::forward_error(uid);
  return identity_of_texts({{kSourceUuidKey, std::move(*uid)}, {kSourceSubobjectKey, std::move(*pin_text)}});
}

// Gives the same texts as build_pin_source_identity without building a value. An empty optional is
// not a refusal but tells the caller to take the value road, which finds the exact error; the only
// error returned from here is a failure to reserve room. A caller passing limits_valid as true
// must have validated these same limits.
DesignResult<std::optional<PinIdentityTexts>> write_pin_identity_texts(
    std::string_view component_source_uid, std::optional<std::int64_t> part_id, std::string_view pin_designator,
    std::string_view pin_name, std::optional<std::string_view> pin_source_uid, const project::DesignLimits& limits,
    std::string& pin_text, bool limits_valid) {
  const std::optional<PinIdentityTexts> value_road;
  // Every check below runs on valid limits; the pin text's elements sit one below its root.
  if ((!limits_valid && !project::validate_design_limits(limits)) || limits.json_recursion_depth < 1) return value_road;
  // The total is local, so each call starts from zero, and only whether the lengths fit is kept.
  // The refusal itself is dropped, since the value road will report it.
  const auto charges_fit = [&](std::initializer_list<std::uint64_t> lengths) {
    std::uint64_t total = 0;
    for (const std::uint64_t length : lengths) {
      if (!charge_pin_text(length, total, limits)) return false;
    }
    return true;
  };
  const std::string_view pin_uid = pin_source_uid ? core::trim_unicode_white_space(*pin_source_uid) : std::string_view();
  if (!pin_uid.empty()) {
    if (!charges_fit({pin_uid.size()})) return value_road;
    // false says that there is no sub-object text; pin_text is left as the caller had it and must
    // not be read as part of this identity.
    return std::optional<PinIdentityTexts>(PinIdentityTexts{pin_uid, false});
  }
  const std::string_view component_uid = core::trim_unicode_white_space(component_source_uid);
  if (component_uid.empty()) return value_road;
  // Has to match the ordinal rule of the value road, or one pin would get two identities.
  const std::uint64_t ordinal = part_id && *part_id >= 2 ? static_cast<std::uint64_t>(*part_id) : 1;
  // The largest 64-bit ordinal has 20 digits, so the conversion cannot run out of room and its
  // error code need not be read.
  char digits[24];
  const std::string_view ordinal_text(digits, std::to_chars(digits, digits + sizeof digits, ordinal).ptr);
  // ["pin",<ordinal>,"<designator>","<name>"], as the rendering of the pin value writes it.
  constexpr std::string_view kPinWord = "pin";
  // The 5 stands for two brackets and three commas. For part 1, designator 1 and name VCC the sum
  // is 5 + 5 + 1 + 3 + 5 = 19, the quotes being part of the literal lengths.
  const std::uint64_t length = 5 + string_literal_length(kPinWord) + ordinal_text.size() +
                               string_literal_length(pin_designator) + string_literal_length(pin_name);
  // The length is known before anything is written, so a text that would not fit leaves pin_text
  // unchanged. The last test adds this length to the component UID, designator and name, in the
  // order in which the value road charges them.
  if (length > limits.generated_string_bytes || length > limits.total_generated_string_bytes ||
      length > limits.json_output_bytes ||
      !charges_fit({component_uid.size(), pin_designator.size(), pin_name.size(), length})) {
    return value_road;
  }
  // Cleared first, so a buffer reused from pin to pin keeps no text of the previous one.
  pin_text.clear();
  if (auto room = reserve_items(pin_text, length, kGraphIdentityPhase, "generated_string_bytes"); !room) {
    return platform::forward_error(room);
  }
  pin_text.push_back('[');
  append_string_literal(pin_text, kPinWord);
  pin_text.push_back(',');
  pin_text.append(ordinal_text);
  pin_text.push_back(',');
  append_string_literal(pin_text, pin_designator);
  pin_text.push_back(',');
  append_string_literal(pin_text, pin_name);
  pin_text.push_back(']');
  return std::optional<PinIdentityTexts>(PinIdentityTexts{component_uid, true});
}

}  // namespace norvex::design::internal::identity::source
