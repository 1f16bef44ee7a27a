#pragma once

// How the system source of a definition is read back from its held value: every record requires
// all the members its description (json_output/system_source_types.hpp) lists and refuses
// others; bindings and link endpoints are told apart by trying their forms in order.

#include "core/json_read/row_reader.hpp"
#include "core/json_read/described_rows.hpp"
#include "design/json_input/source_key_readers.hpp"
#include "design/json_output/system_source_types.hpp"

namespace norvex::core::json_read {

// The readers of these rows are generated once, in row_readers.cpp, and called from every other
// unit instead of being generated again in each.
extern template bool read_row(JsonTapeValue, design::json_output::SystemModule&, ReadContext&);
extern template bool read_row(JsonTapeValue, design::json_output::SystemEntry&, ReadContext&);
extern template bool read_row(JsonTapeValue, design::json_output::SystemPin&, ReadContext&);
extern template bool read_row(JsonTapeValue, design::json_output::SystemConnection&, ReadContext&);
extern template bool read_row(JsonTapeValue, design::json_output::PhysicalConnection&, ReadContext&);
extern template bool read_row(JsonTapeValue, design::json_output::PresentEndpoint&, ReadContext&);
extern template bool read_row(JsonTapeValue, design::json_output::NoPinEndpoint&, ReadContext&);
extern template bool read_row(JsonTapeValue, design::json_output::UnresolvedEndpoint&, ReadContext&);
extern template bool read_row(JsonTapeValue, design::json_output::AmbiguousEndpoint&, ReadContext&);
extern template bool read_row(JsonTapeValue, design::json_output::SystemLink&, ReadContext&);
extern template bool read_row(JsonTapeValue, design::json_output::SystemDrawingAssociation&, ReadContext&);
extern template bool read_row(JsonTapeValue, design::json_output::SystemSource&, ReadContext&);

}  // namespace norvex::core::json_read
