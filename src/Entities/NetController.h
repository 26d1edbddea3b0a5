// cNetController: the compact motion record an object entity sends in
// network play, and the state of its last record sent or received.
//
// A record is a flags byte followed by the parts it announces, in a fixed
// order: position, pitch and yaw, roll, velocity, x and y angular velocity,
// z angular velocity. With the full-precision bit, positions and velocities
// are float32 and angles int16; without it, positions are int16 steps of 32
// units from the packet's origin, angles and angular velocities int8, and
// velocities int16. All little-endian. The writer sends a component group
// only while it keeps changing, plus five logic slots after its last change;
// the reader refuses a short record or a non-finite value whole.
#pragma once

#include "Global/Math/Vector.h"

#include <cstdint>

class cAbstractFile;
class cObjEntity;

class cNetController {
public:
    enum {
        FULL_PRECISION = 0x01,
        POSITION = 0x02,
        PITCH_YAW = 0x04,
        ROLL = 0x08,
        VELOCITY = 0x10,
        ANGVEL_XY = 0x20,
        ANGVEL_Z = 0x40,
    };
    enum { GROUPS = 6, RESENDS = 5 };

    cNetController();
    virtual ~cNetController() = default;

    virtual void ResetSentFlags();
    // False (logged, nothing changed) for a short record or a non-finite value.
    virtual bool Read(cAbstractFile* stream);
    // False when the stream refused a byte.
    virtual bool Write(uint8_t mask, const cObjEntity& entity, cAbstractFile* stream, bool force);
    virtual uint8_t SelectChanges(uint8_t mask, const cObjEntity& entity);
    virtual void Apply(cObjEntity& entity, float step, bool extrapolate);

    // Bytes a record with these flags takes.
    static int RecordSize(uint8_t flags);

    float timeLeft;
    V3D position;
    float anglesXY[2];
    float angleZ;
    V3D velocity;
    float angularXY[2];
    float angularZ;
    uint8_t flags;
    int resend[GROUPS];
    bool sent[GROUPS];
};
