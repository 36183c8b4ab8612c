// The C library keeps a block of the locale path when a locale is loaded
// through LOCPATH (the decimal-comma locale of the tests); not ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:__argz_add_sep\n"; }
