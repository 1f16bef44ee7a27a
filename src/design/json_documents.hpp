#pragma once

// The front door of the JSON documents design's products and views are written in, for the
// libraries above design that write or read documents of their own from the same rows.
//
// Takes: rows and a sink to write them into, or a document's parsed JSON to read them from.
// Gives:
// - the rows every document is made of (json_rows.hpp, included here) and those of paint
//   bindings (`PaintBindingsC0`);
// - the one writer of described rows (`write_json`, the member writers and the description of a
//   diagnostic) and the sinks it writes into (`LimitedJsonBuffer`, `JsonByteVec`, `ByteCounter`),
//   each taking a piece whole or not at all;
// - the readers of the same rows (`read_row`, and those of source keys, views and Systems in
//   `json_input`), which give both forms and every failure text from the rows' descriptions.
// A new document's rows are described once, in json_output, for both the writer and the reader.

#include "design/json_input/source_key_readers.hpp"
#include "design/json_input/system_readers.hpp"
#include "design/json_input/view_readers.hpp"
#include "design/json_output/json_members.hpp"
#include "design/json_output/json_sinks.hpp"
#include "design/json_output/paint_binding_types.hpp"
#include "design/json_output/row_writer.hpp"
#include "design/json_output/source_keys.hpp"
#include "design/json_output/view_members.hpp"
#include "design/json_rows.hpp"

namespace norvex::design {

using json_output::ByteCounter;
using json_output::JsonArrayOut;
using json_output::JsonByteVec;
using json_output::JsonMemberMap;
using json_output::JsonObjectOut;
using json_output::LimitedJsonBuffer;
using json_output::PaintBindingsC0;
using json_output::write_json;

}  // namespace norvex::design
