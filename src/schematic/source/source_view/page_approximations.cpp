/*
 * Keeps a page's list of approximately drawn objects and turns refusal codes into words for a
 * reader. Objects are listed in the order met, while flags indexed by slot answer whether one is
 * recorded or was drawn as a placeholder. Both sets of flags grow on demand, and a failed
 * allocation is reported as false. Sources are attached later, to the objects recorded by then.
 */
#include "schematic/source/source_view/page_approximations.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/fallible_alloc.hpp"

namespace norvex::schematic {

namespace {

// The reasons the drawing gives most, each in words.
constexpr std::array<std::pair<std::string_view, std::string_view>, 11> kReasonWords{{
    {"unqualified_part_contact_topology",
     "its connections meet in an arrangement no contact rule is proven for; drawn with the junctions the rules give"},
    {"unqualified_native_sheet_factory_uid_context", "a sheet symbol or sheet entry stored without its UniqueID"},
    {"unqualified_native_sheet_current_uid_witness", "a sheet symbol or sheet entry whose UniqueID reads two ways"},
    {"unqualified_linked_image_loader", "the picture file it links to cannot be read"},
    {"unqualified_native_pin_pad_mapping_getter",
     "its footprint maps the pin to another pad; drawn with its own designator"},
    {"unqualified_netlabel_bus_signal_context", "it names a bus range on a sheet without buses; joined to nothing"},
    {"unqualified_native_port_custom_autosize_harness_context", "a port of a harness type, which no rule draws"},
    {"unqualified_native_sheet_recycle_image", "a device sheet, drawn by a picture kept elsewhere"},
    {"unqualified_native_emf_playback", "a metafile picture, which the drawing does not play"},
    {"Paint IR image resource budget exceeded", "the page's pictures pass the drawing's budget"},
    {"source image exceeds Paint IR encoded resource limit", "the picture passes the size one picture may have"},
}};

// The prefixes of an appearance refusal's code, each with what it says.
constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kCodePrefixes{{
    {"unqualified_", "no rule is proven to draw its "},
    {"unsupported_", "the drawing does not support its "},
    {"unrepresentable_", "the drawing cannot represent its "},
    {"nonfinite_", "a measure of its is not finite: "},
    {"unimplemented_", "the drawing does not implement its "},
}};

}  // namespace

// Whole codes are tried before prefixes, because a code such as unqualified_native_emf_playback
// fits both and its own sentence says more. A reason that fits neither is returned unchanged.
std::string approximation_reason_words(std::string_view reason) {
  for (const auto& [code, words] : kReasonWords) {
    if (reason == code) return std::string(words);
  }
  for (const auto& [prefix, words] : kCodePrefixes) {
    if (!reason.starts_with(prefix)) continue;
    std::string rest(reason.substr(prefix.size()));
    // The 7 is the length of "native_". So unsupported_native_font_frame loses its prefix, then
    // this word, and ends as "the drawing does not support its font frame".
    if (rest.starts_with("native_")) rest.erase(0, 7);
    std::replace(rest.begin(), rest.end(), '_', ' ');
    return std::string(words) + rest;
  }
  return std::string(reason);
}

bool PageApproximations::record(std::uint64_t slot, std::string_view reason) {
  // A repeated slot counts as success and keeps the reason given first.
  if (contains(slot)) return true;
  // Slots are places in the page's record list, so the flags never outgrow the page.
  return platform::try_allocating([&] {
    if (slot >= recorded_.size()) recorded_.resize(slot + 1, false);
    objects_.push_back(ApproximatedObject{slot, std::string(reason)});
    // The flag is set last: if adding the object runs out of memory, the slot stays unrecorded and
    // a later call can try again. Growing the flags alone changes no answer, since new ones are
    // false.
    recorded_[slot] = true;
  });
}

void PageApproximations::attach_sources(std::span<const paint_ir::SharedPaintSource> links) {
  for (ApproximatedObject& object : objects_) {
    // An object whose slot lies past the links keeps the source it had.
    if (object.slot < links.size()) object.source = links[object.slot];
  }
}

bool PageApproximations::contains(std::uint64_t slot) const { return slot < recorded_.size() && recorded_[slot]; }

// Works apart from record(): marking a slot adds no object to the list, and marking it twice
// changes nothing.
bool PageApproximations::mark_placeholder(std::uint64_t slot) {
  return platform::try_allocating([&] {
    if (slot >= placeholders_.size()) placeholders_.resize(slot + 1, false);
    placeholders_[slot] = true;
  });
}

bool PageApproximations::has_placeholder(std::uint64_t slot) const {
  // A slot past the end was never marked, so it answers false without growing the flags.
  return slot < placeholders_.size() && placeholders_[slot];
}

}  // namespace norvex::schematic
