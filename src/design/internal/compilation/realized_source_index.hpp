#pragma once

// Where a definition's realized rows and its design source meet the same source record: its
// drawn bodies with exact evidence, its source bindings and authored fields, each grouped by
// their source key (keys equal as their texts are, without making the texts), and the document
// each physical context's pages lie on. Built once per definition, so that each row's check looks
// its candidates up instead of scanning.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "design/internal/row_groups.hpp"
#include "design/internal/id_index.hpp"
#include "design/json_rows.hpp"
#include "core/seeded_hash.hpp"
#include "design/internal/last_copy_memo.hpp"
#include "core/shared_text.hpp"

namespace norvex::design::internal::compilation {

// The compact JSON text of a key; equal texts are equal keys.
std::string source_key_text(const json_output::SchematicSourceKey& key);

// Source keys equal as their texts are: every member the same, record kinds by their written
// names. Keys are held by address, so the rows they point into must outlive the table.
struct SourceKeyHash {
  std::size_t operator()(const json_output::SchematicSourceKey* key) const;
};
struct SourceKeyEqual {
  bool operator()(const json_output::SchematicSourceKey* a, const json_output::SchematicSourceKey* b) const;
};
// SourceKeyHash's value with the hash of the key's document path given.
std::uint64_t source_key_hash(const json_output::SchematicSourceKey& key, std::uint64_t document_path_hash);

// SourceKeyHash's value for key after key: the keys of one document share one copy of its path
// and come in runs, so the path is hashed once for its run.
class SourceKeyHasher {
 public:
  std::uint64_t operator()(const json_output::SchematicSourceKey& key) {
    const auto hash_path = [](std::string_view path) { return core::hash_bytes(path); };
    return source_key_hash(key, path_hashes_.of_copy(key.document_path, hash_path));
  }

 private:
  LastCopyMemo<std::uint64_t> path_hashes_;
};

// A source key by the numbers its index gives its texts (each distinct text one number), and
// its record kind by the first code written with the same name: two keys are equal exactly when
// their numbers are, so a look-up compares a few numbers instead of reading the rows' texts.
struct SourceKeyNumbers {
  std::uint32_t document = 0;
  std::uint32_t owner = 0;    // 0 for a key without owner, otherwise one past its text's number
  std::uint8_t kind = 0;
  std::uint8_t locator = 0;   // which form of locator
  std::uint8_t id_size = 0;   // a unique id's length when its bytes are kept, kNumberedId otherwise
  // The ordinal; or a short unique id's bytes, zero-filled; or a longer id's number.
  std::uint64_t value = 0;
  bool operator==(const SourceKeyNumbers&) const = default;
};
// Unique ids up to this length are kept as their bytes.
inline constexpr std::size_t kKeptIdBytes = sizeof(std::uint64_t);
inline constexpr std::uint8_t kNumberedId = 0xff;

class RealizedSourceIndex;

// The numbers of key after key and of physical context after context, as an index gives them;
// none for a key or context holding a text that no row of the index holds, which then has no row.
// Keys of one document share one copy of its path, the pins of one body one owner text, and rows
// of one page its context, in runs: each is looked up once for its run. The texts asked of must
// outlive it.
class SourceKeyNumbering {
 public:
  explicit SourceKeyNumbering(const RealizedSourceIndex& index) : index_(index) {}
  std::optional<SourceKeyNumbers> key(const json_output::SchematicSourceKey& key);
  std::optional<std::uint32_t> context(std::string_view physical_document_key);

 private:
  std::optional<std::uint32_t> number(std::string_view text) const;

  const RealizedSourceIndex& index_;
  LastCopyMemo<std::optional<std::uint32_t>> documents_, owners_, contexts_;
};

class RealizedSourceIndex {
 public:
  explicit RealizedSourceIndex(const json_output::CompilationDefinition& definition);
  RealizedSourceIndex(const RealizedSourceIndex&) = delete;
  RealizedSourceIndex& operator=(const RealizedSourceIndex&) = delete;

  // True when no page lies on that physical context, or every one of them has that document.
  bool pages_agree_on_document(std::string_view physical_document_key, std::string_view document_path) const;
  // Positions of the drawn bodies whose evidence is exact with that key, in body order.
  std::span<const std::size_t> exact_bodies(const json_output::SchematicSourceKey& key) const;
  // Positions of the design source's bindings of that key on that physical context, in order.
  std::span<const std::size_t> bindings(const json_output::SchematicSourceKey& key,
                                        std::string_view physical_document_key) const;
  // The same for a key and a context numbered by a SourceKeyNumbering of this index.
  std::span<const std::size_t> bindings(const SourceKeyNumbers& key, std::uint32_t physical_document_key) const;
  // Positions of the design source's authored fields of that key, in order.
  std::span<const std::size_t> fields(const json_output::SchematicSourceKey& key) const;
  // The same for a key numbered by a SourceKeyNumbering of this index.
  std::span<const std::size_t> fields(const SourceKeyNumbers& key) const;
  // The contexts of the authored field at `field` on that physical context, in order: a field has
  // one context for each place its sheet is drawn, so they are not scanned for one of them.
  template <class Visit>
  void visit_field_contexts(std::size_t field, std::string_view physical_document_key, Visit visit) const {
    const auto& contexts = design_->fields[field].contexts;
    for (const std::size_t at : field_contexts_.find(FieldContext{field, physical_document_key}, FieldContextHash{},
                                                     std::equal_to<>{})) {
      visit(contexts[context_refs_[at].second]);
    }
  }
  // The design source (empty when the definition has none).
  const json_output::CompilationDesignSource& design() const { return *design_; }

 private:
  friend class SourceKeyNumbering;
  struct Claim {
    SourceKeyNumbers key;
    std::uint32_t context = 0;
    bool operator==(const Claim&) const = default;
  };
  using FieldContext = std::pair<std::size_t, std::string_view>;
  struct FieldContextHash {
    std::size_t operator()(const FieldContext& key) const;
  };
  struct PageDocument {
    std::string_view first;
    bool all_same = true;
  };
  std::unordered_map<std::string_view, PageDocument, core::StringHash, std::equal_to<>> page_documents_;
  // The drawn bodies are grouped only when a check first asks for them: most definitions admit
  // every body, and are never asked, so their bodies' keys are not read and hashed for it.
  const json_output::CompilationSchematic* schematic_ = nullptr;
  mutable bool exact_bodies_built_ = false;
  mutable RowGroups<const json_output::SchematicSourceKey*> exact_bodies_;
  // Every text of the design source's keys and contexts, by its number.
  FirstIdIndex texts_;
  RowGroups<SourceKeyNumbers> fields_;
  RowGroups<Claim> bindings_;
  // Every authored field's contexts, as (field, context) positions, grouped by field and page.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> context_refs_;
  RowGroups<FieldContext> field_contexts_;
  const json_output::CompilationDesignSource* design_ = nullptr;
  json_output::CompilationDesignSource empty_;
};

}  // namespace norvex::design::internal::compilation
