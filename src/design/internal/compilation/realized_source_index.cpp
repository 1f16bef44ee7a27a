#include "design/internal/compilation/realized_source_index.hpp"

#include <array>
#include <cstring>
#include <cstdint>
#include <limits>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "core/checked_reserve.hpp"
#include "design/json_documents.hpp"
#include "design/internal/last_copy_memo.hpp"

namespace norvex::design::internal::compilation {

namespace jo = json_output;

std::string source_key_text(const jo::SchematicSourceKey& key) {
  auto buffer = jo::JsonByteVec::growable();
  write_json(buffer, key);
  return buffer.take();
}

namespace {

std::uint64_t mix(std::uint64_t seed, std::uint64_t value) { return core::WordHash{}({seed, value}); }

// The hash of a record kind's written name. The names are fixed and the seed is the process's,
// so each is hashed once, for every value the kind's byte can hold, under the name it is written
// with.
std::uint64_t kind_name_hash(jo::SchematicObjectKind kind) {
  using Code = std::underlying_type_t<jo::SchematicObjectKind>;
  static const auto kHashes = [] {
    std::array<std::uint64_t, std::size_t{std::numeric_limits<Code>::max()} + 1> hashes{};
    for (std::size_t code = 0; code < hashes.size(); ++code) {
      hashes[code] = core::hash_bytes(jo::schematic_object_kind_name(static_cast<jo::SchematicObjectKind>(code)));
    }
    return hashes;
  }();
  return kHashes[static_cast<Code>(kind)];
}

// The parts of a locator its text is made of, the record kind by its written name.
template <class Locator>
std::uint64_t locator_hash(const Locator& locator) {
  std::uint64_t h = kind_name_hash(locator.record_kind);
  h = mix(h, locator.owner_source_key ? core::hash_bytes(*locator.owner_source_key) + 1 : 0);
  if constexpr (requires { locator.unique_id; }) {
    return mix(h, core::hash_bytes(locator.unique_id));
  } else {
    return mix(h, static_cast<std::uint64_t>(locator.source_ordinal));
  }
}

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

std::uint64_t source_key_hash(const jo::SchematicSourceKey& key, std::uint64_t document_path_hash) {
  const std::uint64_t h = std::visit([](const auto& locator) { return locator_hash(locator); }, key.locator);
  return mix(mix(document_path_hash, key.locator.index()), h);
}

std::size_t SourceKeyHash::operator()(const jo::SchematicSourceKey* key) const {
  return static_cast<std::size_t>(source_key_hash(*key, core::hash_bytes(key->document_path)));
}

bool SourceKeyEqual::operator()(const jo::SchematicSourceKey* a, const jo::SchematicSourceKey* b) const {
  if (a->document_path != b->document_path || a->locator.index() != b->locator.index()) return false;
  return std::visit(
      [&](const auto& locator) {
        return same_locator(locator, std::get<std::decay_t<decltype(locator)>>(b->locator));
      },
      a->locator);
}

namespace {

// Every record kind has a name of its own, so two kinds are written alike exactly when their
// codes are equal once every code past the names is taken as the last, which is written with
// the last name.
constexpr bool kind_names_distinct() {
  const auto& names = jo::kSchematicObjectKindNames;
  for (std::size_t i = 0; i < std::size(names); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      if (names[i] == names[j]) return false;
    }
  }
  return true;
}
static_assert(kind_names_distinct());

std::uint8_t written_kind(jo::SchematicObjectKind kind) {
  constexpr std::size_t kNames = std::size(jo::kSchematicObjectKindNames);
  static_assert(kNames <= 256);
  const auto code = static_cast<std::size_t>(kind);
  return static_cast<std::uint8_t>(code < kNames ? code : kNames - 1);
}

using NumberMemo = LastCopyMemo<std::optional<std::uint32_t>>;

// The numbers of a key, each text numbered by `number` (none when it has no number), its
// document path and owner text through their memos.
template <class Number>
std::optional<SourceKeyNumbers> number_key(const jo::SchematicSourceKey& key, NumberMemo& documents,
                                           NumberMemo& owners, Number& number) {
  SourceKeyNumbers numbers;
  const std::optional<std::uint32_t> document = documents.of_copy(key.document_path, number);
  if (!document) return std::nullopt;
  numbers.document = *document;
  numbers.locator = static_cast<std::uint8_t>(key.locator.index());
  const bool numbered = std::visit(
      [&](const auto& locator) {
        numbers.kind = written_kind(locator.record_kind);
        if (locator.owner_source_key) {
          const std::optional<std::uint32_t> owner = owners.of_bytes(*locator.owner_source_key, number);
          if (!owner) return false;
          numbers.owner = *owner + 1;
        }
        if constexpr (requires { locator.unique_id; }) {
          // Most unique ids are short, and are kept as their bytes; a longer one by its number.
          const std::string_view id = locator.unique_id;
          if (id.size() <= kKeptIdBytes) {
            numbers.id_size = static_cast<std::uint8_t>(id.size());
            std::memcpy(&numbers.value, id.data(), id.size());
          } else {
            const std::optional<std::uint32_t> number_of_id = number(id);
            if (!number_of_id) return false;
            numbers.id_size = kNumberedId;
            numbers.value = *number_of_id;
          }
        } else {
          numbers.value = static_cast<std::uint64_t>(locator.source_ordinal);
        }
        return true;
      },
      key.locator);
  if (!numbered) return std::nullopt;
  return numbers;
}

inline std::size_t numbers_hash(const SourceKeyNumbers& key) {
  const std::uint64_t words[] = {std::uint64_t{key.document} << 32 | key.owner,
                                 (std::uint64_t{key.kind} << 16) | (std::uint64_t{key.locator} << 8) | key.id_size,
                                 key.value};
  return core::hash_words(words);
}

// A binding's claim: its key and its physical context, each numbered.
inline std::size_t numbered_claim_hash(const SourceKeyNumbers& key, std::uint32_t context) {
  return mix(numbers_hash(key), context);
}

std::uint64_t context_hash(std::string_view physical_document_key) { return core::hash_bytes(physical_document_key); }

}  // namespace

std::optional<std::uint32_t> SourceKeyNumbering::number(std::string_view text) const {
  const auto found = index_.texts_.find(text);
  if (!found) return std::nullopt;
  return static_cast<std::uint32_t>(*found);
}

std::optional<SourceKeyNumbers> SourceKeyNumbering::key(const jo::SchematicSourceKey& key) {
  const auto number_of = [&](std::string_view text) { return number(text); };
  return number_key(key, documents_, owners_, number_of);
}

std::optional<std::uint32_t> SourceKeyNumbering::context(std::string_view physical_document_key) {
  return contexts_.of(physical_document_key, [&](std::string_view text) { return number(text); });
}

std::size_t RealizedSourceIndex::FieldContextHash::operator()(const FieldContext& key) const {
  return static_cast<std::size_t>(mix(key.first, context_hash(key.second)));
}

RealizedSourceIndex::RealizedSourceIndex(const jo::CompilationDefinition& definition) : design_(&empty_) {
  // Each text of the keys and contexts is numbered as it is first met. The rows of one document,
  // of one body and of one physical context come in runs that share their texts: each is
  // numbered once for its run.
  const auto number = [&](std::string_view text) -> std::optional<std::uint32_t> {
    const std::uint64_t hash = FirstIdIndex::hash_of(text);
    if (const auto found = texts_.find(text, hash)) return static_cast<std::uint32_t>(*found);
    const auto fresh = static_cast<std::uint32_t>(texts_.size());
    texts_.insert(text, fresh, hash);
    return fresh;
  };
  NumberMemo documents, owners, contexts;
  LastCopyMemo<std::uint64_t> context_hashes;
  if (definition.schematic) {
    for (const jo::SchematicPage& page : definition.schematic->pages) {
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
            const std::optional<SourceKeyNumbers> key = number_key(bindings[i].source_key, documents, owners, number);
            return Claim{*key, *contexts.of_copy(bindings[i].physical_document_key, number)};
          },
          [](const Claim& claim) { return numbered_claim_hash(claim.key, claim.context); }, std::equal_to<>{});
      fields_.build(
          design->fields.size(),
          [&](std::size_t i) { return number_key(design->fields[i].source_key, documents, owners, number); },
          numbers_hash, std::equal_to<>{});
      std::size_t context_count = 0;
      for (const auto& field : design->fields) context_count += field.contexts.size();
      core::reserve_bounded(context_refs_, context_count);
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
  return found == page_documents_.end() || (found->second.all_same && found->second.first == document_path);
}

std::span<const std::size_t> RealizedSourceIndex::exact_bodies(const jo::SchematicSourceKey& key) const {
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
  SourceKeyNumbering numbering(*this);
  const std::optional<SourceKeyNumbers> numbers = numbering.key(key);
  const std::optional<std::uint32_t> context = numbering.context(physical_document_key);
  if (!numbers || !context) return {};
  return bindings(*numbers, *context);
}

std::span<const std::size_t> RealizedSourceIndex::bindings(const SourceKeyNumbers& key,
                                                           std::uint32_t physical_document_key) const {
  const auto hash = [](const Claim& claim) { return numbered_claim_hash(claim.key, claim.context); };
  return bindings_.find(Claim{key, physical_document_key}, hash, std::equal_to<>{});
}

std::span<const std::size_t> RealizedSourceIndex::fields(const jo::SchematicSourceKey& key) const {
  const std::optional<SourceKeyNumbers> numbers = SourceKeyNumbering(*this).key(key);
  if (!numbers) return {};
  return fields(*numbers);
}

std::span<const std::size_t> RealizedSourceIndex::fields(const SourceKeyNumbers& key) const {
  return fields_.find(key, numbers_hash, std::equal_to<>{});
}

}  // namespace norvex::design::internal::compilation
