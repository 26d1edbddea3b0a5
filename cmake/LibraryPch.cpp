// Only builds the precompiled header that every engine library reuses.
