#pragma once

// The objects of a sheet that would name the net they touch but whose name is empty: a net label
// or a power port without text, a port or a sheet entry without a name; with the entries, a
// harness entry without a name and a sheet symbol without one (which places its sheet once, under
// no name), and with the ports, a harness connector whose harness type is empty (which joins no
// harness). The compile keeps them as drawn and names no net by them, so the nets they would have
// named or joined are told apart from the ones the sheet shows; the loader tells of them, once per
// code and sheet, so that every product and command does.

#include <string>
#include <string_view>
#include <vector>

#include "design/errors.hpp"
#include "design/loaded_sources.hpp"

namespace norvex::design::internal::source {

inline constexpr std::string_view kUnnamedNetLabel = "unnamed_net_label";
inline constexpr std::string_view kUnnamedPowerPort = "unnamed_power_port";
inline constexpr std::string_view kUnnamedPort = "unnamed_port";
inline constexpr std::string_view kUnnamedSheetEntry = "unnamed_sheet_entry";

// The finding of one code: its code and the detail of its message, "{count} {kind}(s) with an
// empty name, which name(s) no net ({the first few by UniqueID and place}), in " (the kinds of
// one code one after another, joined by " and ").
struct UnnamedObjects {
  std::string_view code;
  std::string detail;
};

// The findings of a read sheet, in the order of the codes above; a kind with no such object has
// none. Only the objects the compile takes count: not those set aside by `ignore`, nor a net label
// that is a component's own text, nor a power port marked not accessible. Last, the objects of
// those kinds that do name a net but give their UniqueID empty, of every kind in one finding of
// code left_out_source_objects (`source_losses.hpp`): the compile keeps their names on their nets,
// but no product traces an object to their records (the compiled nets' endpoints and graph's
// terminals, the naming objects a rename edits); in the same finding, the pins of the part and
// display mode a component places whose designator is empty, which no net's terminals hold.
DesignResult<std::vector<UnnamedObjects>> unnamed_object_findings(const sch::schdoc::SchDocument& document,
                                                                  const SourceIgnore& ignore);

// Whether a diagnostic code is one of the findings of an empty name above.
bool tells_unnamed_objects(std::string_view code);

}  // namespace norvex::design::internal::source
