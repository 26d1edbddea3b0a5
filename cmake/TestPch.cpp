// Only builds the precompiled header that every test program reuses; it
// holds no tests of its own.
