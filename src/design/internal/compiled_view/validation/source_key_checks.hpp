#pragma once

// The small checks every row of a compiled view goes through: well-formed source keys, local
// issues and the kind of their keys, net bindings, page references, duplicate authored fields
// and source bindings, and the whole check of one source binding. Each answers success or one
// message (a Relationship error); none changes its input.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/indexed_iterator.hpp"
#include "core/json_writer.hpp"
#include "design/compilation.hpp"
#include "design/internal/compiled_graph/structural/structural_graph.hpp"
#include "design/errors.hpp"
#include "design/internal/id_index.hpp"
#include "design/json_documents.hpp"
#include "design/json_rows.hpp"
#include "core/shared_text.hpp"

namespace norvex::design::internal::compiled_view {

using compile_errors::GraphContractResult;

inline constexpr std::int64_t kMaxJsonSafeOrdinal = 9007199254740991;

GraphContractResult<void> validate_schematic_source_key(const json_output::SchematicSourceKey& key);
GraphContractResult<void> validate_system_source_key(const json_output::SystemSourceKey& key);
GraphContractResult<void> validate_compiled_source_key(const json_output::CompiledSourceKey& key);
GraphContractResult<void> validate_local_issues(std::span<const json_output::LocalIssue> issues);
// The kind of source a definition has, if any.
enum class SourceOwner : std::uint8_t { None, Design, System };
SourceOwner source_owner(const std::optional<json_output::DefinitionSource>& source);

// A design owner takes schematic keys, a system owner system and drawing keys, no owner any.
GraphContractResult<void> check_issue_source_kind(const json_output::CompiledSourceKey& key, SourceOwner owner);

// The reason of a binding that is not exact; none for the exact form.
template <class Binding>
const std::string* non_exact_reason(const Binding& binding) {
  return std::visit(
      [](const auto& form) -> const std::string* {
        if constexpr (requires { form.reason; }) {
          return &form.reason;
        } else {
          return nullptr;
        }
      },
      binding);
}

// check_issue_source_kind for every issue that has a key.
GraphContractResult<void> check_issue_source_kinds(std::span<const json_output::LocalIssue> issues, SourceOwner owner);

// The net of that id in the definition, or "exact net reference unavailable".
GraphContractResult<void> find_exact_net(const compiled_graph::StructuralDefinitionIndex& rows, std::string_view net_ref);
// The same with the net_ref's FirstIdIndex::hash_of given.
GraphContractResult<void> find_exact_net(const compiled_graph::StructuralDefinitionIndex& rows, std::string_view net_ref,
                                         std::uint64_t hash);
GraphContractResult<void> validate_net_binding(const compiled_graph::StructuralDefinitionIndex& rows,
                                               const json_output::NetBinding& binding);

// The pages of a design source with the first position of each page id.
struct PageIndex {
  std::span<const json_output::PageOccurrence> pages;
  FirstIdIndex by_id;
  explicit PageIndex(std::span<const json_output::PageOccurrence> list);
};

// An absent page passes; a present one must be a page of the definition on that document and
// physical document.
GraphContractResult<void> check_page_reference(const PageIndex& pages, const core::SharedText& document_path,
                                               const std::optional<core::SharedText>& page_ref,
                                               const core::SharedText& physical_document_key);

// Key texts written back to back in blocks of a fixed size, each read by its position: many short
// texts in a few allocations instead of one each. A block is never grown, so a text stays where
// it was written and its view holds while more are written. It is a sink: a text is what is
// written between two ends.
class KeyTexts : public json_output::SinkFailure {
 public:
  using value_type = std::string_view;

  // Inline: a key text arrives as many pieces of a byte or a few, nearly all of which fit the
  // block being filled.
  bool write(std::string_view piece) {
    if (!blocks_.empty() && blocks_.back().room - blocks_.back().size >= piece.size()) {
      Block& block = blocks_.back();
      core::copy_piece(block.bytes.get() + block.size, piece.data(), piece.size());
      block.size += piece.size();
      return true;
    }
    return write_into_fresh_block(piece);
  }
  // Ends the text being written.
  void end_text();
  std::size_t size() const { return texts_.size(); }
  std::string_view operator[](std::size_t i) const {
    const Text& text = texts_[i];
    return std::string_view(blocks_[text.block].bytes.get() + text.begin, text.size);
  }
  core::IndexedIterator<KeyTexts> begin() const { return {this, 0}; }
  core::IndexedIterator<KeyTexts> end() const { return {this, size()}; }
  // Forgets every text, keeping the first block.
  void clear();

 private:
  static constexpr std::size_t kBlockBytes = 256 * 1024;
  struct Block {
    std::unique_ptr<char[]> bytes;
    std::size_t room = 0;
    std::size_t size = 0;
  };
  struct Text {
    std::size_t block = 0;
    std::size_t begin = 0;
    std::size_t size = 0;
  };
  bool write_into_fresh_block(std::string_view piece);

  std::vector<Block> blocks_;
  std::vector<Text> texts_;
  std::size_t text_begin_ = 0;  // where the text being written starts in the last block
};

// The key text of an authored field (source_key, field) and of a source binding or a field
// context (source_key, page_ref or none, physical_document_key), each added to `texts`: two
// texts are equal exactly when their keys are.
void add_authored_field_key_text(KeyTexts& texts, const json_output::SchematicSourceKey& key,
                                 json_output::SourceFieldName field);
void add_binding_key_text(KeyTexts& texts, const json_output::SchematicSourceKey& key,
                          std::optional<std::string_view> page_ref, std::string_view physical_document_key);

// The rows of a list by the key text of each, without keeping the texts: a key is held as its
// hash and its position, and where a hash meets the one asked for, the key is written again and
// compared whole. Keys that repeat are found the same way.
class KeyTextIndex {
 public:
  // Writes the key text of the row at a position into `texts`, ending it there.
  using KeyWriter = std::function<void(std::size_t position, KeyTexts& texts)>;
  // The hash under which an index holds a key text.
  static std::uint64_t hash_of(std::string_view text) { return FirstIdIndex::hash_of(text); }

  KeyTextIndex() = default;
  // The keys of positions 0 to count - 1, as `writer` writes them.
  KeyTextIndex(std::size_t count, KeyWriter writer);
  // The same with the hash of every key given, in position order.
  KeyTextIndex(std::vector<std::uint64_t> hashes, KeyWriter writer);

  // The first position whose key text is `text`.
  std::optional<std::size_t> find(std::string_view text) const { return find(text, hash_of(text)); }
  // The same with the text's hash_of given, for a caller that keeps the hash.
  std::optional<std::size_t> find(std::string_view text, std::uint64_t hash) const;
  bool contains(std::string_view text) const { return find(text).has_value(); }
  // Whether two positions have one key text.
  bool has_repeat() const;

 private:
  void index(std::vector<std::uint64_t> hashes);
  bool same_key(std::size_t position, std::string_view text) const;

  KeyWriter writer_;
  // (hash, position) of every key, in that order.
  std::vector<std::pair<std::uint64_t, std::uint32_t>> hashed_;
  mutable KeyTexts scratch_;
};

// The keys of the fields (add_authored_field_key_text) by position, or "duplicate authored
// field" when a key repeats; `hashes` are the hashes of the fields' key texts, in order. The
// index writes the fields' keys again: it holds views of them.
GraphContractResult<KeyTextIndex> index_authored_fields(std::span<const json_output::AuthoredField> fields,
                                                        std::vector<std::uint64_t> hashes);
// "duplicate source binding" when a binding's key text repeats; `hashes` are the hashes of the
// bindings' key texts, in order.
GraphContractResult<void> check_duplicate_source_bindings(std::span<const json_output::SourceBinding> bindings,
                                                          std::vector<std::uint64_t> hashes);

// What one design source offers the binding checks: its pages, and the (key, page, physical
// document) of every context of its authored fields that is not removed, as (field, context)
// positions and an index of their key texts. It views the source's fields.
// It is made along the caller's own walk of the fields, so that a large source's fields are read
// once: the pages are indexed at once, each field's live contexts are entered in field order
// (add_field_contexts, `texts` its scratch), and index_field_contexts then indexes their keys.
struct DesignSourceIndex {
  PageIndex pages;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> live_contexts;
  KeyTextIndex live_field_contexts;
  explicit DesignSourceIndex(const json_output::DesignSource& source);
  DesignSourceIndex(const DesignSourceIndex&) = delete;
  DesignSourceIndex& operator=(const DesignSourceIndex&) = delete;

  void add_field_contexts(std::size_t field, KeyTexts& texts);
  void index_field_contexts();

 private:
  std::span<const json_output::AuthoredField> fields_;
  std::vector<std::uint64_t> context_hashes_;  // of live_contexts, until indexed
};

// `key` is the binding's key text (add_binding_key_text) and `key_hash` its KeyTextIndex::hash_of.
GraphContractResult<void> validate_source_binding(const compiled_graph::StructuralDefinitionIndex& rows,
                                                  const DesignSourceIndex& source,
                                                  const json_output::SourceBinding& binding, std::string_view key,
                                                  std::uint64_t key_hash);

}  // namespace norvex::design::internal::compiled_view
