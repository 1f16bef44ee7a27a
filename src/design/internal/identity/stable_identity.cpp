#include "design/internal/project/design_limits.hpp"
#include "design/internal/identity/stable_identity.hpp"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/checked_arithmetic.hpp"
#include "core/checked_reserve.hpp"
#include "platform/fallible_alloc.hpp"
#include "core/unicode_text.hpp"
#include "design/internal/identity/canonical_json.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::identity {

namespace {

constexpr std::string_view kContractReason = "identity requires a sch.* object type and nonempty identity object";

// The limit resource of each kind, in kind order.
constexpr std::array<std::string_view, kStableIdentityKinds> kKindResources = {
    "components",          "physical_documents",     "components",       "physical_documents",
    "physical_sheet_symbols", "components",          "compiled_nets",    "terminals",
    "total_cross_references", "graphical_artifact_links"};

std::uint64_t kind_limit(const project::DesignLimits& limits, StableIdentityKind kind) {
  switch (kind) {
    case StableIdentityKind::UnitDefinition:
    case StableIdentityKind::UnitOccurrence:
    case StableIdentityKind::ComponentOccurrence:
      return limits.components;
    case StableIdentityKind::PageDefinition:
    case StableIdentityKind::PageOccurrence:
      return limits.physical_documents;
    case StableIdentityKind::HierarchyOccurrence:
      return limits.physical_sheet_symbols;
    case StableIdentityKind::LocalNetOccurrence:
      return limits.compiled_nets;
    case StableIdentityKind::TerminalOccurrence:
      return limits.terminals;
    case StableIdentityKind::HierarchyTerminalBinding:
      return limits.total_cross_references;
    case StableIdentityKind::GraphicalArtifactLink:
      return limits.graphical_artifact_links;
  }
  return 0;
}

// The fixed 48-bit time of every identity: 2026-08-07 00:00:00 UTC in milliseconds.
constexpr std::array<std::uint8_t, 6> kFixedTime = {0x01, 0x9F, 0xD9, 0x85, 0x00, 0x00};

// The canonical text `emit` writes, measured and then written into room of exactly its length.
template <class Emit>
DesignResult<std::string> measured_text(std::uint64_t depth_limit, Emit&& emit) {
  GraphIdentityCounter counter(depth_limit);
  if (auto measured = emit(counter).status(); !measured) return platform::forward_error(measured);
  const std::uint64_t length = counter.sink().byte_count();
  auto buffer = reserve_canonical_text(length);
  if (!buffer) return platform::forward_error(buffer);
  GraphIdentityWriter writer(AdmittedText(std::move(*buffer), length), depth_limit);
  if (auto written = emit(writer).status(); !written) return platform::forward_error(written);
  return std::move(writer).finish();
}

// The slot hash of an identity: its last bytes come straight from a digest.
std::uint64_t uuid_slot_hash(const core::Uuid& uuid) {
  std::uint64_t word = 0;
  std::memcpy(&word, uuid.data() + 8, sizeof word);
  return core::spread_hash(word);
}

DesignError contract_error(std::string_view reason) {
  return DesignError{DesignError::Contract{kGraphNamespace, std::string(reason)}};
}

}  // namespace

core::Uuid stable_identity_from_digest(const core::Sha256Digest& digest) {
  core::Uuid uuid{};
  std::memcpy(uuid.data(), kFixedTime.data(), kFixedTime.size());
  uuid[6] = static_cast<std::uint8_t>(0x70 | (digest[0] & 0x0F));
  uuid[7] = digest[1];
  uuid[8] = static_cast<std::uint8_t>(0x80 | (digest[2] & 0x3F));
  std::memcpy(uuid.data() + 9, digest.data() + 3, 7);
  return uuid;
}

DesignResult<StableIdentityRegistry> StableIdentityRegistry::create(core::JsonValue design_scope,
                                                                    const project::DesignLimits& limits) {
  auto validated = project::validate_design_limits(limits);
  if (!validated) return platform::forward_error(validated);
  return StableIdentityRegistry(std::move(design_scope), *validated);
}

DesignResult<void> StableIdentityRegistry::prepare_prefix() {
  if (prefix_) return {};
  auto text = measured_text(limits_.json_recursion_depth, [&](auto& writer) -> auto& {
    return writer.raw("{").string("design_scope").raw(":").value(design_scope_, 1).raw(",").string("identity").raw(":");
  });
  if (!text) return platform::forward_error(text);
  core::Sha256 digest;
  digest.update(*text);
  prefix_ = std::move(*text);
  prefix_digest_ = std::move(digest);
  return {};
}

DesignResult<std::size_t> StableIdentityRegistry::closing_text(std::string_view type) {
  for (std::size_t p = 0; p < closings_.size(); ++p) {
    if (closings_[p].first == type) return p;
  }
  auto text = measured_text(limits_.json_recursion_depth, [&](auto& writer) -> auto& {
    return writer.raw(",").string("namespace").raw(":").string(kGraphNamespace).raw(",").string("object_type")
        .raw(":").string(type).raw("}");
  });
  if (!text) return platform::forward_error(text);
  if (!platform::try_allocating([&] { closings_.emplace_back(std::string(type), std::move(*text)); })) {
    return std::unexpected(allocation_failed(kGraphIdentityPhase, "generated_string_bytes", type.size()));
  }
  return closings_.size() - 1;
}

DesignResult<core::Uuid> StableIdentityRegistry::allocate(StableIdentityKind kind, std::string_view object_type,
                                                           const core::JsonValue& identity,
                                                           RunningCount& generated_text) {
  if (!identity.is_object() || identity.as_object().empty()) return std::unexpected(contract_error(kContractReason));
  return allocate_text(
      kind, object_type, generated_text,
      [&](GraphIdentityCounter& counter) { return counter.value(identity, 1).status(); },
      [&](std::uint64_t length, std::uint64_t width) -> DesignResult<std::string_view> {
        std::string& text = scratch_;
        text.clear();
        if (!platform::try_reserve(text, length)) {
          return std::unexpected(allocation_failed(kGraphIdentityPhase, "generated_string_bytes", width));
        }
        GraphIdentityWriter writer(AdmittedText(std::move(text), length), limits_.json_recursion_depth);
        if (auto done = writer.value(identity, 1).status(); !done) return platform::forward_error(done);
        auto written = std::move(writer).finish();
        if (!written) return platform::forward_error(written);
        text = std::move(*written);
        return std::string_view(text);
      });
}

DesignResult<core::Uuid> StableIdentityRegistry::allocate_written(StableIdentityKind kind, std::string_view object_type,
                                                                   std::string_view identity_text, std::uint64_t depth,
                                                                   RunningCount& generated_text) {
  if (identity_text.size() < 3 || !identity_text.starts_with('{') || !identity_text.ends_with('}')) {
    return std::unexpected(contract_error(kContractReason));
  }
  return allocate_text(
      kind, object_type, generated_text,
      [&](GraphIdentityCounter& counter) -> DesignResult<void> {
        // Measuring the value fails at the first value one deeper than the limit.
        if (depth > limits_.json_recursion_depth) {
          return std::unexpected(limit_exceeded(kGraphIdentityPhase, "json_recursion_depth",
                                                limits_.json_recursion_depth + 1, limits_.json_recursion_depth));
        }
        return counter.sink().add(identity_text.size());
      },
      // The caller's text is already the canonical text: it is digested where it stands.
      [&](std::uint64_t, std::uint64_t) -> DesignResult<std::string_view> { return identity_text; });
}

void StableIdentityRegistry::digest_identity(std::size_t slot, std::string_view identity_text,
                                             std::string_view closing) {
  // The digested prefix ends inside a block, which the first `cut` bytes of the identity text
  // complete.
  const std::size_t cut = kDigestBlockBytes - prefix_->size() % kDigestBlockBytes;
  if (identity_text.size() <= cut) {
    digest_ = *prefix_digest_;
    digest_tail(identity_text, closing);
    return;
  }
  KindLeads& kind = leads_[slot];
  // A kept lead's text is `cut` bytes long, as the prefix never changes once made.
  const auto kept = std::ranges::find_if(kind.leads, [&](const DigestLead& lead) {
    return lead.state && std::memcmp(lead.text.data(), identity_text.data(), cut) == 0;
  });
  if (kept != kind.leads.end()) {
    digest_ = *kept->state;
  } else {
    digest_ = *prefix_digest_;
    digest_.update(identity_text.substr(0, cut));
    DigestLead& lead = kind.leads[kind.next];
    kind.next = (kind.next + 1) % kLeadsPerKind;
    // Kept only where its room is had; a lead that is not kept costs the next text that block.
    if (lead.state) {
      *lead.state = digest_;
      lead.text.assign(identity_text.substr(0, cut));
    } else if (!platform::try_allocating([&] {
                 lead.text.reserve(kDigestBlockBytes);
                 lead.text.assign(identity_text.substr(0, cut));
                 lead.state.emplace(digest_);
               })) {
      lead.state.reset();
    }
  }
  digest_tail(identity_text.substr(cut), closing);
}

void StableIdentityRegistry::digest_tail(std::string_view text, std::string_view closing) {
  // Where the room for the joined piece is not had, the two go one after the other.
  if (!platform::try_allocating([&] {
        tail_.assign(text);
        tail_.append(closing);
      })) {
    digest_.update(text);
    digest_.update(closing);
    return;
  }
  digest_.update(tail_);
}

template <class Measure, class Write>
DesignResult<core::Uuid> StableIdentityRegistry::allocate_text(StableIdentityKind kind, std::string_view object_type,
                                                                RunningCount& generated_text, Measure&& measure,
                                                                Write&& write) {
  const auto slot = static_cast<std::size_t>(kind);
  const std::size_t kind_closing = kind_closings_[slot];
  const bool known_type = kind_closing != 0 && closings_[kind_closing - 1].first == object_type;
  const std::string_view type = known_type ? object_type : core::trim_unicode_white_space(object_type);
  if (!known_type && (type.size() < 4 || !type.starts_with("sch."))) {
    return std::unexpected(contract_error(kContractReason));
  }
  // Nearly every count and total stays within its limit: those are found by a comparison, and
  // only one that does not is worked out by the checks that name its error.
  const std::uint64_t kind_ceiling = kind_limit(limits_, kind);
  std::uint64_t count = counts_[slot] + 1;
  if (counts_[slot] >= kind_ceiling) {
    auto counted =
        total_after(counts_[slot], 1, CountRule{kGraphIdentityPhase, kKindResources[slot], kKindResources[slot], kind_ceiling});
    if (!counted) return platform::forward_error(counted);
    count = *counted;
  }

  // The text is {"design_scope":...,"identity":...,"namespace":"...","object_type":"..."}: its
  // members already stand in canonical order.
  if (!prefix_) {  // made at the first identity
    if (auto prepared = prepare_prefix(); !prepared) return platform::forward_error(prepared);
  }
  GraphIdentityCounter counter(limits_.json_recursion_depth);
  if (auto measured = measure(counter); !measured) return platform::forward_error(measured);
  auto closing_position = known_type ? DesignResult<std::size_t>(kind_closing - 1) : closing_text(type);
  if (!closing_position) return platform::forward_error(closing_position);
  kind_closings_[slot] = *closing_position + 1;
  const std::string_view closing = closings_[*closing_position].second;
  if (auto added = counter.sink().add(closing.size()); !added) return platform::forward_error(added);
  const std::uint64_t rest = counter.sink().byte_count();
  std::uint64_t width = 0;
  if (core::add_wraps(prefix_->size(), rest, &width)) {
    auto sum = checked_add(prefix_->size(), rest, kGraphIdentityPhase, "generated_string_bytes");
    return platform::forward_error(sum);
  }
  for (const std::uint64_t limit : {limits_.generated_string_bytes, limits_.json_output_bytes}) {
    if (width > limit) return std::unexpected(limit_exceeded(kGraphIdentityPhase, "generated_string_bytes", width, limit));
  }
  std::uint64_t used = 0;
  if (core::add_wraps(generated_text.used, width, &used) || used > generated_text.rule.limit) {
    const CountRule total_rule{kGraphIdentityPhase, "total_generated_string_bytes", "total_generated_string_bytes",
                               generated_text.rule.limit};
    auto refused = total_after(generated_text.used, width, total_rule);
    return platform::forward_error(refused);
  }

  auto identity_text = write(rest - closing.size(), width);
  if (!identity_text) return platform::forward_error(identity_text);
  digest_identity(slot, *identity_text, closing);
  const core::Sha256Digest full = digest_.finish();
  const core::Uuid uuid = stable_identity_from_digest(full);
  const std::uint64_t hash = uuid_slot_hash(uuid);
  const auto is_uuid = [&](std::size_t position) { return stable_identity_from_digest(allocated_digest(position)) == uuid; };
  if (const auto found = allocated_slots_.find(hash, is_uuid)) {
    return std::unexpected(contract_error(allocated_digest(*found) == full ? "duplicate stable schematic identity address"
                                                                         : "stable schematic identity digest collision"));
  }
  const auto new_block = [&] {
    std::vector<core::Sha256Digest> block;
    core::reserve_bounded(block, kAllocatedBlock);
    allocated_.push_back(std::move(block));
  };
  if ((allocated_.empty() || allocated_.back().size() == kAllocatedBlock) && !platform::try_allocating(new_block)) {
    return std::unexpected(allocation_failed(kGraphIdentityPhase, "allocated_identities", count));
  }
  const std::size_t position = (allocated_.size() - 1) * kAllocatedBlock + allocated_.back().size();
  if (!allocated_slots_.try_insert(hash, position, is_uuid)) {
    return std::unexpected(allocation_failed(kGraphIdentityPhase, "allocated_identities", count));
  }
  allocated_.back().push_back(full);
  counts_[slot] = count;
  generated_text.used = used;
  return uuid;
}

}  // namespace norvex::design::internal::identity
