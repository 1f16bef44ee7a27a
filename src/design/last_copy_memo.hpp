#pragma once

// The value last worked out for a text, handed on while the same copy of that text comes again:
// rows of one page or document name it by one shared copy and come in runs, so a long id is
// hashed or looked up once for its run. Another copy, even of the same bytes, is worked out
// afresh, so a memo never answers for a text it was not given.

#include <string_view>
#include <utility>

namespace norvex::design {

template <class Value>
class LastCopyMemo {
 public:
  template <class Compute>
  const Value& of(std::string_view text, Compute&& compute) {
    if (!held_ || text.data() != text_.data() || text.size() != text_.size()) {
      value_ = std::forward<Compute>(compute)(text);
      text_ = text;
      held_ = true;
    }
    return value_;
  }

 private:
  std::string_view text_;
  Value value_{};
  bool held_ = false;
};

}  // namespace norvex::design
