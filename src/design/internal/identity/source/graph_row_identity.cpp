#include "design/internal/project/design_limits.hpp"
#include "design/internal/identity/source/graph_row_identity.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <type_traits>
#include <vector>

#include "core/checked_arithmetic.hpp"
#include "platform/fallible_alloc.hpp"
#include "core/json_ascii_text.hpp"
#include "core/uuid.hpp"
#include "core/unicode_text.hpp"
#include "design/internal/budget.hpp"
#include "design/internal/identity/canonical_json.hpp"
#include "design/internal/identity/source/graph_source_identity.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::identity::source {

namespace {

using core::JsonValue;

DesignError graph_contract(std::string reason) { return DesignError{DesignError::Contract{kGraphNamespace, std::move(reason)}}; }

DesignError projection_allocation(std::string_view resource, std::uint64_t requested) {
  return allocation_failed(kGraphProjectionPhase, resource, requested);
}

// The row id of an identity: its text, written straight into the row's own bytes.
DesignResult<GraphRowId> row_id(DesignResult<core::Uuid> identity) {
  if (!identity) return platform::forward_error(identity);
  char text[core::kUuidTextBytes];
  core::write_uuid_hyphenated(*identity, false, text);
  return GraphRowId::of_plain_text(std::string_view(text, sizeof text));
}

template <class Entries, class Entry>
DesignResult<void> append(Entries& entries, Entry&& entry, std::string_view resource, std::uint64_t requested = 1) {
  if (!platform::try_allocating([&] {
    entries.push_back(std::forward<Entry>(entry));
  })) {
    return std::unexpected(projection_allocation(resource, requested));
  }
  return {};
}

// A source identity as the JSON object the normalisation reads: its members in key order.
DesignResult<JsonValue> identity_object(const GraphSourceIdentity& identity) {
  JsonValue::Object members;
  if (!platform::try_reserve(members, identity.size())) {
    return std::unexpected(projection_allocation("source_identity_allocator_key", identity.size()));
  }
  for (const auto& [name, value] : identity) {
    auto key = try_copy_string(name, kGraphProjectionPhase, "source_identity_allocator_key");
    if (!key) return platform::forward_error(key);
    JsonValue json;
    if (const auto* text = std::get_if<std::string>(&value)) {
      auto copy = try_copy_string(*text, kGraphProjectionPhase, "source_identity_allocator_value");
      if (!copy) return platform::forward_error(copy);
      json = JsonValue::string(std::move(*copy));
    } else if (const auto* integer = std::get_if<std::int64_t>(&value)) {
      json = JsonValue::integer(*integer);
    } else if (const auto* number = std::get_if<core::JsonNumber>(&value)) {
      json = JsonValue::number(*number);
    } else if (const auto* flag = std::get_if<bool>(&value)) {
      json = JsonValue::boolean(*flag);
    } else {
      auto list = try_clone_json_list(std::get<std::vector<JsonValue>>(value));
      if (!list) return platform::forward_error(list);
      json = JsonValue::array(std::move(*list));
    }
    members.emplace_back(std::move(*key), std::move(json));
  }
  return JsonValue::object(std::move(members));
}

// The governed members of a normalised source identity, by object type, in the order they are
// selected: at most two, and each present.
struct GovernedKeys {
  std::array<std::string_view, 2> keys{};
  std::size_t count = 0;
  void add(std::string_view key) { keys[count++] = key; }
};

template <class Present>
GovernedKeys governed_keys(Present&& present, std::string_view object_type) {
  GovernedKeys governed;
  const auto first_truthy = [&] {
    for (const std::string_view key :
         {kSourceUuidKey, kCompiledNetKey, kSourcePathKey, kArtifactElementKey, kSourceRecordKey}) {
      if (present(key)) {
        governed.add(key);
        break;
      }
    }
    return governed;
  };
  if (object_type == "sch.unit_occurrence") {
    if (!present(kSourcePathKey)) return first_truthy();
    governed.add(kSourcePathKey);
    return governed;
  }
  if (object_type == "sch.unit_definition" || object_type == "sch.page_definition") {
    for (const std::string_view key : {kSourcePathKey, kSourceUuidKey}) {
      if (present(key)) governed.add(key);
    }
    return governed;
  }
  if (object_type == "sch.terminal_occurrence") {
    if (!present(kSourceUuidKey)) return governed;
    governed.add(kSourceUuidKey);
    if (present(kSourceSubobjectKey)) governed.add(kSourceSubobjectKey);
    return governed;
  }
  if (object_type == "sch.local_net_occurrence") return governed;
  return first_truthy();
}

// The governed members taken out of a normalised identity the caller owns and no longer reads.
DesignResult<JsonValue> take_governed_members(JsonValue& normalised, const GovernedKeys& governed) {
  // Its keys are distinct, so when it has as many members as govern, it is the selection as it
  // stands: the canonical text puts members in order itself.
  if (normalised.as_object().size() == governed.count) return std::move(normalised);
  JsonValue selection = JsonValue::object();
  if (auto reserved = reserve_items(selection.as_object(), governed.count, kGraphIdentityPhase, "governed_identity");
      !reserved) {
    return platform::forward_error(reserved);
  }
  for (std::size_t k = 0; k < governed.count; ++k) {
    for (auto& member : normalised.as_object()) {
      if (member.first != governed.keys[k]) continue;
      selection.as_object().emplace_back(std::move(member.first), std::move(member.second));
      break;
    }
  }
  return selection;
}

// A pass over texts that the normalisation would keep as they are: whether its checks and
// charges, made in the same order, all pass. Nothing is reported; where one would not pass the
// caller takes the value's road, which reports it.
class NormalTextPass {
 public:
  explicit NormalTextPass(const project::DesignLimits& limits) : limits_(limits) {}

  // Members or entries seen, against total_cross_references.
  bool see(std::uint64_t count) {
    return !core::add_wraps(seen_, count, &seen_) && seen_ <= limits_.total_cross_references;
  }
  // A text kept: held to the ceiling on one text and on their total.
  bool charge(std::uint64_t length) {
    return length <= limits_.generated_string_bytes && !core::add_wraps(bytes_, length, &bytes_) &&
           bytes_ <= limits_.total_generated_string_bytes;
  }

  static bool is_normal_text(std::string_view text) {
    return !text.empty() && core::trim_unicode_white_space(text).size() == text.size();
  }

 private:
  const project::DesignLimits& limits_;
  std::uint64_t seen_ = 0;
  std::uint64_t bytes_ = 0;
};

// Whether the limits let an identity text with values at depth 3 be written straight: valid,
// as every road checks first, and deep enough for each of its values. The ids of a compile
// share their limits, so the limits found valid are kept and the next id only compares them.
bool limits_admit_written_text(GraphIdentityState& state) {
  return state.limits.json_recursion_depth >= 3 && limits_found_valid(state);
}

// Whether a text is its own normal form, and whether it is plain; a plain text's only white
// space is the space, so its two end bytes settle it.
struct LiteralCheck {
  bool normal;
  bool plain;
};
LiteralCheck check_literal(std::string_view text) {
  if (text.empty()) return {false, false};
  if (core::is_plain_json_ascii(text)) return {text.front() != ' ' && text.back() != ' ', true};
  return {NormalTextPass::is_normal_text(text), false};
}

// The room made for an identity text, every literal copied into it as it stands: for texts
// whose literals are all plain, whose length is then known before the first byte. A piece past
// the room is left out and leaves the room failed.
class PlainTextRoom {
 public:
  PlainTextRoom(char* begin, std::size_t room) : at_(begin), end_(begin + room) {}
  DesignResult<void> put(std::string_view text) {
    if (static_cast<std::size_t>(end_ - at_) < text.size()) {
      failed_ = true;
      return {};
    }
    std::memcpy(at_, text.data(), text.size());
    at_ += text.size();
    return {};
  }
  DesignResult<void> put_literal(std::string_view text) {
    put("\"");
    put(text);
    return put("\"");
  }
  bool filled() const { return !failed_ && at_ == end_; }

 private:
  char* at_;
  char* end_;
  bool failed_ = false;
};

// Writes the text `emit` makes into `out`, measured as `length` bytes as if no literal needed an
// escape. When none does, as nearly always, the text is written once into room of exactly that
// length; otherwise it is appended with its escapes, growing the room as it goes. False when
// the room cannot be had (the value's road then reports the failure of its own allocations).
template <class Emit>
bool write_identity_text(std::string& out, std::uint64_t length, bool plain, Emit&& emit) {
  out.clear();
  if (plain) {
    bool filled = false;
    const bool made = platform::try_allocating([&] {
      out.resize_and_overwrite(length, [&](char* begin, std::size_t room) {
        CanonicalTextWriter<PlainTextRoom, kGraphIdentityForm> text(PlainTextRoom(begin, room), kNoDepthLimit);
        emit(text);
        filled = text.sink().filled();
        return room;
      });
    });
    return made && filled;
  }
  if (!platform::try_reserve(out, length)) return false;
  return platform::try_allocating([&] {
    GraphIdentityText text(CanonicalText(std::move(out)), kNoDepthLimit);
    emit(text);
    out = std::move(text).take();
  });
}

std::uint64_t literal_room(std::string_view text) { return 2 + text.size(); }

// The canonical text of {"owner_refs":[...],"source_identity":{...}} for an identity of texts in
// their normal form, when the value's road would make it without a refusal before the registry
// (under limits that admit written texts).
bool write_governed_identity(const project::DesignLimits& limits, const GraphSourceIdentity& source_identity,
                             std::string_view object_type, std::span<const std::string_view> owner_refs,
                             std::string& out) {
  if (source_identity.empty() || source_identity.size() > SortedMembers::kInline) return false;
  NormalTextPass identity(limits);
  if (!identity.see(source_identity.size())) return false;
  bool plain = true;
  const std::string* previous = nullptr;
  for (const auto& [name, value] : source_identity) {
    const auto* text = std::get_if<std::string>(&value);
    if (text == nullptr) return false;
    const LiteralCheck value_check = check_literal(*text);
    const LiteralCheck name_check = name.held_fixed() ? LiteralCheck{true, true} : check_literal(name);
    if (!value_check.normal || !name_check.normal) return false;
    plain = plain && value_check.plain && name_check.plain;
    if (previous != nullptr && !(*previous < name.text())) return false;
    previous = &name.text();
    if (!identity.charge(text->size()) || !identity.charge(name.size())) return false;
  }
  const GovernedKeys governed =
      governed_keys([&](std::string_view key) { return source_identity.find(key) != nullptr; }, object_type);
  if (governed.count == 0) return false;
  const auto governs = [&](std::string_view key) {
    return std::ranges::find(governed.keys.begin(), governed.keys.begin() + governed.count, key) !=
           governed.keys.begin() + governed.count;
  };
  if (owner_refs.size() > limits.total_cross_references) return false;
  NormalTextPass refs(limits);
  std::uint64_t length = std::string_view(R"({"owner_refs":[],"source_identity":{}})").size();
  std::size_t kept = 0;
  // The references kept, trimmed once for both passes where there are few, as a row has.
  std::array<std::string_view, 4> kept_refs{};
  for (const std::string_view ref : owner_refs) {
    const std::string_view trimmed = core::trim_unicode_white_space(ref);
    if (trimmed.empty()) continue;
    if (!refs.charge(trimmed.size())) return false;
    plain = plain && core::is_plain_json_ascii(trimmed);
    if (kept < kept_refs.size()) kept_refs[kept] = trimmed;
    length += literal_room(trimmed) + (kept++ > 0 ? 1 : 0);
  }
  std::size_t written = 0;
  for (const auto& [name, value] : source_identity) {
    if (!governs(name)) continue;
    length += literal_room(name) + 1 + literal_room(std::get<std::string>(value)) + (written++ > 0 ? 1 : 0);
  }
  return write_identity_text(out, length, plain, [&](auto& text) {
    text.raw(R"({"owner_refs":[)");
    if (kept <= kept_refs.size()) {
      for (std::size_t r = 0; r < kept; ++r) {
        if (r > 0) text.raw(",");
        text.string(kept_refs[r]);
      }
    } else {
      std::size_t refs_written = 0;
      for (const std::string_view ref : owner_refs) {
        const std::string_view trimmed = core::trim_unicode_white_space(ref);
        if (trimmed.empty()) continue;
        if (refs_written++ > 0) text.raw(",");
        text.string(trimmed);
      }
    }
    text.raw(R"(],"source_identity":{)");
    std::size_t members_written = 0;
    for (const auto& [name, value] : source_identity) {
      if (!governs(name)) continue;
      if (members_written++ > 0) text.raw(",");
      text.string(name);
      text.raw(":");
      text.string(std::get<std::string>(value));
    }
    text.raw("}}");
  });
}

// Whether topology key `a` stands before `b` in byte order. Keys are never empty and nearly
// always differ in their first byte, which settles it without comparing the rest.
bool key_precedes(std::string_view a, std::string_view b) {
  const auto first_a = static_cast<unsigned char>(a.front());
  const auto first_b = static_cast<unsigned char>(b.front());
  if (first_a != first_b) return first_a < first_b;
  return a < b;
}

// The canonical text of a topology of text members, when it is its own normal form and the
// normalisation would charge it without a refusal (under limits that admit written texts); the
// depth of its deepest value, or 0 when it cannot be written so.
std::uint64_t write_topology(const project::DesignLimits& limits, std::span<const TopologyMember> members,
                             std::string& out) {
  if (members.empty() || members.size() > SortedMembers::kInline) return 0;
  NormalTextPass pass(limits);
  if (!pass.see(members.size())) return 0;
  std::uint64_t length = 2 + members.size() - 1;
  std::uint64_t depth = 2;
  bool plain = true;
  const TopologyMember* previous = nullptr;
  const auto admit = [&](std::string_view text) {
    const LiteralCheck check = check_literal(text);
    plain = plain && check.plain;
    return check.normal;
  };
  for (const TopologyMember& member : members) {
    const std::string_view key = member.key.view();
    // The key is plain and its own normal form, as its type makes sure.
    if (previous != nullptr && !key_precedes(previous->key.view(), key)) return 0;
    previous = &member;
    length += literal_room(key) + 1;
    if (member.is_list) {
      if (!pass.see(member.list.size())) return 0;
      length += 2 + (member.list.empty() ? 0 : member.list.size() - 1);
      if (!member.list.empty()) depth = 3;
      for (const std::string_view entry : member.list) {
        if (!admit(entry) || !pass.charge(entry.size())) return 0;
        length += literal_room(entry);
      }
    } else {
      if (!admit(member.text) || !pass.charge(member.text.size())) return 0;
      length += literal_room(member.text);
    }
    if (!pass.charge(key.size())) return 0;
  }
  const bool written = write_identity_text(out, length, plain, [&](auto& text) {
    text.raw("{");
    for (std::size_t m = 0; m < members.size(); ++m) {
      if (m > 0) text.raw(",");
      text.string(members[m].key.view());
      text.raw(":");
      if (!members[m].is_list) {
        text.string(members[m].text);
        continue;
      }
      text.raw("[");
      for (std::size_t e = 0; e < members[m].list.size(); ++e) {
        if (e > 0) text.raw(",");
        text.string(members[m].list[e]);
      }
      text.raw("]");
    }
    text.raw("}");
  });
  return written ? depth : 0;
}

// The object of a topology's members, for the value's road.
DesignResult<JsonValue> topology_value(std::span<const TopologyMember> members) {
  JsonValue::Object object;
  if (!platform::try_allocating([&] {
    object.reserve(members.size());
    for (const TopologyMember& member : members) {
      if (!member.is_list) {
        object.emplace_back(std::string(member.key.view()), JsonValue::string(std::string(member.text)));
        continue;
      }
      JsonValue::Array entries;
      entries.reserve(member.list.size());
      for (const std::string_view entry : member.list) entries.push_back(JsonValue::string(std::string(entry)));
      object.emplace_back(std::string(member.key.view()), JsonValue::array(std::move(entries)));
    }
  })) {
    return std::unexpected(projection_allocation("graph_row_topology", members.size()));
  }
  return JsonValue::object(std::move(object));
}

DesignResult<JsonValue> normalized_owner_refs(std::span<const std::string_view> owner_refs,
                                              const project::DesignLimits& valid) {
  if (owner_refs.size() > valid.total_cross_references) {
    return std::unexpected(
        limit_exceeded(kGraphIdentityPhase, "total_cross_references", owner_refs.size(), valid.total_cross_references));
  }
  JsonValue::Array refs;
  if (!owner_refs.empty() && !platform::try_reserve(refs, std::max<std::size_t>(owner_refs.size(), 4))) {
    return std::unexpected(allocation_failed(kGraphIdentityPhase, "normalized_owner_refs", owner_refs.size()));
  }
  std::uint64_t total = 0;
  for (const std::string_view ref : owner_refs) {
    const std::string_view trimmed = core::trim_unicode_white_space(ref);
    if (trimmed.empty()) continue;
    auto copy = GeneratedTexts{total, valid.generated_string_bytes, valid.total_generated_string_bytes,
                               {kGraphIdentityPhase, "normalized_identity"}}
                    .copy(trimmed, "normalized_owner_ref");
    if (!copy) return platform::forward_error(copy);
    refs.push_back(JsonValue::string(std::move(*copy)));  // room was reserved for every reference
  }
  return JsonValue::array(std::move(refs));
}

}  // namespace

GraphIdentityState::GraphIdentityState(const project::DesignLimits& design_limits, StableIdentityRegistry registry,
                                       std::uint64_t string_total)
    : limits(design_limits),
      identity_allocator(std::move(registry)),
      string_budget{CountRule{kGraphProjectionPhase, "total_generated_string_bytes", "total_generated_string_bytes",
                              design_limits.total_generated_string_bytes},
                    string_total} {}

bool limits_found_valid(GraphIdentityState& state) {
  // The limits are plain counts with no room between them, so equal limits are equal bytes: one
  // comparison of the whole, where member by member takes a test and a branch for each.
  static_assert(std::has_unique_object_representations_v<project::DesignLimits>);
  if (state.written_text_limits &&
      std::memcmp(&*state.written_text_limits, &state.limits, sizeof(project::DesignLimits)) == 0) {
    return true;
  }
  if (!project::validate_design_limits(state.limits)) return false;
  state.written_text_limits = state.limits;
  return true;
}

DesignResult<GraphSourceIdentity> source_identity_from_pairs(
    std::span<const std::pair<std::string_view, std::string_view>> pairs) {
  GraphSourceIdentity identity;
  if (auto made = assign_source_identity_from_pairs(identity, pairs); !made) return platform::forward_error(made);
  return identity;
}

DesignResult<void> assign_source_identity_from_pairs(GraphSourceIdentity& out,
                                                     std::span<const std::pair<std::string_view, std::string_view>> pairs) {
  // The compiler's own names are held without a copy; any other is copied.
  const auto entry = [](std::string_view name, std::string_view value) -> DesignResult<GraphSourceIdentity::Entry> {
    json_output::GraphText key;
    if (auto fixed = json_output::GraphText::of_fixed(name)) {
      key = std::move(*fixed);
    } else {
      auto copy = try_copy_string(name, kGraphProjectionPhase, "source_identity_key");
      if (!copy) return platform::forward_error(copy);
      if (!platform::try_allocating([&] { key = json_output::GraphText(std::move(*copy)); })) {
        return std::unexpected(allocation_failed(kGraphProjectionPhase, "source_identity_key", name.size()));
      }
    }
    auto text = try_copy_string(value, kGraphProjectionPhase, "source_identity_value");
    if (!text) return platform::forward_error(text);
    return GraphSourceIdentity::Entry(std::move(key), GraphSourceIdentityValue(std::move(*text)));
  };
  const auto present = std::ranges::count_if(pairs, [](const auto& pair) { return !pair.second.empty(); });
  if (present == 1) {
    const auto& [name, value] = *std::ranges::find_if(pairs, [](const auto& pair) { return !pair.second.empty(); });
    if (auto fixed = json_output::GraphText::of_fixed(name)) {
      // As most rows have: one member under one of the compiler's names, whose text is the one copy.
      if (!platform::try_allocating([&] { out.assign_one_text(std::move(*fixed), std::string(value)); })) {
        return std::unexpected(allocation_failed(kGraphProjectionPhase, "source_identity_value", value.size()));
      }
      return {};
    }
    auto one = entry(name, value);
    if (!one) return platform::forward_error(one);
    out = GraphSourceIdentity::of_one(std::move(one->first), std::move(one->second));
    return {};
  }
  std::vector<GraphSourceIdentity::Entry> entries;
  if (!platform::try_reserve(entries, pairs.size())) {
    return std::unexpected(projection_allocation("source_identity_key", pairs.size()));
  }
  for (const auto& [name, value] : pairs) {
    if (value.empty()) continue;
    auto next = entry(name, value);
    if (!next) return platform::forward_error(next);
    entries.push_back(std::move(*next));
  }
  out = GraphSourceIdentity::from_entries(std::move(entries));
  return {};
}

DesignResult<GraphRowId> allocate_governed_graph_row_id(GraphIdentityState& state, StableIdentityKind kind,
                                                         std::string_view object_type,
                                                         const GraphSourceIdentity& source_identity,
                                                         std::span<const std::string_view> owner_refs) {
  if (!limits_admit_written_text(state) ||
      !write_governed_identity(state.limits, source_identity, object_type, owner_refs, state.written_identity)) {
    return allocate_governed_graph_row_id_through_value(state, kind, object_type, source_identity, owner_refs);
  }
  return row_id(
      state.identity_allocator.allocate_written(kind, object_type, state.written_identity, 3, state.string_budget));
}

DesignResult<GraphRowId> allocate_governed_graph_row_id_through_value(GraphIdentityState& state,
                                                                       StableIdentityKind kind,
                                                                       std::string_view object_type,
                                                                       const GraphSourceIdentity& source_identity,
                                                                       std::span<const std::string_view> owner_refs) {
  auto object = identity_object(source_identity);
  if (!object) return platform::forward_error(object);
  auto normal_copy = normalize_graph_source_identity_unless_normal(*object, state.limits);
  if (!normal_copy) return platform::forward_error(normal_copy);
  JsonValue& normalised = *normal_copy ? **normal_copy : *object;
  if (!normalised.is_object()) return std::unexpected(graph_contract("compiled schematic source identity must be an object"));
  const GovernedKeys keys =
      governed_keys([&](std::string_view key) { return identity_member_present(normalised, key); }, object_type);
  if (keys.count == 0) {
    return std::unexpected(
        graph_contract(std::string(object_type) + " requires governed source identity for stable allocation"));
  }
  auto valid = project::validate_design_limits(state.limits);
  if (!valid) return platform::forward_error(valid);
  auto refs = normalized_owner_refs(owner_refs, *valid);
  if (!refs) return platform::forward_error(refs);
  JsonValue governed = JsonValue::object();
  if (auto reserved = reserve_items(governed.as_object(), 2, kGraphIdentityPhase, "governed_identity"); !reserved) {
    return platform::forward_error(reserved);
  }
  auto selection = take_governed_members(normalised, keys);
  if (!selection) return platform::forward_error(selection);
  governed.as_object().emplace_back("source_identity", std::move(*selection));
  governed.as_object().emplace_back("owner_refs", std::move(*refs));
  return row_id(allocate_stable_identity(state.identity_allocator, kind, object_type, governed, state.string_budget));
}

DesignResult<GraphRowId> derive_graph_row_id(GraphIdentityState& state, StableIdentityKind kind,
                                              std::string_view object_type, const core::JsonValue& topology) {
  auto normal_copy = normalize_graph_source_identity_unless_normal(topology, state.limits);
  if (!normal_copy) return platform::forward_error(normal_copy);
  const JsonValue& normalised = *normal_copy ? **normal_copy : topology;
  if (!normalised.is_object() || normalised.as_object().empty()) {
    return std::unexpected(graph_contract(std::string(object_type) + " derived identity must not be empty"));
  }
  return row_id(allocate_stable_identity(state.identity_allocator, kind, object_type, normalised, state.string_budget));
}

DesignResult<GraphRowId> derive_graph_row_id_from_members(GraphIdentityState& state, StableIdentityKind kind,
                                                           std::string_view object_type,
                                                           std::span<const TopologyMember> members) {
  const std::uint64_t depth =
      limits_admit_written_text(state) ? write_topology(state.limits, members, state.written_identity) : 0;
  if (depth > 0) {
    return row_id(state.identity_allocator.allocate_written(kind, object_type, state.written_identity, depth,
                                                            state.string_budget));
  }
  auto topology = topology_value(members);
  if (!topology) return platform::forward_error(topology);
  return derive_graph_row_id(state, kind, object_type, *topology);
}

DesignResult<JsonValue> try_clone_json_value(const JsonValue& value) {
  if (value.is_string()) {
    auto copy = try_copy_string(value.as_string(), kGraphProjectionPhase, "source_identity_json_string");
    if (!copy) return platform::forward_error(copy);
    return JsonValue::string(std::move(*copy));
  }
  if (value.is_array()) {
    auto list = try_clone_json_list(value.as_array());
    if (!list) return platform::forward_error(list);
    return JsonValue::array(std::move(*list));
  }
  if (value.is_object()) {
    JsonValue copy = JsonValue::object();
    for (const auto& [name, member] : value.as_object()) {
      auto key = try_copy_string(name, kGraphProjectionPhase, "source_identity_json_key");
      if (!key) return platform::forward_error(key);
      auto inner = try_clone_json_value(member);
      if (!inner) return platform::forward_error(inner);
      if (!platform::try_allocating([&] {
        copy.set_member(*key, std::move(*inner));
      })) {
        return std::unexpected(projection_allocation("source_identity_json_key", key->size()));
      }
    }
    return copy;
  }
  return value;
}

DesignResult<JsonValue::Array> try_clone_json_list(const JsonValue::Array& values) {
  JsonValue::Array copy;
  if (!values.empty() && !platform::try_reserve(copy, std::max<std::size_t>(values.size(), 4))) {
    return std::unexpected(projection_allocation("source_identity_json_array", values.size()));
  }
  for (const JsonValue& value : values) {
    auto element = try_clone_json_value(value);
    if (!element) return platform::forward_error(element);
    if (auto added = append(copy, std::move(*element), "source_identity_json_array", values.size()); !added) {
      return platform::forward_error(added);
    }
  }
  return copy;
}

}  // namespace norvex::design::internal::identity::source
