#pragma once

// A System link shown as one self-contained row at the instance path where its System
// definition was reached: the connection it realises, its names, each endpoint with its pin
// texts and the board net the pin reaches in the child design, and its net binding.

#include <cstddef>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "design/compilation.hpp"
#include "design/internal/compiled_view/view_document/validated_view.hpp"
#include "design/errors.hpp"
#include "design/internal/compiled_view/queries/query_index_rows.hpp"
#include "design/json_rows.hpp"
#include "design/views.hpp"

namespace norvex::design::internal::compiled_view {

using compile_errors::GraphContractResult;

// A copy of an instance path, as the rows placed at it hold it.
std::vector<std::string> placed_path(std::span<const std::string> instance_path);

QueryNetBinding explain_net_binding(std::span<const std::string> instance_path, const json_output::NetBinding& binding);

// The naming facts of a net occurrence of a Design definition (at that position).
GraphContractResult<ChildNetSummary> summarize_child_net(const compilation::ValidatedCompiledView& view,
                                                         QueryIndexes& indexes, const json_output::NetOccurrence& occurrence,
                                                         std::size_t definition);

GraphContractResult<EndpointExplanation> explain_link_endpoint(const compilation::ValidatedCompiledView& view,
                                                               QueryIndexes& indexes,
                                                               std::span<const std::string> instance_path,
                                                               std::size_t system_definition,
                                                               const json_output::SystemPin& pin);

GraphContractResult<LinkExplanation> explain_system_link(const compilation::ValidatedCompiledView& view,
                                                         QueryIndexes& indexes, std::span<const std::string> instance_path,
                                                         std::size_t system_definition, const json_output::SystemLink& link);

// Rows listed once each in first-seen order; an equal row already listed is dropped. Rows are
// compared in full only with those of the same bucket text (a member every equal row shares).
template <class Row>
class UniqueRows {
 public:
  // True when the row was new and appended.
  bool push(Row row, std::string bucket) {
    auto& candidates = buckets_[std::move(bucket)];
    for (const std::size_t i : candidates) {
      if (rows_[i] == row) return false;
    }
    candidates.push_back(rows_.size());
    rows_.push_back(std::move(row));
    return true;
  }
  // Appends even when an equal row is listed.
  void append(Row row, std::string bucket) {
    buckets_[std::move(bucket)].push_back(rows_.size());
    rows_.push_back(std::move(row));
  }
  const std::vector<Row>& rows() const { return rows_; }
  std::vector<Row> take() { return std::move(rows_); }

 private:
  std::vector<Row> rows_;
  std::unordered_map<std::string, std::vector<std::size_t>, core::StringHash, std::equal_to<>> buckets_;
};

std::string source_occurrence_text(const json_output::SourceOccurrence& source);

// Link explanations, each once: an equal explanation already listed is dropped.
class UniqueLinkExplanations : public UniqueRows<LinkExplanation> {
 public:
  bool push(LinkExplanation row) {
    std::string bucket = source_occurrence_text(row.source);
    return UniqueRows::push(std::move(row), std::move(bucket));
  }
  void append(LinkExplanation row) {
    std::string bucket = source_occurrence_text(row.source);
    UniqueRows::append(std::move(row), std::move(bucket));
  }
};

}  // namespace norvex::design::internal::compiled_view
