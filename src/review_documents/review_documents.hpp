#pragma once

// What the refactor takes back from the user, read strictly: the records of naming reviews
// (net explanations with their links, endpoints, fields, bindings, child-net and naming
// summaries and query issues, and the observations), of rename proposals (the net and field
// decisions), of rename templates (system nets, board nets, connections, signals, endpoints and
// naming objects) and of the selection of one source object, each with the schema word of its
// document; and the compact texts by which reviewed facts are known. Every record reads in its object form or its array form with the
// rules and failure texts of core/json_read; the explanations read into the compiled-view
// queries' own rows, so a document read back equals what the queries derive.
//
// A caller reads a value of any of these types with core::json_read::read_json<T> (or
// read_value inside its own rows); lists are std::vector of the record.

#include "review_documents/compact_texts.hpp"
#include "review_documents/endpoint_explanations.hpp"
#include "review_documents/field_explanations.hpp"
#include "review_documents/naming_summaries.hpp"
#include "review_documents/net_explanations.hpp"
#include "review_documents/proposal_decisions.hpp"
#include "review_documents/rename_template_records.hpp"
#include "review_documents/review_observations.hpp"
#include "review_documents/review_words.hpp"
#include "review_documents/source_selection_document.hpp"
