#include "design/prepared_identity/terminal_identity_index.hpp"

#include "core/byte_words.hpp"
#include "design/seeded_hash.hpp"

namespace norvex::design::prepared_identity {

TerminalIdentityIndex::TerminalIdentityIndex(const PreparedSourceIdentities& identities) {
  // Sized once for every entry, so the table never grows.
  entries_.reserve(identities.terminals.size());
  slots_.reserve(identities.terminals.size());
  for (const Entry& entry : identities.terminals) {
    const std::string_view component_key = entry.first.component_key;
    const std::string_view pin = entry.first.pin;
    entries_.push_back(&entry);
    // The map's keys are distinct, so every entry takes a slot of its own.
    slots_.insert(
        hash_of(component_key, pin), entries_.size() - 1,
        [&](std::size_t p) { return entries_[p]->first.component_key == component_key && entries_[p]->first.pin == pin; });
  }
}

namespace {

// A found entry's texts are equal to the ones asked for, byte for byte: compared a word at a
// time, a key of some tens of bytes and a pin of a few cost less than the library's comparison.
bool same_text(std::string_view a, std::string_view b) {
  return a.size() == b.size() && core::same_bytes(a.data(), b.data(), a.size());
}

}  // namespace

std::optional<std::size_t> TerminalIdentityIndex::position(std::string_view component_key, std::string_view pin) const {
  return slots_.find(hash_of(component_key, pin), [&](std::size_t p) {
    return same_text(entries_[p]->first.pin, pin) && same_text(entries_[p]->first.component_key, component_key);
  });
}

std::uint64_t TerminalIdentityIndex::hash_of(std::string_view component_key, std::string_view pin) {
  return core::spread_hash(TextViewPairHash{}(TextViewPair{component_key, pin}));
}

}  // namespace norvex::design::prepared_identity
