// Default options of a sanitized build's programs, so ctest, test discovery and a program started
// by hand behave alike without environment variables. Options given in the environment still win.

extern "C" {

const char* __asan_default_options() { return "detect_leaks=1:strict_string_checks=1:check_initialization_order=1"; }

const char* __lsan_default_options() { return "suppressions=" CASHFALL_LEAK_SUPPRESSIONS ":print_suppressions=0"; }

const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }
}

// Libraries that drivers load at run time stay loaded until exit. Unloaded, the memory they still
// pointed at reads as leaked, from a module no suppression can name; loaded, it stays reachable,
// and a real leak inside one is reported with the library's name.
extern "C" int dlclose(void*) { return 0; }
