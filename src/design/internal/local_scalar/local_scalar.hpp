#pragma once

// The local scalar stage: the wires, pins, labels and power objects of one document. It takes
// the document's scalar sources and gives its scalar nets, each with its members, name and
// number, and the items left out with why; the local compile runs it per document before the
// local aggregate stage and then completes the nets with their identities.

#include "design/internal/local_scalar/compiler_parts/compiler.hpp"
#include "design/internal/local_scalar/compiler_parts/identities.hpp"
