// Precompiled once for the design library: the common headers and the design headers that most
// of its batches include (each of them is included by at least half of the batches). Sources
// still include what they use; this only saves parsing the same headers again in every batch.
#pragma once

#include "norvex_common.hpp"

#include "core/record_pairs.hpp"
#include "design/budgets.hpp"
#include "design/errors.hpp"
#include "design/findings.hpp"
#include "design/internal/allocation_site.hpp"
#include "design/internal/budget.hpp"
#include "design/internal/compiled_net/compiled_net.hpp"
#include "design/internal/connectivity/index.hpp"
#include "design/internal/id_index.hpp"
#include "design/internal/local_scalar/local_net.hpp"
#include "design/internal/local_scalar/sources.hpp"
#include "design/internal/naming/name_order.hpp"
#include "design/internal/netlist/union_find.hpp"
#include "design/json_documents.hpp"
#include "design/loaded_sources.hpp"
#include "design/model.hpp"
#include "design/model_parts.hpp"
#include "sch/fields/raw_fields.hpp"
#include "sch/fields/tracked_field.hpp"
#include "sch/schdoc/schdoc_document.hpp"
#include "sch/typed_record/sch_record.hpp"
#include "schematic/document/paint_ir/wire_names.hpp"
