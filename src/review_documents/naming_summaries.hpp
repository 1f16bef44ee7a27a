#pragma once

// How the nets of board designs reached by an explained net are read back: the naming facts of
// one net (its origin one of two forms told apart by trying them), the summary of the net with
// its naming, and the summary or null that an endpoint explanation carries as its child net. The
// rows' descriptions beside them give their members.

#include "core/json_read/described_rows.hpp"
#include "core/json_read/row_reader.hpp"
#include "design/json_documents.hpp"
#include "design/views.hpp"
#include "review_documents/review_words.hpp"
