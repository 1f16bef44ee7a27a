/*
 * Gives a child compile error two texts: a coarse word and the exact case name.
 */
#include "multiboard/netlist/child_compile_lookup.hpp"

#include "core/overloaded.hpp"

namespace norvex::multiboard::netlist {

// Every case except NoDiskPath reads as "compile", including one added later.
std::string ChildCompileError::message() const {
  return std::holds_alternative<NoDiskPath>(kind) ? "missing" : "compile";
}

// There is no catch-all, so a new case must be named here to build.
std::string ChildCompileError::structured() const {
  return std::visit(core::Overloaded{
                        [](const NoDiskPath&) { return std::string("NoDiskPath"); },
                        [](const NotPrepared&) { return std::string("NotPrepared"); },
                        [](const PinOffFlatNets&) { return std::string("PinOffFlatNets"); },
                    },
                    kind);
}

}  // namespace norvex::multiboard::netlist
