#include "design/internal/source/source_ignore.hpp"

#include <array>
#include <initializer_list>
#include <unordered_map>

#include "core/checked_arithmetic.hpp"
#include "core/unicode_text.hpp"
#include "platform/fallible_alloc.hpp"
#include "design/internal/allocation_site.hpp"
#include "design/internal/budget.hpp"
#include "design/internal/project/prjpcb.hpp"
#include "design/internal/source/source_fields.hpp"
#include "design/internal/source/source_records.hpp"
#include "sch/components/components_kinds.hpp"
#include "sch/pins/pins_kinds.hpp"
#include "sch/primitives/primitives_kinds.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::source {

namespace {

using sch::SchRecord;
using sch::SchRecordVariant;
using sch::schdoc::OwnerRef;
using sch::schdoc::SchDocument;
using sch::schdoc::Warehouse;

constexpr std::string_view kIgnorePhase = "source_ignore_preparation";

DesignError broken_ownership() {
  return DesignError{DesignError::InvalidSourceBundle{
      "source_owners", "normalized source ownership must preserve preceding physical warehouse slots"}};
}

// The place among the ASCII names of the one the name is, ignoring case, or the number of names
// when it is none. Every parameter is asked this on every walk, and nearly every name is ASCII:
// such a name is one of them only at its length. The place is a plain number: an optional handed
// back was built in memory a part at a time and read back whole, a stall on every call.
std::size_t place_among(std::string_view name, std::initializer_list<std::string_view> ascii_names) {
  const bool ascii = core::is_ascii_text(name);
  std::size_t at = 0;
  for (std::string_view field : ascii_names) {
    if (ascii ? field.size() == name.size() && core::ascii_equal_ignore_case(name, field)
              : project::equal_ignoring_case(name, field)) {
      break;
    }
    ++at;
  }
  return at;
}

// The record an owner reference names in the FileHeader or Additional warehouse, or null.
const SchRecord* owner_record(const SchDocument& document, const OwnerRef& owner) {
  const auto slot = warehouse_slot(owner);
  return slot ? record_at(document, *slot) : nullptr;
}

}  // namespace

DesignResult<bool> inherited_owner_flag(const std::optional<OwnerRef>& owner, std::uint64_t file_header_count,
                                        const std::vector<bool>& flags) {
  if (!owner) return false;
  std::uint64_t position = 0;
  if (owner->warehouse == Warehouse::FileHeader) {
    if (owner->index >= file_header_count) return std::unexpected(broken_ownership());
    position = owner->index;
  } else if (owner->warehouse == Warehouse::Additional) {
    if (core::add_wraps(owner->index, file_header_count, &position)) return std::unexpected(broken_ownership());
  } else {
    return std::unexpected(broken_ownership());
  }
  if (position >= flags.size()) return std::unexpected(broken_ownership());
  return static_cast<bool>(flags[position]);
}

ParameterNameClass classify_parameter_name(std::string_view name) {
  // In the order of ParameterNameClass.
  return static_cast<ParameterNameClass>(place_among(
      name, {"DefaultNet", "HiddenNetName", "PinSelectionMemory", "Comment", "Net", "Description", "PinUniqueId"}));
}

bool is_plain_parameter_name(std::string_view name) {
  return classify_parameter_name(name) == ParameterNameClass::Plain;
}

ParameterNames::ParameterNames(const SchDocument& document, const SourceIgnore& ignore) {
  const ParameterNameClasses* kept = ignore.parameter_names.get();
  if (kept == nullptr || kept->document_id != document.document_id) return;
  for (std::size_t i = 0; const Warehouse w : {Warehouse::FileHeader, Warehouse::Additional}) {
    const auto& records = document.in(w).records;
    if (kept->records[i] != records.data() || kept->record_counts[i] != records.size()) return;
    ++i;
  }
  if (kept->classes.size() != kept->record_counts[0] + kept->record_counts[1]) return;
  classes_ = kept->classes.data();
  file_header_count_ = kept->record_counts[0];
}

DesignResult<SourceIgnore> prepare_source_ignore(const SchDocument& document, const project::DesignLimits& limits) {
  auto valid = project::validate_design_limits(limits);
  if (!valid) return platform::forward_error(valid);
  const std::uint64_t file_header_count = document.in(Warehouse::FileHeader).records.size();
  const std::uint64_t walked = file_header_count + document.in(Warehouse::Additional).records.size();
  const std::uint64_t total = walked + document.in(Warehouse::ObjectDefinitions).records.size();
  if (total > limits.total_source_records) {
    return std::unexpected(limit_exceeded(kIgnorePhase, "total_source_records", total, limits.total_source_records));
  }

  return with_allocation_site(kIgnorePhase, [&](AllocationSite& site) -> DesignResult<SourceIgnore> {
    SourceIgnore ignore;
    std::vector<bool> flags;
    if (auto room = reserve_items(flags, walked, kIgnorePhase, "source_ignore_flags"); !room) {
      return platform::forward_error(room);
    }
    std::optional<DesignError> failure;
    // The parameters named after a compiler field, with their owners, in physical order: few on
    // any sheet, they are set aside below once every ignored record is known, so that the sheet
    // is walked once for both.
    struct FieldParameter {
      const SchRecord* record;
      ObjectHandle handle;
      std::optional<OwnerRef> owner;
      std::string_view name;
    };
    std::vector<FieldParameter> field_parameters;
    // The class of every record's name, kept for the later walks while the sheet is at hand;
    // without room for it they read the names themselves.
    std::vector<ParameterNameClass> classes;
    const bool classed = platform::try_reserve(classes, walked);
    const bool complete = for_each_physical_record(document, [&](const SchRecord& record, const ObjectHandle& handle,
                                                                  const std::optional<OwnerRef>& owner, const WarehouseSlot&) {
      if (failure) return;
      auto inherited = inherited_owner_flag(owner, file_header_count, flags);
      if (!inherited) {
        failure = std::move(inherited.error());
        return;
      }
      bool flag = *inherited;
      if (!flag && record.variant() != SchRecordVariant::Pin && record.variant() != SchRecordVariant::Sheet) {
        const auto marker = record.common().kept_fields.get("IgnoreOnLoad");
        flag = marker && *marker == "T";
      }
      flags.push_back(flag);
      const bool parameter = record.variant() == SchRecordVariant::Parameter;
      const std::string_view name = parameter ? parameter_name(record) : std::string_view();
      const ParameterNameClass name_class = parameter ? classify_parameter_name(name) : ParameterNameClass::Plain;
      if (classed && classes.size() < walked) classes.push_back(name_class);
      if (flag) {
        ignore.ignored.insert(handle);
      } else if (name_class != ParameterNameClass::Plain) {
        site.mark("unattached_sources", 1);
        field_parameters.push_back({&record, handle, owner, name});
      }
    });
    if (failure) return std::unexpected(std::move(*failure));
    if (!complete || flags.size() != walked) return std::unexpected(broken_ownership());

    // A component keeps one Comment parameter, the last in physical order; every other
    // parameter named after a compiler field is set aside.
    std::unordered_map<const SchRecord*, ObjectHandle> comment_slots;
    for (const FieldParameter& parameter : field_parameters) {
      // A handle met again answers as ignored wherever any of its records is.
      if (ignore.ignored.contains(parameter.handle)) continue;
      const SchRecord* component = parameter.owner ? owner_record(document, *parameter.owner) : nullptr;
      if (project::equal_ignoring_case(parameter.name, "Comment") && component &&
          component->variant() == SchRecordVariant::Component) {
        site.mark("source_comment_slots", 1);
        const auto [slot, inserted] = comment_slots.try_emplace(component, parameter.handle);
        if (!inserted) {
          site.mark("unattached_sources", 1);
          ignore.unattached.insert(slot->second);
          slot->second = parameter.handle;
        }
        continue;
      }
      site.mark("unattached_sources", 1);
      ignore.unattached.insert(parameter.handle);
    }

    // Everything below a set-aside parameter is set aside with it; owners precede their
    // records, so one walk reaches every descendant. With nothing set aside there is none.
    if (!ignore.unattached.empty()) {
      std::vector<bool> ancestry;
      if (auto room = reserve_items(ancestry, walked, kIgnorePhase, "attachment_ancestry"); !room) {
        return platform::forward_error(room);
      }
      for_each_physical_record(document, [&](const SchRecord&, const ObjectHandle& handle,
                                            const std::optional<OwnerRef>& owner, const WarehouseSlot&) {
        if (failure) return;
        bool flag = ignore.unattached.contains(handle);
        if (!flag) {
          auto inherited = inherited_owner_flag(owner, file_header_count, ancestry);
          if (!inherited) {
            failure = std::move(inherited.error());
            return;
          }
          flag = *inherited;
          if (flag) {
            site.mark("unattached_sources", 1);
            ignore.unattached.insert(handle);
          }
        }
        ancestry.push_back(flag);
      });
      if (failure) return std::unexpected(std::move(*failure));
    }
    // Without room for the cache the sets still serve; each stage then binds the document itself.
    platform::try_allocating([&] { ignore.bindings = std::make_shared<BindingCache>(); });
    if (classed && classes.size() == walked) {
      platform::try_allocating([&] {
        auto kept = std::make_shared<ParameterNameClasses>();
        kept->document_id = document.document_id;
        for (std::size_t i = 0; const Warehouse w : {Warehouse::FileHeader, Warehouse::Additional}) {
          kept->records[i] = document.in(w).records.data();
          kept->record_counts[i++] = document.in(w).records.size();
        }
        kept->classes = std::move(classes);
        ignore.parameter_names = std::move(kept);
      });
    }
    return ignore;
  });
}

std::vector<sch::schdoc::ComponentPinPair> list_unignored_component_pins(const SchDocument& document,
                                                                         const SourceIgnore& ignore) {
  std::vector<sch::schdoc::ComponentPinPair> pairs = sch::schdoc::component_pin_pairs(document);
  std::erase_if(pairs, [&](const sch::schdoc::ComponentPinPair& pair) {
    return ignore.excludes(pair.component_handle) || ignore.excludes(pair.pin_handle);
  });
  return pairs;
}

DesignResult<std::vector<PinOwnedParameter>> collect_pin_owned_parameters(const SchDocument& document,
                                                                          const SourceIgnore& ignore) {
  const std::uint64_t file_header_count = document.in(Warehouse::FileHeader).records.size();
  const std::uint64_t walked = file_header_count + document.in(Warehouse::Additional).records.size();
  std::vector<ObjectHandle> owners;
  if (!platform::try_reserve(owners, walked)) {
    return std::unexpected(allocation_failed("source_ignore_preparation", "parameter_owner_ids", walked));
  }
  for (Warehouse w : {Warehouse::FileHeader, Warehouse::Additional}) {
    const auto& handles = document.in(w).handles;
    owners.insert(owners.end(), handles.begin(), handles.end());
  }
  return with_allocation_site(kIgnorePhase, [&](AllocationSite& site) -> DesignResult<std::vector<PinOwnedParameter>> {
    std::vector<PinOwnedParameter> out;
    const ParameterNames names(document, ignore);
    for_each_physical_record(document, [&](const SchRecord& record, const ObjectHandle& handle,
                                          const std::optional<OwnerRef>& owner, const WarehouseSlot& slot) {
      if (record.variant() != SchRecordVariant::Parameter || !owner || ignore.ignored.contains(handle)) return;
      PinOwnedField field = PinOwnedField::DefaultNet;
      switch (names.of(record, slot)) {
        case ParameterNameClass::DefaultNet: field = PinOwnedField::DefaultNet; break;
        case ParameterNameClass::HiddenNetName: field = PinOwnedField::HiddenNetName; break;
        case ParameterNameClass::PinSelectionMemory: field = PinOwnedField::PinSelectionMemory; break;
        case ParameterNameClass::PinUniqueId: field = PinOwnedField::PinUniqueId; break;
        default: return;
      }
      const SchRecord* pin = owner_record(document, *owner);
      if (!pin || pin->variant() != SchRecordVariant::Pin) return;
      const std::uint64_t position = owner->index + (owner->warehouse == Warehouse::Additional ? file_header_count : 0);
      if (position >= owners.size()) return;
      site.mark("owned_parameters", 1);
      out.push_back({owners[position], &record, field});
    });
    return out;
  });
}

}  // namespace norvex::design::internal::source
