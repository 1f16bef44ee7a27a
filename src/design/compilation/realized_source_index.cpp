/*
 * Indexes a compilation definition so that pages, bodies, bindings, fields and field contexts can
 * be found by source key or physical document key. The constructor builds the tables for pages and
 * design sources; the table of exact bodies waits for its first look-up. Rows are hashed with
 * memos that reuse the hash of a repeated text, while look-ups hash afresh or take hashes from the
 * caller, so these routes must arrive at the same value for equal keys. The index holds pointers
 * and views into the definition, which has to outlive it.
 */
#include "design/compilation/realized_source_index.hpp"

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "design/json_output/source_keys.hpp"
#include "design/json_output/json_sinks.hpp"
#include "design/last_copy_memo.hpp"

namespace norvex::design::compilation {

namespace jo = json_output;

std::string source_key_text(const jo::SchematicSourceKey& key) {
  auto buffer = jo::JsonByteVec::growable();
  write_json(buffer, key);
  return buffer.take();
}

std::string claim_text(std::string_view key_text, std::string_view physical_document_key) {
  std::string text;
  text.reserve(key_text.size() + physical_document_key.size());
  text.append(key_text).append(physical_document_key);
  return text;
}

namespace {

// Depends on the order of its arguments, so a hash built in several steps must mix the same parts
// in the same order wherever it is computed.
std::uint64_t mix(std::uint64_t seed, std::uint64_t value) {
  return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

// The hash of a record kind's written name. The names are fixed and the seed is the process's,
// so each is hashed once, for every value the kind's byte can hold, under the name it is written
// with.
std::uint64_t kind_name_hash(jo::SchematicObjectKind kind) {
  using Code = std::underlying_type_t<jo::SchematicObjectKind>;
  // The table has an entry for every code the underlying type can hold, 256 for a single unsigned
  // byte, so the look-up needs no range check. It is filled once, on the first call.
  static const auto kHashes = [] {
    std::array<std::uint64_t, std::size_t{std::numeric_limits<Code>::max()} + 1> hashes{};
    for (std::size_t code = 0; code < hashes.size(); ++code) {
      hashes[code] = hash_bytes(jo::schematic_object_kind_name(static_cast<jo::SchematicObjectKind>(code)));
    }
    return hashes;
  }();
  return kHashes[static_cast<Code>(kind)];
}

// The parts of a locator its text is made of, the record kind by its written name.
template <class Locator>
std::uint64_t locator_hash(const Locator& locator) {
  std::uint64_t h = kind_name_hash(locator.record_kind);
  // An absent owner mixes in 0 and a present one its hash plus 1, which keeps an owner text that
  // hashes to 0 apart from no owner at all.
  h = mix(h, locator.owner_source_key ? hash_bytes(*locator.owner_source_key) + 1 : 0);
  if constexpr (requires { locator.unique_id; }) {
    return mix(h, hash_bytes(locator.unique_id));
  } else {
    return mix(h, static_cast<std::uint64_t>(locator.source_ordinal));
  }
}

// Compares just the parts that locator_hash mixes, so equal locators also hash alike, as a hash
// table needs.
template <class Locator>
bool same_locator(const Locator& a, const Locator& b) {
  if (a.owner_source_key != b.owner_source_key) return false;
  // One kind has one written name; two kinds are compared by theirs, as a code past the names
  // is written with the last one.
  if (a.record_kind != b.record_kind &&
      jo::schematic_object_kind_name(a.record_kind) != jo::schematic_object_kind_name(b.record_kind)) {
    return false;
  }
  if constexpr (requires { a.unique_id; }) {
    return a.unique_id == b.unique_id;
  } else {
    return a.source_ordinal == b.source_ordinal;
  }
}

}  // namespace

// The path's hash comes in as an argument so that a caller with many keys of one document can work
// it out once.
std::uint64_t source_key_hash(const jo::SchematicSourceKey& key, std::uint64_t document_path_hash) {
  const std::uint64_t h = std::visit([](const auto& locator) { return locator_hash(locator); }, key.locator);
  return mix(mix(document_path_hash, key.locator.index()), h);
}

std::size_t SourceKeyHash::operator()(const jo::SchematicSourceKey* key) const {
  return static_cast<std::size_t>(source_key_hash(*key, hash_bytes(key->document_path)));
}

bool SourceKeyEqual::operator()(const jo::SchematicSourceKey* a, const jo::SchematicSourceKey* b) const {
  // The index test must come before the visit: std::get throws when b holds another alternative
  // than a.
  if (a->document_path != b->document_path || a->locator.index() != b->locator.index()) return false;
  return std::visit(
      [&](const auto& locator) {
        return same_locator(locator, std::get<std::decay_t<decltype(locator)>>(b->locator));
      },
      a->locator);
}

// Has to mix key hash and context hash in the same order as the constructor's claim_hash and the
// bindings overload that takes ready hashes.
std::size_t RealizedSourceIndex::ClaimHash::operator()(const Claim& claim) const {
  return static_cast<std::size_t>(mix(SourceKeyHash{}(claim.first), context_hash(claim.second)));
}

std::uint64_t RealizedSourceIndex::context_hash(std::string_view physical_document_key) {
  return hash_bytes(physical_document_key);
}

std::size_t RealizedSourceIndex::FieldContextHash::operator()(const FieldContext& key) const {
  return static_cast<std::size_t>(mix(key.first, hash_bytes(key.second)));
}

RealizedSourceIndex::RealizedSourceIndex(const jo::CompilationDefinition& definition) : design_(&empty_) {
  using KeyRef = const jo::SchematicSourceKey*;
  // The rows of one document, and of one physical context, come in runs that share the copies
  // of their texts: each is hashed once for its run, to the same value SourceKeyHash and
  // ClaimHash give the look-ups.
  SourceKeyHasher key_hasher;
  const auto key_hash = [&](KeyRef key) { return static_cast<std::size_t>(key_hasher(*key)); };
  LastCopyMemo<std::uint64_t> context_hashes;
  const auto claim_hash = [&](const Claim& claim) {
    return static_cast<std::size_t>(mix(key_hasher(*claim.first), context_hashes.of(claim.second, context_hash)));
  };
  if (definition.schematic) {
    for (const jo::SchematicPage& page : definition.schematic->pages) {
      // The first page of a physical document sets its path, and a later page with another path
      // clears all_same for good. Pages K/a, K/b, K/a end with first a and all_same false.
      auto [entry, fresh] = page_documents_.try_emplace(page.physical_document_key, PageDocument{page.document_path});
      if (!fresh && entry->second.first != page.document_path) entry->second.all_same = false;
    }
    schematic_ = &*definition.schematic;
  }
  if (definition.source) {
    if (const auto* design = std::get_if<jo::CompilationDesignSource>(&*definition.source)) {
      design_ = design;
      const auto& bindings = design->source_bindings;
      bindings_.build(
          bindings.size(),
          [&](std::size_t i) -> std::optional<Claim> {
            return Claim{&bindings[i].source_key, bindings[i].physical_document_key};
          },
          claim_hash, ClaimEqual{});
      fields_.build(
          design->fields.size(), [&](std::size_t i) -> std::optional<KeyRef> { return &design->fields[i].source_key; },
          key_hash, SourceKeyEqual{});
      // Flattens the contexts into one numbered list, since field_contexts_ is built over single
      // rows. Two contexts on field 0 and one on field 1 give (0,0), (0,1), (1,0), so row 2 is the
      // first context of field 1.
      std::size_t context_count = 0;
      for (const auto& field : design->fields) context_count += field.contexts.size();
      context_refs_.reserve(context_count);
      for (std::size_t f = 0; f < design->fields.size(); ++f) {
        for (std::size_t c = 0; c < design->fields[f].contexts.size(); ++c) {
          context_refs_.emplace_back(static_cast<std::uint32_t>(f), static_cast<std::uint32_t>(c));
        }
      }
      // Most fields have one context, and the fields of one page share its key's copy: the key
      // is hashed once for its run, to the value FieldContextHash gives the look-ups.
      const auto field_context_hash = [&](const FieldContext& key) {
        return static_cast<std::size_t>(
            mix(key.first, context_hashes.of(key.second, context_hash)));
      };
      field_contexts_.build(
          context_refs_.size(),
          [&](std::size_t i) -> std::optional<FieldContext> {
            const auto [f, c] = context_refs_[i];
            return FieldContext{f, design->fields[f].contexts[c].physical_document_key};
          },
          field_context_hash, std::equal_to<>{});
    }
  }
}

bool RealizedSourceIndex::pages_agree_on_document(std::string_view physical_document_key,
                                                  std::string_view document_path) const {
  const auto found = page_documents_.find(physical_document_key);
  // A physical document that no page names contradicts nothing and counts as agreeing. Once its
  // pages differ, no path agrees, not even the first one.
  return found == page_documents_.end() || (found->second.all_same && found->second.first == document_path);
}

std::span<const std::size_t> RealizedSourceIndex::exact_bodies(const jo::SchematicSourceKey& key) const {
  // Built on first use, which writes to the index although the method is const; the flag also
  // keeps a definition without a schematic from being tried again.
  if (!exact_bodies_built_) {
    exact_bodies_built_ = true;
    if (schematic_ != nullptr) {
      // The bodies of one document come in runs that share the copy of its path.
      SourceKeyHasher key_hasher;
      const auto& bodies = schematic_->bodies;
      exact_bodies_.build(
          bodies.size(),
          [&](std::size_t i) -> std::optional<const jo::SchematicSourceKey*> {
            if (const auto* exact = std::get_if<jo::ObservedExact>(&bodies[i].source)) return &exact->source_key;
            return std::nullopt;
          },
          [&](const jo::SchematicSourceKey* body_key) { return static_cast<std::size_t>(key_hasher(*body_key)); },
          SourceKeyEqual{});
    }
  }
  return exact_bodies_.find(&key, SourceKeyHash{}, SourceKeyEqual{});
}

std::span<const std::size_t> RealizedSourceIndex::bindings(const jo::SchematicSourceKey& key,
                                                           std::string_view physical_document_key) const {
  return bindings_.find(Claim{&key, physical_document_key}, ClaimHash{}, ClaimEqual{});
}

std::span<const std::size_t> RealizedSourceIndex::bindings(const jo::SchematicSourceKey& key,
                                                           std::string_view physical_document_key,
                                                           std::uint64_t physical_document_key_hash,
                                                           std::uint64_t key_hash) const {
  // The claim passed to this hash is ignored in favour of the ready values, so key_hash must be
  // what source_key_hash gives for this very key, and the other what context_hash gives for this
  // document key. Any other value would search under a hash the rows were not stored with.
  const auto hash = [&](const Claim&) { return static_cast<std::size_t>(mix(key_hash, physical_document_key_hash)); };
  return bindings_.find(Claim{&key, physical_document_key}, hash, ClaimEqual{});
}

std::span<const std::size_t> RealizedSourceIndex::fields(const jo::SchematicSourceKey& key) const {
  return fields_.find(&key, SourceKeyHash{}, SourceKeyEqual{});
}

std::span<const std::size_t> RealizedSourceIndex::fields(const jo::SchematicSourceKey& key, std::uint64_t key_hash) const {
  // The caller's hash stands in for hashing the key again and has to equal source_key_hash of the
  // same key, document path included.
  const auto hash = [&](const jo::SchematicSourceKey*) { return static_cast<std::size_t>(key_hash); };
  return fields_.find(&key, hash, SourceKeyEqual{});
}

}  // namespace norvex::design::compilation
