// Whether two pictures of the same moment show the same structure: the same
// light and dark regions and the same amount of detail in each part of the
// frame, whatever their overall exposure. A coarse grid of blocks is laid
// over both; per block the mean luminance (after scaling the picture to the
// reference's overall mean) and an edge measure (the mean luminance step to
// the right and down neighbours) are compared. A picture passes when few
// enough blocks differ in luminance, few are softer than the reference's,
// and the blocks that are crisper are few or lie where the reference's
// detail does (the blocks' edge densities, ranked, go with the reference's).
// The passes a cheaper frame leaves out (bloom, haze, blur) only soften, so
// it may be crisper than the reference, never softer. A frame that lost its
// scene fails: a flat blur or black is softer, a regular grid of lines has
// its detail everywhere alike; a frame drawn by cheaper passes (the scene
// unlit, no tone mapping, no bloom or blur) keeps its walls and edges where
// the reference has them and passes.
//
// Header-only, no namespace: tests and benchmarks include it alike.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Pixels in red, green, blue, alpha order, rows from the top, tightly packed.
struct PictureRGBA8 {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    bool Valid() const { return width > 0 && height > 0 && rgba.size() >= size_t(width) * size_t(height) * 4; }
};

// Copies rows of channels bytes a pixel (3 or 4), stride bytes apart, into a
// PictureRGBA8. bgr: the bytes run blue, green, red (BMP, Direct3D surfaces);
// bottomUp: the first row in memory is the picture's last (BMP, glReadPixels).
inline PictureRGBA8 PictureFromRows(const uint8_t* data, int width, int height, int channels, size_t stride, bool bgr,
                                    bool bottomUp) {
    PictureRGBA8 p;
    if (!data || width <= 0 || height <= 0 || (channels != 3 && channels != 4))
        return p;
    p.width = width;
    p.height = height;
    p.rgba.resize(size_t(width) * size_t(height) * 4);
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = data + size_t(bottomUp ? height - 1 - y : y) * stride;
        uint8_t* out = &p.rgba[size_t(y) * size_t(width) * 4];
        for (int x = 0; x < width; ++x, row += channels, out += 4) {
            out[0] = bgr ? row[2] : row[0];
            out[1] = row[1];
            out[2] = bgr ? row[0] : row[2];
            out[3] = channels == 4 ? row[3] : 255;
        }
    }
    return p;
}

// Reads a 24- or 32-bit uncompressed BMP file (the program's screenshots).
// An unreadable file gives an invalid picture.
inline PictureRGBA8 ReadPictureBmp(const std::string& path) {
    PictureRGBA8 none;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return none;
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof(chunk), f)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(f);
    auto u32 = [&](size_t at) {
        return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
               uint32_t(bytes[at + 3]) << 24;
    };
    if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M')
        return none;
    const uint32_t offset = u32(10);
    const int32_t width = int32_t(u32(18)), height = int32_t(u32(22));
    const int bits = int(bytes[28]) | int(bytes[29]) << 8;
    const uint32_t compression = u32(30);
    const int rows = height < 0 ? -height : height;
    if (width <= 0 || rows <= 0 || (bits != 24 && bits != 32) || (compression != 0 && compression != 3))
        return none;
    const size_t stride = (size_t(width) * size_t(bits / 8) + 3) & ~size_t(3);
    if (bytes.size() < size_t(offset) + stride * size_t(rows))
        return none;
    PictureRGBA8 p = PictureFromRows(&bytes[offset], width, rows, bits / 8, stride, true, height > 0);
    if (bits == 32)
        for (size_t i = 3; i < p.rgba.size(); i += 4)
            p.rgba[i] = 255; // the screenshots' fourth byte is not coverage
    return p;
}

struct PictureStructureOptions {
    int columns = 8, rows = 6;
    // A block's mean luminance (0 to 1, the picture scaled to the
    // reference's overall mean) may differ from the reference's by this much.
    double luminanceTolerance = 0.35;
    // What counts as an edge: the contrast |a - b| / (a + b) of two
    // neighbouring pixels' luminance above this.
    double edgeContrast = 0.05;
    // A block's edge density (the share of its neighbour pairs that are
    // edges) may differ from the reference's by this factor either way, both
    // raised by edgeFloor first (a flat block in both is not compared on noise).
    double edgeRatio = 3.0, edgeFloor = 0.01;
    // The share of blocks that may differ in luminance, or be softer (the
    // parts the cheaper frame leaves out, such as a glow or a fog bank),
    // before the picture fails; crisper blocks beyond it pass only with the
    // detail in place.
    double failedBlockShare = 0.3;
    // The least rank correlation of the blocks' edge densities with the
    // reference's for many crisper blocks to pass: a haze over the whole
    // reference makes every block of the clear frame crisper, and then where
    // the detail lies decides. A layout unrelated to the reference's lies
    // near 0 (one standard deviation is about 0.15 over 48 blocks).
    double minEdgeCorrelation = 0.3;
    // Scale the picture's luminance so its overall mean is the reference's:
    // exposure and tone mapping may differ, the structure may not.
    bool matchExposure = true;
};

struct PictureBlock {
    int column = 0, row = 0;
    double luminance = 0, referenceLuminance = 0;
    double edge = 0, referenceEdge = 0;
    bool luminanceFails = false, edgeFails = false;
};

struct PictureStructureResult {
    bool matches = false;
    std::string error; // why no comparison was made (an invalid picture)
    int blocks = 0;
    double gain = 1; // the factor the picture's luminance was scaled by
    // Rank correlation of the blocks' edge densities with the reference's
    // (-1 to 1; 0 when either has the same density in every block).
    double edgeCorrelation = 0;
    int luminanceFailures = 0;
    int softerBlocks = 0, crisperBlocks = 0; // edge failures either way
    std::vector<PictureBlock> failed;

    // Which blocks failed and on what, one line each, for a test's message.
    std::string Explain() const {
        if (!error.empty())
            return error;
        char line[200];
        std::snprintf(line, sizeof(line),
                      "%d of %d blocks differ: %d in luminance (exposure gain %.2f), %d softer, %d crisper; edge "
                      "layout correlation %.2f%s\n",
                      int(failed.size()), blocks, luminanceFailures, gain, softerBlocks, crisperBlocks, edgeCorrelation,
                      matches ? "; the structure matches" : "");
        std::string out = line;
        for (const PictureBlock& b : failed) {
            std::snprintf(line, sizeof(line),
                          "  block (%d, %d): luminance %.3f vs %.3f%s, edge density %.3f vs %.3f%s\n", b.column, b.row,
                          b.luminance, b.referenceLuminance, b.luminanceFails ? " [differs]" : "", b.edge,
                          b.referenceEdge, b.edgeFails ? " [differs]" : "");
            out += line;
        }
        return out;
    }
};

// Luminance of each pixel, 0 to 1 (Rec. 709 weights over the 8-bit values).
inline std::vector<float> PictureLuminance(const PictureRGBA8& p) {
    std::vector<float> l(size_t(p.width) * size_t(p.height));
    for (size_t i = 0; i < l.size(); ++i) {
        const uint8_t* c = &p.rgba[i * 4];
        l[i] = (0.2126f * float(c[0]) + 0.7152f * float(c[1]) + 0.0722f * float(c[2])) / 255.0f;
    }
    return l;
}

// Per block of a columns x rows grid: mean luminance (times gain) and edge
// density, the share of right and lower neighbour pairs whose step is a
// visible edge: |a - b| / (a + b) above edgeContrast, the sum held at least
// 0.06 so that noise in the dark does not count. A contrast, not a step:
// the same wall under dimmer light keeps its edges.
inline void PictureBlockMeasures(const PictureRGBA8& p, int columns, int rows, double edgeContrast,
                                 std::vector<double>* luminance, std::vector<double>* edge) {
    const std::vector<float> l = PictureLuminance(p);
    luminance->assign(size_t(columns) * size_t(rows), 0);
    edge->assign(size_t(columns) * size_t(rows), 0);
    const auto isEdge = [edgeContrast](float a, float b) {
        return double(std::fabs(a - b)) > edgeContrast * double(std::max(a + b, 0.06f));
    };
    for (int by = 0; by < rows; ++by)
        for (int bx = 0; bx < columns; ++bx) {
            const int x0 = bx * p.width / columns, x1 = (bx + 1) * p.width / columns;
            const int y0 = by * p.height / rows, y1 = (by + 1) * p.height / rows;
            double sum = 0;
            size_t n = 0, pairs = 0, edges = 0;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) {
                    const size_t at = size_t(y) * size_t(p.width) + size_t(x);
                    const float v = l[at];
                    sum += v;
                    ++n;
                    if (x + 1 < p.width) {
                        edges += isEdge(v, l[at + 1]) ? 1 : 0;
                        ++pairs;
                    }
                    if (y + 1 < p.height) {
                        edges += isEdge(v, l[at + size_t(p.width)]) ? 1 : 0;
                        ++pairs;
                    }
                }
            const size_t k = size_t(by) * size_t(columns) + size_t(bx);
            (*luminance)[k] = n ? sum / double(n) : 0;
            (*edge)[k] = pairs ? double(edges) / double(pairs) : 0;
        }
}

// Spearman's rank correlation of two equally long series (ties share their
// mean rank); 0 when either is constant.
inline double PictureRankCorrelation(const std::vector<double>& a, const std::vector<double>& b) {
    const auto ranks = [](const std::vector<double>& v) {
        std::vector<size_t> order(v.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::sort(order.begin(), order.end(), [&v](size_t x, size_t y) { return v[x] < v[y]; });
        std::vector<double> r(v.size());
        for (size_t k = 0; k < order.size();) {
            size_t j = k;
            while (j + 1 < order.size() && v[order[j + 1]] == v[order[k]])
                ++j;
            for (size_t m = k; m <= j; ++m)
                r[order[m]] = double(k + j) / 2;
            k = j + 1;
        }
        return r;
    };
    if (a.size() != b.size() || a.size() < 2)
        return 0;
    const std::vector<double> ra = ranks(a), rb = ranks(b);
    const double mean = double(a.size() - 1) / 2;
    double s = 0, sa = 0, sb = 0;
    for (size_t i = 0; i < ra.size(); ++i) {
        s += (ra[i] - mean) * (rb[i] - mean);
        sa += (ra[i] - mean) * (ra[i] - mean);
        sb += (rb[i] - mean) * (rb[i] - mean);
    }
    return sa > 0 && sb > 0 ? s / std::sqrt(sa * sb) : 0;
}

// Compares picture with reference block by block. The two may differ in size
// (blocks are proportional), though the edge measure is per pixel, so a
// picture at another scale shows other edge values.
inline PictureStructureResult ComparePictureStructure(const PictureRGBA8& picture, const PictureRGBA8& reference,
                                                      const PictureStructureOptions& o = PictureStructureOptions()) {
    PictureStructureResult r;
    if (!picture.Valid() || !reference.Valid()) {
        r.error = picture.Valid() ? "the reference picture is empty or short" : "the picture is empty or short";
        return r;
    }
    const int columns = std::max(1, std::min(o.columns, std::min(picture.width, reference.width)));
    const int rows = std::max(1, std::min(o.rows, std::min(picture.height, reference.height)));
    std::vector<double> lum, edge, refLum, refEdge;
    PictureBlockMeasures(picture, columns, rows, o.edgeContrast, &lum, &edge);
    PictureBlockMeasures(reference, columns, rows, o.edgeContrast, &refLum, &refEdge);
    double mean = 0, refMean = 0;
    for (size_t k = 0; k < lum.size(); ++k) {
        mean += lum[k];
        refMean += refLum[k];
    }
    // A black picture stays black: scaling it up would only raise its noise.
    if (o.matchExposure && mean > 1e-3 * double(lum.size()))
        r.gain = std::min(refMean / mean, 8.0);
    r.blocks = columns * rows;
    for (int by = 0; by < rows; ++by)
        for (int bx = 0; bx < columns; ++bx) {
            const size_t k = size_t(by) * size_t(columns) + size_t(bx);
            PictureBlock b;
            b.column = bx;
            b.row = by;
            b.luminance = std::min(1.0, lum[k] * r.gain);
            b.referenceLuminance = refLum[k];
            b.edge = edge[k];
            b.referenceEdge = refEdge[k];
            b.luminanceFails = std::fabs(b.luminance - b.referenceLuminance) > o.luminanceTolerance;
            const double e = b.edge + o.edgeFloor, re = b.referenceEdge + o.edgeFloor;
            b.edgeFails = std::max(e, re) > o.edgeRatio * std::min(e, re);
            r.luminanceFailures += b.luminanceFails ? 1 : 0;
            r.softerBlocks += b.edgeFails && e < re ? 1 : 0;
            r.crisperBlocks += b.edgeFails && e > re ? 1 : 0;
            if (b.luminanceFails || b.edgeFails)
                r.failed.push_back(b);
        }
    r.edgeCorrelation = PictureRankCorrelation(edge, refEdge);
    const double allowed = o.failedBlockShare * double(r.blocks);
    r.matches = double(r.luminanceFailures) <= allowed && double(r.softerBlocks) <= allowed &&
                (double(r.crisperBlocks) <= allowed || r.edgeCorrelation >= o.minEdgeCorrelation);
    return r;
}

// The same over raw tightly packed RGBA8 buffers of the given sizes.
inline PictureStructureResult ComparePictureStructure(const uint8_t* picture, int width, int height,
                                                      const uint8_t* reference, int referenceWidth,
                                                      int referenceHeight,
                                                      const PictureStructureOptions& o = PictureStructureOptions()) {
    const PictureRGBA8 a = PictureFromRows(picture, width, height, 4, size_t(width) * 4, false, false);
    const PictureRGBA8 b =
        PictureFromRows(reference, referenceWidth, referenceHeight, 4, size_t(referenceWidth) * 4, false, false);
    return ComparePictureStructure(a, b, o);
}
