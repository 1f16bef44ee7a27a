/*
 * Walks the text once with a byte offset, a line count and a record count that persist between
 * calls, so each call resumes where the last one stopped. A call skips empty lines, notes the
 * position, collects the raw fields, and only then checks encoding and field count. The first
 * record that passes the encoding check fixes the field count for the rest. Failures carry the
 * position of the record's start, which the error type renders as a message or as a structured
 * form.
 */
#include "refactor/csv_input/csv_reader.hpp"

#include <fmt/format.h>

#include "core/error_text.hpp"
#include "core/overloaded.hpp"
#include "core/text_decoders.hpp"

namespace norvex::refactor {

namespace {

std::string position_form(const CsvPosition& p) {
  return core::StructuredForm("Position").number("record", p.record).number("line", p.line).number("byte", p.byte).str();
}

}  // namespace

std::string CsvError::message() const {
  return std::visit(core::Overloaded{
                        [](const Io& e) { return e.error.display(); },
                        [](const Utf8& e) {
                          return fmt::format(
                              "CSV parse error: record {} (line {}, field: {}, byte: {}): invalid utf-8: invalid UTF-8 "
                              "in field {} near byte index {}",
                              e.position.record, e.position.line, e.field, e.position.byte, e.field, e.valid_up_to);
                        },
                        [](const UnequalLengths& e) {
                          return fmt::format(
                              "CSV error: record {} (line: {}, byte: {}): found record with {} fields, but the previous "
                              "record has {} fields",
                              e.position.record, e.position.line, e.position.byte, e.len, e.expected_len);
                        },
                    },
                    kind);
}

std::string CsvError::structured() const {
  return std::visit(core::Overloaded{
                        [](const Io& e) { return core::tuple_form("Io", core::io_error_form(e.error)); },
                        [](const Utf8& e) {
                          return core::StructuredForm("Utf8")
                              .form("pos", position_form(e.position))
                              .number("field", e.field)
                              .number("valid_up_to", e.valid_up_to)
                              .str();
                        },
                        [](const UnequalLengths& e) {
                          return core::StructuredForm("UnequalLengths")
                              .form("pos", position_form(e.position))
                              .number("expected_len", e.expected_len)
                              .number("len", e.len)
                              .str();
                        },
                    },
                    kind);
}

CsvReader::CsvReader(std::string_view bytes) : bytes_(bytes) {
  // The offset starts at 3 rather than the text being cut, so reported byte positions still count
  // from the start of the file.
  if (bytes_.starts_with("\xEF\xBB\xBF")) pos_ = 3;
}

void CsvReader::skip_line_end() {
  // Needs an offset inside the text. CR LF is stepped over as one line end, so the line count
  // rises by one and not by two.
  if (bytes_[pos_] == '\r' && pos_ + 1 < bytes_.size() && bytes_[pos_ + 1] == '\n') ++pos_;
  ++pos_;
  ++line_;
}

std::expected<bool, CsvError> CsvReader::next(CsvRecord& out) {
  // Empty lines are no records.
  while (pos_ < bytes_.size() && (bytes_[pos_] == '\r' || bytes_[pos_] == '\n')) skip_line_end();
  if (pos_ >= bytes_.size()) return false;

  out.fields.clear();
  // Taken after the empty lines are skipped, so it names the record's own first line and byte.
  out.position = CsvPosition{record_, line_, pos_};
  std::string field;
  bool record_done = false;
  while (!record_done) {
    field.clear();
    // Only a quote at the very start of a field opens quoting. In q""r the quotes are ordinary
    // text and both stay.
    if (pos_ < bytes_.size() && bytes_[pos_] == '"') {
      ++pos_;
      // A quoted field that is never closed runs to the end of the text and is accepted as it
      // stands.
      while (pos_ < bytes_.size()) {
        const char c = bytes_[pos_];
        if (c == '"') {
          if (pos_ + 1 < bytes_.size() && bytes_[pos_ + 1] == '"') {
            field.push_back('"');
            pos_ += 2;
            continue;
          }
          ++pos_;
          break;
        }
        // A CR directly before LF is not counted, because the LF that follows will be. Both bytes
        // still go into the field, which keeps its line break unchanged.
        if (c == '\n' || (c == '\r' && !(pos_ + 1 < bytes_.size() && bytes_[pos_ + 1] == '\n'))) ++line_;
        field.push_back(c);
        ++pos_;
      }
    }
    // Unquoted text, or whatever follows a closing quote, runs to the next comma or line end.
    while (pos_ < bytes_.size() && bytes_[pos_] != ',' && bytes_[pos_] != '\r' && bytes_[pos_] != '\n') {
      field.push_back(bytes_[pos_]);
      ++pos_;
    }
    out.fields.push_back(field);
    if (pos_ >= bytes_.size()) {
      record_done = true;
    } else if (bytes_[pos_] == ',') {
      // The loop goes round once more after a comma, even at the end of the text, so "a," gives
      // the two fields "a" and "".
      ++pos_;
    } else {
      skip_line_end();
      record_done = true;
    }
  }

  // Encoding is checked before the field count, so a record that fails both is reported as invalid
  // UTF-8. Whole fields are checked, so valid_up_to counts bytes of the unquoted field and not of
  // the file.
  for (std::size_t i = 0; i < out.fields.size(); ++i) {
    if (const auto bad = core::find_utf8_error(out.fields[i])) {
      return std::unexpected(CsvError{CsvError::Utf8{out.position, i, bad->valid_up_to}});
    }
  }
  if (!first_len_) first_len_ = out.fields.size();
  if (out.fields.size() != *first_len_) {
    return std::unexpected(CsvError{CsvError::UnequalLengths{out.position, *first_len_, out.fields.size()}});
  }
  ++record_;
  return true;
}

}  // namespace norvex::refactor
