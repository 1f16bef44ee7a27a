#pragma once

// Which compiled object each drawn schematic object with an electrical meaning stands for: a
// component for its instance, a pin for its terminal, a wire, bus, junction or signal harness
// for its net. Where no single source record can be named, a local issue says so instead.

#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "design/model.hpp"
#include "design/json_rows.hpp"
#include "design/internal/prepared_compiled_view/owned_source_index.hpp"
#include "design/internal/prepared_identity/keyed_entry_index.hpp"
#include "design/internal/prepared_identity/prepared_identity.hpp"
#include "design/internal/prepared_identity/terminal_identity_index.hpp"
#include "design/internal/prepared_parent_interface/terminal_partition.hpp"
#include "core/shared_text.hpp"

namespace norvex::design::internal::prepared_compiled_view {

inline constexpr std::string_view kSourceLocatorUnavailable = "source locator unavailable";
inline constexpr std::string_view kChildSourceLocatorUnavailable = "child source locator unavailable";
inline constexpr std::string_view kGraphicalSourceUnavailable = "graphical source unavailable or ambiguous";
inline constexpr std::string_view kGraphicalSourceAmbiguous = "graphical source association ambiguous";

// The position of a member row whose pin has no identity.
inline constexpr std::uint32_t kNoTerminal = std::numeric_limits<std::uint32_t>::max();

// The shared copy of the text last asked for, handed on while the same bytes come again: rows
// that come page by page name one page over and over, which the table would hash each time.
class LastSharedText {
 public:
  explicit LastSharedText(core::SharedTextTable& texts) : texts_(texts) {}
  const core::SharedText& share(std::string_view text) {
    if (!last_ || last_->view() != text) last_ = texts_.share(text);
    return *last_;
  }

 private:
  core::SharedTextTable& texts_;
  std::optional<core::SharedText> last_;
};

struct SourceBindings {
  std::vector<json_output::SourceBinding> bindings;
  std::vector<json_output::LocalIssue> issues;
};

// Instances first (component sources), then terminals (member rows), then the drawn items of
// the nets, each in its list's order; rows and nets without an identity are passed over
// silently. One binding per source object and page, listing each of its targets once. The
// bindings' pages and the nets they name are shared through `texts`. `terminal_identities` is
// the index of the same identities' terminals and `member_terminals` the position there of each
// of the partitions' member rows, in their order (kNoTerminal for a pin without an identity);
// `net_refs` holds each of the design's nets' identity, or none, in the order of its nets, and
// `net_identities` is the index of the same identities' nets.
using NetIdentityIndex = prepared_identity::KeyedEntryIndex<decltype(prepared_identity::PreparedSourceIdentities::nets)>;
SourceBindings bind_sources(const OwnedSourceIndex& owned, const prepared_identity::PreparedSourceIdentities& identities,
                            const NetIdentityIndex& net_identities,
                            const prepared_identity::TerminalIdentityIndex& terminal_identities,
                            std::span<const std::uint32_t> member_terminals,
                            const prepared_parent_interface::TerminalPartitions& partitions,
                            const compiled_design::CompiledDesign& design,
                            std::span<const std::string* const> net_refs, core::SharedTextTable& texts);

}  // namespace norvex::design::internal::prepared_compiled_view
