#pragma once

namespace norvex::design::internal::prepared_design {

// Where the compiled schematic graph stays once the design is prepared: with the capture's
// compiler, for a road that may draw the pages, which read it; or handed to the prepared design
// for a road that draws none, so that its native compilation lets it go after its last reader.
enum class PageGraph { Captured, HandedOver };

}  // namespace norvex::design::internal::prepared_design
