// Linked into the sanitizer build's programs: the leak checker's defaults
// (LSAN_OPTIONS still overrides them).
//
// The leak checker of clang before 17 guesses the extent of a library's
// thread-local block from the two words before it whenever the block starts
// 16 bytes into a page, a layout glibc dropped long ago; with the address
// sanitizer's heap that is every malloc'd block whose chunk starts a page.
// The guess then sends the check at exit scanning garbage, and it dies with
// "Tracer caught signal 11" after a test passed. Which run hits it depends
// on how many allocations came first, so it follows thread and core counts.
// Without the interception the blocks are still found: glibc's table of
// them lives on the heap and is reached from each thread's own block.
extern "C" const char* __lsan_default_options() {
    return "intercept_tls_get_addr=0";
}
