#pragma once

// The digest library's probe of the processor, which settles the instructions its digests use;
// the library declares it only among its own headers.
extern "C" void OPENSSL_cpuid_setup(void);

namespace norvex::core {

// Has the digest library probe the processor once in the run, before the first digest is taken.
// The program's link leaves out the library's own call of the probe at start (src/cli/
// CMakeLists.txt), since most runs take no digest; in a build that keeps it, this finds the probe
// done. A digest taken without the probe is the same digest, taken with plainer instructions.
inline void ready_digest_library() {
  static const bool ready = (OPENSSL_cpuid_setup(), true);
  (void)ready;
}

}  // namespace norvex::core
