// Polar and spectral decomposition of affine matrices.
//
// Works on the column-vector form (translation in the fourth column) in
// double precision internally; matrices are 4×4 with the fourth row and
// column padded to identity.
#include "Engine3d/Engine/DecomposeMatrix.h"

#include <cmath>
#include <cstring>

namespace {

// Splits an affine matrix into translation, sign, rotation and a stretch with its own axes.
// EssentialRotation transposes the input to column-vector form and calls PolarDecomp for the
// orthogonal and symmetric factors; SpectDecomp then finds the stretch factors and axes, and
// Snuggle picks the axis order that turns least. Quaternions are conjugated at the very end to
// return to row vectors. X to W index matrix rows and columns as well as quaternion components.
enum { X = 0, Y = 1, Z = 2, W = 3 };

typedef double HMatrix[4][4];

struct Quat {
    double x, y, z, w;
};

const double kTolerance = 1.0e-6;
const double kSqrtHalf = 0.7071067811865476;

Quat Qt(double x, double y, double z, double w) {
    Quat q = {x, y, z, w};
    return q;
}

// For column vectors the product turns by r first and by l second, so the order of the arguments
// matters.
Quat QtMul(const Quat& l, const Quat& r) {
    Quat q;
    q.w = l.w * r.w - l.x * r.x - l.y * r.y - l.z * r.z;
    q.x = l.w * r.x + l.x * r.w + l.y * r.z - l.z * r.y;
    q.y = l.w * r.y + l.y * r.w + l.z * r.x - l.x * r.z;
    q.z = l.w * r.z + l.z * r.w + l.x * r.y - l.y * r.x;
    return q;
}

Quat QtConj(const Quat& q) {
    return Qt(-q.x, -q.y, -q.z, q.w);
}

void SetIdentity(HMatrix m) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m[i][j] = i == j ? 1.0 : 0.0;
}

// QtFromMatrix reads the corner element, so a 3×3 result has to be padded before it is turned into
// a quaternion.
void Pad(HMatrix m) {
    m[W][X] = m[W][Y] = m[W][Z] = 0.0;
    m[X][W] = m[Y][W] = m[Z][W] = 0.0;
    m[W][W] = 1.0;
}

double Dot(const double* a, const double* b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

void Cross(const double* a, const double* b, double* out) {
    // Computed into a temporary first, so out may be one of the inputs.
    double r[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    out[0] = r[0];
    out[1] = r[1];
    out[2] = r[2];
}

// Largest row sum (tpose false) or column sum (tpose true) of the 3×3 part.
double Norm(HMatrix m, bool tpose) {
    double best = 0.0;
    for (int i = 0; i < 3; ++i) {
        double sum = tpose ? std::fabs(m[0][i]) + std::fabs(m[1][i]) + std::fabs(m[2][i])
                           : std::fabs(m[i][0]) + std::fabs(m[i][1]) + std::fabs(m[i][2]);
        if (best < sum)
            best = sum;
    }
    return best;
}
double NormInf(HMatrix m) {
    return Norm(m, false);
}
double NormOne(HMatrix m) {
    return Norm(m, true);
}

// The rows are cross products of the rows of m. Divided by the determinant they form the inverse
// transpose, and the dot product of m[0] with adjT[0] is the determinant itself.
void AdjointTranspose(HMatrix m, HMatrix adjT) {
    Cross(m[1], m[2], adjT[0]);
    Cross(m[2], m[0], adjT[1]);
    Cross(m[0], m[1], adjT[2]);
}

int FindMaxCol(HMatrix m) {
    double best = 0.0;
    // Stays -1 when all nine elements are zero; the rank functions use that to step down to the
    // next lower rank.
    int col = -1;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double a = std::fabs(m[i][j]);
            if (a > best) {
                best = a;
                col = j;
            }
        }
    return col;
}

// Householder vector that maps v onto the z axis.
void MakeReflector(const double* v, double* u) {
    double s = std::sqrt(Dot(v, v));
    // The length is added with the sign of v[2], so the two never cancel. For v = (3, 0, 4) the
    // length is 5 and r is (3, 0, 9); the reflection then takes v to (0, 0, -5).
    double r[3] = {v[0], v[1], v[2] + (v[2] < 0.0 ? -s : s)};
    double uu = Dot(r, r);
    // Scaling to a squared length of 2 lets the Reflect functions subtract u·(u·v) without a
    // further factor. A zero vector gives u = 0, which makes the reflection do nothing.
    s = uu > 0.0 ? std::sqrt(2.0 / uu) : 0.0;
    u[0] = r[0] * s;
    u[1] = r[1] * s;
    u[2] = r[2] * s;
}

// Reflects the columns of m in place, as a product from the left; ReflectRows does the same from
// the right.
void ReflectCols(HMatrix m, const double* u) {
    for (int i = 0; i < 3; ++i) {
        double s = u[0] * m[0][i] + u[1] * m[1][i] + u[2] * m[2][i];
        for (int j = 0; j < 3; ++j)
            m[j][i] -= u[j] * s;
    }
}

void ReflectRows(HMatrix m, const double* u) {
    for (int i = 0; i < 3; ++i) {
        double s = Dot(u, m[i]);
        for (int j = 0; j < 3; ++j)
            m[i][j] -= u[j] * s;
    }
}

// Orthogonal factor of a matrix of rank 1 (or the identity for rank 0).
void DoRank1(HMatrix m, HMatrix q) {
    SetIdentity(q);
    int col = FindMaxCol(m);
    if (col < 0)
        return;
    double v1[3] = {m[0][col], m[1][col], m[2][col]};
    // Reading and writing the same array works because MakeReflector builds its result in a local
    // copy.
    MakeReflector(v1, v1);
    ReflectCols(m, v1);
    double v2[3] = {m[2][0], m[2][1], m[2][2]};
    MakeReflector(v2, v2);
    ReflectRows(m, v2);
    // After the two reflections the whole matrix is the single element m[2][2], so its sign is all
    // the orthogonal factor has to carry. The same reflections then bring q back to the original
    // axes. m is overwritten on the way.
    if (m[2][2] < 0.0)
        q[2][2] = -1.0;
    ReflectCols(q, v1);
    ReflectRows(q, v2);
}

// Orthogonal factor of a matrix of rank 2.
void DoRank2(HMatrix m, HMatrix adjT, HMatrix q) {
    int col = FindMaxCol(adjT);
    if (col < 0) {
        DoRank1(m, q);
        return;
    }
    // For rank 2 the columns of the adjoint transpose are multiples of the direction that m's
    // columns do not reach. Taking the largest one and reflecting it onto z clears m's last row;
    // the cross product of the other two rows does the same for the last column.
    double v1[3] = {adjT[0][col], adjT[1][col], adjT[2][col]};
    MakeReflector(v1, v1);
    ReflectCols(m, v1);
    double v2[3];
    Cross(m[0], m[1], v2);
    MakeReflector(v2, v2);
    ReflectRows(m, v2);
    double w = m[0][0], x = m[0][1], y = m[1][0], z = m[1][1];
    SetIdentity(q);
    // What remains is a 2×2 block. A positive determinant is answered with a rotation and any
    // other with a reflection, both scaled to unit length by d.
    if (w * z > x * y) {
        double c = z + w, s = y - x, d = std::sqrt(c * c + s * s);
        c /= d;
        s /= d;
        q[0][0] = q[1][1] = c;
        q[1][0] = s;
        q[0][1] = -s;
    } else {
        double c = z - w, s = y + x, d = std::sqrt(c * c + s * s);
        c /= d;
        s /= d;
        q[1][1] = c;
        q[0][0] = -c;
        q[0][1] = q[1][0] = s;
    }
    ReflectCols(q, v1);
    ReflectRows(q, v2);
}

// M = Q·S with Q orthogonal and S symmetric positive semi-definite; returns det(Q·S).
// Without S only Q is made.
double PolarDecomp(HMatrix M, HMatrix Q, HMatrix S) {
    HMatrix mk, adjT, ek;
    // The iteration runs on the transpose of M, so the result is transposed again when it is
    // copied to Q.
    SetIdentity(mk);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            mk[i][j] = M[j][i];
    double mOne = NormOne(mk), mInf = NormInf(mk);
    double det;
    // Convergence is quadratic; the cap only guards against NaN input.
    for (int iter = 0; iter < 100; ++iter) {
        AdjointTranspose(mk, adjT);
        det = Dot(mk[0], adjT[0]);
        // Tested before the division by the norms and by det, so a singular matrix never reaches
        // them. A zero matrix ends up with the identity as Q and a zero S.
        if (det == 0.0) {
            HMatrix q;
            DoRank2(mk, adjT, q);
            std::memcpy(mk, q, sizeof(HMatrix));
            break;
        }
        double adjOne = NormOne(adjT), adjInf = NormInf(adjT);
        double gamma = std::sqrt(std::sqrt((adjOne * adjInf) / (mOne * mInf)) / std::fabs(det));
        double g1 = gamma * 0.5, g2 = 0.5 / (gamma * det);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                ek[i][j] = mk[i][j];
                mk[i][j] = g1 * mk[i][j] + g2 * adjT[i][j];
                ek[i][j] -= mk[i][j];
            }
        // ek now holds the change made by this step, so the loop ends when the change is tiny
        // beside the matrix itself. The negated test also leaves the loop when a NaN makes the
        // comparison false.
        double eOne = NormOne(ek);
        mOne = NormOne(mk);
        mInf = NormInf(mk);
        if (!(eOne > mOne * kTolerance))
            break;
    }
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            Q[i][j] = mk[j][i];
    Pad(Q);
    if (!S)
        return det;
    // S is the transpose of Q times M, and mk already is that transpose.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            S[i][j] = mk[i][0] * M[0][j] + mk[i][1] * M[1][j] + mk[i][2] * M[2][j];
    Pad(S);
    // Averaging mirrored elements removes rounding differences; SpectDecomp reads just one of each
    // pair.
    for (int i = 0; i < 3; ++i)
        for (int j = i; j < 3; ++j)
            S[i][j] = S[j][i] = 0.5 * (S[i][j] + S[j][i]);
    return det;
}

// Eigenvalues of the symmetric S (returned) and its eigenvectors as U's columns.
V3D SpectDecomp(HMatrix S, HMatrix U) {
    static const int next[3] = {Y, Z, X};
    // U starts as the identity and is changed by plane rotations alone, so it stays a proper
    // rotation that QtFromMatrix can take. The eigenvalues are not sorted.
    SetIdentity(U);
    double diag[3] = {S[X][X], S[Y][Y], S[Z][Z]};
    // Each off-diagonal value is stored under the axis missing from its pair, so offD[i] belongs
    // to the plane of p and q below.
    double offD[3] = {S[Y][Z], S[Z][X], S[X][Y]};
    for (int sweep = 20; sweep > 0; --sweep) {
        double sm = std::fabs(offD[X]) + std::fabs(offD[Y]) + std::fabs(offD[Z]);
        // The exact comparison is meant: an element too small to matter takes the short formula
        // below and is set to 0. The sweep count bounds the loop in any case.
        if (sm == 0.0)
            break;
        for (int i = Z; i >= X; --i) {
            int p = next[i], q = next[p];
            double absOffDi = std::fabs(offD[i]);
            double g = 100.0 * absOffDi;
            if (absOffDi > 0.0) {
                double h = diag[q] - diag[p], absH = std::fabs(h), t;
                // When the element is negligible beside the difference of the diagonals, the ratio
                // itself is accurate enough, and squaring a huge theta is avoided.
                if (absH + g == absH) {
                    t = offD[i] / h;
                } else {
                    double theta = 0.5 * h / offD[i];
                    // Picks the smaller of the two possible angles. With both diagonals 2 and the
                    // element 1, theta is 0 and t is 1, a turn of 45 degrees, and the eigenvalues
                    // become 1 and 3.
                    t = 1.0 / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
                    if (theta < 0.0)
                        t = -t;
                }
                double c = 1.0 / std::sqrt(t * t + 1.0), s = t * c;
                double tau = s / (c + 1.0);
                double ta = t * offD[i];
                offD[i] = 0.0;
                diag[p] -= ta;
                diag[q] += ta;
                // The old value is kept because the update of offD[p] needs it after offD[q] has
                // changed.
                double offDq = offD[q];
                offD[q] -= s * (offD[p] + tau * offD[q]);
                offD[p] += s * (offDq - tau * offD[p]);
                for (int j = Z; j >= X; --j) {
                    double a = U[j][p], b = U[j][q];
                    U[j][p] -= s * (b + tau * a);
                    U[j][q] += s * (a - tau * b);
                }
            }
        }
    }
    return V3D(float(diag[X]), float(diag[Y]), float(diag[Z]));
}

Quat QtFromMatrix(HMatrix m) {
    Quat q;
    double tr = m[X][X] + m[Y][Y] + m[Z][Z];
    // With a trace of 0 or more the root is at least 1, so dividing by it is well behaved. The
    // identity has trace 3, giving s = 2 and w = 1.
    if (tr >= 0.0) {
        double s = std::sqrt(tr + m[W][W]);
        q.w = s * 0.5;
        s = 0.5 / s;
        q.x = (m[Z][Y] - m[Y][Z]) * s;
        q.y = (m[X][Z] - m[Z][X]) * s;
        q.z = (m[Y][X] - m[X][Y]) * s;
    } else {
        // Otherwise the largest diagonal element leads, which keeps the root away from zero. For a
        // half turn about z, with diagonal (-1, -1, 1), h is Z, s is 2 and the result is (0, 0, 1,
        // 0).
        int h = X;
        if (m[Y][Y] > m[X][X])
            h = Y;
        if (m[Z][Z] > m[h][h])
            h = Z;
        double v[3];
        int i = h, j = (h + 1) % 3, k = (h + 2) % 3;
        double s = std::sqrt((m[i][i] - (m[j][j] + m[k][k])) + m[W][W]);
        v[i] = s * 0.5;
        s = 0.5 / s;
        v[j] = (m[i][j] + m[j][i]) * s;
        v[k] = (m[k][i] + m[i][k]) * s;
        q.w = (m[k][j] - m[j][k]) * s;
        q.x = v[0];
        q.y = v[1];
        q.z = v[2];
    }
    // Both callers pass a corner element of 1, so the rescaling is not taken for them.
    if (m[W][W] != 1.0) {
        double f = 1.0 / std::sqrt(m[W][W]);
        q = Qt(q.x * f, q.y * f, q.z * f, q.w * f);
    }
    return q;
}

void Swap(double* a, int i, int j) {
    double t = a[i];
    a[i] = a[j];
    a[j] = t;
}

// Cycles x→y→z (forward false) or z→y→x (forward true) in place.
void Cycle(double* a, bool backward) {
    // True turns (1, 2, 3) into (2, 3, 1) and false turns it into (3, 1, 2). The factors must move
    // in the direction that matches the rotation chosen in Snuggle.
    if (backward) {
        double t = a[0];
        a[0] = a[1];
        a[1] = a[2];
        a[2] = t;
    } else {
        double t = a[2];
        a[2] = a[1];
        a[1] = a[0];
        a[0] = t;
    }
}

double Sgn(bool negative, double v) {
    return negative ? -v : v;
}

// The rotation p that, applied after q, gives the stretch rotation closest to
// identity, with the stretch factors k permuted to match.
Quat Snuggle(Quat q, V3D* k) {
    double ka[3] = {k->x, k->y, k->z};
    int turn = -1;
    // Equal factors leave the axes free to spin between them. turn names the axis whose factor
    // differs, W means all three are equal, and -1 none. The comparison is exact, so nearly equal
    // factors count as different.
    if (ka[X] == ka[Y]) {
        turn = ka[X] == ka[Z] ? W : Z;
    } else {
        if (ka[X] == ka[Z])
            turn = Y;
        else if (ka[Y] == ka[Z])
            turn = X;
    }
    Quat p;
    if (turn >= 0) {
        static const Quat qxtoz = {0, kSqrtHalf, 0, kSqrtHalf};
        static const Quat qytoz = {kSqrtHalf, 0, 0, kSqrtHalf};
        static const Quat qppmm = {0.5, 0.5, -0.5, -0.5};
        static const Quat qpppp = {0.5, 0.5, 0.5, 0.5};
        static const Quat qmpmm = {-0.5, 0.5, -0.5, -0.5};
        static const Quat qpppm = {0.5, 0.5, 0.5, -0.5};
        static const Quat q0001 = {0.0, 0.0, 0.0, 1.0};
        static const Quat q1000 = {1.0, 0.0, 0.0, 0.0};
        Quat qtoz;
        switch (turn) {
        default:
            // With three equal factors any axes will do, so the conjugate cancels q entirely and k
            // stays as it is.
            return QtConj(q);
        case X:
            qtoz = qxtoz;
            // Brings the odd axis to z, so the rest handles a single case with z as the axis of
            // free spin. The factors are swapped to match, and qtoz is multiplied back in at the
            // end.
            q = QtMul(q, qtoz);
            Swap(ka, X, Z);
            break;
        case Y:
            qtoz = qytoz;
            q = QtMul(q, qtoz);
            Swap(ka, Y, Z);
            break;
        case Z:
            qtoz = q0001;
            break;
        }
        q = QtConj(q);
        double mag[3];
        bool neg[3];
        // These are half the elements of the rotation matrix's z row. The largest in size tells
        // which axis z lies closest to, and its sign which end of that axis.
        mag[0] = q.z * q.z + q.w * q.w - 0.5;
        mag[1] = q.x * q.z - q.y * q.w;
        mag[2] = q.y * q.z + q.x * q.w;
        for (int i = 0; i < 3; ++i) {
            neg[i] = mag[i] < 0.0;
            if (neg[i])
                mag[i] = -mag[i];
        }
        int win;
        if (mag[0] > mag[1])
            win = mag[0] > mag[2] ? 0 : 2;
        else
            win = mag[1] > mag[2] ? 1 : 2;
        switch (win) {
        case 0:
            p = neg[0] ? q1000 : q0001;
            break;
        case 1:
            p = neg[1] ? qppmm : qpppp;
            Cycle(ka, false);
            break;
        default:
            p = neg[2] ? qmpmm : qpppm;
            Cycle(ka, true);
            break;
        }
        Quat qp = QtMul(q, p);
        // t is the length of the z and w part of qp. Dividing by it gives a unit turn about z,
        // which takes out the spin that equal factors leave free.
        double t = std::sqrt(mag[win] + 0.5);
        p = QtMul(p, Qt(0.0, 0.0, -qp.z / t, qp.w / t));
        p = QtMul(qtoz, QtConj(p));
    } else {
        double qa[4] = {q.x, q.y, q.z, q.w}, pa[4] = {0, 0, 0, 0};
        bool neg[4];
        bool par = false;
        for (int i = 0; i < 4; ++i) {
            neg[i] = qa[i] < 0.0;
            if (neg[i])
                qa[i] = -qa[i];
            par = par != neg[i];
        }
        // The two largest components, indices in hi and lo.
        int lo = qa[0] > qa[1] ? 0 : 1;
        // At this point lo is the larger of components 0 and 1, and hi the larger of 2 and 3.
        // Index ^ 1 names the other member of a pair, which the next tests use to find the overall
        // largest and second largest.
        int hi = qa[2] > qa[3] ? 2 : 3;
        if (qa[lo] > qa[hi]) {
            if (qa[lo ^ 1] > qa[hi]) {
                hi = lo;
                lo ^= 1;
            } else {
                int t = hi;
                hi = lo;
                lo = t;
            }
        } else {
            if (qa[hi ^ 1] > qa[lo])
                lo = hi ^ 1;
        }
        // The three sums compare q with the axis-swapping rotations: a third of a turn about a
        // diagonal, a quarter or half turn that swaps two axes, and none or a half turn about one
        // axis. The largest is the closest match. For q = (0, 0, 0.6, 0.8) they are 0.7, 0.99 and
        // 0.8, so two wins and a turn of about 74 degrees shrinks to about 16.
        double all = (qa[0] + qa[1] + qa[2] + qa[3]) * 0.5;
        double two = (qa[hi] + qa[lo]) * kSqrtHalf;
        double big = qa[hi];
        if (all > two) {
            if (all > big) {
                for (int i = 0; i < 4; ++i)
                    pa[i] = Sgn(neg[i], 0.5);
                // An odd number of negative components reverses the sense of the turn about the
                // diagonal, so the parity chooses the direction of the cycle.
                Cycle(ka, par);
            } else {
                pa[hi] = Sgn(neg[hi], 1.0);
            }
        } else {
            if (two > big) {
                pa[hi] = Sgn(neg[hi], kSqrtHalf);
                pa[lo] = Sgn(neg[lo], kSqrtHalf);
                if (lo > hi) {
                    int t = hi;
                    hi = lo;
                    lo = t;
                }
                // With w involved it is a quarter turn about axis lo, which exchanges the other
                // two axes: lo = 2 gives hi = 0 and then lo = 1, so x and y are swapped. Without w
                // it is a half turn about a line between the two axes, and those two change
                // places.
                if (hi == W) {
                    static const int table[3] = {1, 2, 0};
                    hi = table[lo];
                    lo = 3 - hi - lo;
                }
                Swap(ka, hi, lo);
            } else {
                pa[hi] = Sgn(neg[hi], 1.0);
            }
        }
        p = Qt(-pa[0], -pa[1], -pa[2], pa[3]);
    }
    k->x = float(ka[X]);
    k->y = float(ka[Y]);
    k->z = float(ka[Z]);
    return p;
}

V4D ToV4D(const Quat& q) {
    return V4D(float(q.x), float(q.y), float(q.z), float(q.w));
}

// The translation, the essential rotation and the determinant's sign; with
// s the stretch matrix too.
Quat EssentialRotation(const M4D& matrix, V3D* translation, float* sign, HMatrix s) {
    // Column i of the input becomes row i: the column-vector form.
    HMatrix a;
    // The translation thereby moves from the fourth row of the input into the fourth column of a.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            a[i][j] = matrix.m[j * 4 + i];
    *translation = V3D(float(a[X][W]), float(a[Y][W]), float(a[Z][W]));
    HMatrix q;
    double det = PolarDecomp(a, q, s);
    // A mirrored matrix leaves a reflection in q, which no quaternion can express. Negating it
    // gives a proper rotation and the sign keeps the mirror: diagonal (-1, 1, 1) becomes a half
    // turn about x with sign -1, while s stays as it was.
    if (det < 0.0) {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                q[i][j] = -q[i][j];
        *sign = -1.0f;
    } else {
        *sign = 1.0f;
    }
    return QtFromMatrix(q);
}

} // namespace

// out is written without a test, so it must point to a valid object; it is returned for
// convenience.
sAffineParts* DecomposeMatrix(const M4D& matrix, sAffineParts* out) {
    HMatrix s, u;
    Quat rot = EssentialRotation(matrix, &out->translation, &out->sign, s);
    V3D k = SpectDecomp(s, u);
    Quat stretch = QtFromMatrix(u);
    Quat p = Snuggle(stretch, &k);
    // Must use the same p that permuted k, since axes and factors belong together. The scale
    // values follow the order of the turned axes, not the order SpectDecomp found.
    stretch = QtMul(stretch, p);
    // The conjugates are the same rotations for row vectors.
    out->rotation = ToV4D(QtConj(rot));
    out->stretchRotation = ToV4D(QtConj(stretch));
    out->scale = k;
    return out;
}

// Passing no stretch matrix skips its computation. The sign is dropped, so a mirrored matrix
// yields the rotation left after the negation without a hint of the mirror.
void DecomposeRotation(const M4D& matrix, V3D* translation, V4D* rotation) {
    float sign;
    *rotation = ToV4D(QtConj(EssentialRotation(matrix, translation, &sign, nullptr)));
}
