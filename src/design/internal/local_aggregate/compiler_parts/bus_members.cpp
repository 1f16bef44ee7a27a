/*
 * Turns one bus carrier member at a time into a scalar net, or joins it to one that exists.
 * expand_bus_member is the centre: it settles the member's name, builds the naming record that
 * competes for the net, picks or creates the net, then adds port member names, an alias and
 * endpoints. Names, records and endpoints are charged through the shared AggregateCompileState, so
 * a limit reached at any step ends the expansion with an error and leaves the earlier steps in
 * place. The remaining functions read a label's literal range and describe a whole bus as a
 * connection record.
 */
#include "design/internal/local_aggregate/compiler_parts/bus_members.hpp"

#include <limits>

#include "design/internal/local_aggregate/compiler_parts/aggregate_identity.hpp"
#include "design/internal/local_aggregate/compiler_parts/expansion_strings.hpp"
#include "design/internal/local_aggregate/compiler_parts/net_aliases.hpp"
#include "design/internal/naming/name_order.hpp"
#include "design/internal/netlist/netlist_contract.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::local_aggregate {
namespace {

// Maps a carrier kind to the numeric code stored in a naming record. The codes are not the enum's
// own values and leave out 4, so a cast cannot replace the switch. A value outside the enum falls
// through to the net label code.
std::uint8_t source_kind_code(AggregateItemKind kind) {
  switch (kind) {
    case AggregateItemKind::NetLabel: return 2;
    case AggregateItemKind::PowerPort: return 3;
    case AggregateItemKind::Port: return 5;
    case AggregateItemKind::SheetEntry: return 6;
  }
  return 2;
}

}  // namespace

DesignResult<std::string> format_bus_member_name(AggregateCompileState& state, std::string_view prefix,
                                                 std::uint64_t index) {
  // The exact length is worked out first, so the budget is asked before any text is built: prefix
  // "D" with index 12 needs 1 + 2 = 3 bytes. A sum that overflows is reported as an error instead
  // of wrapping.
  auto length = checked_add(prefix.size(), decimal_length(index), kLocalAggregatePhase, "aggregate_expansion");
  if (!length) return platform::forward_error(length);
  auto text = reserve_charged_text(state.total_generated_string_bytes, *length, state.generated_text());
  if (!text) return text;
  text->append(prefix);
  append_decimal(*text, index);
  if (auto committed = commit_charged_text(state.total_generated_string_bytes, *text, *length,
                                           "failed to format bus member");
      !committed) {
    // The commit's own error is dropped here in favour of one fixed contract error, while the
    // failures above are passed on as they came.
    return std::unexpected(netlist::netlist_contract_error("failed to format bus member"));
  }
  return text;
}

namespace {

// The naming record a member leaves on its net.
DesignResult<local_scalar::NetNameSource> bus_member_name_source(AggregateCompileState& state,
                                                                 const AggregateItem& carrier,
                                                                 std::string_view member_name,
                                                                 std::string_view prefix, std::string_view index_digits,
                                                                 std::string_view link_id,
                                                                 std::string_view source_sheet, std::uint64_t position,
                                                                 std::int64_t rank) {
  // The split works on the prefix and not on the member name, because the member name ends in its
  // number and a differential ending would sit in front of that.
  const auto [stem, suffix] = local_scalar::differential_split(prefix);
  // Only ports and sheet entries can be suppressed, each by its own option. Records from net
  // labels and power ports keep the false set here whatever the options say.
  bool suppressed = false;
  if (carrier.kind == AggregateItemKind::Port) suppressed = !state.allow_port_net_names;
  if (carrier.kind == AggregateItemKind::SheetEntry) suppressed = !state.allow_sheet_entry_net_names;
  // The object id is preferred and the element id stands in only when it is empty, so the record
  // can still point back at its carrier.
  const std::string_view source_id = carrier.object_id.empty() ? carrier.element_id : carrier.object_id;

  local_scalar::NetNameSource record;
  // The texts passed in are views, some of them into strings local to the caller, so the record
  // takes its own charged copies and can outlive them.
  if (auto copied = copy_charged_fields(state.total_generated_string_bytes,
                                        {{&record.name_source_raw, member_name, "generated_string_bytes"},
                                         {&record.name_source_element_id, source_id, "generated_string_bytes"},
                                         {&record.name_source_schematic_id, source_sheet, "generated_string_bytes"},
                                         {&record.name_source_link_id, link_id, "generated_string_bytes"},
                                         {&record.name_source_base, stem, "generated_string_bytes"},
                                         {&record.name_source_diff, suffix, "generated_string_bytes"},
                                         {&record.name_source_bus_suffix, index_digits, "generated_string_bytes"}},
                                        state.limits.generated_string_bytes);
      !copied) {
    return platform::forward_error(copied);
  }
  // The record holds the position plus one, so the carrier at position 0 is stored as 1. The
  // largest value has to be refused first, since adding one would wrap it to 0.
  if (position == std::numeric_limits<std::uint64_t>::max()) {
    return std::unexpected(arithmetic_overflow(kLocalAggregatePhase, "aggregate_expansion", kCheckedAdd));
  }
  record.position = position + 1;
  record.rank = rank;
  record.fixed_name = suppressed;
  record.derived_bus_prefix = true;
  record.source_kind = source_kind_code(carrier.kind);
  return record;
}

}  // namespace

// Decides between two naming records without changing either. Rank 3 beats rank 2 whatever the
// names are; at equal rank "D2" replaces "D10" and not the reverse. Equal names at equal rank
// return false, so the record that came first stays and the outcome depends on the order in which
// carriers are expanded.
DesignResult<bool> prefer_net_name_source(const local_scalar::NetNameSource& candidate,
                                          const std::optional<local_scalar::NetNameSource>& current) {
  if (!current) return true;
  if (candidate.rank != current->rank) return candidate.rank > current->rank;
  auto order = naming::compare_alpha_numeric(candidate.name_source_raw, current->name_source_raw);
  if (!order) return platform::forward_error(order);
  return *order < 0;
}

// The net's own name is turned away before the alias list is touched. The set handed to
// add_net_alias is new on each call, so nothing is remembered from one alias to the next.
DesignResult<void> add_alias(LocalNet& net, std::string_view alias) {
  if (alias == net.name) return {};
  NetAliasSet aliases;
  return add_net_alias(net, aliases, alias);
}

// Steps run in a fixed order: charge, name, naming record, identity, target net, then what the net
// gathers from the carrier. There is no rollback, so after an error the net list may hold a partly
// filled net and must not be used as a finished result. The request's carrier must not be null, as
// it is dereferenced at once.
DesignResult<std::uint64_t> expand_bus_member(AggregateCompileState& state, std::vector<LocalNet>& nets,
                                              const BusMemberRequest& request, std::uint64_t index,
                                              std::uint64_t ordinal, const BusMemberSelector& selector) {
  using Kind = BusMemberSelector::Kind;
  const AggregateItem& carrier = *request.carrier;
  // Create and Existing are never charged here. A caller that has already charged a find-or-create
  // clears `counted` to avoid paying twice.
  if (selector.kind == Kind::FindOrCreate && selector.counted) {
    if (auto counted = state.total_bus_member_expansions.charge(); !counted) {
      return platform::forward_error(counted);
    }
  }
  std::string member_name;
  if (selector.name) {
    member_name = *selector.name;
  } else {
    auto formatted = format_bus_member_name(state, request.prefix, index);
    if (!formatted) return platform::forward_error(formatted);
    member_name = std::move(*formatted);
  }
  // The digits are cut off by length, not by comparing the prefix: prefix "D" and name "D12" leave
  // "12". A name taken from another label can be shorter than this prefix, as "D3" is against
  // "DATA"; it then leaves an empty text, where substr would throw. The view points into
  // member_name, which must stay unchanged while it is used.
  const std::string_view digits =
      request.prefix.size() <= member_name.size() ? std::string_view(member_name).substr(request.prefix.size())
                                                  : std::string_view();
  auto record = bus_member_name_source(state, carrier, member_name, request.prefix, digits, request.link_id,
                                       request.source_sheet, request.position, request.rank);
  if (!record) return platform::forward_error(record);
  // An identity is requested for each member before the target is known, so one that joins an
  // existing net drops it unused. Moving the call into the creating branch would change how often
  // it is made.
  auto identity = format_aggregate_identity(state, "bus-member");
  if (!identity) return platform::forward_error(identity);

  // Stays empty for Create, so that kind adds a net even when another net has the same name.
  std::optional<std::uint64_t> target;
  if (selector.kind == Kind::Existing) {
    // A position past the end means the caller's bookkeeping is broken, so it is an invariant
    // failure and not a reason to create a net.
    if (selector.net >= nets.size()) {
      return std::unexpected(invariant_failed(kLocalAggregatePhase, "bus member names a missing net"));
    }
    target = selector.net;
  } else if (selector.kind == Kind::FindOrCreate) {
    // The first net of that name, byte for byte.
    const auto named = state.index().nets_named(nets, member_name);
    if (!named.empty()) target = named.front();
  }
  if (target) {
    LocalNet& net = nets[*target];
    net.aggregate_member = true;
    auto replace = prefer_net_name_source(*record, net.name_source);
    if (!replace) return platform::forward_error(replace);
    // The record is moved only when it wins; a losing one is discarded, but the member still adds
    // its alias and endpoints below.
    if (*replace) net.name_source = std::move(*record);
  } else {
    // Charged here because push_net does not count the net itself. Doing it before the net is
    // built keeps a refused net out of the list.
    if (auto counted = state.compiled_nets.charge(); !counted) return platform::forward_error(counted);
    LocalNet net;
    // The name is copied rather than moved because member_name is needed again for the port member
    // list.
    auto name = try_copy_string(member_name, kLocalAggregatePhase, "aggregate_member_name");
    if (!name) return platform::forward_error(name);
    net.name = std::move(*name);
    net.identity = std::move(*identity);
    net.name_source = std::move(*record);
    net.aggregate_member = true;
    auto pushed = state.push_net(nets, std::move(net));
    if (!pushed) return platform::forward_error(pushed);
    target = *pushed;
  }
  // The reference is taken only now: push_net may have moved the vector's storage, which would
  // leave an earlier reference dangling.
  LocalNet& net = nets[*target];

  // Port carriers also list the member name on the net, once per spelling ignoring case: after
  // "D3", a "d3" adds nothing. Each comparison is charged as a name test, so long lists count
  // against that limit.
  if (carrier.kind == AggregateItemKind::Port) {
    bool listed = false;
    for (const std::string& text : net.aggregate_port_bus_member_names) {
      if (auto tested = state.name_test(); !tested) return platform::forward_error(tested);
      if (naming::compare_ignore_case(text, member_name) == 0) {
        listed = true;
        break;
      }
    }
    if (!listed) {
      auto copy = try_copy_string(member_name, kLocalAggregatePhase, "aggregate_port_bus_member_name");
      if (!copy) return platform::forward_error(copy);
      if (auto pushed = push_item(net.aggregate_port_bus_member_names, std::move(*copy), kLocalAggregatePhase,
                                  "aggregate_port_bus_member_names");
          !pushed) {
        return platform::forward_error(pushed);
      }
    }
  }
  // The alias is the carrier's full name, so the net for D3 can also be found under "D[0..7]".
  if (auto aliased = add_alias(net, carrier.name); !aliased) return platform::forward_error(aliased);

  // The endpoint carries the ordinal, not the member number: in D[7..0], member 5 has ordinal 2.
  AggregateEndpointRequest endpoint{.member_index = ordinal,
                                    .name = carrier.name,
                                    .role = "bus_member",
                                    .source_sheet = request.source_sheet};
  if (auto appended = state.append_endpoint(nets, *target, carrier, endpoint); !appended) {
    return platform::forward_error(appended);
  }
  // A net label gets a second endpoint under its own role, while ports and sheet entries get one
  // only if they have a source occurrence id. A power port is left with the bus_member endpoint
  // alone.
  std::string_view second;
  if (carrier.kind == AggregateItemKind::NetLabel) second = "net_label";
  if (!carrier.source_occurrence_id.empty()) {
    if (carrier.kind == AggregateItemKind::Port) second = "port";
    if (carrier.kind == AggregateItemKind::SheetEntry) second = "sheet_entry";
  }
  if (!second.empty()) {
    endpoint.role = second;
    if (auto appended = state.append_endpoint(nets, *target, carrier, endpoint); !appended) {
      return platform::forward_error(appended);
    }
  }
  // Raised last, so a member that failed on the way does not advance the sequence.
  if (auto raised = AggregateCompileState::raise(state.bus_member_sequence); !raised) {
    return platform::forward_error(raised);
  }
  return *target;
}

// The parse has two layers: a failed parse is forwarded, while a parse that succeeds and finds no
// range becomes the contract error. `item` is used directly as an index and must be a position in
// source.items.
DesignResult<BusRange> literal_bus_range_of_label(std::uint64_t bus_member_limit, const AggregateSource& source,
                                                  std::uint64_t item) {
  auto range = parse_bus_range(source.items[item].name, bus_member_limit, kLocalAggregatePhase);
  if (!range) return platform::forward_error(range);
  if (!*range) return std::unexpected(netlist::netlist_contract_error("prepared physical bus label has no literal range"));
  return **range;
}

DesignResult<local_scalar::BusConnection> build_bus_connection(AggregateCompileState& state,
                                                               const AggregateItem& item, std::uint64_t position,
                                                               std::string_view prefix, std::string_view range_text,
                                                               std::string_view link_id,
                                                               std::string_view source_sheet, std::int64_t rank) {
  local_scalar::BusConnection connection;
  if (auto copied = copy_charged_fields(state.total_generated_string_bytes,
                                        {{&connection.name, item.name, "generated_string_bytes"},
                                         {&connection.range_text, range_text, "generated_string_bytes"}},
                                        state.limits.generated_string_bytes);
      !copied) {
    return platform::forward_error(copied);
  }
  // The copier is used for three fields and asked for its result once, so that check has to come
  // after the last copy. These fields go through no byte charge here, unlike the two above.
  FieldCopier copy(kLocalAggregatePhase);
  copy(connection.prefix, prefix, "bus_connection_prefix");
  copy(connection.link_id, link_id, "bus_connection_link_id");
  copy(connection.source_sheet, source_sheet, "bus_connection_source_sheet");
  if (!copy.result()) return platform::forward_error(copy.result());
  // Stored as given, counted from zero, whereas a naming record stores its position plus one.
  connection.item = position;
  connection.rank = rank;
  return connection;
}

}  // namespace norvex::design::internal::local_aggregate
