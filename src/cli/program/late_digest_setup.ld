/* The digest library's start-up call of its processor probe is left out of the program's start:
   the probe runs before the first digest instead (core/digest_setup.hpp). Where the library's
   object is named otherwise nothing is left out, and the probe runs at start as before. */
SECTIONS
{
  /DISCARD/ : { *libcrypto.a:libcrypto-lib-x86_64cpuid.o(.init) }
}
INSERT BEFORE .init;
