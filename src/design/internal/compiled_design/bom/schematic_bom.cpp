/*
 * Turns a bill of materials into its JSON text in three steps: validation on a copy, a counting
 * pass, then a writing pass. Validation charges the texts, checks the rows in the order received
 * and sorts them last, so an error names the position the caller used. Both passes walk the same
 * row descriptions over the same validated document, which is why the count from the first can
 * size the buffer of the second. The first failure ends the work and comes back as a limit,
 * contract, allocation or serialization error.
 */
#include "design/internal/project/design_limits.hpp"
#include "design/internal/compiled_design/bom/schematic_bom.hpp"

#include <algorithm>
#include <new>
#include <unordered_map>
#include <unordered_set>

#include <fmt/format.h>

#include "design/internal/budget.hpp"
#include "design/json_documents.hpp"
#include "core/seeded_hash.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::compiled_design::bom {

namespace {

namespace out = json_output;

// Every text of the document against the ceiling on one text and the running total.
DesignResult<void> charge_document_strings(const SchematicBomA0& document, const project::DesignLimits& limits) {
  // One counter serves the whole document: the lambdas below capture it by reference, so texts of
  // different rows add up against the same ceiling.
  RunningCount total{CountRule{kBomPhase, "total_generated_string_bytes", "total_generated_string_bytes",
                               limits.total_generated_string_bytes}};
  const TextCharge charge{limits.generated_string_bytes, "generated_string_bytes", {}};
  const auto text = [&](std::string_view t) { return charge_text(total, t.size(), charge); };
  // An absent value charges nothing and succeeds. A present but empty one is charged as zero
  // bytes, and its emptiness is left to the validation rules.
  const auto optional = [&](const std::optional<std::string>& t) { return t ? text(*t) : DesignResult<void>{}; };
  if (auto c = optional(document.selected_variant); !c) return c;
  for (const SchematicBomComponent& row : document.components) {
    // Both charges are made while the list is built, before either result is looked at; the first
    // failure in list order is the one returned.
    for (auto c : {text(row.component_id), text(row.designator)}) {
      if (!c) return c;
    }
    for (const auto* o : {&row.logical_designator, &row.physical_designator, &row.source_page.physical_document_id,
                          &row.source_page.source_sheet_file}) {
      if (auto c = optional(*o); !c) return c;
    }
    for (std::string_view t : {std::string_view(row.value), std::string_view(row.footprint),
                               std::string_view(row.library_ref), std::string_view(row.description)}) {
      if (auto c = text(t); !c) return c;
    }
    // Names count as well as values, so a parameter "Value" = "10k" adds 5 + 3 bytes to the total.
    for (const auto& [name, value] : row.parameters) {
      if (auto c = text(name); !c) return c;
      if (auto c = text(value); !c) return c;
    }
  }
  return {};
}

}  // namespace

// ---- The members of each row in their JSON order; every member is always written, an absent
// value as null.

constexpr auto describe(json_output::RowOf<SchematicBomComponent>) {
  using R = SchematicBomComponent;
  using namespace json_output;
  return row_fields("SchematicBomComponent", field("component_id", &R::component_id),
                    field("designator", &R::designator), nullable("logical_designator", &R::logical_designator),
                    nullable("physical_designator", &R::physical_designator), field("source_page", &R::source_page),
                    field("value", &R::value), field("footprint", &R::footprint),
                    field("library_ref", &R::library_ref), field("description", &R::description),
                    field("parameters", &R::parameters), field("fitted", &R::fitted), field("dnp", &R::dnp));
}
// The schema and generator are constants written with every document, so they are not members of
// the struct and are not charged as document texts.
constexpr auto describe(json_output::RowOf<SchematicBomA0>) {
  using R = SchematicBomA0;
  using namespace json_output;
  return row_fields("SchematicBomA0", constant("schema", kSchematicBomSchema), constant("generator", "norvex_tembly"),
                    nullable("selected_variant", &R::selected_variant), field("components", &R::components));
}

namespace {

// Shared by the counting and the writing pass. A member written for one sink but not the other
// would make the measured size wrong.
template <class Sink>
bool write_bom(Sink& sink, const SchematicBomA0& document) {
  return out::write_row(sink, document);
}

}  // namespace

// The pointer and message are joined into one text, for example "/components/2/component_id:
// duplicate identity".
DesignError bom_contract_error(std::string_view pointer, std::string_view message) {
  return DesignError{DesignError::Contract{kSchematicBomSchema, fmt::format("{}: {}", pointer, message)}};
}

void sort_bom_components(std::vector<SchematicBomComponent>& components) {
  // Byte order is not numeric order: "C1", "C10", "C2". The designator decides only between equal
  // ids, which validation has already refused by the time it sorts.
  std::stable_sort(components.begin(), components.end(), [](const auto& a, const auto& b) {
    return std::tie(a.component_id, a.designator) < std::tie(b.component_id, b.designator);
  });
}

DesignResult<SchematicBomA0> validate_schematic_bom(SchematicBomA0 document, const project::DesignLimits& limits) {
  // Runs before the contract rules, so a document that breaks both a text ceiling and a row rule
  // reports the ceiling.
  if (auto charged = charge_document_strings(document, limits); !charged) return platform::forward_error(charged);
  if (document.selected_variant && document.selected_variant->empty()) {
    return std::unexpected(bom_contract_error("/selected_variant", "variant must be non-empty"));
  }
  const std::size_t count = document.components.size();
  // Checked before the reservations below, so the tables are never sized for more rows than the
  // limit admits. A count equal to the limit passes.
  if (count > limits.components) return std::unexpected(limit_exceeded(kBomPhase, "components", count, limits.components));
  // The set and the map hold views into the rows' own strings, so the rows must not be moved or
  // changed while the loop runs.
  std::unordered_set<std::string_view, core::StringHash, std::equal_to<>> ids;
  std::unordered_map<std::string_view, std::string_view, core::StringHash, std::equal_to<>> pages;
  if (auto reserved = reserve_items(ids, count, kBomPhase, "bom_component_ids"); !reserved) {
    return platform::forward_error(reserved);
  }
  if (auto reserved = reserve_items(pages, count, kBomPhase, "bom_source_pages"); !reserved) {
    return platform::forward_error(reserved);
  }
  std::uint64_t pairs = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const SchematicBomComponent& row = document.components[i];
    const std::string pointer = fmt::format("/components/{}", i);
    if (row.component_id.empty() || row.designator.empty()) {
      return std::unexpected(bom_contract_error(pointer, "component identity must be non-empty"));
    }
    // Ids are compared byte for byte, so "c0" and "C0" are two identities. The later of two equal
    // rows is the one reported.
    if (!ids.insert(row.component_id).second) {
      return std::unexpected(bom_contract_error(pointer + "/component_id", "duplicate identity"));
    }
    if (row.dnp == row.fitted) return std::unexpected(bom_contract_error(pointer, "dnp must be the inverse of fitted"));
    const auto& page = row.source_page;
    // A page id alone or a file name alone is enough, but whichever is present must have text: an
    // empty file name is refused even beside a valid page id.
    if ((!page.physical_document_id && !page.source_sheet_file) ||
        (page.physical_document_id && page.physical_document_id->empty()) ||
        (page.source_sheet_file && page.source_sheet_file->empty())) {
      return std::unexpected(bom_contract_error(pointer + "/source_page", "source page requires one non-empty identity"));
    }
    // Only rows carrying both identities take part. Once "P1" is paired with "a.SchDoc", a later
    // "P1" with "b.SchDoc" is refused, while two page ids may share one file.
    if (page.physical_document_id && page.source_sheet_file) {
      const auto [it, added] = pages.emplace(*page.physical_document_id, *page.source_sheet_file);
      if (!added && it->second != *page.source_sheet_file) {
        return std::unexpected(bom_contract_error(pointer + "/source_page", "physical document maps to two filenames"));
      }
    }
    // The loop guards only against the sum overflowing. The ceiling is compared after it, so a
    // broken row anywhere is reported ahead of too many pairs.
    auto sum = checked_add(pairs, row.parameters.size(), kBomPhase, "bom_parameter_pairs");
    if (!sum) return platform::forward_error(sum);
    pairs = *sum;
  }
  if (pairs > limits.total_source_field_pairs) {
    return std::unexpected(limit_exceeded(kBomPhase, "bom_parameter_pairs", pairs, limits.total_source_field_pairs));
  }
  // Sorting comes last because it moves the strings the views above point to, and because the
  // error pointers use the received positions.
  sort_bom_components(document.components);
  return document;
}

DesignResult<std::string> render_schematic_bom_a0_json(const SchematicBomA0& document,
                                                       const project::DesignLimits& limits) {
  // Validation takes its document by value and reorders it, so it works on this copy and the
  // caller's rows keep their order.
  SchematicBomA0 copy = document;
  auto validated_limits = project::validate_design_limits(limits);
  if (!validated_limits) return platform::forward_error(validated_limits);
  auto validated = validate_schematic_bom(std::move(copy), limits);
  if (!validated) return platform::forward_error(validated);
  out::CompiledDesignByteCounter counter(limits.json_output_bytes);
  if (!write_bom(counter, *validated)) {
    if (counter.exceeded()) {
      // The reported size is the ceiling plus one, not the full length of the text: a ceiling of
      // 99 bytes reports 100.
      return std::unexpected(limit_exceeded(kBomPhase, "json_output_bytes", limits.json_output_bytes + 1,
                                            limits.json_output_bytes));
    }
    return std::unexpected(DesignError{DesignError::Serialization{kSchematicBomSchema, std::string(counter.failure())}});
  }
  // Allocated once from the measured count, so a failure to get the memory is reported before any
  // text is written.
  auto buffer = out::JsonByteVec::with_capacity(counter.count());
  if (!buffer) return std::unexpected(allocation_failed(kBomPhase, "json_output_bytes", counter.count()));
  if (!write_bom(*buffer, *validated)) {
    return std::unexpected(DesignError{DesignError::Serialization{kSchematicBomSchema, std::string(buffer->failure())}});
  }
  return buffer->take();
}

}  // namespace norvex::design::internal::compiled_design::bom
