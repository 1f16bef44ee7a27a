#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "sch/sch_error.hpp"
#include "sch/schdoc/schdoc_document.hpp"
#include "sch/schdoc/schdoc_reader.hpp"

namespace norvex::sch::json {

inline constexpr std::string_view kSchDocInteropSchema = "norvex_tembly.schdoc.interop.a0";

// The untagged document: "Header" with the counts (and fonts), then "Objects", one per record
// of FileHeader followed by Additional, positions counted from 0. The texts have no final
// newline; they are written in one pass straight from the records, under the document's limits.
SchResult<std::string> serialize_schdoc_json(const schdoc::SchDocument& document);
// {"schema": ..., "document": the untagged document}, with json_output_bytes lowered to
// `output_limit`.
SchResult<std::string> serialize_schdoc_json_tagged(const schdoc::SchDocument& document, std::uint64_t output_limit);

// A document's text held after room that was kept for its beginning: the bytes of `held` from
// `begin` on. The beginning of a text rendered in one pass (the header and the sheet's object) is
// known only once every record is written behind it; it is put in the room kept before them
// rather than moving them all.
struct SchDocJsonText {
  std::string held;
  std::size_t begin = 0;
  std::string_view text() const { return std::string_view(held).substr(begin); }
};

// What json-dump prints for the document of a SchDoc file's streams: serialize_schdoc_json of
// it, or serialize_schdoc_json_tagged under its own output limit, or the error of reading or
// rendering it. The records are rendered while the streams are read, each let go once written,
// so that they are never all held at once. The JSON shows how many pictures the Storage stream
// holds and nothing of them, so their bytes are never inflated: a large or damaged picture
// neither costs nor fails the dump. With `findings`, the document's reading findings are put
// there too (the header lists them as "Issues").
SchResult<SchDocJsonText> render_schdoc_streams_json(schdoc::SchDocStreams streams, bool tagged,
                                                     std::vector<std::string>* findings = nullptr);
// Its text where the records can be rendered in one pass while the streams are read; none
// where the reading or the rendering fails (or the text would pass the output limit), which
// render_schdoc_streams_json then meets again reading the document whole.
std::optional<SchDocJsonText> render_schdoc_streams_json_in_one_pass(const schdoc::SchDocStreams& streams, bool tagged,
                                                                     std::vector<std::string>* findings = nullptr);

}  // namespace norvex::sch::json
