#pragma once
#include <string>

// Display form of an amount of money or a number: the integer below 1000, otherwise thousands
// with at most one decimal (rounded half away from zero, in the culture's decimal separator) and
// "K": 1050 → "1.1K", 999999 → "1000K".
std::string PriceText(int price);
