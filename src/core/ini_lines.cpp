/*
 * Cuts a text into lines, one per call, and tests each as blank or comment, section, then entry,
 * so the first match wins. The line's text is a view into the caller's text, which must outlive
 * it.
 */
#include "core/ini_lines.hpp"

namespace norvex::core {

char ini_line_end(std::string_view text) {
  return text.find('\n') == std::string_view::npos && text.find('\r') != std::string_view::npos ? '\r' : '\n';
}

std::optional<IniLine> IniLineReader::next() {
  if (done_) return std::nullopt;
  const std::size_t lf = text_.find(line_end_, start_);
  const bool last = lf == std::string_view::npos;
  // A text that ends with its line end leaves start_ at size() here, so "a=1\n" gives one line and
  // an empty text none.
  if (last && start_ == text_.size()) {
    done_ = true;
    return std::nullopt;
  }
  IniLine line;
  line.text = text_.substr(start_, (last ? text_.size() : lf) - start_);
  if (line.text.ends_with('\r')) line.text.remove_suffix(1);
  line.number = ++number_;
  if (last) {
    done_ = true;
  } else {
    start_ = lf + 1;
  }

  const std::string_view t = rules_.trim(line.text);
  line.trimmed = t;
  if (t.empty() || t.front() == ';') {
    line.kind = IniLine::Kind::blank_or_comment;
    return line;
  }
  // "[]" is too short to be a section, while "[ ]" can be one with an empty name.
  if (t.size() >= 3 && t.front() == '[' && t.back() == ']' && rules_.is_section_name(t.substr(1, t.size() - 2))) {
    line.kind = IniLine::Kind::section;
    line.name = rules_.trim(t.substr(1, t.size() - 2));
    return line;
  }
  if (const std::size_t eq = t.find('='); eq != std::string_view::npos) {
    const std::string_view key = rules_.trim(t.substr(0, eq));
    if (!key.empty()) {
      line.kind = IniLine::Kind::entry;
      line.name = key;
      line.value = rules_.trim(t.substr(eq + 1));
      return line;
    }
  }
  line.kind = IniLine::Kind::other;
  return line;
}

}  // namespace norvex::core
