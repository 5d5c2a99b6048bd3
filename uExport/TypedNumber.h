#pragma once

#include <optional>
#include <string_view>

// The number that a spreadsheet makes of text typed into a cell: plain decimal
// notation with an optional sign, fraction and exponent, blanks around it allowed.
// Anything else (empty text included) stays text: no value.
std::optional<double> typedNumber(std::string_view text);
