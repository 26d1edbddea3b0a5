// cSndInterface: a small numbered set of looping or one-shot 3D sounds that
// belongs to a game object and follows it. Scripts and animation events
// reach the items by parameter name: the three-character code, two digits
// for the item, "_" and a field ("snd00_vol", "sdl00_time2"); the code and
// "_n" is the item count. Every interface sits in one global chain so that
// the world's sound loops can be silenced together.
//
// The owner lies above the sound layer: it hands the interface a function
// that gives its position and velocity, read whenever an item is placed.
#pragma once

#include "Global/Math/Vector.h"
#include "Sound/SoundEmitter.h"

class cSndInterface {
public:
    enum { INDEXED = 5, MAX_COUNT = 100 };
    typedef void (*OwnerMotion)(void* owner, V3D* position, V3D* velocity);

    struct Item {
        sSoundEmitter emitter;
        float vol = 0.0f, pitch = 0.0f, time = 0.0f;
        float vols[INDEXED] = {}, pitches[INDEXED] = {}, times[INDEXED] = {};
        int ints[INDEXED] = {};
        bool playing = false;

        Item() { emitter.params.spatial = 1.0f; }
        ~Item() { emitter.Stop(); }
        Item(const Item&) = delete;
        Item& operator=(const Item&) = delete;
        bool IsLoop() const { return emitter.params.loop; }
    };

    explicit cSndInterface(void* owner, int count = 1, OwnerMotion motion = nullptr);
    virtual ~cSndInterface();
    cSndInterface(const cSndInterface&) = delete;
    cSndInterface& operator=(const cSndInterface&) = delete;

    // Named parameters; false (not handled) for any name that is not one of
    // this interface's, so the caller goes on with its other members.
    virtual bool AccessInt(const char* name, int* value, bool set);
    virtual bool AccessFloat(const char* name, double* value, bool set);
    virtual bool AccessString(const char* name, const char** value, bool set);
    virtual bool AccessVector3(const char* name, double* x, double* y, double* z, bool set);

    // Three characters and the terminator.
    void SetFourCC(const char* code);
    const char* GetCode() const { return m_code; }
    void SetOwnerMotion(OwnerMotion motion) { m_motion = motion; }
    void* GetOwner() const { return m_owner; }
    int GetCount() const { return m_count; }
    // Any slot filled: objects skip the update of an interface without items
    // and so never touch its table.
    bool HasItems() const { return m_filled > 0; }
    // Refused (false) below 0 or above 100: item numbers have two digits.
    bool SetCount(int n);
    // None outside 0..count-1 or for an empty slot.
    Item* SoundTableAt(int index) const;
    // The old item is stopped and destroyed; a null or empty key leaves the slot empty.
    bool ReplaceItem(int index, const char* key);

    // vol = v; 0 stops the item, otherwise it plays when it is not playing.
    void SetVolume(Item* item, float v);
    // Placement at the owner, then play.
    void PlayItem(Item* item);
    void PlaceItem(Item* item);
    // Every step with the owner's step time.
    void Update(float step);
    // Stops the looping items.
    void StopAll();

    cSndInterface* GetNextInterface() const { return m_next; }
    static cSndInterface* GetFirstInterface();

private:
    void OwnerPosition(V3D* position, V3D* velocity) const;
    void FreeItems();
    // The item number of a parameter name (-1 when the name is not ours) and its field.
    int ParseName(const char* name, const char** field) const;

    int m_count = 0;
    int m_filled = 0;
    Item** m_items = nullptr;
    cSndInterface* m_next = nullptr;
    cSndInterface** m_backLink = nullptr;
    char m_code[4] = {'s', 'n', 'd', 0};
    void* m_owner;
    OwnerMotion m_motion;
};

// Silences every looping item of every interface until its owner's next
// update, then stops the free positional sounds and voice slots 0 to 2.
void StopAllSoundInterfaces();
