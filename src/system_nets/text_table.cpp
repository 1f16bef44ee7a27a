/*
 * Draws a three-column text table in two passes and cleans the texts that go into it. The first
 * pass replaces control characters in the row cells and finds the widest text of each column. The
 * second pads the cells to those widths and hands whole lines to the sink, returning at the first
 * error. Both passes count code points, which keeps padding and rules in step.
 */
#include "system_nets/text_table.hpp"

#include "core/checked_reserve.hpp"
#include "core/unicode_text.hpp"

namespace norvex::system_nets {

std::string sanitize_console_text(std::string_view text) {
  std::string out;
  core::reserve_bounded(out, text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    // `next_code_point` moves `pos` past the character, so its start is kept to copy a multi-byte
    // character unchanged.
    const std::size_t start = pos;
    const char32_t c = core::next_code_point(text, pos);
    if (c <= 0x1F || (c >= 0x7F && c <= 0x9F)) {
      out.push_back(' ');
    } else {
      out.append(text.substr(start, pos - start));
    }
  }
  return out;
}

namespace {

void append_cells(std::string& line, const std::array<std::string_view, 3>& cells,
                  const std::array<std::size_t, 3>& widths) {
  line.push_back('|');
  for (std::size_t column = 0; column < 3; ++column) {
    line.push_back(' ');
    line.append(cells[column]);
    // The subtraction is unsigned: a width below the cell's count would wrap to a huge padding, so
    // `widths` must already cover this cell.
    line.append(widths[column] - core::scalar_count(cells[column]), ' ');
    line.append(" |");
  }
  line.push_back('\n');
}

}  // namespace

std::expected<void, platform::IoError> write_text_table(const TextSink& sink,
                                                        const std::array<std::string_view, 3>& headers,
                                                        const std::vector<TableRow>& rows) {
  std::vector<TableRow> cleaned;
  core::reserve_bounded(cleaned, rows.size());
  std::array<std::size_t, 3> widths{};
  for (std::size_t column = 0; column < 3; ++column) widths[column] = core::scalar_count(headers[column]);
  for (const TableRow& row : rows) {
    TableRow& clean = cleaned.emplace_back();
    for (std::size_t column = 0; column < 3; ++column) {
      clean[column] = sanitize_console_text(row[column]);
      widths[column] = std::max(widths[column], core::scalar_count(clean[column]));
    }
  }
  std::string rule = "+";
  for (std::size_t width : widths) {
    // Two more dashes match the blank on either side of a cell: width 4 gives six.
    rule.append(width + 2, '-');
    rule.push_back('+');
  }
  rule.push_back('\n');

  std::string line;
  append_cells(line, headers, widths);
  if (auto written = sink(rule); !written) return written;
  if (auto written = sink(line); !written) return written;
  if (auto written = sink(rule); !written) return written;
  for (const TableRow& row : cleaned) {
    line.clear();
    append_cells(line, {row[0], row[1], row[2]}, widths);
    if (auto written = sink(line); !written) return written;
  }
  return sink(rule);
}

}  // namespace norvex::system_nets
