#include <algorithm>

#include "core/unicode_tables/table_format.hpp"
#include "core/unicode_text.hpp"

namespace norvex::core::unicode_tables {

namespace {

// The run that holds c on its stride, or none.
const DeltaRun* find_run(std::span<const DeltaRun> runs, char32_t c) {
  const auto it = std::upper_bound(runs.begin(), runs.end(), c,
                                   [](char32_t code, const DeltaRun& run) { return code < run.first; });
  if (it == runs.begin()) return nullptr;
  const DeltaRun& run = *(it - 1);
  if (c > run.last || (c - run.first) % run.stride != 0) return nullptr;
  return &run;
}

FullCaseMapping single(char32_t c) { return FullCaseMapping{{c, 0, 0}, 1}; }

}  // namespace

char32_t simple_mapping(std::span<const DeltaRun> runs, char32_t c) {
  const DeltaRun* run = find_run(runs, c);
  return run == nullptr ? c : static_cast<char32_t>(static_cast<std::int64_t>(c) + run->delta);
}

FullCaseMapping full_mapping(std::span<const DeltaRun> runs, std::span<const LongMapping> long_mappings, char32_t c) {
  if (const DeltaRun* run = find_run(runs, c)) {
    return single(static_cast<char32_t>(static_cast<std::int64_t>(c) + run->delta));
  }
  const auto it = std::lower_bound(long_mappings.begin(), long_mappings.end(), c,
                                   [](const LongMapping& entry, char32_t code) { return entry.code < code; });
  if (it == long_mappings.end() || it->code != c) return single(c);
  FullCaseMapping out{{it->chars[0], it->chars[1], it->chars[2]}, 3};
  while (out.chars[out.length - 1] == 0) --out.length;
  return out;
}

GeneralCategory category_of(std::span<const std::uint32_t> ranges, char32_t c) {
  if (c > 0x10FFFF) return GeneralCategory::Unassigned;
  const std::uint32_t key = (static_cast<std::uint32_t>(c) << 8) | 0xFF;
  const auto it = std::upper_bound(ranges.begin(), ranges.end(), key);
  return static_cast<GeneralCategory>(*(it - 1) & 0xFF);
}

int digit_value_of(std::span<const char32_t> zeros, char32_t c) {
  const auto it = std::upper_bound(zeros.begin(), zeros.end(), c);
  if (it == zeros.begin()) return -1;
  const char32_t distance = c - *(it - 1);
  return distance < 10 ? static_cast<int>(distance) : -1;
}

std::string case_fold_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const auto byte = static_cast<unsigned char>(text[pos]);
    if (byte < 0x80) {
      out.push_back(static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte));
      ++pos;
      continue;
    }
    const FullCaseMapping folded = full_case_fold_10_0(next_code_point(text, pos));
    for (char32_t c : folded.view()) append_utf8(out, c);
  }
  return out;
}

bool is_number_text_white_space(char32_t c) {
  if (c <= 0x20) return (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20);
  switch (c) {
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

}  // namespace norvex::core::unicode_tables
