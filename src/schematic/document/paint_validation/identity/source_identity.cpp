/*
 * Writes a source locator as canonical JSON text, hashes that text into the source key, and proves
 * that the sources in a document agree with their keys. Checking has two stages that share one
 * state. The first runs for a command's source, checks it alone and records a pointer to it with
 * its command index; the second runs once over everything recorded and compares digests, repeated
 * keys, owner chains and the document's box. The sources must stay alive and unchanged between the
 * two stages. Any change to the canonical text changes the keys, so its member order and spelling
 * are part of the format.
 */
#include "schematic/document/paint_validation/identity/source_identity.hpp"

#include <unordered_map>

#include "core/json.hpp"
#include "core/json_number.hpp"
#include "core/sha256.hpp"
#include "schematic/document/paint_validation/styles/style_validation.hpp"
#include "platform/forward_error.hpp"

namespace norvex::schematic::paint_validation {

namespace {

using namespace paint_ir;

// Relies on `out` already holding the opening brace: at size 1 no comma is written, and from the
// second member on one is. Names must be added in their final order, since nothing sorts them
// later.
void member(std::string& out, std::string_view name) {
  if (out.size() > 1) out += ',';
  core::append_json_string(out, name);
  out += ':';
}
void text_member(std::string& out, std::string_view name, std::string_view value) {
  member(out, name);
  core::append_json_string(out, value);
}
// An absent value is written as null rather than left out, so it hashes differently from an empty
// string and the set of members stays fixed for each form.
void optional_member(std::string& out, std::string_view name, const std::optional<std::string>& value) {
  member(out, name);
  if (value) {
    core::append_json_string(out, *value);
  } else {
    out += "null";
  }
}
void integer_member(std::string& out, std::string_view name, std::int64_t value) {
  member(out, name);
  out += core::json_integer_text(value).view();
}

// The paths given here are mostly relative to the command, such as /source/part_id, and no command
// index is set.
std::unexpected<PaintValidationError> document_failure(std::string path, std::string_view reason) {
  return invariant(std::move(path), reason, PaintValidationClass::Document);
}

// Both ends are allowed: zero passes, and so does kMaxSafeInteger itself.
bool is_natural(std::int64_t v) { return v >= 0 && v <= kMaxSafeInteger; }

// Accepts "grid_2" but not "2grid", "_grid", "Grid" or an empty text. The ranges are spelled out
// so that the result does not depend on the locale.
bool is_synthetic_namespace(std::string_view text) {
  if (text.empty() || !(text[0] >= 'a' && text[0] <= 'z')) return false;
  for (const char c : text) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  }
  return true;
}

// No owner is fine. This looks at the shape of the key alone; whether it names a source in the
// document can be told only once all sources are collected, in check_owner_chains.
PaintValidationResult<> check_owner_source_key(const std::optional<std::string>& key) {
  if (!key || has_source_key_syntax(*key)) return {};
  return document_failure("/source/locator/owner_source_key", "invalid owner key syntax");
}

// The base key is checked for shape and is not looked up in the document. Two absent UIDs count as
// equal; an absent one and a present one do not.
PaintValidationResult<> check_lineage_link(const std::string& base_key, const std::optional<std::string>& locator_uid,
                                           const std::optional<std::string>& source_uid) {
  if (has_source_key_syntax(base_key) && locator_uid == source_uid) return {};
  return document_failure("/source/locator", "invalid nonresolving lineage key or UID");
}

PaintValidationResult<> uid_must_be_null(const PaintSource& source) {
  if (!source.unique_id) return {};
  return document_failure("/source/unique_id", "generated/ordinal UID must be null");
}

// Gives null for a form that has no owner member, and a pointer to an empty optional for one that
// has the member but names no owner. The owner walk ends on both. The pointer leads into the
// locator and lives as long as it does.
const std::optional<std::string>* owner_of(const PaintSourceLocator& locator) {
  if (const auto* uid = std::get_if<PersistedUidLocator>(&locator)) return &uid->owner_source_key;
  if (const auto* ordinal = std::get_if<SourceOrdinalLocator>(&locator)) return &ordinal->owner_source_key;
  return nullptr;
}

}  // namespace

namespace {

// The position of a locator's form in the locator variant, which names its kind.
template <class L, std::size_t I = 0>
constexpr std::size_t locator_index() {
  // A type that is not in the variant runs past its last alternative and fails to compile. The
  // index picks the entry in kLocatorKindNames, so the variant and that table must keep the same
  // order; otherwise the kind text, and with it the keys, would change.
  if constexpr (std::is_same_v<std::variant_alternative_t<I, PaintSourceLocator>, L>) {
    return I;
  } else {
    return locator_index<L, I + 1>();
  }
}

// The canonical text of a locator of one form, or nothing when its record kind has no name.
template <class L>
std::string canonical_text(const L& l) {
  // Members in byte order of their names, which are all ASCII. Room for the usual text is made
  // at once: a locator that names its owner holds that owner's key.
  std::string out;
  out.reserve(256);
  out += '{';
  const std::string_view kind = kLocatorKindNames[locator_index<L>()];
  const std::string_view record_kind = record_kind_wire_name(l.record_kind);
  // Empty text can stand for failure because every real result starts with a brace.
  if (record_kind.empty()) return std::string();
  if constexpr (std::is_same_v<L, PersistedUidLocator>) {
    text_member(out, "kind", kind);
    optional_member(out, "owner_source_key", l.owner_source_key);
    text_member(out, "record_kind", record_kind);
    text_member(out, "unique_id", l.unique_id);
  } else if constexpr (std::is_same_v<L, SourceOrdinalLocator>) {
    text_member(out, "kind", kind);
    optional_member(out, "owner_source_key", l.owner_source_key);
    text_member(out, "record_kind", record_kind);
    integer_member(out, "source_ordinal", l.source_ordinal);
  } else if constexpr (std::is_same_v<L, TemplateOrdinalLocator>) {
    // The order is set by hand in each branch. Here "ordinal" follows "kind" directly, while the
    // synthetic form has "namespace" between them; a new member has to go in its own byte place.
    text_member(out, "kind", kind);
    integer_member(out, "ordinal", l.ordinal);
    text_member(out, "record_kind", record_kind);
    text_member(out, "template_kind", l.template_kind);
  } else if constexpr (std::is_same_v<L, SyntheticLocator>) {
    text_member(out, "kind", kind);
    text_member(out, "namespace", l.name_space);
    integer_member(out, "ordinal", l.ordinal);
    text_member(out, "record_kind", record_kind);
  } else if constexpr (std::is_same_v<L, PlacementLocator>) {
    text_member(out, "base_source_key", l.base_source_key);
    text_member(out, "instance_id", l.instance_id);
    text_member(out, "kind", kind);
    text_member(out, "record_kind", record_kind);
    optional_member(out, "unique_id", l.unique_id);
  } else {
    // This branch has no type test, so a form without a branch of its own would land here and
    // compile if it had these members.
    text_member(out, "base_source_key", l.base_source_key);
    text_member(out, "kind", kind);
    text_member(out, "record_kind", record_kind);
    optional_member(out, "unique_id", l.unique_id);
  }
  out += '}';
  return out;
}

// Turns the empty-text signal into an error, so that no caller hashes an empty string as if it
// were a locator.
template <class L>
PaintValidationResult<std::string> checked_canonical_text(const L& locator) {
  std::string out = canonical_text(locator);
  if (out.empty()) return document_failure("/source/locator", "invalid locator value");
  return out;
}

template <class L>
PaintValidationResult<std::string> source_key_of(const L& locator) {
  auto text = checked_canonical_text(locator);
  if (!text) return platform::forward_error(text);
  // The key written once at its length, its prefix and digits in place.
  constexpr std::string_view kPrefix = "source:sha256:";
  std::string key;
  // 14 characters of prefix and 64 hex digits make 78, the length has_source_key_syntax asks for.
  key.reserve(kPrefix.size() + 64);
  key.append(kPrefix);
  core::append_digest_hex(key, core::sha256_digest(*text));
  return key;
}

}  // namespace

PaintValidationResult<std::string> canonical_source_locator(const PaintSourceLocator& locator) {
  return std::visit([](const auto& l) { return checked_canonical_text(l); }, locator);
}
// For callers that hold one form and need not wrap it in the variant; the text is the same either
// way.
PaintValidationResult<std::string> canonical_source_locator(const PersistedUidLocator& locator) {
  return checked_canonical_text(locator);
}
PaintValidationResult<std::string> canonical_source_locator(const SourceOrdinalLocator& locator) {
  return checked_canonical_text(locator);
}

PaintValidationResult<std::string> locator_source_key(const PaintSourceLocator& locator) {
  return std::visit([](const auto& l) { return source_key_of(l); }, locator);
}
PaintValidationResult<std::string> locator_source_key(const PersistedUidLocator& locator) {
  return source_key_of(locator);
}
PaintValidationResult<std::string> locator_source_key(const SourceOrdinalLocator& locator) {
  return source_key_of(locator);
}

// Tests the shape alone, not whether the digest matches any locator. The length test leaves
// exactly 64 characters after the prefix. Uppercase digits are refused, so a digest has one
// spelling and keys can be compared as plain text.
bool has_source_key_syntax(std::string_view key) {
  constexpr std::string_view kPrefix = "source:sha256:";
  if (key.size() != 78 || !key.starts_with(kPrefix)) return false;
  for (const char c : key.substr(kPrefix.size())) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// Checks one source without looking at the others and, if it passes, records it for
// validate_paint_sources. The first broken rule is returned, so the order of the checks decides
// which error a source with several faults reports.
PaintValidationResult<> validate_command_source(SourceValidationState& state, const PaintSource& source,
                                                std::uint64_t command_index, std::uint64_t occurrences,
                                                PaintValidationBudget& budget) {
  if (!has_source_key_syntax(source.source_key)) {
    return document_failure("/source/source_key", "invalid source digest syntax");
  }
  constexpr std::string_view kNat = "integer is outside the safe Nat range";
  if (source.part_id && !is_natural(*source.part_id)) return document_failure("/source/part_id", kNat);
  if (source.display_mode && !is_natural(*source.display_mode)) return document_failure("/source/display_mode", kNat);
  // A missing UID may be valid, depending on the locator's form, but an empty one is refused for
  // every form.
  if (source.unique_id && source.unique_id->empty()) return document_failure("/source/unique_id", "empty source unique ID");

  const auto by_kind = std::visit(
      [&](const auto& l) -> PaintValidationResult<> {
        using L = std::decay_t<decltype(l)>;
        if constexpr (std::is_same_v<L, PersistedUidLocator>) {
          // The null test has to come first, because the last comparison reads through the
          // optional.
          if (!source.unique_id || l.unique_id.empty() || l.unique_id != *source.unique_id) {
            return document_failure("/source/locator", "persisted UID differs from link");
          }
          return check_owner_source_key(l.owner_source_key);
        } else if constexpr (std::is_same_v<L, SourceOrdinalLocator>) {
          // The ordinal's range is tested before the owner and the UID, so a negative ordinal is
          // reported even when the owner key is malformed too.
          if (!is_natural(l.source_ordinal)) return document_failure("/source/locator/source_ordinal", kNat);
          if (auto r = check_owner_source_key(l.owner_source_key); !r) return r;
          return uid_must_be_null(source);
        } else if constexpr (std::is_same_v<L, TemplateOrdinalLocator>) {
          if (!is_natural(l.ordinal)) return document_failure("/source/locator/ordinal", kNat);
          if (l.template_kind.empty()) return document_failure("/source/locator/template_kind", "empty template kind");
          return uid_must_be_null(source);
        } else if constexpr (std::is_same_v<L, SyntheticLocator>) {
          if (!is_natural(l.ordinal)) return document_failure("/source/locator/ordinal", kNat);
          if (!is_synthetic_namespace(l.name_space)) {
            return document_failure("/source/locator/namespace", "invalid synthetic namespace");
          }
          return uid_must_be_null(source);
        } else if constexpr (std::is_same_v<L, PlacementLocator>) {
          // A placement may have a UID or lack one, as long as the locator and the source agree.
          if (auto r = check_lineage_link(l.base_source_key, l.unique_id, source.unique_id); !r) return r;
          if (l.instance_id.empty()) return document_failure("/source/locator/instance_id", "empty placement instance");
          return {};
        } else {
          return check_lineage_link(l.base_source_key, l.unique_id, source.unique_id);
        }
      },
      source.locator);
  if (!by_kind) return by_kind;
  const PaintRecordKind locator_kind = std::visit([](const auto& l) { return l.record_kind; }, source.locator);
  // The locator's record kind is part of the hashed text and the source's own is not. This
  // comparison is what ties the second to the key.
  if (locator_kind != source.record_kind) return document_failure("/source/record_kind", "locator kind differs from link");
  state.keys.insert(source.source_key);
  // Distinct keys and occurrences share one limit: a key used again adds nothing to the first
  // count, and a sum equal to the limit still passes. The key is inserted before this test, so a
  // failure here or in the extensions leaves it in the state with no collected entry.
  if (state.keys.size() + occurrences > kIdentityLimit) return limit_failure("identity_limit");
  if (auto r = validate_paint_extensions(source.extensions, "/source/extensions", budget); !r) {
    return platform::forward_error(r);
  }
  // Each use is recorded, repeated keys included, so that later uses can be compared with the
  // first. The address is kept, not a copy.
  state.collected.emplace_back(&source, command_index);
  return {};
}

// Follows each source from owner to owner until one names no owner. Reaching a key twice in one
// walk is a cycle, and a key no source carries is unresolved. For a child owned by z, the first
// walk proves both keys, and the later walk from z stops at once.
PaintValidationResult<> check_owner_chains(
    const std::vector<std::pair<const paint_ir::PaintSource*, std::uint64_t>>& collected) {
  // The first source with a key speaks for all its repeats, which is sound once repeats are known
  // to have equal locators. The views borrow the key strings of the sources.
  std::unordered_map<std::string_view, const PaintSource*> first_by_key;
  for (const auto& [source, index] : collected) first_by_key.try_emplace(source->source_key, source);
  // Each key is walked once: proven keys end later walks.
  std::unordered_set<std::string_view> proven;
  std::vector<std::string_view> chain;
  std::unordered_set<std::string_view> visited;
  for (const auto& [source, index] : collected) {
    chain.clear();
    visited.clear();
    std::optional<std::string_view> current = source->source_key;
    while (current && !proven.contains(*current)) {
      // Reports the command where the walk began, even when the bad link lies further along the
      // chain.
      const auto fail_at = [&](std::string_view reason) {
        auto failure = invariant(command_path(index, "/source/locator/owner_source_key"), reason,
                                 PaintValidationClass::Document);
        failure.error().command_index = index;
        return failure;
      };
      // A source that names itself as owner is caught here on the second step.
      if (!visited.insert(*current).second) return fail_at("source owner cycle");
      chain.push_back(*current);
      const auto found = first_by_key.find(*current);
      if (found == first_by_key.end()) return fail_at("owner key does not resolve");
      const std::optional<std::string>* owner = owner_of(found->second->locator);
      current = owner != nullptr && *owner ? std::optional<std::string_view>(**owner) : std::nullopt;
    }
    // Keys count as proven only after the whole walk has ended well; marking them earlier would
    // let a cycle end its own walk and pass.
    proven.insert(chain.begin(), chain.end());
  }
  return {};
}

// Needs every source recorded by validate_command_source. The order matters: digests and repeats
// are settled before owners are walked, and the document's box is compared last.
PaintValidationResult<> validate_paint_sources(const SourceValidationState& state, bool stacks_closed,
                                               std::uint64_t occurrences,
                                               const std::optional<NumberList>& geometry_bounds_mil,
                                               const AnalyticBounds& document_bounds) {
  if (!stacks_closed) return invariant("/commands", "paint stacks are unbalanced", PaintValidationClass::Structure);
  const auto at_command = [](std::uint64_t index, std::string_view relative, std::string_view reason) {
    auto failure = invariant(command_path(index, relative), reason, PaintValidationClass::Document);
    failure.error().command_index = index;
    return failure;
  };
  std::unordered_map<std::string_view, const PaintSource*> first_by_key;
  for (const auto& [source, index] : state.collected) {
    const auto found = first_by_key.find(source->source_key);
    if (found != first_by_key.end()) {
      // Repeats of a key must agree on locator, record kind and UID. Other members, such as
      // part_id and display_mode, may differ between uses.
      const PaintSource& earlier = *found->second;
      if (!locator_eq(earlier.locator, source->locator) || earlier.record_kind != source->record_kind ||
          earlier.unique_id != source->unique_id) {
        return at_command(index, "/source", "conflicting stable source semantics");
      }
      // An equal locator gives an equal digest, so a repeat need not be hashed again.
      continue;
    }
    // Tested before hashing, so the number of digests computed cannot exceed the limit.
    if (first_by_key.size() >= kIdentityLimit) return limit_failure("identity_limit");
    auto key = locator_source_key(source->locator);
    if (!key) return platform::forward_error(key);
    // Until here a key has been checked for shape alone; this proves that it belongs to its
    // locator.
    if (*key != source->source_key) return at_command(index, "/source/source_key", "source digest differs from canonical locator");
    first_by_key.emplace(source->source_key, source);
  }
  if (auto r = check_owner_chains(state.collected); !r) return r;
  // Tested again with the final count, which may be higher than the one passed along with the last
  // source.
  if (state.keys.size() + occurrences > kIdentityLimit) return limit_failure("identity_limit");
  return check_supplied_bounds(geometry_bounds_mil, document_bounds, "/geometry_bounds_mil");
}

}  // namespace norvex::schematic::paint_validation
