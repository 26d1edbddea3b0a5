// The sky light's cascade count the program is built for (its define
// SPLIT_SHADOWMAP_n): a point looks no further, as the strip holds no more
// until a reset builds the programs again.
#if defined(SPLIT_SHADOWMAP_1)
const int kSplits = 1;
#elif defined(SPLIT_SHADOWMAP_2)
const int kSplits = 2;
#elif defined(SPLIT_SHADOWMAP_3)
const int kSplits = 3;
#else
const int kSplits = 4;
#endif
