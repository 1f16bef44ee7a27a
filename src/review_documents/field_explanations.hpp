#pragma once

// How the authored fields of a net explanation or a source selection are read back: the field
// key (a definition, a schematic source key and Name or Text), each impact of the field at one
// net occurrence, and the explanation that holds the key with its impacts. They read into the
// compiled-view query's own rows, so a document read equals the derivation member by member; the
// rows' descriptions beside them give the members, which the compact texts of a key and of an
// impact are written by too.

#include "core/json_read/described_rows.hpp"
#include "core/json_read/row_reader.hpp"
#include "design/json_documents.hpp"
#include "design/views.hpp"
#include "review_documents/review_words.hpp"
