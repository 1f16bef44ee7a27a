#include "core/shared_text.hpp"

#include <cstddef>
#include <new>
#include <ostream>
#include <type_traits>

#include "core/checked_reserve.hpp"
#include "core/seeded_hash.hpp"

namespace norvex::core {

namespace {

// A slab of copies, handed out in order and never reused: it is let go when the last copy in it
// is, and while it is the one copies are made in (the thread's current slab holds it too). A
// copy finds its slab from its own address and place, so that it holds no pointer to it.
struct Slab {
  static constexpr std::size_t kCopies = 64;
  static constexpr std::size_t kCopyBytes = 40;
  std::atomic<std::size_t> holders{1};
  std::size_t used = 0;
  alignas(std::max_align_t) unsigned char copies[kCopies][kCopyBytes];
};
static_assert(std::is_standard_layout_v<Slab>);

Slab* slab_of(void* copy, std::uint32_t place) {
  unsigned char* first = static_cast<unsigned char*>(copy) - std::size_t{place} * Slab::kCopyBytes;
  return reinterpret_cast<Slab*>(first - offsetof(Slab, copies));
}

void let_go(Slab* slab) noexcept {
  if (slab != nullptr && slab->holders.fetch_sub(1, std::memory_order_acq_rel) == 1) delete slab;
}

// The slab this thread makes its copies in.
struct CurrentSlab {
  Slab* slab = nullptr;
  ~CurrentSlab() { let_go(slab); }
};

CurrentSlab& current_slab() {
  static thread_local CurrentSlab current;
  return current;
}

}  // namespace

SharedText::SharedText(std::string&& text) {
  static_assert(sizeof(Held) <= Slab::kCopyBytes && Slab::kCopyBytes % alignof(Held) == 0);
  static_assert(Slab::kCopies <= Held::kPlaceMask + 1);
  if (text.empty()) return;
  CurrentSlab& current = current_slab();
  if (current.slab == nullptr || current.slab->used == Slab::kCopies) {
    // A refused slab leaves the current one as it was.
    Slab* fresh = new Slab;
    let_go(current.slab);
    current.slab = fresh;
  }
  Slab* slab = current.slab;
  slab->holders.fetch_add(1, std::memory_order_relaxed);
  const auto place = static_cast<std::uint32_t>(slab->used++);
  held_ = new (slab->copies[place]) Held{std::move(text), {1}, {place}};
}

std::ostream& operator<<(std::ostream& out, const SharedText& text) { return out << text.view(); }

const std::string& SharedText::empty_text() {
  static const std::string empty;
  return empty;
}

void SharedText::release() noexcept {
  if (held_ != nullptr && held_->holders.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    Slab* slab = slab_of(held_, held_->place());
    held_->~Held();
    let_go(slab);
  }
  held_ = nullptr;
}

namespace {

std::uint64_t slot_hash(std::string_view text) { return core::spread_hash(hash_bytes(text)); }

}  // namespace

template <class Text>
std::size_t SharedTextTable::position_of(Text&& text) {
  const std::string_view key = text;
  const std::uint64_t hash = slot_hash(key);
  // A shared text is compared by its copy first: the table often holds that very copy.
  const auto is_key = [&](std::size_t p) {
    if constexpr (std::is_same_v<std::remove_cvref_t<Text>, SharedText>) {
      return entries_[p].text == text;
    } else {
      return entries_[p].text.view() == key;
    }
  };
  if (const auto found = slots_.find(hash, is_key)) return *found;
  if constexpr (std::is_same_v<std::remove_cvref_t<Text>, SharedText>) {
    entries_.push_back({text});
  } else {
    entries_.push_back({SharedText(std::string(std::forward<Text>(text)))});
  }
  const std::size_t position = entries_.size() - 1;
  note_entry(position);
  const std::string_view held = entries_[position].text.view();
  slots_.insert(hash, position, [&](std::size_t p) { return entries_[p].text.view() == held; });
  return position;
}

SharedText SharedTextTable::share(std::string&& text) {
  if (text.empty()) return {};
  return entries_[position_of(std::move(text))].text;
}

SharedText SharedTextTable::share(std::string_view text) {
  if (text.empty()) return {};
  return entries_[position_of(text)].text;
}

std::optional<std::size_t> SharedTextTable::position(std::string_view text) const {
  if (text.empty()) return std::nullopt;
  return slots_.find(slot_hash(text), [&](std::size_t p) { return entries_[p].text.view() == text; });
}

std::optional<std::size_t> SharedTextTable::position(const SharedText& text) const {
  if (text.held_ == nullptr) return std::nullopt;
  if (const std::size_t noted = noted_position(text.held_); noted != kNotNoted) return noted;
  return position(text.view());
}

void SharedTextTable::reserve(std::size_t texts) {
  core::reserve_bounded(entries_, texts);
  core::reserve_bounded(slots_, texts);
}

void SharedTextTable::note_entry(std::size_t position) {
  constexpr std::size_t kNotable = std::size_t{1} << (32 - SharedText::Held::kPlaceBits);
  // A table too long to note the position in finds its later entries by their texts.
  if (position + 1 >= kNotable) return;
  SharedText::Held* held = entries_[position].text.held_;
  const auto note = static_cast<std::uint32_t>((position + 1) << SharedText::Held::kPlaceBits);
  held->noted.store(note | held->place(), std::memory_order_relaxed);
}

bool SharedTextTable::met_as_is(const SharedText::Held* held) const {
  const Met& met = met_[met_slot(held)];
  return met.copy == held && entries_[met.position].text.held_ == held;
}

template <class Enter>
std::size_t SharedTextTable::position_of_held(const SharedText& text, Enter&& enter) {
  // The table's own copy, noted as entered here, is found without reading its text.
  if (const std::size_t noted = noted_position(text.held_); noted != kNotNoted) return noted;
  Met& met = met_[met_slot(text.held_)];
  // A text held as the table's own copy is that text: only another copy is read to compare.
  if (met.copy != text.held_ || !(entries_[met.position].text == text)) {
    met.position = static_cast<std::uint32_t>(enter());
    met.copy = text.held_;
    // A copy another table entered last, met here as this table's own, is noted as this one's.
    if (entries_[met.position].text.held_ == text.held_) note_entry(met.position);
  }
  return met.position;
}

SharedText SharedTextTable::share(const SharedText& text) {
  if (text.held_ == nullptr) return {};
  return entries_[position_of_held(text, [&] { return position_of(text.view()); })].text;
}

SharedText SharedTextTable::adopt(const SharedText& text) {
  if (text.held_ == nullptr) return {};
  return entries_[position_of_held(text, [&] { return position_of(text); })].text;
}

SharedText SharedTextTable::adopt_entering(SharedText&& text) {
  if (text.held_ == nullptr) return {};
  const SharedText& held = entries_[position_of_held(text, [&] { return position_of(std::as_const(text)); })].text;
  if (held.shares_copy_with(text)) return std::move(text);
  SharedText out = held;
  text = {};
  return out;
}

}  // namespace norvex::core
