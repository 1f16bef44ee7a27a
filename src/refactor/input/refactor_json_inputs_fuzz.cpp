// Fuzz target: the JSON documents a user hands the refactor. Bytes that pass the strict JSON
// check are read as each document the refactor reads: a rename proposal (its decisions then
// checked), a naming review and the compiled view a review names. Each gives its document or
// its first error, never a crash, a hang or an allocation beyond the limits. (Rename templates
// are read by the field-map target.)
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "design/budgets.hpp"
#include "design/views.hpp"
#include "refactor/input/naming_review.hpp"
#include "refactor/input/rename_proposal.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace norvex;
  using namespace norvex::refactor;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (!design::validate_strict_json(bytes, design::ContractLimits{})) return 0;
  if (auto proposal = parse_rename_proposal(bytes)) (void)check_proposal_decisions(*proposal);
  (void)parse_naming_review(bytes);
  (void)design::read_compiled_view_c0(bytes);
  return 0;
}
