#include "design/internal/last_copy_memo.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>

namespace norvex::design::internal {
namespace {

// The value each test's memo works out: the text's length plus 100, counted as it is worked out.
struct CountedLength {
  int computed = 0;
  std::size_t operator()(std::string_view text) {
    ++computed;
    return text.size() + 100;
  }
};

TEST(LastCopyMemo, WorksOutEachNewCopyAndHandsOnTheSameCopy) {
  LastCopyMemo<std::size_t> memo;
  CountedLength counted;
  const auto length = [&](std::string_view text) { return counted(text); };
  const int& computed = counted.computed;
  const std::string page = "page-one";
  const std::string same_bytes = page;
  // An empty text first is worked out, not taken for the memo's empty start.
  EXPECT_EQ(memo.of(std::string_view(), length), 100u);
  EXPECT_EQ(memo.of(page, length), 108u);
  EXPECT_EQ(memo.of(page, length), 108u);
  EXPECT_EQ(computed, 2);
  EXPECT_EQ(memo.of(same_bytes, length), 108u);
  EXPECT_EQ(memo.of(std::string_view(page).substr(0, 4), length), 104u);
  EXPECT_EQ(computed, 4);
}

TEST(LastCopyMemo, AskedBySharedTextsWorksOutEachCopyItHasNotHeld) {
  LastCopyMemo<std::size_t> memo;
  CountedLength counted;
  const auto length = [&](std::string_view text) { return counted(text); };
  const int& computed = counted.computed;
  core::SharedText path(std::string("sheets/one.doc"));
  const core::SharedText same_copy = path;
  const core::SharedText same_bytes(std::string("sheets/one.doc"));
  EXPECT_EQ(memo.of_copy(core::SharedText(), length), 100u);
  EXPECT_EQ(memo.of_copy(path, length), 114u);
  EXPECT_EQ(memo.of_copy(same_copy, length), 114u);
  EXPECT_EQ(computed, 2);
  EXPECT_EQ(memo.of_copy(same_bytes, length), 114u);
  EXPECT_EQ(computed, 3);
  // A text made after another let its copy go is a copy the memo has not held.
  path = core::SharedText();
  EXPECT_EQ(memo.of_copy(core::SharedText(std::string("sheets/two.doc")), length), 114u);
  EXPECT_EQ(computed, 4);
  // A view asked after shared texts is worked out too, even of the bytes last held.
  EXPECT_EQ(memo.of(same_bytes.view(), length), 114u);
  EXPECT_EQ(computed, 5);
}

TEST(LastCopyMemo, AskedByBytesAnswersEveryCopyThatReadsAsTheLastText) {
  const std::string page = "page-one";
  const std::string copy_of_page = page;
  const std::string longer = "page-one-b";
  struct Ask {
    std::string_view text;
    std::size_t value;
    int worked_out;  // the values the memo has worked out once it answered
  };
  LastCopyMemo<std::size_t> memo;
  CountedLength counted;
  const auto length = [&](std::string_view text) { return counted(text); };
  // An empty text first is worked out; a text that begins as the last one, or that the last one
  // begins, is another text.
  for (const Ask& ask : std::initializer_list<Ask>{{std::string_view(), 100, 1},
                                                   {page, 108, 2},
                                                   {copy_of_page, 108, 2},
                                                   {longer, 110, 3},
                                                   {std::string_view(longer).substr(0, 8), 108, 4}}) {
    EXPECT_EQ(memo.of_bytes(ask.text, length), ask.value) << ask.text;
    EXPECT_EQ(counted.computed, ask.worked_out) << ask.text;
  }
  // A view asked after bytes is worked out again, as a view of a copy not yet held.
  EXPECT_EQ(memo.of(copy_of_page, length), 108u);
  EXPECT_EQ(counted.computed, 5);
}

}  // namespace
}  // namespace norvex::design::internal
