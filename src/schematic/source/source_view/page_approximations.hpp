#pragma once

// The objects of one page that were drawn approximately: an object whose own appearance the
// drawing cannot reproduce is drawn by the nearest rule that holds for it (a placeholder when
// none does) instead of costing the reader the whole page, and the page says which objects
// those are and why. Each object is recorded once, with the reason of its first refusal, in
// the order met; the record never grows past one entry per slot of the page. Each object is
// named as a reader of the page knows it once the page is drawn, and the page knows which of
// them it drew as their placeholder (the others it marks with a dashed outline of their own).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "schematic/document/paint_ir/paint_ir.hpp"

namespace norvex::schematic {

struct ApproximatedObject {
  std::uint64_t slot = 0;
  // The refusal's own text: its fixed code for an appearance refusal, the budget's text or the
  // decoder's message for a picture.
  std::string reason;
  // The object's source as its drawing names it; none for an object without one.
  paint_ir::SharedPaintSource source;
  // What a reader of the page knows it by: its kind in words and its designator, net name,
  // sheet symbol name or file, e.g. "part U1", "net label D[0..3]", "picture logo.png".
  std::string name;
  bool operator==(const ApproximatedObject&) const = default;
};

// The reason an object was drawn approximately, in words: what the drawing could not prove and
// how it drew the object instead. A reason of no known kind is told by its own words.
std::string approximation_reason_words(std::string_view reason);

class PageApproximations {
 public:
  // Records the object unless it is recorded already; false only when the record could not
  // grow (out of memory), which the caller turns into the page's refusal.
  bool record(std::uint64_t slot, std::string_view reason);
  bool contains(std::uint64_t slot) const;
  // Names each object by the page's source link of its slot, once the page is drawn.
  void attach_sources(std::span<const paint_ir::SharedPaintSource> links);
  // Gives each object the name `name_of(slot)` returns.
  template <class NameOf>
  void attach_names(NameOf&& name_of) {
    for (ApproximatedObject& object : objects_) object.name = name_of(object.slot);
  }
  // That the object at `slot` was drawn as its placeholder; false only when the flag cannot be
  // kept (out of memory).
  bool mark_placeholder(std::uint64_t slot);
  bool has_placeholder(std::uint64_t slot) const;
  std::span<const ApproximatedObject> objects() const { return objects_; }
  bool empty() const { return objects_.empty(); }

 private:
  std::vector<ApproximatedObject> objects_;
  std::vector<bool> recorded_;  // per slot
  std::vector<bool> placeholders_;  // per slot
};

}  // namespace norvex::schematic
