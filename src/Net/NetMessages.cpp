/*
 * Turns messages into bytes and back through one shared memory file. To send, NetBeginMessage
 * opens the file, a builder writes the kind byte and its fields, and NetMessageData and
 * NetMessageLength give the result. To receive, NetReadClientMessage or NetReadServerMessage opens
 * the same file over the data and picks the fields by kind. Because the file is shared, a message
 * being built must be used before another is begun or a received one is opened. Builders and
 * readers must keep the same field order, as nothing in the bytes names a field.
 */
#include "Net/NetMessages.h"

#include "FileSys/AbstractFile/FileMem.h"
#include "Global/ByteOrder.h"
#include "Main/Debug/DebugOutput.h"
#include "Net/msgman.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// A count of 0 succeeds without touching p, which lets the text writers pass on a null text as a
// bare zero length.
bool WriteBytes(cAbstractFile& f, const void* p, int n) {
    return n == 0 || f.Write(p, n) == n;
}

// Reads exactly n bytes. 1 read, 0 nothing left at all, -1 cut short.
int ReadExact(cAbstractFile& f, void* out, int n) {
    if (n == 0)
        return 1;
    const int got = f.Read(out, n);
    if (got == n)
        return 1;
    // Nothing read means the field is absent, which some readers accept; a partial read means
    // damage. With one byte left, a two-byte word gives -1.
    return got == 0 ? 0 : -1;
}

// The text readers compare a received length with this before they read or skip anything.
int BytesLeft(cAbstractFile& f) {
    return f.GetSize() - f.Tell();
}

// Copies at most field - 1 bytes and always terminates: with a field of 128, a text of 300 keeps
// 127. Null gives an empty text.
void CutCopy(char* out, int field, const char* text) {
    size_t n = text ? std::strlen(text) : 0;
    if (n > size_t(field - 1))
        n = size_t(field - 1);
    if (n)
        std::memcpy(out, text, n);
    out[n] = 0;
}

// Starts over no buffer, so NetBeginMessage or NetOpenReceived has to run before the file is used.
cFileMem& MessageFile() {
    static cFileMem file(nullptr, 0, 0);
    return file;
}

} // namespace

void NetLogDamaged(const char* what, int length) {
    DebugPrintfCh(DEBUG_CH_WARNING, "net: damaged %s (%d bytes) dropped\n", what, length);
}

// ---- encodings -----------------------------------------------------------

bool NetWriteByte(cAbstractFile& f, uint8_t v) {
    return WriteBytes(f, &v, 1);
}

// The low byte goes first whatever the machine's own order: 0xCEBA is written as BA, then CE.
bool NetWriteWord(cAbstractFile& f, uint16_t v) {
    const unsigned char b[2] = {uint8_t(v), uint8_t(v >> 8)};
    return WriteBytes(f, b, 2);
}

bool NetWriteDword(cAbstractFile& f, uint32_t v) {
    unsigned char b[4];
    StoreLE32(b, v);
    return WriteBytes(f, b, 4);
}

bool NetWriteFloat(cAbstractFile& f, float v) {
    unsigned char b[4];
    StoreLEFloat(b, v);
    return WriteBytes(f, b, 4);
}

// The wrapped length serves both as the length byte and as the count of bytes written, so the
// reader stays in step even when the text is cut. A text of exactly 256 bytes goes out empty.
bool NetWriteShortText(cAbstractFile& f, const char* text) {
    const size_t n = text ? std::strlen(text) : 0;
    const uint8_t l = uint8_t(n % 256);
    return NetWriteByte(f, l) && WriteBytes(f, text, l);
}

bool NetWriteLongText(cAbstractFile& f, const char* text) {
    const size_t n = text ? std::strlen(text) : 0;
    return NetWriteDword(f, uint32_t(n)) && WriteBytes(f, text, int(n));
}

bool NetReadByte(cAbstractFile& f, uint8_t* v) {
    return ReadExact(f, v, 1) == 1;
}

// On failure *v keeps its old value, and a field missing at the end counts as a failure here.
bool NetReadWord(cAbstractFile& f, uint16_t* v) {
    unsigned char b[2];
    if (ReadExact(f, b, 2) != 1)
        return false;
    *v = LoadLE16(b);
    return true;
}

bool NetReadDword(cAbstractFile& f, uint32_t* v) {
    unsigned char b[4];
    if (ReadExact(f, b, 4) != 1)
        return false;
    *v = LoadLE32(b);
    return true;
}

bool NetReadFloat(cAbstractFile& f, float* v) {
    unsigned char b[4];
    if (ReadExact(f, b, 4) != 1)
        return false;
    *v = LoadLEFloat(b);
    return true;
}

// Unlike NetReadWord, this always sets *v: absent and cut short both give 0, and only the result
// tells them apart.
bool NetReadWordOrAbsent(cAbstractFile& f, uint16_t* v) {
    unsigned char b[2];
    const int r = ReadExact(f, b, 2);
    *v = r == 1 ? LoadLE16(b) : 0;
    return r >= 0;
}

bool NetReadDwordOrAbsent(cAbstractFile& f, uint32_t* v) {
    unsigned char b[4];
    const int r = ReadExact(f, b, 4);
    *v = r == 1 ? LoadLE32(b) : 0;
    return r >= 0;
}

bool NetReadShortText(cAbstractFile& f, char out[NET_SHORT_TEXT]) {
    out[0] = 0;
    uint8_t l = 0;
    if (ReadExact(f, &l, 1) != 1)
        return true; // absent: empty
    // Checked before any text is read, so a false length byte leaves out empty.
    if (int(l) > BytesLeft(f))
        return false;
    // A length of 200 keeps 127 bytes and skips 73, leaving the file at the next field. The rest
    // is at most 255 - 127 = 128, so one read into skip is enough.
    const int keep = l < NET_SHORT_TEXT - 1 ? l : NET_SHORT_TEXT - 1;
    if (f.Read(out, keep) != keep)
        return false;
    out[keep] = 0;
    char skip[256];
    const int rest = l - keep;
    return rest == 0 || f.Read(skip, rest) == rest;
}

int NetReadLongText(cAbstractFile& f, char* out, int field) {
    out[0] = 0;
    uint32_t l = 0;
    // Unlike a short text, a long text that is absent altogether is an error. Checking the length
    // against the bytes left also bounds the skipping loop below.
    if (!NetReadDword(f, &l) || l > uint32_t(BytesLeft(f)))
        return -1;
    // Equality is refused too, because the terminator needs a byte: a field of 32 takes at most 31
    // characters.
    if (l >= uint32_t(field)) {
        // Too long for its field: skipped whole, the field stays empty.
        char skip[256];
        for (uint32_t left = l; left > 0;) {
            const int step = left > sizeof skip ? int(sizeof skip) : int(left);
            f.Read(skip, step);
            left -= uint32_t(step);
        }
        return 0;
    }
    if (f.Read(out, int(l)) != int(l))
        return -1;
    out[l] = 0;
    return 1;
}

int NetEntityNumber(const char* name) {
    // The digit test turns away forms such as "net-5" or "net 5" that strtol would accept. Text
    // behind the digits is ignored, so "net12x" gives 12.
    if (!name || std::strncmp(name, "net", 3) != 0 || name[3] < '0' || name[3] > '9')
        return -1;
    char* end = nullptr;
    const long n = std::strtol(name + 3, &end, 10);
    return n > 0x7FFFFFFFL ? -1 : int(n);
}

// The logarithmic scale fits the time into one byte, finer for short times. 100 ms gives 24 *
// log2(101) = 159.8, stored as 159, which NetPingFromCode turns back into 98. From about 1580 ms
// on the code stays at 255. A time of 0 ms also gives code 0.
uint8_t NetPingCode(uint32_t ms) {
    const double code = 24.0 * std::log2(double(ms) + 1.0);
    return code >= 255.0 ? 255 : uint8_t(code);
}

uint32_t NetPingFromCode(uint8_t code) {
    return code ? uint32_t(std::pow(2.0, double(code) / 24.0)) : 0;
}

// NetReadClientDescriptor reads these fields in exactly this order, with four motor texts; a
// change here needs the same change there.
void NetWriteClientDescriptor(cAbstractFile& f, const sNetClientDescriptor& d) {
    NetWriteShortText(f, d.usrName);
    NetWriteShortText(f, d.modelName);
    NetWriteWord(f, d.maxLife);
    NetWriteShortText(f, d.pilotName);
    for (const char* m : d.motor)
        NetWriteShortText(f, m);
    NetWriteShortText(f, d.weaponBay);
    NetWriteDword(f, d.tgtype);
}

bool NetReadClientDescriptor(cAbstractFile& f, sNetClientDescriptor* d) {
    *d = sNetClientDescriptor();
    // The && chain stops at the first damaged field; those already read stay filled in, so the
    // result has to be tested before the descriptor is used.
    bool ok = NetReadShortText(f, d->usrName) && NetReadShortText(f, d->modelName) &&
              NetReadWordOrAbsent(f, &d->maxLife) && NetReadShortText(f, d->pilotName);
    for (int i = 0; ok && i < 4; ++i)
        ok = NetReadShortText(f, d->motor[i]);
    return ok && NetReadShortText(f, d->weaponBay) && NetReadDwordOrAbsent(f, &d->tgtype);
}

// ---- message files -------------------------------------------------------

cFileMem& NetBeginMessage() {
    cFileMem& f = MessageFile();
    f.Init(NetScratch(NET_MESSAGE_BUFFER, NET_MESSAGE_CAPACITY), NET_MESSAGE_CAPACITY, 0, 0);
    f.Open("", FILE_MODE_WRITE | FILE_MODE_NEW);
    return f;
}

// Points into the shared file's buffer, so take the bytes before the next NetBeginMessage or
// NetOpenReceived.
const unsigned char* NetMessageData() {
    return MessageFile().GetBuffer();
}

int NetMessageLength() {
    return MessageFile().GetSize();
}

cFileMem& NetOpenReceived(const unsigned char* data, int length) {
    cFileMem& f = MessageFile();
    // Init takes a writable pointer, hence the cast; the file is then opened for reading only. A
    // negative length counts as empty.
    f.Init(const_cast<unsigned char*>(data), length > 0 ? length : 0, 0, length > 0 ? length : 0);
    f.Open("", FILE_MODE_READ);
    return f;
}

// ---- client to server ----------------------------------------------------

void NetBuildJoin(cFileMem& f, const char* password) {
    // No descriptor follows the password, and NetReadClientMessage then reads every descriptor
    // field as absent: empty texts and zeros.
    NetWriteByte(f, NET_CL_JOIN);
    NetWriteWord(f, 0xCEBA);
    NetWriteWord(f, 0x0101);
    NetWriteShortText(f, password);
}

// The layout matches what NetReadClientMessage expects for NET_CL_JOIN and NET_CL_REJOIN, so kind
// should be one of these.
void NetBuildJoinWithDescriptor(cFileMem& f, int kind, const char* password, const sNetClientDescriptor& d) {
    NetWriteByte(f, uint8_t(kind));
    NetWriteWord(f, 0xCEBA);
    NetWriteWord(f, 0x0101);
    NetWriteShortText(f, password);
    NetWriteClientDescriptor(f, d);
}

// Cutting first matters for long input: a text of 300 goes out as its first 127 characters, where
// NetWriteShortText alone would send 44.
void NetBuildClientText(cFileMem& f, int kind, const char* text) {
    char cut[NET_SHORT_TEXT];
    CutCopy(cut, NET_SHORT_TEXT, text);
    NetWriteByte(f, uint8_t(kind));
    NetWriteShortText(f, cut);
}

void NetBuildRemoteCommand(cFileMem& f, const char* password, const char* line) {
    char cut[NET_SHORT_TEXT];
    CutCopy(cut, NET_SHORT_TEXT, line);
    NetWriteByte(f, NET_CL_REMOTE_COMMAND);
    NetWriteShortText(f, password);
    NetWriteShortText(f, cut);
}

void NetBuildKindOnly(cFileMem& f, int kind) {
    NetWriteByte(f, uint8_t(kind));
}

bool NetReadClientMessage(const unsigned char* data, int length, sNetClientMessage* out) {
    *out = sNetClientMessage();
    if (!data || length < 1) {
        NetLogDamaged("client message", length);
        return false;
    }
    cFileMem& f = NetOpenReceived(data, length);
    uint8_t kind = 0;
    // Cannot come up short, since the length was found to be at least 1 above.
    NetReadByte(f, &kind);
    out->kind = kind;
    bool ok = true;
    switch (kind) {
    case NET_CL_REJOIN:
    case NET_CL_JOIN:
        // The two words are handed to the caller without being compared with anything here.
        ok = NetReadWordOrAbsent(f, &out->magic) && NetReadWordOrAbsent(f, &out->version) &&
             NetReadShortText(f, out->password) && NetReadClientDescriptor(f, &out->descriptor);
        break;
    case NET_CL_CHAT:
    case NET_CL_USER_STRING:
        ok = NetReadShortText(f, out->text);
        break;
    case NET_CL_REMOTE_COMMAND:
        ok = NetReadShortText(f, out->password) && NetReadShortText(f, out->text);
        break;
    // Kinds without fields, such as a disconnect or a full-update request, end here and succeed,
    // as does a number that is not listed; judging the kind is left to the caller.
    default:
        break;
    }
    if (!ok)
        NetLogDamaged("client message", length);
    return ok;
}

// ---- server to client ----------------------------------------------------

void NetBuildLevel(cFileMem& f, const char* levelName, const char* serverType) {
    NetWriteByte(f, NET_SV_LEVEL);
    NetWriteShortText(f, levelName);
    NetWriteShortText(f, serverType);
}

// Chat and user strings have the same layout and the same kind numbers, 3 and 4, in both
// directions.
void NetBuildServerText(cFileMem& f, int kind, const char* text) {
    NetBuildClientText(f, kind, text);
}

// The index travels as one byte, so only 0 to 255 survive the trip.
void NetBuildRemovePlayer(cFileMem& f, int clientIndex) {
    NetWriteByte(f, NET_SV_REMOVE_PLAYER);
    NetWriteByte(f, uint8_t(clientIndex));
}

bool NetReadServerMessage(const unsigned char* data, int length, sNetServerMessage* out) {
    *out = sNetServerMessage();
    if (!data || length < 1) {
        NetLogDamaged("server message", length);
        return false;
    }
    cFileMem& f = NetOpenReceived(data, length);
    uint8_t kind = 0;
    NetReadByte(f, &kind);
    out->kind = kind;
    bool ok = true;
    switch (kind) {
    case NET_SV_LEVEL:
        ok = NetReadShortText(f, out->level) && NetReadShortText(f, out->serverType);
        break;
    case NET_SV_CHAT:
    case NET_SV_USER_STRING:
        ok = NetReadShortText(f, out->text);
        break;
    case NET_SV_REMOVE_PLAYER: {
        uint8_t index = 0;
        // Read with the strict reader: a missing index must fail, as reading it as 0 would name
        // client 0.
        ok = NetReadByte(f, &index);
        out->clientIndex = index;
        break;
    }
    default:
        break;
    }
    if (!ok)
        NetLogDamaged("server message", length);
    return ok;
}

// ---- snapshots -----------------------------------------------------------

bool NetWriteSnapshotHeader(cAbstractFile& f, const sNetSnapshotHeader& h) {
    // The fields add up to 2 + 2 + 3 * 4 + 1 + 1 = 18 bytes, which NET_SNAPSHOT_HEADER_SIZE
    // states; keep both in step.
    return NetWriteWord(f, h.ownRecord) && NetWriteWord(f, h.count) && NetWriteFloat(f, h.origin.x) &&
           NetWriteFloat(f, h.origin.y) && NetWriteFloat(f, h.origin.z) && NetWriteByte(f, h.pingSlot) &&
           NetWriteByte(f, h.pingCode);
}

bool NetReadSnapshotHeader(cAbstractFile& f, sNetSnapshotHeader* h) {
    // Every field is required here. Fields read before a failure have already been overwritten in
    // *h.
    return NetReadWord(f, &h->ownRecord) && NetReadWord(f, &h->count) && NetReadFloat(f, &h->origin.x) &&
           NetReadFloat(f, &h->origin.y) && NetReadFloat(f, &h->origin.z) && NetReadByte(f, &h->pingSlot) &&
           NetReadByte(f, &h->pingCode);
}

V3D& NetPacketOrigin() {
    static V3D origin;
    return origin;
}
