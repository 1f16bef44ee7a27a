/*
 * Gives a logical net its name in one physical occurrence, then lets the project's annotations
 * replace that name. The first step tries its cases in a fixed order: keep the logical name,
 * rebuild it from a pin, apply the channel format, add the sheet number. The second step looks up
 * the finished name it is handed, so it has to run on the physical name. Both steps charge the
 * strings they join to one shared budget, and the first failure ends the work.
 */
#include "design/internal/physical_local/net_names.hpp"

#include <tuple>

#include "design/internal/physical_local/component_bindings.hpp"
#include "design/internal/physical_local/designator_format.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::physical_local {

namespace {

DesignResult<std::string> pin_based_name(const compiled_net::CompiledNet& net,
                                         const compiled_net::CompiledNameSource& source,
                                         const PhysicalOccurrenceContext& context, bool multi_channel,
                                         CompiledNetBudget& budget) {
  // A component bound in this occurrence supplies its own designator; without a binding the base
  // recorded in the name source is used.
  const PhysicalComponentBinding* binding = context.binding_of(source.component_object_id);
  const std::string_view designator =
      binding != nullptr ? std::string_view(binding->net_name_designator) : std::string_view(source.name_source_base);
  const std::string_view pin = source.name_source_pin_designator;
  // An empty pin drops the underscore too: designator R1 with pin 2 gives "NetR1_2", and with no
  // pin "NetR1".
  const std::string_view separator = pin.empty() ? std::string_view() : std::string_view("_");
  if (net.auto_named && context.hierarchical_scope()) {
    return join_generated_string(budget, {"Net", designator, separator, pin});
  }
  const std::uint64_t ceiling = budget.limits.generated_string_bytes;
  // The formatted designator is only an ingredient, so the plain case joins it as a temporary
  // string under the same ceiling; the full name is charged in the last join.
  DesignResult<std::string> shown =
      multi_channel && !source.no_channel_format
          ? format_physical_designator(channel_format_of(*context.options), *context.room_details, designator, ceiling,
                                       budget)
          : join_temporary_string(ceiling, {designator});
  if (!shown) return shown;
  return join_generated_string(budget, {"Net", *shown, separator, pin});
}

}  // namespace

DesignResult<std::string> physical_net_name(const compiled_net::CompiledNet& net, std::string_view logical_name,
                                            const compiled_net::CompiledNameSource* source,
                                            const PhysicalOccurrenceContext& context, bool keep_name,
                                            CompiledNetBudget& budget) {
  const auto keep = [&] { return join_generated_string(budget, {logical_name}); };
  // Even an unchanged name goes through the budgeted join, so keeping a name can still fail on the
  // limit.
  if (is_blank_name(logical_name) || source == nullptr || keep_name) return keep();
  const bool multi_channel = multi_channel_occurrence(context) && !source->single_occurrence_naming;
  // Tested before fixed_name, so a source with both flags set is still rebuilt from its pin.
  if (source->pin_named) return pin_based_name(net, *source, context, multi_channel, budget);
  if (source->fixed_name) return keep();
  const std::uint64_t ceiling = budget.limits.generated_string_bytes;
  if (multi_channel && !source->no_channel_format) {
    const std::string_view format = channel_format_of(*context.options);
    // Without a bus suffix only the base is formatted and the diff part follows it. With base
    // "CLK", diff "_P" and suffix "[0]", the format receives "CLK_P[0]" whole.
    if (source->name_source_bus_suffix.empty()) {
      auto formatted = format_physical_designator(format, *context.room_details, source->name_source_base, ceiling,
                                                  budget);
      if (!formatted) return formatted;
      return join_generated_string(budget, {*formatted, source->name_source_diff});
    }
    auto whole = join_temporary_string(
        ceiling, {source->name_source_base, source->name_source_diff, source->name_source_bus_suffix});
    if (!whole) return whole;
    auto formatted = format_physical_designator(format, *context.room_details, *whole, ceiling, budget);
    if (!formatted) return formatted;
    return join_generated_string(budget, {*formatted});
  }
  // Also reached in a multi-channel occurrence when the source forbids the channel format. The
  // number goes right after the base: "CLK", sheet 3 and "_P" give "CLK_3_P".
  if (appends_sheet_number(context, net.visited_objects, source->name_source_schematic_id)) {
    return join_generated_string(budget, {source->name_source_base, "_", context.room_details->sheet_number,
                                          source->name_source_diff, source->name_source_bus_suffix});
  }
  return keep();
}

DesignResult<PhysicalNetNaming> apply_net_name_annotations(const compiled_net::CompiledNet& net, std::string name,
                                                           const PhysicalOccurrenceContext& context,
                                                           CompiledNetBudget& budget) {
  PhysicalNetNaming naming;
  auto annotation = context.annotations->find(name, budget);
  if (!annotation) return platform::forward_error(annotation);
  // A failed lookup was returned above; a null pointer here just means that no annotation matches.
  if (*annotation != nullptr) {
    auto renamed = join_generated_string(budget, {(*annotation)->override_net_name});
    if (!renamed) return platform::forward_error(renamed);
    auto override_name = try_copy_string((*annotation)->override_net_name, kPhysicalLocalPhase,
                                         "physical_override_name");
    if (!override_name) return platform::forward_error(override_name);
    naming.net_name = std::move(*renamed);
    // The name is moved only after both copies of the override have succeeded.
    naming.original_name = std::move(name);
    naming.override_name = std::move(*override_name);
    return naming;
  }
  naming.net_name = std::move(name);
  for (auto [target, source, resource] :
       {std::tuple{&naming.original_name, &net.original_name, std::string_view("physical_original_name")},
        std::tuple{&naming.override_name, &net.override_name(), std::string_view("physical_override_name")}}) {
    // An absent source leaves the target absent, which stays distinct from an empty string.
    if (!*source) continue;
    auto copy = try_copy_string(**source, kPhysicalLocalPhase, resource);
    if (!copy) return platform::forward_error(copy);
    *target = std::move(*copy);
  }
  return naming;
}

}  // namespace norvex::design::internal::physical_local
