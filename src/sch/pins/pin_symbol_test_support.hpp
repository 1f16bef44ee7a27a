#pragma once

// Builds library symbols whose pins use every side stream, for tests and benchmarks.

#include <string>
#include <vector>

#include "sch/pins/pin.hpp"

namespace norvex::sch::testing {

// Pin `k` of a symbol that needs all ten side streams: fractions, a long description, a pair
// swap id, custom text placement and fonts, a text outside the code page, line width, package
// length, propagation delay, pin functions and vertical margins (varied over k).
inline Pin side_stream_pin(std::size_t k) {
  std::uint64_t identities = 7 + k;
  Pin pin = new_authored_pin(identities);
  pin.name.value = "P" + std::to_string(k);
  pin.designator.value = std::to_string(k + 1);
  pin.location.value = {{static_cast<std::int64_t>(k % 100), static_cast<std::int64_t>(k % 3) * 25000},
                        {static_cast<std::int64_t>(k / 100), 50000}};
  pin.pin_length.value = {30, k % 2 == 0 ? 0 : 12345};
  if (k % 4 == 0) pin.edit_extras().description.value = std::string(260, 'd') + std::to_string(k);
  if (k % 5 == 0) pin.edit_extras().swap_id_pair.value = "pair|" + std::to_string(k % 7);
  if (k % 3 == 0) pin.name.value = "N\xC3\xA9" + std::to_string(k);  // needs the wide form
  if (k % 2 == 0) {
    pin.edit_extras().name_placement.position_mode = 1;
    pin.edit_extras().name_placement.margin_set = true;
    pin.edit_extras().name_placement.margin_mils = 12.5;
    pin.edit_extras().name_placement.rotation = 1;
    pin.edit_extras().name_placement.vertical_margin = 2;
    pin.edit_extras().name_placement.vertical_margin_frac = 500;
  }
  if (k % 3 == 1) {
    pin.edit_extras().designator_placement.font_mode = 1;
    pin.edit_extras().designator_placement.font_id = 2;
    pin.edit_extras().designator_placement.custom_color = 255;
  }
  pin.edit_extras().symbol_line_width.value = k % 4;
  pin.edit_extras().package_length.value = static_cast<std::int64_t>(k) * 1000;
  pin.edit_extras().propagation_delay.value = k % 2 == 0 ? 1.5e-9 : 0.0;
  if (k % 6 == 0) {
    pin.edit_extras().selected_functions.value = {"GPIO", "UART_TX"};
    pin.edit_extras().defined_functions.value = {"GPIO", "UART_TX", "SPI|MOSI"};
  }
  return pin;
}

}  // namespace norvex::sch::testing
