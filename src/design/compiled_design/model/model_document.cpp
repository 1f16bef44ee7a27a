/*
 * Renders a compiled design as JSON text and hands it out only after reading it back. Limits and
 * schema are checked first, then the summary is made and the text is produced in two passes over
 * the same member writer, one that counts and one that fills the buffer. The finished text is then
 * parsed against the model's contract, and a failure at any step returns an error in place of the
 * text.
 */
#include "design/compiled_design/model/model_document.hpp"

#include <fmt/format.h>

#include "core/json_tape.hpp"
#include "design/compiled_design/compiled_design_limits.hpp"
#include "design/compiled_design/model/model_reader.hpp"
#include "design/compiled_design/serialization/compiled_design_rows.hpp"
#include "design/json_output/json_sinks.hpp"
#include "design/json_output/row_writer.hpp"
#include "design/json_output/view_members.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::compiled_design::model {

namespace {

namespace out = json_output;

// Names the phase in the errors for the output limit and for a refused buffer.
constexpr std::string_view kModelJsonPhase = "compiled_design_json";

DesignError serialization_error(std::string reason) {
  return DesignError{DesignError::Serialization{kCompiledDesignModelSchema, std::move(reason)}};
}

// The document, member by member; the same steps count it and write it.
template <class Sink>
bool write_model(Sink& sink, const CompiledDesignModelB0& view) {
  // Members come out in the order of this chain, which stops at the first one that fails. Both
  // passes must take the same path through it, or the counted size would not fit the text written.
  const CompiledDesign& d = view.design;
  out::JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("schema", kCompiledDesignModelSchema) &&
         o.member("summary", [&](Sink& s) { return out::write_json(s, view.summary); }) &&
         o.member("options", [&](Sink& s) { return out::write_project_options_object(s, d.options); }) &&
         o.member("annotation", [&](Sink& s) { return out::write_annotation_state_object(s, d.annotation); }) &&
         o.list("logical_documents", d.logical_documents) && o.list("physical_documents", d.physical_documents) &&
         o.list("sheet_symbols", d.sheet_symbols) && o.list("physical_sheet_symbols", d.physical_sheet_symbols) &&
         o.list("components", d.components) && o.list("nets", d.nets) && out::write_diagnostics_field(o, d.diagnostics) &&
         out::write_source_path_field(o, d.source_path) && o.json_map("compile", d.compile) &&
         (!view.include_debug || o.json_map("debug", d.debug)) && o.close();
}

}  // namespace

// The position is where the reader stopped in the text, so the message points at the fault itself.
DesignError compiled_design_json_parse_error(const core::JsonTextReader& reader) {
  const core::JsonTextPosition at = reader.fault_position();
  return serialization_error(
      fmt::format("{} at line {} column {}", core::json_syntax_fault_message(reader.fault()), at.line, at.column));
}

DesignResult<std::string> write_compiled_design_model_b0_json(const CompiledDesignModelB0& view,
                                                              std::uint64_t output_limit) {
  // The first pass stores no text, so a document over the limit is refused before its buffer is
  // allocated.
  out::CompiledDesignByteCounter counter(output_limit);
  if (!write_model(counter, view)) {
    if (counter.exceeded()) {
      // The amount reported is one past the limit, not the document's full size: with a limit of
      // 1000 it says 1001.
      return std::unexpected(
          limit_exceeded(kModelJsonPhase, "json_output_bytes", output_limit + 1, output_limit));
    }
    return std::unexpected(serialization_error(std::string(counter.failure())));
  }
  // The counted size is reserved in one allocation, and its refusal is reported with that size.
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
  // A design under another schema is refused here, since the writer puts the model's own schema
  // name into the text whatever the design says.
  if (design.schema != kCompiledDesignModelSchema) {
    return std::unexpected(DesignError{DesignError::Contract{
        kCompiledDesignModelSchema, fmt::format("compiled design schema must be {}", kCompiledDesignModelSchema)}});
  }
  auto summary = summarize_compiled_design_model(design);
  if (!summary) return platform::forward_error(summary);
  auto text = write_compiled_design_model_b0_json(CompiledDesignModelB0{design, *summary, include_debug},
                                                  limits.json_output_bytes);
  if (!text) return platform::forward_error(text);
  // The text is read back onto a compact tape (its plain strings stay views of the text) and
  // checked there, so that a large document is never held a second time as a tree.
  core::JsonTextReader reader(*text);
  core::JsonTape tape;
  // Finishing the reader is part of the check: it refuses text left over after the document's
  // value.
  if (!tape.read(reader) || !reader.finish()) return std::unexpected(compiled_design_json_parse_error(reader));
  // Only the outcome of the parse matters; the parsed model is dropped. The text must stay in
  // place until this is done, because the tape holds views into it, and is moved out only
  // afterwards.
  if (auto parsed = parse_compiled_design_model_b0(tape.root()); !parsed) return platform::forward_error(parsed);
  return std::move(*text);
}

}  // namespace norvex::design::compiled_design::model
