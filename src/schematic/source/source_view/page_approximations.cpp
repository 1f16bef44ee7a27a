#include "schematic/source/source_view/page_approximations.hpp"

#include "platform/fallible_alloc.hpp"

namespace norvex::schematic {

bool PageApproximations::record(std::uint64_t slot, std::string_view reason) {
  if (contains(slot)) return true;
  // Slots are places in the page's record list, so the flags never outgrow the page.
  return platform::try_allocating([&] {
    if (slot >= recorded_.size()) recorded_.resize(slot + 1, false);
    objects_.push_back(ApproximatedObject{slot, std::string(reason)});
    recorded_[slot] = true;
  });
}

void PageApproximations::attach_sources(std::span<const std::optional<paint_ir::PaintSource>> links) {
  for (ApproximatedObject& object : objects_) {
    if (object.slot < links.size()) object.source = links[object.slot];
  }
}

bool PageApproximations::contains(std::uint64_t slot) const { return slot < recorded_.size() && recorded_[slot]; }

}  // namespace norvex::schematic
