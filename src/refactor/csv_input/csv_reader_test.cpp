/*
 * Runs whole texts through the reader and compares either every record with its position, or the
 * message of the first failure. A shared helper calls the reader until it reports the end or an
 * error, so the tables hold only texts and expected results.
 */
#include "refactor/csv_input/csv_reader.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/forward_error.hpp"

namespace norvex::refactor {
namespace {

// Adds the equality that the reader's own record type lacks, so whole vectors can be compared.
struct ReadRecord {
  std::vector<std::string> fields;
  CsvPosition position;
  bool operator==(const ReadRecord&) const = default;
};

// Every record of the text, or the first failure.
std::expected<std::vector<ReadRecord>, CsvError> read_all(std::string_view text) {
  CsvReader reader(text);
  CsvRecord record;
  std::vector<ReadRecord> out;
  while (true) {
    auto more = reader.next(record);
    if (!more) return platform::forward_error(more);
    if (!*more) return out;
    // The fields are copied because the reader clears and refills the same record on the next
    // call.
    out.push_back({record.fields, record.position});
  }
}

TEST(CsvReader, TheDialect) {
  struct Case {
    std::string text;
    std::vector<ReadRecord> records;
  };
  for (const Case& c : std::vector<Case>{
           {"", {}},
           {"\r\n\n", {}},
           {"a,b\n1,2", {{{"a", "b"}, {0, 1, 0}}, {{"1", "2"}, {1, 2, 4}}}},
           {"a,b\r\n\r\n1,\r2,3\n", {{{"a", "b"}, {0, 1, 0}}, {{"1", ""}, {1, 3, 7}}, {{"2", "3"}, {2, 4, 10}}}},
           {"\xEF\xBB\xBF" "a\n", {{{"a"}, {0, 1, 3}}}},
           {"\"x,\"\"y\"\"\r\nz\",\" a \"\nb,c\n",
            {{{"x,\"y\"\r\nz", " a "}, {0, 1, 0}}, {{"b", "c"}, {1, 3, 19}}}},
           {",\n", {{{"", ""}, {0, 1, 0}}}},
           {"\"\",q\"\"r", {{{"", "q\"\"r"}, {0, 1, 0}}}},
           {" A ,B", {{{" A ", "B"}, {0, 1, 0}}}},
       }) {
    const auto read = read_all(c.text);
    ASSERT_TRUE(read.has_value()) << c.text << ": " << read.error().message();
    EXPECT_EQ(*read, c.records) << c.text;
  }
}

TEST(CsvReader, FailuresNameTheRecordThatFailed) {
  struct Case {
    std::string text;
    std::string message;
  };
  for (const Case& c : std::vector<Case>{
           {"a,b\n\n1\n",
            "CSV error: record 1 (line: 3, byte: 5): found record with 1 fields, but the previous record has 2 fields"},
           {"a,b\n1,2,3\n",
            "CSV error: record 1 (line: 2, byte: 4): found record with 3 fields, but the previous record has 2 fields"},
           {"a,b\n\"1\n\",x\n5\xFF,ok\n",
            "CSV parse error: record 2 (line 4, field: 0, byte: 11): invalid utf-8: invalid UTF-8 in field 0 near byte "
            "index 1"},
           {"a,\xC3",
            "CSV parse error: record 0 (line 1, field: 1, byte: 0): invalid utf-8: invalid UTF-8 in field 1 near byte "
            "index 0"},
       }) {
    const auto read = read_all(c.text);
    ASSERT_FALSE(read.has_value()) << c.text;
    EXPECT_EQ(read.error().message(), c.message) << c.text;
  }
}

}  // namespace
}  // namespace norvex::refactor
