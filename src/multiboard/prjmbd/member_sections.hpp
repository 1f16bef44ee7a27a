#pragma once

// Which sections of a multi-board project are members, and which of those the suite itself
// enumerates: it walks Document1, Document2, ... and stops at the first number it does not
// find, so a member after a hole in the numbering is never seen by it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "multiboard/prjmbd/prjmbd_ini.hpp"

namespace norvex::multiboard::prjmbd {

enum class HiddenMemberReason : std::uint8_t {
  after_gap = 0,
  section_case = 1,
  leading_zero = 2,
  index_zero = 3,
  key_case = 4,
  key_missing = 5,
  index_out_of_range = 6,
};

std::string_view hidden_member_reason_text(HiddenMemberReason reason);

// A member section with its number and, when the suite does not enumerate it, why.
struct MemberCandidate {
  std::size_t section = 0;
  std::uint32_t number = 0;
  std::optional<HiddenMemberReason> hidden;
};

// A run of missing numbers, first to last inclusive.
struct NumberingGap {
  std::uint32_t first = 0;
  std::uint32_t last = 0;
};

struct MemberSections {
  // Member order: by number, then by the line of the section header.
  std::vector<MemberCandidate> candidates;
  // Sections named like members whose number does not fit, in section order.
  std::vector<std::size_t> out_of_range;
  std::vector<NumberingGap> gaps;
};

MemberSections classify_member_sections(const std::vector<IniSection>& sections);

// "Document3", or "Document3..Document5" for a longer run.
std::string gap_text(const NumberingGap& gap);

}  // namespace norvex::multiboard::prjmbd
