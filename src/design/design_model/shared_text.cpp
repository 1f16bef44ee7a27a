/*
 * Hands out counted handles to texts, one stored copy for each distinct text. The table keeps a
 * handle per text in a list, and its slots map a hash to a position there, so a lookup compares
 * real bytes and a hash collision cannot merge two texts.
 */
#include "design/design_model/shared_text.hpp"

#include "design/seeded_hash.hpp"

namespace norvex::design::compiled_design {

SharedText::SharedText(std::string&& text) {
  if (!text.empty()) held_ = new Held{std::move(text)};
}

const std::string& SharedText::empty_text() {
  static const std::string empty;
  return empty;
}

void SharedText::release() noexcept {
  // A previous count of 1 means this was the last holder. The acquire-release order makes the
  // other holders' use of the text finish before the delete.
  if (held_ != nullptr && held_->holders.fetch_sub(1, std::memory_order_acq_rel) == 1) delete held_;
  held_ = nullptr;
}

namespace {

std::uint64_t slot_hash(std::string_view text) { return core::spread_hash(hash_bytes(text)); }

}  // namespace

template <class Text>
SharedText SharedTextTable::share_text(Text&& text) {
  const std::string_view key = text;
  if (key.empty()) return {};
  const std::uint64_t hash = slot_hash(key);
  if (const auto found = slots_.find(hash, [&](std::size_t p) { return texts_[p].view() == key; })) {
    return texts_[*found];
  }
  // Entered into the list first, so that a table grown by the entry finds every text it refiles.
  texts_.push_back(SharedText(std::string(std::forward<Text>(text))));
  const std::size_t position = texts_.size() - 1;
  // The text that key views may have been moved from by now, so the slot comparison reads the
  // stored copy.
  const std::string_view held = texts_[position].view();
  slots_.insert(hash, position, [&](std::size_t p) { return texts_[p].view() == held; },
                [this](std::size_t p) { return slot_hash(texts_[p].view()); });
  return texts_[position];
}

SharedText SharedTextTable::share(std::string&& text) { return share_text(std::move(text)); }
SharedText SharedTextTable::share(std::string_view text) { return share_text(text); }

}  // namespace norvex::design::compiled_design
