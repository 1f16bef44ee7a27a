/*
 * Cuts a primitive stream into back-to-back records by reading an object id, choosing the kind
 * from it and then taking up to that kind's limit of subrecords. The reader moves forward as each
 * record is framed, and its position afterwards becomes the end stored in the index. A record that
 * fails part way is undone by rewinding, so the index and the reader agree on where framing
 * stopped.
 */
#include "pcb/records/primitive_frames.hpp"

#include "core/bytes.hpp"
#include "platform/fallible_alloc.hpp"

namespace norvex::pcb {

std::optional<PrimitiveKind> primitive_kind_for_object_id(std::uint8_t object_id) {
  switch (object_id) {
    case 1: return PrimitiveKind::Arc;
    case 2: return PrimitiveKind::Pad;
    case 3: return PrimitiveKind::Via;
    case 4: return PrimitiveKind::Track;
    case 5: return PrimitiveKind::Text;
    case 6: return PrimitiveKind::Fill;
    case 11: return PrimitiveKind::Region;
    case 12: return PrimitiveKind::ComponentBody;
    default: return std::nullopt;
  }
}

std::uint8_t primitive_object_id(PrimitiveKind kind) {
  // Indexed by the enum value, so the order must follow PrimitiveKind and the ids must mirror the
  // switch above: Region has value 6 and gives 11.
  static constexpr std::uint8_t kIds[] = {1, 2, 3, 4, 5, 6, 11, 12};
  return kIds[static_cast<std::size_t>(kind)];
}

std::uint8_t primitive_subrecord_limit(PrimitiveKind kind) {
  switch (kind) {
    case PrimitiveKind::Pad: return 6;
    case PrimitiveKind::Text: return 2;
    default: return 1;
  }
}

PrimitiveFrame PrimitiveFrameIndex::operator[](std::size_t i) const {
  const Slot& slot = slots_[i];
  // Each frame starts where the one before it ended, and the first at the reader's initial
  // position. The index is not checked, so i must be below size().
  const std::uint64_t begin = i == 0 ? start_ : slots_[i - 1].end;
  return PrimitiveFrame{data_.substr(begin, slot.end - begin), begin, slot.subrecord_count, slot.kind};
}

bool PrimitiveFrameIndex::append(std::size_t end, PrimitiveKind kind, std::uint8_t subrecord_count) {
  return platform::try_emplace_back(slots_, Slot{end, kind, subrecord_count});
}

namespace {

// Frames one record at the reader's position; nothing when it cannot be framed.
std::optional<std::uint8_t> frame_one(RecordReader& reader, std::uint64_t ordinal, PrimitiveKind& kind) {
  reader.context.record_index = ordinal;
  auto id = reader.take_bytes(1, "record_type");
  if (!id) return std::nullopt;
  const auto object_id = static_cast<std::uint8_t>((*id)[0]);
  reader.context.record_type = object_id;
  const auto found = primitive_kind_for_object_id(object_id);
  if (!found) return std::nullopt;
  kind = *found;
  if (!reader.read_subrecord()) return std::nullopt;
  std::uint8_t taken = 1;
  // A record has no length of its own; only the end of the stream ends a Pad or a Text early.
  while (taken < primitive_subrecord_limit(kind) && reader.remaining() >= 4) {
    // A later subrecord that cannot be read discards the whole record, including the subrecords
    // already taken.
    if (!reader.read_subrecord()) return std::nullopt;
    ++taken;
  }
  return taken;
}

}  // namespace

PcbResult<PrimitiveFrameIndex> index_primitive_frames(RecordReader& reader, PcbErrorContext context,
                                                      std::optional<std::uint64_t> limit) {
  PrimitiveFrameIndex index(std::move(context), reader.data(), reader.position());
  // The limit is tested before anything is read, so a limit of 0 leaves the reader where it was.
  while (!reader.at_end() && !(limit && index.size() >= *limit)) {
    const std::size_t start = reader.position();
    PrimitiveKind kind{};
    const auto taken = frame_one(reader, index.size(), kind);
    if (!taken) {
      // frame_one may already have consumed the id and some subrecords, so the reader goes back to
      // the id.
      reader.rewind_to(start);
      break;
    }
    if (!index.append(reader.position(), kind, *taken)) {
      return std::unexpected(make_pcb_error(PcbErrorKind::InvalidValue, index.context, "could not reserve primitive frames"));
    }
  }
  return index;
}

}  // namespace norvex::pcb
