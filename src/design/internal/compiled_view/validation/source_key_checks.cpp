/*
 * Checks source keys, issues, net bindings, page references and source bindings against one
 * definition's rows, stopping at the first failure and answering with one message. Repeats are
 * found without keeping a text per row: a key is written as length-prefixed bytes into a KeyTexts,
 * hashed, and written again only where hashes meet. A DesignSourceIndex must be filled in order:
 * construct it, enter the fields' contexts one field at a time, then index them. After that
 * validate_source_binding can ask whether a binding's key equals that of a live field context,
 * since both are written by add_binding_key_text.
 */
#include "design/internal/compiled_view/validation/source_key_checks.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <variant>

#include "core/byte_words.hpp"
#include "core/checked_reserve.hpp"
#include "core/overloaded.hpp"
#include "design/internal/compile_errors/contract_failures.hpp"
#include "design/json_documents.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::compiled_view {
namespace {

using compile_errors::GraphContractError;
namespace jo = json_output;

// The bytes of `w` that are at least `n` each marked by its high bit, for a word whose every
// byte is below 128 (`n` at most 128): with the high bits set first, no byte borrows from the
// next one.
constexpr std::uint64_t bytes_at_least(std::uint64_t w, std::uint8_t n) {
  // With its high bit set a byte b becomes 128 + b, and taking away n leaves the high bit standing
  // exactly when b >= n. For n = '0' (0x30), '5' gives 0xB5 - 0x30 = 0x85, marked, while '/' gives
  // 0xAF - 0x30 = 0x7F, unmarked.
  return ((w | core::kEveryByteHigh) - core::kEveryByteOne * n) & core::kEveryByteHigh;
}

// Whether all eight bytes of `w` are lower-case hexadecimal digits.
constexpr bool lower_hex_word(std::uint64_t w) {
  // bytes_at_least needs bytes below 128, so others are refused first. Without this test 0xB5
  // would pass as '5' (0x35), because the high bit is set on both before the comparison.
  if ((w & core::kEveryByteHigh) != 0) return false;
  // A byte is in a range when it is at least the low end and not at least one past the high end.
  // 'A' (0x41) lies past '9' and before 'a', so it gets neither mark and upper-case digits fail.
  const std::uint64_t digit = bytes_at_least(w, '0') & ~bytes_at_least(w, '9' + 1);
  const std::uint64_t letter = bytes_at_least(w, 'a') & ~bytes_at_least(w, 'f' + 1);
  return (digit | letter) == core::kEveryByteHigh;
}

bool valid_owner_source_key(std::string_view key) {
  constexpr std::string_view prefix = "source:sha256:";
  constexpr std::size_t kDigits = 64;
  // The length must be exactly 14 + 64 = 78 bytes. This also bounds the word reads below, which
  // test no length of their own.
  if (key.size() != prefix.size() + kDigits || !key.starts_with(prefix)) return false;
  // Every view row carries such a key: its digits are tested a word at a time.
  const char* digits = key.data() + prefix.size();
  // 64 is a multiple of 8, so eight reads at offsets 0 to 56 cover the digits with no remainder. A
  // digit count that is not such a multiple would make the last read run past the key.
  for (std::size_t at = 0; at < kDigits; at += 8) {
    if (!lower_hex_word(core::word_at(digits + at))) return false;
  }
  return true;
}

}  // namespace

GraphContractResult<void> validate_schematic_source_key(const jo::SchematicSourceKey& key) {
  if (key.document_path.empty()) return compile_errors::relationship_failure("source document path is empty");
  // Points at the optional inside `key`, whichever locator holds it, so that one test after the
  // branches serves both forms without copying the text.
  const std::optional<std::string>* owner = nullptr;
  if (const auto* ordinal = std::get_if<jo::SourceOrdinalLocator>(&key.locator)) {
    // One unsigned comparison covers both ends of the range: a negative value such as -1 converts
    // to 2^64 - 1 and is refused, while 2^53 - 1 itself is still accepted.
    if (static_cast<std::uint64_t>(ordinal->source_ordinal) > static_cast<std::uint64_t>(kMaxJsonSafeOrdinal)) {
      return compile_errors::relationship_failure("source ordinal outside JSON-safe bounds");
    }
    owner = &ordinal->owner_source_key;
  } else {
    const auto& uid = std::get<jo::PersistedUidLocator>(key.locator);
    if (uid.unique_id.empty()) return compile_errors::relationship_failure("empty persisted UID");
    owner = &uid.owner_source_key;
  }
  // Both branches have set `owner` by now. An absent owner key passes, but one that is present and
  // empty fails on its length.
  if (*owner && !valid_owner_source_key(**owner)) return compile_errors::relationship_failure("invalid owner source key");
  return {};
}

GraphContractResult<void> validate_system_source_key(const jo::SystemSourceKey& key) {
  if (key.document_path.empty()) return compile_errors::relationship_failure("source document path is empty");
  if (key.owner_path.empty()) return compile_errors::relationship_failure("empty System owner path");
  return {};
}

// The visitor needs a handler for each alternative of the key, and all of them must return the
// same type. That is why the drawing handler spells out its result: `return {}` gives nothing to
// deduce it from.
GraphContractResult<void> validate_compiled_source_key(const jo::CompiledSourceKey& key) {
  return std::visit(core::Overloaded{
                        [](const jo::SchematicSourceKey& k) { return validate_schematic_source_key(k); },
                        [](const jo::SystemSourceKey& k) { return validate_system_source_key(k); },
                        [](const jo::SystemDrawingSourceKey& k) -> GraphContractResult<void> {
                          if (k.document_path.empty()) return compile_errors::relationship_failure("source document path is empty");
                          if (k.page_member.empty()) return compile_errors::relationship_failure("drawing page member is empty");
                          return {};
                        }},
                    key);
}

// An issue without a source key needs only its reason, and an empty list passes. The kind of the
// key is not looked at here; check_issue_source_kinds does that.
GraphContractResult<void> validate_local_issues(std::span<const jo::LocalIssue> issues) {
  for (const jo::LocalIssue& issue : issues) {
    if (issue.reason.empty()) return compile_errors::relationship_failure("empty local issue reason");
    if (issue.source_key) {
      if (auto checked = validate_compiled_source_key(*issue.source_key); !checked) return checked;
    }
  }
  return {};
}

// Any source that is present and is not a DesignSource counts as System, so a further kind of
// source would fall there unless it is given its own case.
SourceOwner source_owner(const std::optional<jo::DefinitionSource>& source) {
  if (!source) return SourceOwner::None;
  return std::holds_alternative<jo::DesignSource>(*source) ? SourceOwner::Design : SourceOwner::System;
}

GraphContractResult<void> check_issue_source_kind(const jo::CompiledSourceKey& key, SourceOwner owner) {
  if (owner == SourceOwner::None) return {};
  const bool schematic_key = std::holds_alternative<jo::SchematicSourceKey>(key);
  // Both sides are yes-or-no answers that must agree. A system key under a Design owner gives
  // false != true, and a schematic key under a System owner gives true != false; both are refused.
  if (schematic_key != (owner == SourceOwner::Design)) {
    return compile_errors::relationship_failure("diagnostic source CAD kind contradicts owning definition");
  }
  return {};
}

GraphContractResult<void> check_issue_source_kinds(std::span<const jo::LocalIssue> issues, SourceOwner owner) {
  for (const jo::LocalIssue& issue : issues) {
    if (issue.source_key) {
      if (auto checked = check_issue_source_kind(*issue.source_key, owner); !checked) return checked;
    }
  }
  return {};
}

GraphContractResult<void> find_exact_net(const compiled_graph::StructuralDefinitionIndex& rows,
                                         std::string_view net_ref) {
  return find_exact_net(rows, net_ref, FirstIdIndex::hash_of(net_ref));
}

GraphContractResult<void> find_exact_net(const compiled_graph::StructuralDefinitionIndex& rows, std::string_view net_ref,
                                         std::uint64_t hash) {
  // `hash` must be FirstIdIndex::hash_of of this same `net_ref`, as the overload above computes
  // it. With another hash a net that exists could be reported as unavailable.
  if (!rows.nets.find(net_ref, hash)) return compile_errors::relationship_failure("exact net reference unavailable");
  return {};
}

GraphContractResult<void> validate_net_binding(const compiled_graph::StructuralDefinitionIndex& rows,
                                               const jo::NetBinding& binding) {
  if (const auto* exact = std::get_if<jo::ExactNet>(&binding)) return find_exact_net(rows, exact->net_ref);
  // non_exact_reason gives null for a form that has no `reason` member. The dereference relies on
  // ExactNet, handled just above, being the only such form; a new one needs its own case before
  // this line.
  if (non_exact_reason(binding)->empty()) return compile_errors::relationship_failure("empty binding reason");
  return {};
}

// Only a view of the pages is kept, and the positions in `by_id` count into it, so the list must
// outlive the index and keep its order.
PageIndex::PageIndex(std::span<const jo::PageOccurrence> list)
    : pages(list), by_id(list, [](const jo::PageOccurrence& p) -> const std::string& { return p.id; }) {}

GraphContractResult<void> check_page_reference(const PageIndex& pages, const core::SharedText& document_path,
                                               const std::optional<core::SharedText>& page_ref,
                                               const core::SharedText& physical_document_key) {
  // With no page named there is nothing to compare with, so the document path and physical key are
  // not examined either.
  if (!page_ref) return {};
  const auto position = pages.by_id.find(*page_ref);
  if (!position) return compile_errors::relationship_failure("page reference unavailable");
  const jo::PageOccurrence& page = pages.pages[*position];
  if (page.document_path != document_path || page.physical_document_key != physical_document_key) {
    return compile_errors::relationship_failure("page/source ownership mismatch");
  }
  return {};
}

// Reached when there is no block yet or the last one lacks room. Say the last block holds 262140
// of 262144 bytes, the open text began at 262130 and the piece has 20 bytes: the 10 bytes written
// are copied to a new block, the piece follows, the new size is 30 and the old block is cut back
// to 262130. Finished texts stay where they are.
bool KeyTexts::write_into_fresh_block(std::string_view piece) {
  // The text so far moves with its next piece into a fresh block, large enough for both.
  const std::string_view written = blocks_.empty() ? std::string_view()
                                                   : std::string_view(blocks_.back().bytes.get() + text_begin_,
                                                                      blocks_.back().size - text_begin_);
  Block block;
  // A text longer than kBlockBytes gets a block of just its own length, so a text is held in one
  // piece whatever its size.
  block.room = std::max(kBlockBytes, written.size() + piece.size());
  block.bytes = std::make_unique_for_overwrite<char[]>(block.room);
  // An empty view may carry a null pointer, which memcpy must not be given even for zero bytes;
  // hence the tests here and on the piece.
  if (!written.empty()) std::memcpy(block.bytes.get(), written.data(), written.size());
  if (!piece.empty()) std::memcpy(block.bytes.get() + written.size(), piece.data(), piece.size());
  block.size = written.size() + piece.size();
  if (!blocks_.empty()) blocks_.back().size = text_begin_;
  // Adding a block may move the Block records, but the character arrays they own stay at their
  // addresses, so views of earlier texts hold.
  blocks_.push_back(std::move(block));
  text_begin_ = 0;
  return true;
}

void KeyTexts::end_text() {
  // Writing an empty piece creates the first block, so that `back()` below is valid. Ending
  // without having written anything thus records an empty text.
  if (blocks_.empty()) write({});
  texts_.push_back({blocks_.size() - 1, text_begin_, blocks_.back().size - text_begin_});
  text_begin_ = blocks_.back().size;
}

// Views taken before this call must not be used afterwards: the kept block is filled again from
// its start, and the other blocks are freed.
void KeyTexts::clear() {
  if (blocks_.size() > 1) blocks_.resize(1);
  if (!blocks_.empty()) blocks_.front().size = 0;
  texts_.clear();
  text_begin_ = 0;
}

namespace {

// A key text only ever meets other key texts, so it need not be JSON: each part is written as
// its length and bytes, or as a tag byte, which keeps two keys' texts equal exactly when the keys
// are, at a fraction of the cost of writing and escaping their JSON.
template <class T>
void write_raw(KeyTexts& texts, const T& value) {
  // Copies the value as it lies in memory, so it suits plain types without padding, whose equal
  // values have equal bytes. The byte order is the machine's own, which is enough for texts
  // compared within one process.
  texts.write(std::string_view(reinterpret_cast<const char*>(&value), sizeof value));
}

void write_counted(KeyTexts& texts, std::string_view text) {
  // The length in front keeps neighbouring parts apart: "ab" then "c" is written as 2,ab,1,c and
  // "a" then "bc" as 1,a,2,bc, where the bare bytes would be the same.
  write_raw(texts, static_cast<std::uint64_t>(text.size()));
  texts.write(text);
}

void write_optional(KeyTexts& texts, const std::optional<std::string_view>& text) {
  // The tag tells an absent text from an empty one: absent is a single 0 byte, empty is a 1 byte
  // followed by a zero length.
  write_raw(texts, static_cast<char>(text.has_value()));
  if (text) write_counted(texts, *text);
}

void write_source_key(KeyTexts& texts, const jo::SchematicSourceKey& key) {
  write_counted(texts, key.document_path);
  // The position of the alternative goes first, so an ordinal locator and a UID locator cannot
  // yield equal texts even if the bytes after it happen to agree.
  write_raw(texts, static_cast<char>(key.locator.index()));
  std::visit(
      [&](const auto& locator) {
        write_optional(texts, locator.owner_source_key ? std::optional<std::string_view>(*locator.owner_source_key)
                                                       : std::nullopt);
        write_raw(texts, locator.record_kind);
        if constexpr (requires { locator.unique_id; }) {
          write_counted(texts, locator.unique_id);
        } else {
          write_raw(texts, locator.source_ordinal);
        }
      },
      key.locator);
}

}  // namespace

void add_authored_field_key_text(KeyTexts& texts, const jo::SchematicSourceKey& key, jo::SourceFieldName field) {
  write_source_key(texts, key);
  write_raw(texts, field);
  texts.end_text();
}

// Bindings and field contexts must both go through this one writer. If their layouts differed, a
// binding could no longer be matched with the context that has the same key.
void add_binding_key_text(KeyTexts& texts, const jo::SchematicSourceKey& key, std::optional<std::string_view> page_ref,
                          std::string_view physical_document_key) {
  write_source_key(texts, key);
  write_optional(texts, page_ref);
  write_counted(texts, physical_document_key);
  texts.end_text();
}

KeyTextIndex::KeyTextIndex(std::size_t count, KeyWriter writer) : writer_(std::move(writer)) {
  std::vector<std::uint64_t> hashes;
  core::reserve_bounded(hashes, count);
  for (std::size_t position = 0; position < count; ++position) {
    // Only the hash is kept, so a single scratch text serves all rows. The writer must end exactly
    // one text per call, since it is text 0 that is read back.
    scratch_.clear();
    writer_(position, scratch_);
    hashes.push_back(hash_of(scratch_[0]));
  }
  index(std::move(hashes));
}

// Entry i must be the hash_of of the text that `writer` produces for position i. A wrong hash
// raises no error: the row would simply be missed by `find` and `has_repeat`.
KeyTextIndex::KeyTextIndex(std::vector<std::uint64_t> hashes, KeyWriter writer) : writer_(std::move(writer)) {
  index(std::move(hashes));
}

void KeyTextIndex::index(std::vector<std::uint64_t> hashes) {
  core::reserve_bounded(hashed_, hashes.size());
  // Positions are below 2^32 - 1, as every list of rows is.
  for (std::size_t position = 0; position < hashes.size(); ++position) {
    hashed_.emplace_back(hashes[position], static_cast<std::uint32_t>(position));
  }
  // Pairs sort by hash and then by position, which gathers equal hashes into one run with the
  // lowest position first. Both `find` and `has_repeat` rely on this.
  std::sort(hashed_.begin(), hashed_.end());
}

// Overwrites the shared `scratch_` although it is const. So `text` must not be a view into
// `scratch_`, and two threads must not search one index at the same time.
bool KeyTextIndex::same_key(std::size_t position, std::string_view text) const {
  scratch_.clear();
  writer_(position, scratch_);
  return scratch_[0] == text;
}

std::optional<std::size_t> KeyTextIndex::find(std::string_view text, std::uint64_t hash) const {
  // Positions of one hash stand in position order, so the first that matches is the first.
  auto at = std::lower_bound(hashed_.begin(), hashed_.end(), std::pair<std::uint64_t, std::uint32_t>(hash, 0));
  // The search starts at the lowest position of the hash: with entries (7,2), (7,5), (9,0), asking
  // for 7 begins at (7,2) and stops at 9. An index without entries ends at once and never calls
  // its writer, which may be unset.
  for (; at != hashed_.end() && at->first == hash; ++at) {
    if (same_key(at->second, text)) return at->second;
  }
  return std::nullopt;
}

// Equal keys have equal hashes, so only rows within one run need comparing. A run of one row is
// passed over, so no key is written at all when the hashes are distinct.
bool KeyTextIndex::has_repeat() const {
  KeyTexts earlier;
  for (std::size_t run = 0; run < hashed_.size();) {
    std::size_t end = run + 1;
    while (end < hashed_.size() && hashed_[end].first == hashed_[run].first) ++end;
    // Keys of one hash are compared pair by pair: two keys meet there only when they repeat or
    // their hashes collide.
    for (std::size_t a = run; a + 1 < end; ++a) {
      earlier.clear();
      // The earlier key has a buffer of its own because same_key clears `scratch_` for the later
      // one.
      writer_(hashed_[a].second, earlier);
      for (std::size_t b = a + 1; b < end; ++b) {
        if (same_key(hashed_[b].second, earlier[0])) return true;
      }
    }
    run = end;
  }
  return false;
}

GraphContractResult<KeyTextIndex> index_authored_fields(std::span<const jo::AuthoredField> fields,
                                                        std::vector<std::uint64_t> hashes) {
  // The writer captures the span, not the rows, so the fields must outlive the returned index and
  // stay unchanged while it is in use.
  KeyTextIndex index(std::move(hashes), [fields](std::size_t position, KeyTexts& texts) {
    add_authored_field_key_text(texts, fields[position].source_key, fields[position].field);
  });
  if (index.has_repeat()) return compile_errors::relationship_failure("duplicate authored field");
  return index;
}

GraphContractResult<void> check_duplicate_source_bindings(std::span<const jo::SourceBinding> bindings,
                                                          std::vector<std::uint64_t> hashes) {
  const KeyTextIndex index(std::move(hashes), [bindings](std::size_t position, KeyTexts& texts) {
    const jo::SourceBinding& b = bindings[position];
    add_binding_key_text(texts, b.source_key, b.page_ref, b.physical_document_key);
  });
  if (index.has_repeat()) return compile_errors::relationship_failure("duplicate source binding");
  return {};
}

DesignSourceIndex::DesignSourceIndex(const jo::DesignSource& source)
    : pages(source.schematic_graph.pages), fields_(source.schematic_graph.fields) {}

void DesignSourceIndex::add_field_contexts(std::size_t field, KeyTexts& texts) {
  const jo::AuthoredField& f = fields_[field];
  for (std::size_t c = 0; c < f.contexts.size(); ++c) {
    const jo::FieldContext& context = f.contexts[c];
    // A removed context adds neither a position nor a hash, which keeps `live_contexts` and
    // `context_hashes_` in step. If field 3 has contexts live, removed, live, the entries are
    // (3,0) and (3,2).
    if (context.removed) continue;
    live_contexts.emplace_back(field, c);
    texts.clear();
    add_binding_key_text(texts, f.source_key, context.page_ref, context.physical_document_key);
    context_hashes_.push_back(KeyTextIndex::hash_of(texts[0]));
  }
}

// Call this once, after the last add_field_contexts. Until then `live_field_contexts` is empty and
// finds nothing, so a binding checked too early would pass as having no matching field.
void DesignSourceIndex::index_field_contexts() {
  // The writer keeps `this`, so the object must stay at its address. That is why its copying is
  // deleted, which rules out moving it as well.
  live_field_contexts = KeyTextIndex(std::move(context_hashes_), [this](std::size_t position, KeyTexts& texts) {
    const auto [f, c] = live_contexts[position];
    const jo::FieldContext& context = fields_[f].contexts[c];
    add_binding_key_text(texts, fields_[f].source_key, context.page_ref, context.physical_document_key);
  });
  context_hashes_ = {};
}

GraphContractResult<void> validate_source_binding(const compiled_graph::StructuralDefinitionIndex& rows,
                                                  const DesignSourceIndex& source, const jo::SourceBinding& binding,
                                                  std::string_view key, std::uint64_t key_hash) {
  if (auto checked = validate_schematic_source_key(binding.source_key); !checked) return checked;
  if (auto checked = check_page_reference(source.pages, binding.source_key.document_path, binding.page_ref,
                                          binding.physical_document_key);
      !checked) {
    return checked;
  }
  // `key` and `key_hash` are taken as given and not checked against `binding`; the caller must
  // have made both from this binding's own source key, page and physical document.
  if (source.live_field_contexts.find(key, key_hash)) {
    return compile_errors::relationship_failure("source binding duplicates authored field association");
  }
  // A single target cannot repeat, so only a binding of several has their texts made.
  if (binding.targets.size() > 1) {
    SeenTexts targets;
    for (const jo::LocalElectricalTarget& target : binding.targets) {
      // Targets are compared by their whole JSON, so two count as repeated only when they are
      // written the same. This loop runs before the references are looked up, so an unknown
      // reference listed twice is reported as a duplicate.
      auto buffer = jo::JsonByteVec::growable();
      write_json(buffer, target);
      if (!targets.insert(buffer.bytes())) return compile_errors::relationship_failure("duplicate source electrical target");
    }
  }
  for (const jo::LocalElectricalTarget& target : binding.targets) {
    auto checked = std::visit(
        core::Overloaded{[&](const jo::LocalNetTarget& t) -> GraphContractResult<void> {
                           return find_exact_net(rows, t.net_ref);
                         },
                         [&](const jo::LocalTerminalTarget& t) -> GraphContractResult<void> {
                           if (!rows.terminals.contains(t.terminal_ref)) {
                             return compile_errors::relationship_failure("exact terminal reference unavailable");
                           }
                           return {};
                         },
                         [&](const jo::LocalInstanceTarget& t) -> GraphContractResult<void> {
                           if (!rows.instances.contains(t.instance_ref)) {
                             return compile_errors::relationship_failure("exact instance reference unavailable");
                           }
                           return {};
                         }},
        target);
    if (!checked) return checked;
  }
  if (auto checked = validate_local_issues(binding.issues); !checked) return checked;
  // The binding belongs to a design source, so a system or drawing key on one of its issues is
  // refused. This comes after validate_local_issues, so a malformed key is reported before one of
  // the wrong kind.
  return check_issue_source_kinds(binding.issues, SourceOwner::Design);
}

}  // namespace norvex::design::internal::compiled_view
