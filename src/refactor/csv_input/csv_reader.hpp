#pragma once

// A reader of comma-separated text held in memory: fields split by commas, records ended by
// CR, LF or CR LF, a field optionally in double quotes (a doubled quote inside stands for one,
// and commas and line breaks inside are part of it), no other escape, no comments, no
// trimming; empty lines are no records and a byte-order mark at the very start is skipped.
// Every record must be UTF-8 and have as many fields as the first.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/os_error.hpp"

namespace norvex::refactor {

// Where a record stands: its number from 0, the line of its first character from 1 and the
// offset of its first byte in the file from 0.
struct CsvPosition {
  std::uint64_t record = 0;
  std::uint64_t line = 1;
  std::uint64_t byte = 0;
  bool operator==(const CsvPosition&) const = default;
};

struct CsvError {
  struct Io {
    platform::IoError error;
  };
  // A field that is not UTF-8: its index in the record and the length of its valid start.
  struct Utf8 {
    CsvPosition position;
    std::uint64_t field = 0;
    std::uint64_t valid_up_to = 0;
  };
  struct UnequalLengths {
    CsvPosition position;
    std::uint64_t expected_len = 0;
    std::uint64_t len = 0;
  };
  std::variant<Io, Utf8, UnequalLengths> kind;

  std::string message() const;
  std::string structured() const;
};

struct CsvRecord {
  std::vector<std::string> fields;
  CsvPosition position;
};

class CsvReader {
 public:
  explicit CsvReader(std::string_view bytes);

  // The next record into `out`; false at the end of the text.
  std::expected<bool, CsvError> next(CsvRecord& out);

 private:
  void skip_line_end();

  std::string_view bytes_;
  std::size_t pos_ = 0;
  std::uint64_t line_ = 1;
  std::uint64_t record_ = 0;
  std::optional<std::size_t> first_len_;
};

}  // namespace norvex::refactor
