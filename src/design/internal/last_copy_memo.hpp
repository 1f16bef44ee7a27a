#pragma once

// The value last worked out for a text, handed on while the same copy of that text comes again:
// rows of one page or document name it by one shared copy and come in runs, so a long id is
// hashed or looked up once for its run. Another copy, even of the same bytes, is worked out
// afresh, so a memo never answers for a text it was not given.
//
// A memo asked by views (`of`) is for one pass over rows that outlive it. One asked by shared
// texts (`of_copy`) holds the last copy, so that no other text can come to stand where that one
// stood: it may outlive the rows it was asked of, as a member of an index asked over and over.
// One asked by bytes (`of_bytes`), also for one pass over rows that outlive it, answers for any
// copy that reads as the last text: for a value worked out from the bytes alone, such as a
// look-up by the text in an ordered map, which rows that each hold their own copy of their
// document's id repeat in runs.

#include <string_view>
#include <utility>

#include "core/shared_text.hpp"

namespace norvex::design::internal {

template <class Value>
class LastCopyMemo {
 public:
  template <class Compute>
  const Value& of(std::string_view text, Compute&& compute) {
    if (!held_ || text.data() != text_.data() || text.size() != text_.size()) {
      value_ = std::forward<Compute>(compute)(text);
      text_ = text;
      held_ = true;
      held_copy_ = false;
      held_bytes_ = false;
    }
    return value_;
  }

  template <class Compute>
  const Value& of_bytes(std::string_view text, Compute&& compute) {
    if (!held_bytes_ || text.size() != text_.size() || (text.data() != text_.data() && text != text_)) {
      value_ = std::forward<Compute>(compute)(text);
      text_ = text;
      held_bytes_ = true;
      held_ = false;
      held_copy_ = false;
    }
    return value_;
  }

  template <class Compute>
  const Value& of_copy(const core::SharedText& text, Compute&& compute) {
    if (!held_copy_ || !text.shares_copy_with(copy_)) {
      value_ = std::forward<Compute>(compute)(text.view());
      copy_ = text;
      held_copy_ = true;
      held_ = false;
      held_bytes_ = false;
    }
    return value_;
  }

 private:
  std::string_view text_;
  core::SharedText copy_;
  Value value_{};
  bool held_ = false;       // value_ is text_'s
  bool held_copy_ = false;  // value_ is copy_'s
  bool held_bytes_ = false;  // value_ is that of text_'s bytes
};

}  // namespace norvex::design::internal
