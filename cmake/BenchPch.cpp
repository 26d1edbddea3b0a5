// Only builds the precompiled header that every benchmark program reuses.
int main() { return 0; }
