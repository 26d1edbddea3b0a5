// Gradient noise in one, two and three dimensions, and fractal sums of it.
//
// One set of lattice tables serves the whole program: a permutation of
// 0..B−1 and a gradient per index, B a power of two up to 256 (4 until set).
// The tables are filled from the shared generator seeded with 30757 by the
// first noise call after the size was set, which reseeds the calling
// thread's Rand. Main thread only.
#pragma once

// Sets the table size (a power of two, 1..256) and marks the tables for refill.
// Any other size is refused with a warning and the old one kept.
void SetNoiseTableSize(int size);
int GetNoiseTableSize();
// Fills the permutation and gradient tables and clears the refill mark.
void FillNoiseTables();

// Noise at a point; 0 at every lattice point. Coordinates that are not finite
// or too large for the lattice give 0.
double Noise1(double x);
double Noise2(double x, double y);
double Noise3(double x, double y, double z);

// Sums of n octaves: each octave's amplitude is divided by alpha and its
// frequency multiplied by beta. A zero alpha ends the sum after the first octave.
double PerlinNoise1D(double x, double alpha, double beta, int n);
double PerlinNoise2D(double x, double y, double alpha, double beta, int n);
double PerlinNoise3D(double x, double y, double z, double alpha, double beta, int n);
