#pragma once

// The one reader of metafile fields: little-endian words of a record, each read inside the
// record's bounds, and the checks of a record's fixed size and of the extents it declares. The
// player reads every field it trusts through these, so a short record is an error value, never a
// read past its end. Also the running work and state budgets of one playback pass.

#include <cstdint>
#include <string_view>

#include "schematic/paint_sink/accounting/source_render_error.hpp"

namespace norvex::schematic {

// The word at `at`; the caller has checked that four bytes are there.
std::uint32_t emf_le32(std::string_view bytes, std::size_t at);
// A scale the player takes: a normal value above zero.
bool emf_positive_normal(float v);

// "truncated EMF record field" when the record is shorter than offset + 4 (offset + 2).
SourceRenderResult<std::uint32_t> read_emf_u32(std::string_view record, std::uint64_t offset);
SourceRenderResult<std::int32_t> read_emf_i32(std::string_view record, std::uint64_t offset);
SourceRenderResult<std::uint16_t> read_emf_u16(std::string_view record, std::uint64_t offset);
// The single-precision value whose bits are the word at `offset`.
SourceRenderResult<float> read_emf_f32(std::string_view record, std::uint64_t offset);

// "EMF fixed record size differs" unless the two sizes agree.
SourceRenderResult<void> check_emf_fixed_size(std::uint64_t size, std::uint64_t fixed);
// Passes for an empty extent, or one that starts at or after `min_offset` and ends inside the
// record; otherwise "truncated EMF declared record extent".
SourceRenderResult<void> check_emf_record_range(std::uint64_t size, std::uint64_t offset, std::uint64_t length,
                                                std::uint64_t min_offset);

// What is left of one budget of a pass. A charge above what is left fails with the budget's own
// Limit text and takes nothing; a charge equal to it leaves 0.
struct EmfBudget {
  std::uint64_t left = 0;
  SourceRenderResult<void> charge(std::uint64_t cost, std::string_view limit_reason);
};

// UnsupportedAppearance with the image's slot and "unqualified_native_emf_playback": every
// metafile outside the played profile gets this one reason.
SourceRenderError emf_refusal(std::uint64_t slot);
inline constexpr std::string_view kEmfPlaybackReason = "unqualified_native_emf_playback";

}  // namespace norvex::schematic
