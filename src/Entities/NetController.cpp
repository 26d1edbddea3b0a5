// The entity sync record (see NetController.h).
#include "Entities/NetController.h"

#include "Entities/ObjEntity.h"
#include "FileSys/AbstractFile/AbstractFile.h"
#include "Global/Math/Matrix.h"
#include "Main/Debug/DebugOutput.h"
#include "Net/NetGame.h"
#include "World/CollisionGrid.h"
#include "World/World.h"

#include <cmath>
#include <cstring>

namespace {

// Group order of the counters and sent flags.
enum { G_POSITION, G_PITCH_YAW, G_ROLL, G_VELOCITY, G_ANGVEL_XY, G_ANGVEL_Z };

const double kAngleToInt16 = 10185.916357881302; // 32000 / pi
const double kAngleToInt8 = 40.42535554534142;   // 127 / pi
// Reciprocals of the two factors above. Writer and reader must use matching pairs, so change both
// ends together.
const double kInt16ToAngle = 0.00009817477042468103;
const double kInt8ToAngle = 0.024736950028266088;
// Limit times scale gives the largest step: 214466.06 * 0.14920776 is 32000 here, and 13.2994 *
// 9.5493 is 127 for the 8-bit set below.
const double kAngVelLimit16 = 214466.0584850632;
const double kAngVelToInt16 = 0.1492077591486519; // 15 / (32 pi)
const double kInt16ToAngVel = 6.702064327658225018;
const double kAngVelLimit8 = 13.29940890019679;
const double kAngVelToInt8 = 9.549296585513721; // 30 / pi
const double kInt8ToAngVel = 0.10471975511965977;

// Truncation toward zero, kept inside the int range so that the low bits are defined.
int32_t Trunc(double v) {
    // NaN is the one value that differs from itself. It becomes 0 because converting it to an
    // integer is undefined.
    if (!(v == v))
        return 0;
    // A cast from a double outside the int range is undefined too, so both ends are clamped before
    // the cast below.
    if (v >= 2147483647.0)
        return 2147483647;
    if (v <= -2147483648.0)
        return int32_t(-2147483647 - 1);
    // 2.9 gives 2 and -2.9 gives -2, so the error stays under one step and tiny values of either
    // sign become 0.
    return int32_t(v);
}

// Puts values into the stream byte by byte. The first short write clears m_ok and turns later
// writes into no-ops, so a caller can write a whole record and ask Ok() once at the end. Bytes
// written before the failure are not taken back, and the stream is not owned.
class Writer {
public:
    explicit Writer(cAbstractFile* s) : m_stream(s), m_ok(true) {}
    void U8(uint8_t v) { Put(&v, 1); }
    void I8(int32_t v) { U8(uint8_t(v & 0xFF)); }
    // Low byte first, whatever the host's byte order: -2 goes out as FE FF.
    void I16(int32_t v) {
        const uint8_t b[2] = {uint8_t(v & 0xFF), uint8_t((v >> 8) & 0xFF)};
        Put(b, 2);
    }
    // The float's bits are copied into an integer, so shifts can fix the byte order without
    // breaking the aliasing rules.
    void F32(float f) {
        uint32_t u;
        std::memcpy(&u, &f, 4);
        const uint8_t b[4] = {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)};
        Put(b, 4);
    }
    bool Ok() const { return m_ok; }

private:
    void Put(const void* p, int n) {
        if (m_ok && m_stream->Write(p, n) != n)
            m_ok = false;
    }
    cAbstractFile* m_stream;
    bool m_ok;
};

// The counterpart of Writer with the same sticky failure. Once a read has come up short, later
// calls return 0 without touching the stream, so values mean nothing until Ok() has been asked.
class Reader {
public:
    explicit Reader(cAbstractFile* s) : m_stream(s), m_ok(true) {}
    uint8_t U8() {
        uint8_t b = 0;
        Get(&b, 1);
        return b;
    }
    int32_t I8() { return int8_t(U8()); }
    int32_t I16() {
        uint8_t b[2] = {0, 0};
        Get(b, 2);
        // Joined unsigned, then narrowed to a signed 16-bit value so that the sign survives: bytes
        // FE FF give -2, not 65534.
        return int16_t(uint16_t(b[0] | (b[1] << 8)));
    }
    float F32() {
        uint8_t b[4] = {0, 0, 0, 0};
        Get(b, 4);
        // The bytes are widened to uint32_t before the shifts; a top byte of 0x80 or more shifted
        // by 24 would overflow an int.
        const uint32_t u = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
        float f;
        std::memcpy(&f, &u, 4);
        return f;
    }
    bool Ok() const { return m_ok; }

private:
    void Get(void* p, int n) {
        if (m_ok && m_stream->Read(p, n) != n)
            m_ok = false;
    }
    cAbstractFile* m_stream;
    bool m_ok;
};

// Saturates at plus or minus 32000 instead of wrapping round. NaN fails both comparisons and
// reaches Trunc, which makes it 0.
int32_t QuantAngVel16(float v) {
    if (v >= kAngVelLimit16)
        return 32000;
    if (v <= -kAngVelLimit16)
        return -32000;
    return Trunc(v * kAngVelToInt16);
}

// The same in 8 bits: 2.0 gives 19.1, is stored as 19 and reads back as about 1.99.
int32_t QuantAngVel8(float v) {
    if (v >= kAngVelLimit8)
        return 127;
    if (v <= -kAngVelLimit8)
        return -127;
    return Trunc(v * kAngVelToInt8);
}

// Wrapping comes first because just the low bits are stored: an angle of several turns would
// otherwise overflow the integer and read back as an unrelated direction.
void WriteAngle(Writer& w, float a, bool full) {
    const double wrapped = WrapAngle(a);
    if (full)
        w.I16(Trunc(wrapped * kAngleToInt16));
    else
        w.I8(Trunc(wrapped * kAngleToInt8));
}

// Must get the same precision the writer used, which Read takes from the flags byte. A mismatch
// would take the wrong number of bytes and shift everything after it.
float ReadAngle(Reader& r, bool full) {
    return full ? float(r.I16() * kInt16ToAngle) : float(r.I8() * kInt8ToAngle);
}

void WriteAngVel(Writer& w, float v, bool full) {
    if (full)
        w.I16(QuantAngVel16(v));
    else
        w.I8(QuantAngVel8(v));
}

float ReadAngVel(Reader& r, bool full) {
    return full ? float(r.I16() * kInt16ToAngVel) : float(r.I8() * kInt8ToAngVel);
}

bool Finite(float f) {
    return std::isfinite(f);
}

} // namespace

// Full countdowns and set sent flags make a new controller pass its groups through the first slots
// even when nothing moves, so the other side gets a starting state.
cNetController::cNetController()
    : timeLeft(0.0f), anglesXY{0, 0}, angleZ(0.0f), angularXY{0, 0}, angularZ(0.0f), flags(0) {
    for (int i = 0; i < GROUPS; ++i) {
        resend[i] = RESENDS;
        sent[i] = true;
    }
}

// cObjEntity::RunLogicSlots calls this once per logic slot. It lets SelectChanges take one count
// off each resend counter in that slot, however many records are written during it.
void cNetController::ResetSentFlags() {
    for (bool& s : sent)
        s = true;
}

// Must follow the branches of Write exactly. Position with pitch and yaw takes 1 + 6 + 2 = 9 bytes
// compact and 1 + 12 + 4 = 17 in full precision.
int cNetController::RecordSize(uint8_t f) {
    const bool full = (f & FULL_PRECISION) != 0;
    int n = 1;
    if (f & POSITION)
        n += full ? 12 : 6;
    if (f & PITCH_YAW)
        n += full ? 4 : 2;
    if (f & ROLL)
        n += full ? 2 : 1;
    if (f & VELOCITY)
        n += full ? 12 : 6;
    if (f & ANGVEL_XY)
        n += full ? 4 : 2;
    if (f & ANGVEL_Z)
        n += full ? 2 : 1;
    return n;
}

// Clears from the mask the groups that have stayed near their last noted value and used up their
// resends. The noted value moves only when a threshold is passed, so slow drift adds up until it
// is sent. The precision bit belongs to no group and passes through.
uint8_t cNetController::SelectChanges(uint8_t mask, const cObjEntity& entity) {
    const V3D pos = entity.GetLogicPosition();
    const V3D ang = entity.GetLogicAngles();
    const V3D vel = entity.GetVelocity();
    const V3D avel = entity.GetAngularVelocity();
    struct Group {
        uint8_t bit;
        int index;
    };
    // Order of the comparisons.
    static const Group kOrder[GROUPS] = {{POSITION, G_POSITION}, {VELOCITY, G_VELOCITY},   {PITCH_YAW, G_PITCH_YAW},
                                         {ROLL, G_ROLL},         {ANGVEL_XY, G_ANGVEL_XY}, {ANGVEL_Z, G_ANGVEL_Z}};
    for (const Group& g : kOrder) {
        if (!(mask & g.bit))
            continue;
        bool changed = false;
        switch (g.index) {
        case G_POSITION:
            // Squared distance, so the threshold is 10 units. Written as a negated less-than so
            // that a NaN difference counts as changed.
            changed = !((pos - position).LengthSq() < 100.0f);
            if (changed)
                position = pos;
            break;
        case G_VELOCITY:
            changed = !((vel - velocity).LengthSq() < 10.0f);
            if (changed)
                velocity = vel;
            break;
        case G_PITCH_YAW:
            // The angles are compared unwrapped, so going from 3.1 to -3.1 counts as a change.
            // Either angle passing its threshold refreshes both, as they share one flag.
            changed = !(std::fabs(ang.x - anglesXY[0]) < 0.05f && std::fabs(ang.y - anglesXY[1]) < 0.05f);
            if (changed) {
                anglesXY[0] = ang.x;
                anglesXY[1] = ang.y;
            }
            break;
        case G_ROLL:
            changed = !(std::fabs(ang.z - angleZ) < 0.05f);
            if (changed)
                angleZ = ang.z;
            break;
        case G_ANGVEL_XY:
            changed = !(std::fabs(avel.x - angularXY[0]) < 0.1f && std::fabs(avel.y - angularXY[1]) < 0.1f);
            if (changed) {
                angularXY[0] = avel.x;
                angularXY[1] = avel.y;
            }
            break;
        default:
            changed = !(std::fabs(avel.z - angularZ) < 0.1f);
            if (changed)
                angularZ = avel.z;
            break;
        }
        if (changed) {
            // A change refills the counter. In the quiet slots that follow it runs 5, 4, 3, 2, 1,
            // 0 with the group still sent, and the next slot drops the bit. Further calls in a
            // slot find the sent flag cleared and send without counting.
            resend[g.index] = RESENDS;
        } else if (resend[g.index] <= 0) {
            mask = uint8_t(mask & ~g.bit);
        } else if (sent[g.index]) {
            --resend[g.index];
            sent[g.index] = false;
        }
    }
    flags = mask;
    return mask;
}

// With force the mask is used as given, and the noted values and resend counters stay as they
// were. The order of the parts must match Read, since nothing but the flags byte tells the reader
// what follows.
bool cNetController::Write(uint8_t mask, const cObjEntity& entity, cAbstractFile* stream, bool force) {
    const uint8_t f = force ? mask : SelectChanges(mask, entity);
    flags = f;
    if (!stream)
        return false;
    const bool full = (f & FULL_PRECISION) != 0;
    Writer w(stream);
    w.U8(f);
    if (f & POSITION) {
        const V3D p = entity.GetLogicPosition();
        if (full) {
            w.F32(p.x);
            w.F32(p.y);
            w.F32(p.z);
        } else {
            const V3D& origin = NetPacketOrigin();
            for (int i = 0; i < 3; ++i) {
                // One step is 32 units: 1000 units from the origin gives 31.25, is stored as 31
                // and reads back as 992. The clamp to 32640 steps, about 1.04 million units, keeps
                // the value inside an int16.
                double v = (double(p[i]) - double(origin[i])) * 0.03125;
                v = v < -32640.0 ? -32640.0 : (v > 32640.0 ? 32640.0 : v);
                w.I16(Trunc(v));
            }
        }
    }
    const V3D a = entity.GetLogicAngles();
    if (f & PITCH_YAW) {
        WriteAngle(w, a.x, full);
        WriteAngle(w, a.y, full);
    }
    if (f & ROLL)
        WriteAngle(w, a.z, full);
    if (f & VELOCITY) {
        V3D v = entity.GetVelocity();
        if (full) {
            w.F32(v.x);
            w.F32(v.y);
            w.F32(v.z);
        } else {
            const float length = v.Length();
            // Scaling the whole vector keeps its direction, which clamping single components would
            // bend. A length of 30000 also keeps every component inside an int16.
            if (length > 30000.0f)
                v = v * (30000.0f / length);
            for (int i = 0; i < 3; ++i)
                w.I16(Trunc(v[i]));
        }
    }
    const V3D av = entity.GetAngularVelocity();
    if (f & ANGVEL_XY) {
        WriteAngVel(w, av.x, full);
        WriteAngVel(w, av.y, full);
    }
    if (f & ANGVEL_Z)
        WriteAngVel(w, av.z, full);
    return w.Ok();
}

// Decodes into locals that start from the present values, so groups missing from the record keep
// theirs, and the members are written only once every check has passed.
bool cNetController::Read(cAbstractFile* stream) {
    if (!stream) {
        DebugPrintf("ERROR : sync record: no stream\n");
        return false;
    }
    Reader r(stream);
    const uint8_t f = r.U8();
    const bool full = (f & FULL_PRECISION) != 0;
    V3D p = position, v = velocity;
    float axy[2] = {anglesXY[0], anglesXY[1]}, az = angleZ;
    float wxy[2] = {angularXY[0], angularXY[1]}, wz = angularZ;
    if (f & POSITION) {
        if (full) {
            p.x = r.F32();
            p.y = r.F32();
            p.z = r.F32();
        } else {
            const V3D& origin = NetPacketOrigin();
            // Gives the right place only with the same packet origin the writer subtracted.
            for (int i = 0; i < 3; ++i)
                p[i] = float(r.I16()) * 32.0f + origin[i];
        }
    }
    if (f & PITCH_YAW) {
        axy[0] = ReadAngle(r, full);
        axy[1] = ReadAngle(r, full);
    }
    if (f & ROLL)
        az = ReadAngle(r, full);
    if (f & VELOCITY) {
        if (full) {
            v.x = r.F32();
            v.y = r.F32();
            v.z = r.F32();
        } else {
            for (int i = 0; i < 3; ++i)
                v[i] = float(r.I16());
        }
    }
    if (f & ANGVEL_XY) {
        wxy[0] = ReadAngVel(r, full);
        wxy[1] = ReadAngVel(r, full);
    }
    if (f & ANGVEL_Z)
        wz = ReadAngVel(r, full);
    if (!r.Ok()) {
        DebugPrintf("ERROR : sync record: short record (flags 0x%02X)\n", unsigned(f));
        return false;
    }
    // Float parts can carry NaN or infinity in their bits. This has to come before the clamp,
    // whose comparisons are all false for NaN and would let it through.
    if (!V3DIsFinite(p) || !V3DIsFinite(v) || !Finite(p.x) || !Finite(v.x)) {
        DebugPrintf("ERROR : sync record: value not finite (flags 0x%02X)\n", unsigned(f));
        return false;
    }
    // Positions stay inside the grid's box (only raised in y); a grid without a box clamps nothing.
    if (f & POSITION) {
        if (cWorld* world = GetWorld()) {
            const cCollisionGrid& grid = world->GetCollisionGrid();
            const V3D& mn = grid.GetMin();
            const V3D& mx = grid.GetMax();
            if (mx.x > mn.x && mx.z > mn.z) {
                p.x = p.x < mn.x ? mn.x : (p.x > mx.x ? mx.x : p.x);
                p.z = p.z < mn.z ? mn.z : (p.z > mx.z ? mx.z : p.z);
                if (p.y < mn.y)
                    p.y = mn.y;
            }
        }
    }
    flags = f;
    position = p;
    anglesXY[0] = axy[0];
    anglesXY[1] = axy[1];
    angleZ = az;
    velocity = v;
    angularXY[0] = wxy[0];
    angularXY[1] = wxy[1];
    angularZ = wz;
    // Exactly 0.5 marks a fresh record for Apply, and is also how long the motion may be carried
    // on without a new one.
    timeLeft = 0.5f;
    return true;
}

// The first call after Read puts the received groups on the entity; later calls carry it along its
// velocities if extrapolate is set. The exact comparison works because Read assigns this same
// constant and any ordinary step moves the value off it.
void cNetController::Apply(cObjEntity& entity, float step, bool extrapolate) {
    if (timeLeft == 0.5f) {
        if (flags & POSITION)
            entity.MoveTo(position);
        // Starts from the entity's own angles so that a record with just one of the two angle
        // groups leaves the other alone.
        V3D a = entity.GetLogicAngles();
        if (flags & PITCH_YAW) {
            a.x = anglesXY[0];
            a.y = anglesXY[1];
        }
        if (flags & ROLL)
            a.z = angleZ;
        if (flags & (PITCH_YAW | ROLL))
            entity.SetLogicAngles(a);
        if (flags & VELOCITY)
            entity.SetVelocity(velocity);
        V3D w = entity.GetAngularVelocity();
        if (flags & ANGVEL_XY) {
            w.x = angularXY[0];
            w.y = angularXY[1];
        }
        if (flags & ANGVEL_Z)
            w.z = angularZ;
        if (flags & (ANGVEL_XY | ANGVEL_Z))
            entity.SetAngularVelocity(w);
    } else {
        if (extrapolate) {
            entity.MoveTo(entity.GetLogicPosition() + step * entity.GetVelocity());
            entity.SetLogicAngles(entity.GetLogicAngles() + step * entity.GetAngularVelocity());
        }
        // No record for half a second: the motion is stopped so the entity does not drift on for
        // ever. With steps of 0.04 the time falls to -0.02 after thirteen calls, and the
        // fourteenth makes its move and then clears the velocities.
        if (timeLeft <= 0.0f) {
            if (extrapolate) {
                entity.SetVelocity(V3D());
                entity.SetAngularVelocity(V3D());
            }
            return;
        }
    }
    timeLeft -= step;
}
