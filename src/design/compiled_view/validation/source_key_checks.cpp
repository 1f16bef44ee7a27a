/*
 * Checks the rows of a compiled view against one another and builds the key texts and indexes that
 * those checks use for lookups. Key texts are JSON arrays collected in a KeyTexts, and an index
 * over them reveals repeats. A DesignSourceIndex has to be built from the design source before
 * validate_source_binding runs, since that check looks up pages and live field contexts there and
 * nets, terminals and instances in the definition's own rows. A check stops at its first failure,
 * so the order of the tests decides which message a caller sees.
 */
#include "design/compiled_view/validation/source_key_checks.hpp"

#include <algorithm>
#include <cstdint>
#include <variant>

#include "core/overloaded.hpp"
#include "design/compile_errors/contract_failures.hpp"
#include "design/json_output/json_sinks.hpp"
#include "design/json_output/view_members.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::compiled_view {
namespace {

using compile_errors::GraphContractError;
namespace jo = json_output;

// Accepts the 14 prefix characters followed by 64 lowercase hex digits, 78 characters in all.
// Uppercase digits are refused, so a digest has one spelling and keys can be compared as plain
// text.
bool valid_owner_source_key(std::string_view key) {
  constexpr std::string_view prefix = "source:sha256:";
  if (key.size() != prefix.size() + 64 || !key.starts_with(prefix)) return false;
  for (char c : key.substr(prefix.size())) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

}  // namespace

// The locator form selects the rule: an ordinal has to be in range, a persisted UID must not be
// empty. Both forms carry an optional owner key, which is picked up by pointer and checked once at
// the end.
GraphContractResult<void> validate_schematic_source_key(const jo::SchematicSourceKey& key) {
  if (key.document_path.empty()) return compile_errors::relationship_failure("source document path is empty");
  const std::optional<std::string>* owner = nullptr;
  if (const auto* ordinal = std::get_if<jo::SourceOrdinalLocator>(&key.locator)) {
    // The bound is inclusive: 9007199254740991 (2^53 - 1) passes and 9007199254740992 fails.
    // Comparing as unsigned also refuses a negative ordinal, since -1 would become 2^64 - 1.
    if (static_cast<std::uint64_t>(ordinal->source_ordinal) > static_cast<std::uint64_t>(kMaxJsonSafeOrdinal)) {
      return compile_errors::relationship_failure("source ordinal outside JSON-safe bounds");
    }
    owner = &ordinal->owner_source_key;
  } else {
    const auto& uid = std::get<jo::PersistedUidLocator>(key.locator);
    if (uid.unique_id.empty()) return compile_errors::relationship_failure("empty persisted UID");
    owner = &uid.owner_source_key;
  }
  // The first dereference reaches the optional, the second its text; an absent owner key passes.
  if (*owner && !valid_owner_source_key(**owner)) return compile_errors::relationship_failure("invalid owner source key");
  return {};
}

GraphContractResult<void> validate_system_source_key(const jo::SystemSourceKey& key) {
  if (key.document_path.empty()) return compile_errors::relationship_failure("source document path is empty");
  if (key.owner_path.empty()) return compile_errors::relationship_failure("empty System owner path");
  return {};
}

GraphContractResult<void> validate_compiled_source_key(const jo::CompiledSourceKey& key) {
  // The drawing lambda spells out its return type because its closing empty braces give the
  // compiler nothing to deduce one from.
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

// Each issue needs a reason but not a source key; a key that is present has to be well formed.
// Whether its kind suits the owning definition is left to check_issue_source_kinds.
GraphContractResult<void> validate_local_issues(std::span<const jo::LocalIssue> issues) {
  for (const jo::LocalIssue& issue : issues) {
    if (issue.reason.empty()) return compile_errors::relationship_failure("empty local issue reason");
    if (issue.source_key) {
      if (auto checked = validate_compiled_source_key(*issue.source_key); !checked) return checked;
    }
  }
  return {};
}

// Whatever is not a design source counts as System, so a new source alternative would need its own
// case here.
SourceOwner source_owner(const std::optional<jo::DefinitionSource>& source) {
  if (!source) return SourceOwner::None;
  return std::holds_alternative<jo::DesignSource>(*source) ? SourceOwner::Design : SourceOwner::System;
}

GraphContractResult<void> check_issue_source_kind(const jo::CompiledSourceKey& key, SourceOwner owner) {
  if (owner == SourceOwner::None) return {};
  const bool schematic_key = std::holds_alternative<jo::SchematicSourceKey>(key);
  // Both sides are true or false together when the kinds agree. A drawing key under a System owner
  // gives false and false and passes; a schematic key there gives true and false and fails.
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
  if (!rows.nets.contains(net_ref)) return compile_errors::relationship_failure("exact net reference unavailable");
  return {};
}

GraphContractResult<void> validate_net_binding(const compiled_graph::StructuralDefinitionIndex& rows,
                                               const jo::NetBinding& binding) {
  if (const auto* exact = std::get_if<jo::ExactNet>(&binding)) return find_exact_net(rows, exact->net_ref);
  // The exact form has to be handled before this line: non_exact_reason returns null for a form
  // without a reason, and the result is dereferenced unchecked.
  if (non_exact_reason(binding)->empty()) return compile_errors::relationship_failure("empty binding reason");
  return {};
}

// Holds a span rather than a copy, so the listed pages have to outlive the index and stay in
// place. The positions by_id gives are positions in that span.
PageIndex::PageIndex(std::span<const jo::PageOccurrence> list)
    : pages(list), by_id(list, [](const jo::PageOccurrence& p) -> const std::string& { return p.id; }) {}

GraphContractResult<void> check_page_reference(const PageIndex& pages, std::string_view document_path,
                                               const std::optional<std::string>& page_ref,
                                               std::string_view physical_document_key) {
  if (!page_ref) return {};
  const auto position = pages.by_id.find(*page_ref);
  if (!position) return compile_errors::relationship_failure("page reference unavailable");
  const jo::PageOccurrence& page = pages.pages[*position];
  // Finding the id is not enough. A page listed for a.sch fails when the referring key names
  // b.sch, even if the physical document key agrees.
  if (page.document_path != document_path || page.physical_document_key != physical_document_key) {
    return compile_errors::relationship_failure("page/source ownership mismatch");
  }
  return {};
}

// Appends a piece to the text being built, which runs from text_begin_ to the end of the last
// block. A text never spans two blocks, so it can be described by one block, offset and length,
// and a finished text is never moved to another block.
bool KeyTexts::write(std::string_view piece) {
  if (blocks_.empty() || blocks_.back().capacity() - blocks_.back().size() < piece.size()) {
    // The text so far moves with its next piece into a fresh block, large enough for both.
    const std::string_view written =
        blocks_.empty() ? std::string_view() : std::string_view(blocks_.back()).substr(text_begin_);
    // Suppose a block of capacity 100 holds 90 bytes, the current text begins at 80 and the piece
    // has 20. Only 10 bytes are free, so the 10 already written and the 20 new ones go to a fresh
    // block, and the old one shrinks to 80.
    std::string block;
    block.reserve(std::max(kBlockBytes, written.size() + piece.size()));
    block.append(written);
    // This has to follow the append above, because written is a view of the very tail that is cut
    // off here.
    if (!blocks_.empty()) blocks_.back().resize(text_begin_);
    blocks_.push_back(std::move(block));
    text_begin_ = 0;
  }
  blocks_.back().append(piece);
  return true;
}

void KeyTexts::end_text() {
  // A first text without any pieces still needs a block to point into; the empty write creates it.
  if (blocks_.empty()) write({});
  // Records where the text lies instead of a view of it. The next text then begins where this one
  // ends, so a second call with no write in between records an empty text.
  texts_.push_back({blocks_.size() - 1, text_begin_, blocks_.back().size() - text_begin_});
  text_begin_ = blocks_.back().size();
}

// Keeps the first block, so that its storage can serve the next round of texts. Views of earlier
// texts must not be used after this.
void KeyTexts::clear() {
  if (blocks_.size() > 1) blocks_.resize(1);
  if (!blocks_.empty()) blocks_.front().clear();
  texts_.clear();
  text_begin_ = 0;
}

// The JSON array keeps the parts apart, so two different pairs cannot run together into the same
// text. The text counts as a row only once end_text has closed it.
void add_authored_field_key_text(KeyTexts& texts, const jo::SchematicSourceKey& key, jo::SourceFieldName field) {
  jo::JsonArrayOut<KeyTexts> array(texts);
  array.open() && array.next() && write_json(texts, key) && array.next() && write_json(texts, field) && array.close();
  texts.end_text();
}

void add_binding_key_text(KeyTexts& texts, const jo::SchematicSourceKey& key, const std::optional<std::string>& page_ref,
                          std::string_view physical_document_key) {
  jo::JsonArrayOut<KeyTexts> array(texts);
  // An absent page is written as a bare null and a present one as a quoted string, so a page whose
  // id is the word null still gets a different key from no page.
  array.open() && array.next() && write_json(texts, key) && array.next() &&
      (page_ref ? jo::write_string(texts, *page_ref) : jo::write_null(texts)) && array.next() &&
      jo::write_string(texts, physical_document_key) && array.close();
  texts.end_text();
}

// Text i belongs to field i, since one text is closed per field. Positions in an index over these
// texts can therefore be used as field positions.
KeyTexts authored_field_key_texts(std::span<const jo::AuthoredField> fields) {
  KeyTexts keys;
  for (const jo::AuthoredField& f : fields) add_authored_field_key_text(keys, f.source_key, f.field);
  return keys;
}

KeyTexts source_binding_key_texts(std::span<const jo::SourceBinding> bindings) {
  KeyTexts keys;
  for (const jo::SourceBinding& b : bindings) add_binding_key_text(keys, b.source_key, b.page_ref, b.physical_document_key);
  return keys;
}

namespace {

// The position of each key, or the failure `duplicate` when a key repeats (the index then
// holds fewer ids than there are keys).
GraphContractResult<FirstIdIndex> index_unique_keys(const KeyTexts& keys, std::string_view duplicate) {
  FirstIdIndex index(keys, [](std::string_view key) { return key; });
  if (index.size() != keys.size()) return compile_errors::relationship_failure(duplicate);
  return index;
}

}  // namespace

// The index refers to the texts in keys, so keys has to outlive it and must not be cleared
// meanwhile.
GraphContractResult<FirstIdIndex> index_authored_fields(const KeyTexts& keys) {
  return index_unique_keys(keys, "duplicate authored field");
}

GraphContractResult<void> check_duplicate_source_bindings(const KeyTexts& keys) {
  auto index = index_unique_keys(keys, "duplicate source binding");
  if (!index) return platform::forward_error(index);
  return {};
}

// The page index keeps a span into source, so source has to outlive this object with its page list
// unchanged.
DesignSourceIndex::DesignSourceIndex(const jo::DesignSource& source) : pages(source.schematic_graph.pages) {
  for (const jo::AuthoredField& f : source.schematic_graph.fields) {
    for (const jo::FieldContext& c : f.contexts) {
      // Removed contexts are left out, so a binding with the same key, page and physical document
      // as a removed context is not refused as a duplicate of it.
      if (!c.removed) add_binding_key_text(live_context_keys, f.source_key, c.page_ref, c.physical_document_key);
    }
  }
  // The keys are all in place before the index takes views of them.
  live_field_contexts = FirstIdIndex(live_context_keys, [](std::string_view key) { return key; });
}

// Checks run from the binding's own key outwards: page, clash with a live field context, repeated
// targets, targets that resolve, then issues. The key argument has to come from
// add_binding_key_text, as the live contexts' texts do, or the clash would go unnoticed.
GraphContractResult<void> validate_source_binding(const compiled_graph::StructuralDefinitionIndex& rows,
                                                  const DesignSourceIndex& source, const jo::SourceBinding& binding,
                                                  std::string_view key) {
  if (auto checked = validate_schematic_source_key(binding.source_key); !checked) return checked;
  if (auto checked = check_page_reference(source.pages, binding.source_key.document_path, binding.page_ref,
                                          binding.physical_document_key);
      !checked) {
    return checked;
  }
  if (source.live_field_contexts.contains(key)) {
    return compile_errors::relationship_failure("source binding duplicates authored field association");
  }
  // A single target cannot repeat, so only a binding of several has their texts made.
  if (binding.targets.size() > 1) {
    // Targets are compared by their JSON text, so one comparison serves nets, terminals and
    // instances alike.
    SeenTexts targets;
    for (const jo::LocalElectricalTarget& target : binding.targets) {
      auto buffer = jo::JsonByteVec::growable();
      write_json(buffer, target);
      if (!targets.insert(buffer.bytes())) return compile_errors::relationship_failure("duplicate source electrical target");
    }
  }
  for (const jo::LocalElectricalTarget& target : binding.targets) {
    // Each kind of target is looked up in its own index of this definition; a net id does not
    // satisfy a terminal target.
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
  // Source bindings belong to design sources, so an issue here that carries a system or drawing
  // key is refused.
  return check_issue_source_kinds(binding.issues, SourceOwner::Design);
}

}  // namespace norvex::design::compiled_view
