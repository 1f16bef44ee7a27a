#include "core/json_rows/row_writer.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "core/json.hpp"
#include "core/json_rows/row_fields.hpp"

namespace norvex::core::json_rows::writer_test {
namespace {

// A row whose extra members may be none of its own names, the constant among them.
struct Tagged {
  std::string id;
  JsonMemberMap additional_properties;
};
constexpr auto describe(RowOf<Tagged>) {
  return row_fields("Tagged", field("id", &Tagged::id), constant("kind", "tag"), extra(&Tagged::additional_properties));
}

struct Sink {
  std::string text;
  std::string failure;
  bool write(std::string_view piece) {
    text.append(piece);
    return true;
  }
  bool fail(std::string_view why) {
    failure = why;
    return false;
  }
};

JsonMemberMap members(std::string_view object) {
  return JsonMemberMap::from_entries(std::move(core::parse_json_strict(object)->as_object()));
}

TEST(RowWriter, ExtraMembersFollowInNameOrderAndMayNotTakeTheRowsOwnNames) {
  Sink sink;
  ASSERT_TRUE(write_row(sink, Tagged{"a", members(R"({"z":1,"b":[true]})")}));
  EXPECT_EQ(sink.text, R"({"id":"a","kind":"tag","b":[true],"z":1})");
  for (std::string_view own : {R"({"id":"b"})", R"({"kind":"x","y":1})"}) {
    Sink refused;
    EXPECT_FALSE(write_row(refused, Tagged{"a", members(own)})) << own;
    EXPECT_EQ(refused.failure, kAdditionalPropertyCollision) << own;
  }
}

}  // namespace
}  // namespace norvex::core::json_rows::writer_test
