#include "core/checked_reserve.hpp"
#pragma once

// A text of a compiled schematic graph row that is nearly always one of the texts the compiler
// writes itself: a source identity's member name, a drawing link's target type, a terminal's
// resolution diagnostic. Those texts are too long for a short string and stand in tens of
// thousands of rows, so one of them is held as a pointer into a fixed table and its rows copy
// nothing; any other text is kept as its own. It reads, compares and is written as its text.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace norvex::core::json_read {
class ReadContext;
}  // namespace norvex::core::json_read

namespace norvex::design::json_output {

// The member names of the source identities the compiler makes itself.
inline constexpr std::string_view kArtifactElementKey = "sch.source_key.artifact_element";
inline constexpr std::string_view kCompiledNetKey = "sch.source_key.compiled_net";
inline constexpr std::string_view kSourcePathKey = "sch.source_key.source_path";
inline constexpr std::string_view kSourceRecordKey = "sch.source_key.source_record";
inline constexpr std::string_view kSourceSubobjectKey = "sch.source_key.source_subobject";
inline constexpr std::string_view kSourceUuidKey = "sch.source_key.source_uuid";

class GraphText {
 public:
  GraphText() = default;
  GraphText(std::string_view text) : text_(fixed_text(text)) {
    if (text_ == nullptr && !text.empty()) text_ = new std::string(text);
  }
  GraphText(const char* text) : GraphText(std::string_view(text)) {}
  GraphText(const std::string& text) : GraphText(std::string_view(text)) {}
  GraphText(std::string&& text) : text_(fixed_text(text)) {
    if (text_ == nullptr && !text.empty()) text_ = new std::string(std::move(text));
  }
  GraphText(const GraphText& other) : text_(other.owned() ? new std::string(*other.text_) : other.text_) {}
  GraphText(GraphText&& other) noexcept : text_(std::exchange(other.text_, nullptr)) {}
  GraphText& operator=(GraphText other) noexcept {
    std::swap(text_, other.text_);
    return *this;
  }
  ~GraphText() {
    if (owned()) delete text_;
  }

  // Whether a text is held without a copy of its own.
  static bool is_fixed(std::string_view text) { return fixed_text(text) != nullptr; }
  // Whether this text is held so: then it is one of the compiler's own names and texts, each
  // plain printable ASCII with no space at either end.
  bool held_fixed() const { return text_ != nullptr && !owned(); }
  // The text so held, when it is one of those: found with one look-up, where the test above and
  // then the text would take two.
  static std::optional<GraphText> of_fixed(std::string_view text) {
    const std::string* held = fixed_text(text);
    if (held == nullptr) return std::nullopt;
    GraphText fixed;
    fixed.text_ = held;
    return fixed;
  }

  const std::string& text() const { return text_ == nullptr ? fixed_texts()[kFixedCount] : *text_; }
  std::string_view view() const { return text(); }
  std::size_t size() const { return text().size(); }
  bool empty() const { return text().empty(); }
  operator const std::string&() const { return text(); }
  operator std::string_view() const { return text(); }

  // One for each kind of text it meets, so that no comparison has two ways to convert.
  friend bool operator==(const GraphText& a, const GraphText& b) { return a.view() == b.view(); }
  friend bool operator==(const GraphText& a, std::string_view b) { return a.view() == b; }
  friend bool operator==(const GraphText& a, const std::string& b) { return a.view() == b; }
  friend bool operator==(const GraphText& a, const char* b) { return a.view() == b; }

 private:
  static constexpr std::string_view kFixed[] = {
      kArtifactElementKey,
      kCompiledNetKey,
      kSourcePathKey,
      kSourceRecordKey,
      kSourceSubobjectKey,
      kSourceUuidKey,
      "sch.component_occurrence",
      "sch.hierarchy_occurrence",
      "sch.local_net_occurrence",
      "sch.page_occurrence",
      "sch.terminal_occurrence",
      "component_occurrence_unresolved",
      "design_net_unresolved",
      "hierarchy_terminal_binding_unresolved",
      "logical_pin_unresolved",
  };
  static constexpr std::size_t kFixedCount = sizeof(kFixed) / sizeof(kFixed[0]);
  static_assert(
      [] {
        for (const std::string_view text : kFixed) {
          if (text.empty() || text.front() == ' ' || text.back() == ' ') return false;
          for (const char c : text) {
            if (c < 0x20 || c > 0x7E || c == '"' || c == '\\') return false;
          }
        }
        return true;
      }(),
      "a fixed text is plain and has no space at either end");

  // The table's own copy of the text, or null. Only a text too long for a short string is
  // looked up. The fixed texts of one length differ in their first or their last eight bytes,
  // so those two words settle nearly every comparison, and only a text that meets both is
  // compared whole.
  static const std::string* fixed_text(std::string_view text) {
    if (text.size() < 16) return nullptr;
    const std::uint64_t head = word_at(text, 0);
    const std::uint64_t tail = word_at(text, text.size() - 8);
    for (std::size_t i = 0; i < kFixedCount; ++i) {
      const std::string_view fixed = kFixed[i];
      if (fixed.size() != text.size() || word_at(fixed, 0) != head || word_at(fixed, fixed.size() - 8) != tail) {
        continue;
      }
      if (std::memcmp(fixed.data() + 8, text.data() + 8, text.size() - 16) == 0) return &fixed_texts()[i];
    }
    return nullptr;
  }
  static std::uint64_t word_at(std::string_view text, std::size_t at) {
    std::uint64_t word = 0;
    std::memcpy(&word, text.data() + at, sizeof word);
    return word;
  }
  // The fixed texts, then the empty text.
  static const std::string* fixed_texts() {
    static const std::string* const texts = [] {
      static std::string table[kFixedCount + 1];
      for (std::size_t i = 0; i < kFixedCount; ++i) table[i] = std::string(kFixed[i]);
      return table;
    }();
    return texts;
  }
  bool owned() const {
    const std::string* table = fixed_texts();
    return text_ != nullptr && (std::less<>{}(text_, table) || !std::less<>{}(text_, table + kFixedCount));
  }

  // The table's text, a text of its own (allocated for it), or null for the empty text: one
  // word, so that a row or identity member holding one stays small.
  const std::string* text_ = nullptr;
};

// Read as the text it is, with the failures of a text (and of a list of texts): found through
// the type by the described rows' reader.
template <class In>
bool read_field_value(In&& in, GraphText& out, core::json_read::ReadContext& ctx) {
  std::string text;
  if (!read_value(in, text, ctx)) return false;
  out = GraphText(std::move(text));
  return true;
}
template <class In>
bool read_field_value(In&& in, std::vector<GraphText>& out, core::json_read::ReadContext& ctx) {
  std::vector<std::string> texts;
  if (!read_value(in, texts, ctx)) return false;
  out.clear();
  core::reserve_bounded(out, texts.size());
  for (std::string& text : texts) out.emplace_back(std::move(text));
  return true;
}

}  // namespace norvex::design::json_output
