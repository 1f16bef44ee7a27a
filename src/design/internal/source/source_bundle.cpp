#include "design/internal/source/source_bundle.hpp"

#include <algorithm>
#include <limits>
#include <optional>
#include <unordered_set>
#include <vector>

#include "core/running_count.hpp"
#include "platform/fallible_alloc.hpp"
#include "design/internal/budget.hpp"
#include "design/internal/project/prjpcb.hpp"
#include "design/internal/source/unnamed_objects.hpp"
#include "design/source_names.hpp"
#include "platform/files.hpp"
#include "sch/schdoc/schdoc_index.hpp"
#include "sch/schdoc/schdoc_reader.hpp"
#include "sch/storage/auxiliary_stream.hpp"
#include "platform/forward_error.hpp"
#include "platform/ordered_work.hpp"

namespace norvex::design::internal::source {

namespace {

DesignError invalid_bundle(std::string_view field, std::string reason) {
  return DesignError{DesignError::InvalidSourceBundle{field, std::move(reason)}};
}

using core::saturating_add;

// Resource names of the document reader's limits outlive the reader's error: the design error
// holds its names as views of fixed texts, so each name is kept once for the process.
std::string_view lasting_resource_name(const std::string& name) {
  static std::unordered_set<std::string> names;
  return *names.insert(name).first;
}

// Every compile types the pins, parameters and designators that take part, and reads them to
// the end: the owning document holds their typed values alone from the load on, so that the
// fields each was read from and their common part do not stand beside those values for the
// whole compile. Every other record stays held as read, typed only if a stage asks.
void hold_compiled_records_typed(sch::schdoc::SchDocument& document, const SourceIgnore& ignore) {
  for (const sch::schdoc::Warehouse w : {sch::schdoc::Warehouse::FileHeader, sch::schdoc::Warehouse::Additional}) {
    sch::schdoc::WarehouseRecords& records = document.in(w);
    const std::size_t count = std::min(records.records.size(), records.handles.size());
    for (std::size_t i = 0; i < count; ++i) {
      sch::SchRecord& record = records.records[i];
      const sch::SchRecordVariant variant = record.variant();
      if (variant != sch::SchRecordVariant::Pin && variant != sch::SchRecordVariant::Parameter &&
          variant != sch::SchRecordVariant::Designator) {
        continue;
      }
      if (!ignore.excludes(records.handles[i])) record.hold_typed();
    }
  }
}

// The size limits a bundle must keep, before anything in it is parsed.
DesignResult<void> check_bundle_size(const std::optional<std::string>& project_bytes, std::size_t sources, bool saved,
                                     bool annotation, const project::DesignLimits& limits) {
  constexpr std::string_view kPhase = "source_bundle";
  const std::uint64_t entries = sources + (project_bytes ? 1 : 0) + (saved ? 1 : 0) + (annotation ? 1 : 0);
  if (entries > limits.bundle_entries) {
    return std::unexpected(limit_exceeded(kPhase, "bundle_entries", entries, limits.bundle_entries));
  }
  if (sources > limits.schematic_documents) {
    return std::unexpected(limit_exceeded(kPhase, "schematic_documents", sources, limits.schematic_documents));
  }
  if (project_bytes && project_bytes->size() > limits.project_bytes) {
    return std::unexpected(limit_exceeded(kPhase, "project_bytes", project_bytes->size(), limits.project_bytes));
  }
  return {};
}

DesignResult<void> charge_identity(const std::string& identity, std::uint64_t& total, const project::DesignLimits& limits) {
  constexpr std::string_view kPhase = "source_bundle";
  if (identity.size() > limits.source_identity_bytes) {
    return std::unexpected(
        limit_exceeded(kPhase, "source_identity_bytes", identity.size(), limits.source_identity_bytes, identity));
  }
  total = saturating_add(total, identity.size());
  if (total > limits.total_source_identity_bytes) {
    return std::unexpected(
        limit_exceeded(kPhase, "total_source_identity_bytes", total, limits.total_source_identity_bytes, identity));
  }
  return {};
}

// The name a sheet read from `identity` carries: the part behind its last '/' or '\\'.
std::string_view last_component(std::string_view identity) {
  const std::size_t slash = identity.find_last_of("/\\");
  return slash == std::string_view::npos ? identity : identity.substr(slash + 1);
}

// Nothing compiled from a sheet draws its pictures: unless the bundle is read for drawing they
// stay compressed in the sheet's streams instead of being inflated, and held for the whole run,
// once per listed sheet. The pins, parameters and designators are typed as they are read: the
// empty-name findings, the ignore and the compile type nearly every one of them anyway, and
// typing them later first holds each as its fields and reads its common part twice.
sch::SchResult<sch::schdoc::SchDocument> read_listed_sheet(std::string bytes, std::string_view identity,
                                                            sch::RowBodies pictures,
                                                            sch::schdoc::SharedStorageRows* shared_storage) {
  auto streams = sch::schdoc::parse_schdoc_streams(std::move(bytes));
  if (!streams) return platform::forward_error(streams);
  if (const std::string_view name = last_component(identity); !name.empty()) streams->filename = std::string(name);
  streams->shared_storage = shared_storage;
  return sch::schdoc::read_schdoc_streams(std::move(*streams), pictures, sch::schdoc::TypedAtRead::PinsAndParameters);
}

// One diagnostic for a sheet read with findings, naming each of them.
DesignResult<void> report_reading_findings(LoaderDiagnostics& diagnostics, std::string_view identity,
                                           const std::vector<std::string>& findings, LoaderUsage& usage) {
  std::string detail;
  for (const std::string& finding : findings) {
    if (!detail.empty()) detail += "; ";
    detail += finding;
  }
  detail += ", in ";
  return diagnostics.push(DiagnosticSeverity::Warning, kPartlyReadSchematicSource, identity, usage, detail);
}

}  // namespace

DesignResult<DesignSourceBundle> validate_source_bundle(std::optional<std::string> project_identity,
                                                        std::optional<std::string> project_bytes,
                                                        std::vector<std::pair<std::string, std::string>> sources,
                                                        std::optional<std::string> saved_structure_bytes,
                                                        std::optional<std::string> annotation_bytes,
                                                        const project::DesignLimits& limits) {
  constexpr std::string_view kPhase = "source_bundle";
  auto valid = project::validate_design_limits(limits);
  if (!valid) return platform::forward_error(valid);
  if (project_identity.has_value() != project_bytes.has_value()) {
    return std::unexpected(
        invalid_bundle("project_source", "project identity must be present exactly when project bytes are present"));
  }
  if (auto size = check_bundle_size(project_bytes, sources.size(), saved_structure_bytes.has_value(),
                                    annotation_bytes.has_value(), limits);
      !size) {
    return platform::forward_error(size);
  }
  std::uint64_t identity_bytes = 0;
  DesignSourceBundle bundle;
  if (project_identity) {
    auto normalized = project::normalize_source_identity(*project_identity);
    if (!normalized) return platform::forward_error(normalized);
    if (auto charged = charge_identity(*normalized, identity_bytes, limits); !charged) {
      return platform::forward_error(charged);
    }
    bundle.project_identity = std::move(*normalized);
  }
  if (auto room = reserve_items(bundle.sources, sources.size(), kPhase, "schematic_documents"); !room) {
    return platform::forward_error(room);
  }
  for (auto& [identity, bytes] : sources) {
    auto normalized = project::normalize_source_identity(identity);
    if (!normalized) return platform::forward_error(normalized);
    if (auto charged = charge_identity(*normalized, identity_bytes, limits); !charged) {
      return platform::forward_error(charged);
    }
    bundle.sources.emplace_back(std::move(*normalized), std::move(bytes));
  }
  const std::uint64_t keys_wanted = bundle.sources.size() + (bundle.project_identity ? 1 : 0);
  std::unordered_set<std::string> keys;
  if (auto room = reserve_items(keys, keys_wanted, kPhase, "source_identity_index"); !room) {
    return platform::forward_error(room);
  }
  auto add_key = [&](const std::string& identity) -> DesignResult<void> {
    auto key = lowercase_with_limit(identity, kPhase, "source_identity_index", kNoLimit);
    if (!key) return platform::forward_error(key);
    if (!keys.insert(std::move(*key)).second) {
      return std::unexpected(invalid_bundle(
          "source_identity", "duplicate normalized source identity under the portable lowercase comparator"));
    }
    return {};
  };
  if (bundle.project_identity) {
    if (auto ok = add_key(*bundle.project_identity); !ok) return platform::forward_error(ok);
  }
  for (const auto& [identity, bytes] : bundle.sources) {
    if (auto ok = add_key(identity); !ok) return platform::forward_error(ok);
  }
  bundle.project_bytes = std::move(project_bytes);
  bundle.saved_structure_bytes = std::move(saved_structure_bytes);
  bundle.annotation_bytes = std::move(annotation_bytes);
  return bundle;
}

DesignResult<std::vector<std::size_t>> single_index_list() {
  std::vector<std::size_t> list;
  if (!platform::try_reserve(list, 1)) return std::unexpected(allocation_failed("design_loader", "schematic_documents", 1));
  list.push_back(0);
  return list;
}

namespace {

// Sheets of no more bytes than this together are read one after another on the calling thread.
// Each thread of the pool starts a heap of its own, whose first pages the system clears whole as
// they are first written; for a few MiB of sheets that costs more than reading them side by side
// saves: a compile of four sheets of 2 MiB in all took up to a tenth more processor time read side
// by side, for a few percent of its wall time at most.
constexpr std::uint64_t kSheetBytesReadInTurn = std::uint64_t{4} << 20;

// A sheet read away from the others: its document with what the compile cannot make of it, and
// what the compile leaves out of it, held as the compile holds it.
struct ReadSheet {
  sch::SchResult<sch::schdoc::SchDocument> document;
  std::optional<DesignResult<SourceIgnore>> ignore;  // once the document is read
  // The objects whose empty names name nothing, found before the records are held typed.
  std::optional<DesignResult<std::vector<UnnamedObjects>>> unnamed;  // once the ignore is made
};

ReadSheet read_sheet(std::string bytes, std::string_view identity, const DesignSourceBundle& bundle,
                     const project::DesignLimits& limits) {
  ReadSheet sheet{read_listed_sheet(std::move(bytes), identity, bundle.pictures, bundle.shared_storage), std::nullopt};
  if (!sheet.document) return sheet;
  // What the compile cannot make of records the reader kept whole is told with what it could
  // not read: the sheet's page and every product made of the sheet carry both.
  sch::schdoc::SchDocument& document = *sheet.document;
  auto numbers = sch::schdoc::unreadable_number_findings(document);
  for (auto finding : {sch::schdoc::missing_part_finding(document), sch::schdoc::unowned_part_pin_finding(document),
                       sch::schdoc::unreadable_path_finding(document), sch::schdoc::uncounted_path_finding(document),
                       std::move(numbers.place),
                       std::move(numbers.style), sch::schdoc::unreadable_owner_finding(document)}) {
    if (finding) document.reading_findings.push_back(std::move(*finding));
  }
  sheet.ignore = prepare_source_ignore(document, limits);
  if (*sheet.ignore) {
    sheet.unnamed = unnamed_object_findings(document, **sheet.ignore);
    hold_compiled_records_typed(document, **sheet.ignore);
  }
  return sheet;
}

}  // namespace

DesignResult<ParsedSources> parse_bundle_sources(DesignSourceBundle& bundle, LoaderDiagnostics* diagnostics,
                                                 LoaderUsage* usage, const project::DesignLimits& limits) {
  constexpr std::string_view kPhase = "design_loader";
  ParsedSources parsed;
  // A standalone load keeps no diagnostics of its own but the findings of its one sheet.
  std::optional<LoaderDiagnostics> standalone;
  if (diagnostics == nullptr) standalone.emplace();
  if (auto room = reserve_items(parsed.sources, bundle.sources.size(), kPhase, "schematic_documents"); !room) {
    return platform::forward_error(room);
  }
  // The sheets are read side by side and taken in their order, so that the documents, the
  // diagnostics and the first failure are those of the sheets read one by one. A sheet being
  // read holds about its bytes again beside what it becomes, and the sheets in flight together
  // about the bytes of all of them: the load holds them before it starts.
  std::vector<std::uint64_t> estimates(bundle.sources.size());
  std::uint64_t sheet_bytes = 0;
  for (std::size_t i = 0; i < estimates.size(); ++i) {
    estimates[i] = bundle.sources[i].second.size();
    sheet_bytes = saturating_add(sheet_bytes, estimates[i]);
  }
  std::vector<std::optional<ReadSheet>> sheets(bundle.sources.size());
  const auto make = [&](std::size_t i) {
    auto& [identity, bytes] = bundle.sources[i];
    sheets[i] = read_sheet(std::move(bytes), identity, bundle, limits);
    bytes.clear();
  };
  DesignResult<void> outcome;
  const auto take = [&](std::size_t i) -> DesignResult<void> {
    const std::string& identity = bundle.sources[i].first;
    ReadSheet sheet = std::move(*sheets[i]);
    sheets[i].reset();
    auto& document = sheet.document;
    if (!document) {
      if (diagnostics) {
        LoaderUsage unused;
        auto pushed = diagnostics->push(DiagnosticSeverity::Error, kUnreadableProjectSchematic, identity,
                                        usage ? *usage : unused);
        if (!pushed) return platform::forward_error(pushed);
        return {};
      }
      if (const auto* limit = std::get_if<sch::SchError::LimitExceeded>(&document.error().kind)) {
        return std::unexpected(
            limit_exceeded(kPhase, lasting_resource_name(limit->resource), limit->actual, limit->limit, identity));
      }
      return std::unexpected(DesignError{DesignError::Schematic{identity, std::move(document.error())}});
    }
    if (!document->reading_findings.empty()) {
      LoaderUsage unused;
      if (auto pushed = report_reading_findings(diagnostics != nullptr ? *diagnostics : *standalone, identity,
                                                document->reading_findings, usage ? *usage : unused);
          !pushed) {
        return platform::forward_error(pushed);
      }
    }
    const sch::schdoc::SourceCounts& counts = document->source_counts;
    parsed.counts.framed_records = saturating_add(parsed.counts.framed_records, counts.framed_records);
    parsed.counts.field_pairs = saturating_add(parsed.counts.field_pairs, counts.field_pairs);
    parsed.counts.storage_row_bytes = saturating_add(parsed.counts.storage_row_bytes, counts.storage_row_bytes);
    parsed.counts.document_records = saturating_add(parsed.counts.document_records, counts.document_records);
    auto& ignore = *sheet.ignore;
    if (!ignore) return platform::forward_error(ignore);
    auto& unnamed = *sheet.unnamed;
    if (!unnamed) return platform::forward_error(unnamed);
    for (const UnnamedObjects& finding : *unnamed) {
      LoaderUsage unused;
      if (auto pushed = (diagnostics != nullptr ? *diagnostics : *standalone)
                            .push(DiagnosticSeverity::Warning, finding.code, identity, usage ? *usage : unused,
                                  finding.detail);
          !pushed) {
        return platform::forward_error(pushed);
      }
    }
    parsed.sources.push_back(LoadedSchematicSource{identity, std::move(*document), std::move(*ignore)});
    return {};
  };
  const platform::WorkBounds bounds =
      sheet_bytes <= kSheetBytesReadInTurn ? platform::WorkBounds{} : platform::bounded_work(estimates, sheet_bytes);
  platform::run_ordered_work(estimates, bounds, make, [&](std::size_t i) {
    outcome = take(i);
    return outcome.has_value();
  });
  if (!outcome) return platform::forward_error(outcome);
  if (standalone) parsed.findings = std::move(*standalone).finish();
  return parsed;
}

DesignResult<LoadedDesign> load_standalone_source(DesignSourceBundle bundle, const project::DesignLimits& limits) {
  auto valid = project::validate_design_limits(limits);
  if (!valid) return platform::forward_error(valid);
  if (bundle.sources.size() != 1 || bundle.project_identity || bundle.project_bytes || bundle.saved_structure_bytes ||
      bundle.annotation_bytes) {
    return std::unexpected(invalid_bundle("standalone_source",
                                          "standalone loading requires exactly one SchDoc and no project or auxiliary bytes"));
  }
  LoadedDesign design;
  for (auto* list : {&design.referenced_documents, &design.referenced_document_copy, &design.compile_order}) {
    auto one = single_index_list();
    if (!one) return platform::forward_error(one);
    *list = std::move(*one);
  }
  auto parsed = parse_bundle_sources(bundle, nullptr, nullptr, limits);
  if (!parsed) return platform::forward_error(parsed);
  design.top_level_document = 0;
  design.schematic_sources = std::move(parsed->sources);
  design.source_counts = parsed->counts;
  design.diagnostics = std::move(parsed->findings.diagnostics);
  design.diagnostic_bytes = parsed->findings.diagnostic_bytes;
  design.limits = *valid;
  design.effective_hierarchy_mode = 3;
  return design;
}

DesignResult<std::string> read_design_source(const std::filesystem::path& root, std::string_view relative,
                                             std::uint64_t max_bytes, std::string_view resource) {
  const std::filesystem::path path = root / std::filesystem::path(relative);
  auto read = platform::read_file_at_most(path, max_bytes);
  if (!read) return std::unexpected(DesignError{DesignError::Io{"read source", path.string(), std::move(read.error())}});
  if (read->exceeded) {
    return std::unexpected(limit_exceeded("native_io", resource, read->size, max_bytes, std::string(relative)));
  }
  return std::move(read->bytes);
}

}  // namespace norvex::design::internal::source
