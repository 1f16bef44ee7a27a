#include "sch/primitives/wire_records.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>

#include "sch/kind_fields/field_test_support.hpp"

namespace norvex::sch {
namespace {

using testing::record;

// A vertex part that is no number reads as 0 and moves its vertex; only the parts the path reads
// are named, by the rules the path is read by, so that a stray key the path never reads is not
// taken for damage.
TEST(WirePath, NamesTheFirstPartItReadsThatIsNotANumber) {
  struct Case {
    const char* fields;
    std::optional<std::string> key;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"|LocationCount=2|X1=10|Y1=10|X2=20|Y2=10", std::nullopt},
           {"|LocationCount=2|X1=10|Y1=10|X2=abc|Y2=10", "X2"},
           {"|LocationCount=2|X1=10|Y1=10|X2=20|Y2=10|Y2_Frac=half", "Y2_Frac"},
           {"|LocationCount=1|X1= 10 |Y1=10|X2=abc", std::nullopt},
           {"|LocationCount=1|ExtraLocationCount=1|X1=1|Y1=1|EX2=q|EY2=1", "EX2"},
           {"|LocationCount=1|ExtraLocationCount=1|X1=1|Y1=1|X2=q|EX2=2|EY2=1", std::nullopt},
           {"|X1=10|Y1=10|x2=twenty|Y2=10", "x2"},
           {"|X1=10|Y1=10|X3=abc|Y3=10", std::nullopt},
           {"|LocationCount=-1|X1=abc", std::nullopt},
           // A counted path reads each part within 32 bits, the numbered one as a 64-bit value.
           {"|LocationCount=2|X1=4294967306|Y1=10|X2=20|Y2=10", "X1"},
           {"|X1=4294967306|Y1=10|X2=20|Y2=10", std::nullopt},
       }) {
    EXPECT_EQ(unreadable_path_key(record(c.fields)), c.key) << c.fields;
  }
}

// A path that stores vertices past its count ends at the count: the first of those is named. A
// path without counts reads every numbered vertex, and a key spelled as the other kind of a
// counted vertex is a stray, not a vertex left out.
TEST(WirePath, NamesTheFirstVertexStoredPastItsCount) {
  struct Case {
    const char* fields;
    std::optional<std::string> key;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"|LocationCount=2|X1=10|Y1=10|X2=20|Y2=10", std::nullopt},
           {"|LocationCount=1|X1=10|Y1=10|X2=20|Y2=10", "X2"},
           {"|LocationCount=2|X1=10|Y1=10|X2=20|Y2=10|Y3_Frac=5", "Y3_Frac"},
           {"|LocationCount=1|ExtraLocationCount=1|X1=1|Y1=1|X2=q|EX2=2|EY2=1", std::nullopt},
           {"|LocationCount=1|ExtraLocationCount=1|X1=1|Y1=1|EX2=2|EY2=1|EX3=3", "EX3"},
           {"|X1=10|Y1=10|X2=20|Y2=10|X4=1", std::nullopt},
           {"|LocationCount=-1|X1=1|X2=2", std::nullopt},
       }) {
    EXPECT_EQ(uncounted_path_key(record(c.fields)), c.key) << c.fields;
  }
}

// A shape's outline reads its counted vertices only: numbered keys it does not count are never
// read, and so never taken for damage.
TEST(WirePath, AnOutlineNamesOnlyTheCountedVerticesItReads) {
  struct Case {
    const char* fields;
    const char* key;
    const char* value;
    bool unreadable;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"|LocationCount=2|X1=1|Y1=1|X2=5Q|Y2=1", "X2", "5Q", true},
           {"|LocationCount=1|X1=1|Y1=1|X2=5Q|Y2=1", "X2", "5Q", false},
           {"|X1=1|Y1=1|X2=5Q|Y2=1", "X2", "5Q", false},
           {"|LocationCount=2|X1=1|Y1=1|X2=2|Y2=1", "X2", "2", false},
           {"|LocationCount=2|X1=1|Y1=1|X2=2|Y2=1|Color=5Q", "Color", "5Q", false},
       }) {
    EXPECT_EQ(unreadable_vertex_field(record(c.fields), c.key, c.value, true), c.unreadable) << c.fields;
  }
}

}  // namespace
}  // namespace norvex::sch
