/*
 * Reads the project's raw options and adds the parameters that belong to the sheets themselves,
 * charging the text sizes to the usage. The sheets are visited in compile order with one name
 * index across them all, so the order decides which value a repeated name ends up with.
 */
#include "design/internal/project/project_options.hpp"
#include "design/internal/source/loader_options.hpp"

#include <string_view>
#include <unordered_map>

#include "design/internal/allocation_site.hpp"
#include "design/internal/source/source_fields.hpp"
#include "design/internal/source/source_ignore.hpp"
#include "sch/primitives/parameter_records.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::source {

DesignResult<project::RawProjectOptions> build_loader_options(const project::PrjPcbProject& project,
                                                              const std::vector<std::size_t>& compile_order,
                                                              const std::vector<LoadedSchematicSource>& sources,
                                                              LoaderUsage& usage) {
  auto options = project::read_project_options(project);
  if (!options) return platform::forward_error(options);
  usage.add(options->channel_designator_format.size());
  for (const auto& [name, value] : options->parameters) {
    usage.add(name.size());
    usage.add(value.size());
  }
  return with_allocation_site("design_loader", [&](AllocationSite& site) -> DesignResult<project::RawProjectOptions> {
    auto& sheet_parameters = options->extra_parameters;
    std::unordered_map<std::string, std::size_t> index;
    // The owner a parameter must resolve to in order to count as the sheet's own; one that belongs
    // to anything else in the document is passed over.
    const WarehouseSlot sheet{sch::schdoc::Warehouse::FileHeader, 0};
    for (std::size_t position : compile_order) {
      const LoadedSchematicSource& source = sources[position];
      const ParameterNames names(source.document, source.source_ignore);
      for_each_physical_record(source.document, [&](const sch::SchRecord& record, const ObjectHandle& handle,
                                                    const std::optional<sch::schdoc::OwnerRef>& owner, const WarehouseSlot& at) {
        if (source.source_ignore.excludes(handle)) return;
        const auto* parameter = record.get_if<sch::SchRecordVariant::Parameter>();
        if (!parameter || resolve_field_owner(source.document, record, owner, names.of(record, at)) != sheet) return;
        const std::string name = parameter->name.value.str();
        const std::string_view value = parameter->text.value;
        // A known name keeps its first place in the list and takes the newer value. Sheet A with
        // Rev=1 and Title=x, then sheet B with Rev=2, give Rev=2, Title=x.
        if (const auto it = index.find(name); it != index.end()) {
          site.mark("sheet_parameter_value", value.size());
          sheet_parameters[it->second].second = value;
          // The replaced value is not subtracted, so the usage counts text written rather than
          // text still held.
          usage.add(value.size());
          return;
        }
        site.mark("sheet_parameter_index_key", name.size());
        // Stores the size before the append as the new entry's position, so it must run ahead of
        // emplace_back.
        index.emplace(name, sheet_parameters.size());
        site.mark("sheet_parameters", sheet_parameters.size() + 1);
        sheet_parameters.emplace_back(name, value);
        usage.add(value.size());
        // The name is charged twice, as index key and as list entry: a name of 5 with a value of 3
        // adds 13.
        usage.add(name.size());
        usage.add(name.size());
      });
    }
    return std::move(*options);
  });
}

}  // namespace norvex::design::internal::source
