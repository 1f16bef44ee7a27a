/*
 * Pins the exact text that a DesignError renders to, variant by variant. A table pairs errors,
 * built by the helper functions or straight from a variant struct, with the full string expected
 * of each, and one loop compares them. A second test covers the variant that carries a schematic
 * error inside it. Field order, spacing and quoting are all part of the comparison, so renaming or
 * reordering a field in the rendering fails here.
 */
#include "design/errors.hpp"

#include <gtest/gtest.h>

namespace norvex::design::internal {
namespace {

TEST(DesignError, StructuredTextsOfEachVariant) {
  struct Case {
    DesignError error;
    const char* text;
  };
  // An absent source identity renders as a bare None, a present one as Some("...") with the text
  // quoted. The Contract row covers escaping: its reason holds two quotes, a backslash and a real
  // line break, and the raw literal expects each as a two-character escape.
  const Case cases[] = {
      {invariant_failed("compiled_net_adapter", "compiled net identifier length was miscalculated"),
       R"(Invariant { phase: "compiled_net_adapter", reason: "compiled net identifier length was miscalculated" })"},
      {limit_exceeded("compiled_net_adapter", "total_generated_string_bytes", 70, 64),
       R"(LimitExceeded { phase: "compiled_net_adapter", resource: "total_generated_string_bytes", actual: 70, limit: 64, source_identity: None })"},
      {allocation_failed("compiled_net_adapter", "compiled_net_id", 48, std::string("sheets/a.SchDoc")),
       R"(AllocationFailed { phase: "compiled_net_adapter", resource: "compiled_net_id", requested: 48, source_identity: Some("sheets/a.SchDoc") })"},
      {DesignError{DesignError::InvalidSourceBundle{"source_identity", "source identity normalizes to an empty path"}},
       R"(InvalidSourceBundle { field: "source_identity", reason: "source identity normalizes to an empty path" })"},
      {DesignError{DesignError::Contract{"norvex_tembly.netlist.b0", "say \"x\"\\\nnext"}},
       R"(Contract { schema: "norvex_tembly.netlist.b0", reason: "say \"x\"\\\nnext" })"},
      {DesignError{DesignError::Serialization{"norvex_tembly.netlist.b0", "r"}},
       R"(Serialization { schema: "norvex_tembly.netlist.b0", reason: "r" })"},
      {arithmetic_overflow("p", "r", "checked_add"),
       R"(ArithmeticOverflow { phase: "p", resource: "r", operation: "checked_add", source_identity: None })"},
      {DesignError{DesignError::UnsupportedFeature{"hierarchy mode 7", std::nullopt}},
       R"(UnsupportedFeature { feature: "hierarchy mode 7", source_identity: None })"},
      {DesignError{DesignError::ProjectParse{std::nullopt, "line 3: bad"}},
       R"(ProjectParse { source_identity: None, reason: "line 3: bad" })"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.error.structured(), c.text);
    // For these variants message() has no shorter wording of its own: it must equal the structured
    // text.
    EXPECT_EQ(c.error.message(), c.error.structured());
  }
}

TEST(DesignError, SchematicWrapsTheDocumentErrorInline) {
  // The numbers all differ, so two swapped fields would show: index 3, offset 120, 64 bytes
  // declared, 10 available.
  sch::SchError inner{sch::SchError::TruncatedRecord{"FileHeader", 3, 120, 64, 10}};
  const DesignError error{DesignError::Schematic{"a.SchDoc", inner}};
  // The inner error follows "source:" as a nested record, neither quoted as a string nor wrapped
  // in Some.
  EXPECT_EQ(error.structured(),
            R"(Schematic { source_identity: "a.SchDoc", source: TruncatedRecord { stream: "FileHeader", record_index: 3, byte_offset: 120, declared_length: 64, available_length: 10 } })");
}

}  // namespace
}  // namespace norvex::design::internal
