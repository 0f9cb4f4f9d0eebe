#pragma once

// GCC 12 at -O2 and above reports an overlap inside std::string's copy for some concatenations
// whose strings cannot overlap (-Wrestrict, a known false alarm of that release, which a Release
// build with warnings as errors stops at). The one line that trips it goes between these two, with
// a comment saying so; every other warning stays on there, and other compilers see nothing.
#if defined(__GNUC__) && !defined(__clang__)
#define CASHFALL_RESTRICT_FALSE_ALARM_BEGIN _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Wrestrict\"")
#define CASHFALL_RESTRICT_FALSE_ALARM_END _Pragma("GCC diagnostic pop")
#else
#define CASHFALL_RESTRICT_FALSE_ALARM_BEGIN
#define CASHFALL_RESTRICT_FALSE_ALARM_END
#endif
