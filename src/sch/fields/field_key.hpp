#include "core/checked_reserve.hpp"
#pragma once

#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>

namespace norvex::sch {

// A field key put together from parts (a name and its suffixes) in place, so that looking a
// field up by a composed key costs no heap string; a key longer than the space is still whole.
class FieldKey {
 public:
  FieldKey() = default;
  FieldKey(std::initializer_list<std::string_view> parts) {
    std::size_t total = 0;
    for (std::string_view part : parts) total += part.size();
    if (total > sizeof buffer_) {
      core::reserve_bounded(long_, total);
      for (std::string_view part : parts) long_ += part;
      return;
    }
    for (std::string_view part : parts) {
      if (!part.empty()) std::memcpy(buffer_ + size_, part.data(), part.size());
      size_ += part.size();
    }
  }

  std::string_view view() const { return long_.empty() ? std::string_view(buffer_, size_) : std::string_view(long_); }
  operator std::string_view() const { return view(); }
  std::size_t size() const { return view().size(); }

  // The key in ASCII upper case.
  FieldKey upper() const {
    FieldKey out = *this;
    char* text = out.long_.empty() ? out.buffer_ : out.long_.data();
    for (std::size_t i = 0; i < out.size(); ++i) {
      if (text[i] >= 'a' && text[i] <= 'z') text[i] = static_cast<char>(text[i] - 'a' + 'A');
    }
    return out;
  }

  friend bool operator==(const FieldKey& a, std::string_view b) { return a.view() == b; }

 private:
  char buffer_[64];
  std::size_t size_ = 0;
  std::string long_;
};

// The key of a field's "%UTF8%" twin.
inline FieldKey twin_field_key(std::string_view key) { return FieldKey{"%UTF8%", key}; }

}  // namespace norvex::sch
