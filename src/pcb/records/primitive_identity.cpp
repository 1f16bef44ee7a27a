/*
 * Fills a primitive's sixteen identity bytes from a random source passed as a function pointer,
 * with the platform generator as the default, and turns a false return into a MissingEntropy error
 * that names the operation.
 */
#include "pcb/records/primitive_identity.hpp"

#include "platform/process.hpp"

namespace norvex::pcb {

PcbStatus random_identity_bytes(std::span<std::uint8_t, 16> out) { return random_identity_bytes(out, platform::try_fill_random); }

PcbStatus random_identity_bytes(std::span<std::uint8_t, 16> out, RandomSource source) {
  if (source(out)) return {};
  PcbErrorContext context;
  context.operation = "generate PCB primitive identity";
  // The platform generator describes every failure the same way.
  return std::unexpected(make_pcb_error(PcbErrorKind::MissingEntropy, std::move(context),
                                        "could not generate a PCB primitive identity: unexpected situation"));
}

}  // namespace norvex::pcb
