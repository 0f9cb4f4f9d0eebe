#pragma once
#include <string>

#include "game/economy/Amount.h"

// The display form of every amount. Below 1000 the plain integer (negative amounts always so);
// below a million thousands with at most one decimal (rounded half away from zero, in the
// culture's decimal separator) and "K": 1050 → "1.1K", 999999 → "1000K". From a million on
// the same one-decimal form in M, B, T, then aa, ab, ... (each a thousand times the one
// before): 1500000 → "1.5M", 2100000000 → "2.1B".
std::string PriceText(Amount price);

// The short form drawn on balls and bumpers: at most four characters and three significant
// digits, for amounts of 0 or more. Below 1000 the integer; then one decimal below 10 of a unit
// ("1.5M"), the rounded whole number of the unit from 10 on ("24K", "999K"); a value that
// rounds to 1000 of a unit moves to the next ("1M"). With the two-letter units only two digits
// fit: "9ab", "92aa", and the decade from 100aa to 1ab is shown in powers of ten ("1e17").
std::string CompactAmountText(Amount amount);
