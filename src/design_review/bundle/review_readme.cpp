/*
 * Fills a fixed Markdown text with the caller's counts and returns it whole, or an error if it is
 * longer than the caller's byte limit. Nothing reaches the disk here.
 */
#include "design_review/bundle/review_readme.hpp"

#include <fmt/format.h>

#include "design_review/documents/review_output_buffer.hpp"

namespace norvex::design_review {

ReviewResult<std::string> write_readme(const ReadmeCounts& counts, std::uint64_t max_output_bytes) {
  // Values fill the braces by position, and six of the seven share one integer type: a swapped
  // pair would still compile and put a count beside the wrong words. The adjacent literals join
  // into one string, so the long paragraph has no newline before its end and stays one line.
  const std::string text = fmt::format(
      "# Data-first design review\n"
      "\n"
      "Root: {}\n"
      "\n"
      "Definitions: {}\n"
      "\n"
      "Checked engineering data: [compilation.json](compilation.json)\n"
      "\n"
      "Artifact outcomes: [design_review_manifest.json](design_review_manifest.json)\n"
      "\n"
      "This bundle writes {} owned tagged schematic sources, {} document notes exports, {} authored PCB routing "
      "contexts and {} paired schematic graphics pages, and records {} unavailable artifact outcomes. Notes preserve "
      "authored text, separate from rendered text and evaluated expressions; their owner-index suppression is legacy "
      "compatibility, not proof of template ownership. Each written schematic graphics row links its SVG, exact Paint "
      "IR bytes and source bindings. PCB routing contexts preserve authored rules, stored class membership and "
      "differential pairs without evaluating applicability or running DRC. System drawings and PCB JSON/graphics "
      "remain unavailable. Manifest completeness describes successful bundle publication; it does not establish full "
      "graphical DR parity. Only files referenced by the current manifest are active products.\n"
      "\n",
      counts.root_kind, counts.definitions, counts.source_exports, counts.notes_exports, counts.pcb_contexts,
      counts.graphics_pages, counts.unavailable);
  // The limit bounds what is returned, not the formatting: the text is already complete when it is
  // held against the limit.
  documents::ReviewOutputBuffer buffer(max_output_bytes);
  if (auto written = buffer.write_all(text); !written) return std::unexpected(ReviewError::from_io(std::move(written.error())));
  return buffer.take();
}

}  // namespace norvex::design_review
