#include "schematic/source/source_document/source_document.hpp"

#include "platform/fallible_alloc.hpp"

namespace norvex::schematic::source_document {

bool SourceDocument::add_refusal_mark(Slot s, std::uint8_t mark) {
  if (refusal_marks.size() != records.size() &&
      !platform::try_allocating([&] { refusal_marks.assign(records.size(), 0); })) {
    return false;
  }
  if (s >= refusal_marks.size()) return false;
  refusal_marks[s] |= mark;
  return true;
}

bool SourceDocument::refuse_object(Slot s, NativeImportError error, bool keeps_contacts) {
  if (has_refusal_mark(s, kRefusedObject)) return true;
  if (!platform::try_emplace_back(refused_objects, RefusedObject{s, std::move(error), keeps_contacts})) return false;
  // Kept in slot order: the stages refuse in slot order each, a later stage's objects may come
  // before an earlier one's.
  for (std::size_t i = refused_objects.size() - 1; i > 0 && refused_objects[i - 1].slot > s; --i) {
    std::swap(refused_objects[i - 1], refused_objects[i]);
  }
  if (!add_refusal_mark(s, kRefusedObject)) return false;
  if (keeps_contacts) return true;
  // The object and every record below it, by the stored child lists; each slot is met once, as
  // an object's tree holds no other refused object's.
  std::vector<Slot> pending;
  if (!platform::try_emplace_back(pending, s)) return false;
  while (!pending.empty()) {
    const Slot at = pending.back();
    pending.pop_back();
    if (!add_refusal_mark(at, kOutOfContacts)) return false;
    if (at >= children.size()) continue;
    for (const Slot child : children[at]) {
      if (!platform::try_emplace_back(pending, child)) return false;
    }
  }
  return true;
}

}  // namespace norvex::schematic::source_document
