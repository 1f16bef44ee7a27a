/*
 * Renders a compiled design as its JSON document and hands the text out only after reading it back
 * and checking it. The limits are validated first, then the design is held against them, its
 * schema is compared and its summary made. One member description drives both a counting pass,
 * which enforces the output limit, and a writing pass into a buffer of the counted size. The
 * finished text then goes through the tape reader and the model reader, and a failure at any step
 * is returned as an error.
 */
#include "design/internal/project/design_limits.hpp"
#include "design/internal/compiled_design/model/model_document.hpp"

#include <fmt/format.h>

#include "core/json_tape.hpp"
#include "design/internal/compiled_design/compiled_design_limits.hpp"
#include "design/internal/compiled_design/model/model_reader.hpp"
#include "design/internal/compiled_design/serialization/compiled_design_rows.hpp"
#include "design/json_documents.hpp"
#include "design/products.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::compiled_design::model {

namespace {

namespace out = json_output;

constexpr std::string_view kModelJsonPhase = "compiled_design_json";

DesignError serialization_error(std::string reason) {
  return DesignError{DesignError::Serialization{kCompiledDesignModelSchema, std::move(reason)}};
}

}  // namespace

// The document's members in their JSON order: the schema, the summary and the design's own
// members, "debug" only when asked for.
constexpr auto describe(json_output::RowOf<CompiledDesignModelB0>) {
  using R = CompiledDesignModelB0;
  using namespace json_output;
  // The trailing return type keeps the result a reference; without it the lambda would return each
  // list of rows by value and copy it.
  const auto of_design = [](auto member) {
    return [member](const R& view) -> const auto& { return view.design.*member; };
  };
  // These names must agree with the reader's document table, because the rendered text is checked
  // against it: a name added only here fails as an unknown field, one dropped only here as a
  // missing field.
  return row_fields(
      "CompiledDesignModelB0", constant("schema", kCompiledDesignModelSchema), field("summary", &R::summary),
      derived<R>("options", of_design(&CompiledDesign::options)),
      derived<R>("annotation", of_design(&CompiledDesign::annotation)),
      derived<R>("logical_documents", of_design(&CompiledDesign::logical_documents)),
      derived<R>("physical_documents", of_design(&CompiledDesign::physical_documents)),
      derived<R>("sheet_symbols", of_design(&CompiledDesign::sheet_symbols)),
      derived<R>("physical_sheet_symbols", of_design(&CompiledDesign::physical_sheet_symbols)),
      derived<R>("components", of_design(&CompiledDesign::components)),
      derived<R>("nets", of_design(&CompiledDesign::nets)),
      derived<R>("diagnostics", of_design(&CompiledDesign::diagnostics)),
      derived<R>("source_path", of_design(&CompiledDesign::source_path)),
      derived<R>("compile", of_design(&CompiledDesign::compile)),
      derived_omitted<R>("debug", [](const R& view) { return view.include_debug ? &view.design.debug : nullptr; }));
}

namespace {

// The same description counts the document and writes it.
template <class Sink>
bool write_model(Sink& sink, const CompiledDesignModelB0& view) {
  return out::write_row(sink, view);
}

}  // namespace

DesignError compiled_design_json_parse_error(const core::JsonTextReader& reader) {
  const core::JsonTextPosition at = reader.fault_position();
  return serialization_error(
      fmt::format("{} at line {} column {}", core::json_syntax_fault_message(reader.fault()), at.line, at.column));
}

DesignResult<std::string> write_compiled_design_model_b0_json(const CompiledDesignModelB0& view,
                                                              std::uint64_t output_limit) {
  out::CompiledDesignByteCounter counter(output_limit);
  if (!write_model(counter, view)) {
    // The counting pass can fail in two ways, and only going over the limit is a limit error;
    // other failures carry the counter's own reason.
    if (counter.exceeded()) {
      // The full size is not known once counting has stopped, so the smallest size over the limit
      // is reported: a limit of 100 gives 101.
      return std::unexpected(
          limit_exceeded(kModelJsonPhase, "json_output_bytes", output_limit + 1, output_limit));
    }
    return std::unexpected(serialization_error(std::string(counter.failure())));
  }
  // The count comes from the same description that fills the buffer, so the second pass needs
  // exactly this capacity.
  auto buffer = out::JsonByteVec::with_capacity(counter.count());
  if (!buffer) return std::unexpected(allocation_failed(kModelJsonPhase, "json_output_bytes", counter.count()));
  if (!write_model(*buffer, view)) return std::unexpected(serialization_error(std::string(buffer->failure())));
  return buffer->take();
}

DesignResult<std::string> render_compiled_design_model_b0_json(const CompiledDesign& design, bool include_debug,
                                                               const project::DesignLimits& limits) {
  auto validated = project::validate_design_limits(limits);
  if (!validated) return platform::forward_error(validated);
  if (auto checked = check_compiled_design_json_limits(design, include_debug, false, limits); !checked) {
    return platform::forward_error(checked);
  }
  // Tested before the summary is made, so a design of another schema is refused without being
  // summarised.
  if (design.schema != kCompiledDesignModelSchema) {
    return std::unexpected(DesignError{DesignError::Contract{
        kCompiledDesignModelSchema, fmt::format("compiled design schema must be {}", kCompiledDesignModelSchema)}});
  }
  auto summary = summarize_compiled_design_model(design);
  if (!summary) return platform::forward_error(summary);
  // The view only refers to the design and is a temporary, which lasts until the call returns.
  auto text = write_compiled_design_model_b0_json(CompiledDesignModelB0{design, *summary, include_debug},
                                                  limits.json_output_bytes);
  if (!text) return platform::forward_error(text);
  // The text is read back onto a compact tape (its plain strings stay views of the text) and
  // checked there, so that a large document is never held a second time as a tree.
  core::JsonTextReader reader(*text);
  core::JsonTape tape;
  if (!tape.read(reader) || !reader.finish()) return std::unexpected(compiled_design_json_parse_error(reader));
  if (auto parsed = parse_compiled_design_model_b0(tape.root()); !parsed) return platform::forward_error(parsed);
  // The tape may still view this text, so it is moved out only after the last check has used the
  // tape.
  return std::move(*text);
}

}  // namespace norvex::design::internal::compiled_design::model
