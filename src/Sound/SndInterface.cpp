// Sound parameter interfaces (see SndInterface.h).
#include "Sound/SndInterface.h"

#include "Sound/PositionalSound.h"

#include <cstring>

namespace {

// Head of the chain of all live interfaces. The constructor links each new object in here and the
// destructor takes it out, so a walk from here meets only live ones.
cSndInterface* g_first = nullptr;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// "vol", "time", "pitch" or "int" followed by exactly one digit 0..4: the digit, else -1.
int IndexedField(const char* field, const char* prefix) {
    // The test field[n + 1] demands that the name ends after the digit: "vol2" gives 2, "vol" and
    // "vol23" give -1. A digit from 5 to 9 gives -2. Callers test only the sign, so both count as
    // no match.
    const size_t n = std::strlen(prefix);
    if (std::strncmp(field, prefix, n) != 0 || !IsDigit(field[n]) || field[n + 1])
        return -1;
    const int i = field[n] - '0';
    return i < cSndInterface::INDEXED ? i : -2;
}

} // namespace

cSndInterface* cSndInterface::GetFirstInterface() {
    return g_first;
}

// The new object goes in at the head. The old head's back link must move to this object's m_next
// before g_first changes, because that field is now the pointer leading to it. A count that
// SetCount refuses leaves the interface with no items and a count of 0.
cSndInterface::cSndInterface(void* owner, int count, OwnerMotion motion) : m_owner(owner), m_motion(motion) {
    m_next = g_first;
    if (g_first)
        g_first->m_backLink = &m_next;
    g_first = this;
    m_backLink = &g_first;
    SetCount(count);
}

// m_backLink holds the address of whichever pointer leads here, either g_first or the previous
// object's m_next. Unlinking therefore needs no search and no special case for the head.
cSndInterface::~cSndInterface() {
    FreeItems();
    if (m_backLink)
        *m_backLink = m_next;
    if (m_next)
        m_next->m_backLink = m_backLink;
}

void cSndInterface::FreeItems() {
    for (int i = 0; i < m_count; ++i)
        delete m_items[i];
    delete[] m_items;
    m_items = nullptr;
    m_count = 0;
    m_filled = 0;
}

void cSndInterface::SetFourCC(const char* code) {
    if (!code)
        return;
    int i = 0;
    for (; i < 3 && code[i]; ++i)
        m_code[i] = code[i];
    m_code[i] = 0;
}

bool cSndInterface::SetCount(int n) {
    if (n < 0 || n > MAX_COUNT)
        return false;
    // Setting the current count again keeps the items. Any other accepted value, even a larger
    // one, destroys all of them, and their emitters stop in ~Item.
    if (n == m_count && m_items)
        return true;
    FreeItems();
    // At least one pointer is allocated even for a count of 0, so m_items is non-null and the
    // early return above works for 0 as well. The trailing () sets every slot to null, which the
    // rest of the class reads as empty.
    m_items = new Item*[size_t(n > 0 ? n : 1)]();
    m_count = n;
    return true;
}

cSndInterface::Item* cSndInterface::SoundTableAt(int index) const {
    return index >= 0 && index < m_count ? m_items[index] : nullptr;
}

bool cSndInterface::ReplaceItem(int index, const char* key) {
    if (index < 0 || index >= m_count)
        return false;
    // m_filled counts the non-null slots that HasItems reports, so it has to change together with
    // the slot, down here and up again below.
    if (m_items[index])
        --m_filled;
    delete m_items[index];
    m_items[index] = nullptr;
    if (key && *key) {
        // A fresh item has vol 0, so it makes no sound until SetVolume gives it a level. Levels,
        // pitches and times of the old item are not carried over.
        m_items[index] = new Item;
        m_items[index]->emitter.SetSound(key);
        ++m_filled;
    }
    return true;
}

void cSndInterface::OwnerPosition(V3D* position, V3D* velocity) const {
    *position = V3D();
    *velocity = V3D();
    if (m_motion)
        m_motion(m_owner, position, velocity);
}

// Item fields are the master copy and the emitter's params are rewritten from them on each call. A
// value put straight into params.volume, params.pitch or params.position lasts only until the next
// placement.
void cSndInterface::PlaceItem(Item* item) {
    V3D position, velocity;
    OwnerPosition(&position, &velocity);
    sSoundParams& p = item->emitter.params;
    p.spatial = 1.0f;
    p.position = position;
    p.velocity = velocity;
    p.volume = item->vol;
    p.pan = 0.0f;
    p.pitch = SemitonesToRatio(item->pitch);
    item->playing = item->emitter.Update();
}

void cSndInterface::PlayItem(Item* item) {
    // Placement comes first so that the channel starts with the owner's current position, volume
    // and pitch. The result of Play then replaces the playing flag that PlaceItem set.
    PlaceItem(item);
    item->playing = item->emitter.Play();
}

void cSndInterface::SetVolume(Item* item, float v) {
    // A change between two non-zero levels only stores the value when the item is playing. It
    // reaches the emitter with the next PlaceItem, normally from Update.
    item->vol = v;
    if (v == 0.0f) {
        item->emitter.Stop();
        item->playing = false;
    } else if (!item->playing) {
        PlayItem(item);
    }
}

void cSndInterface::Update(float step) {
    for (int i = 0; i < m_count; ++i) {
        Item* item = m_items[i];
        if (!item)
            continue;
        // A loop with a non-zero vol is placed even when it is not playing, which lets the emitter
        // start it again. A one-shot that has ended is left alone until SetVolume or PlayItem
        // starts it.
        if (item->vol != 0.0f && (item->playing || item->IsLoop())) {
            PlaceItem(item);
        } else if (item->vol == 0.0f && item->playing) {
            item->playing = false;
            item->emitter.Stop();
        }
        // The clock of every filled slot advances, whether or not the item is heard.
        item->time += step;
    }
}

void cSndInterface::StopAll() {
    for (int i = 0; i < m_count; ++i)
        if (m_items[i] && m_items[i]->IsLoop())
            m_items[i]->emitter.Stop();
}

int cSndInterface::ParseName(const char* name, const char** field) const {
    if (!name || std::strncmp(name, m_code, 3) != 0)
        return -1;
    // The count parameter has no item, so it is reported by a null field and an index of
    // MAX_COUNT, which is never a valid slot. Callers must test the field before they index
    // m_items.
    if (!std::strcmp(name + 3, "_n")) {
        *field = nullptr;
        return MAX_COUNT;
    }
    // The tests run left to right, so a short name stops at its terminator. "snd07_vol" gives
    // index 7 and the field "vol", provided the count is at least 8.
    if (!IsDigit(name[3]) || !IsDigit(name[4]) || name[5] != '_')
        return -1;
    const int index = (name[3] - '0') * 10 + (name[4] - '0');
    if (index >= m_count)
        return -1;
    *field = name + 6;
    return index;
}

bool cSndInterface::AccessInt(const char* name, int* value, bool set) {
    const char* field = nullptr;
    const int index = ParseName(name, &field);
    if (index < 0)
        return false;
    if (!field) {
        // A refused count returns false, which the caller can't tell from a name that is not
        // handled.
        if (set)
            return SetCount(*value);
        *value = m_count;
        return true;
    }
    Item* item = m_items[index];
    if (!item)
        return false;
    if (!std::strcmp(field, "loop")) {
        if (set)
            item->emitter.params.loop = *value != 0;
        else
            *value = item->emitter.params.loop ? 1 : 0;
        return true;
    }
    const int i = IndexedField(field, "int");
    if (i < 0)
        return false;
    if (set)
        item->ints[i] = *value;
    else
        *value = item->ints[i];
    return true;
}

bool cSndInterface::AccessFloat(const char* name, double* value, bool set) {
    const char* field = nullptr;
    const int index = ParseName(name, &field);
    if (index < 0 || !field)
        return false;
    Item* item = m_items[index];
    if (!item)
        return false;
    sSoundParams& p = item->emitter.params;
    float* target = nullptr;
    if (!std::strcmp(field, "ini"))
        target = &p.attenIni;
    else if (!std::strcmp(field, "end"))
        target = &p.attenEnd;
    else if (!std::strcmp(field, "dopp"))
        target = &p.doppler;
    else if (!std::strcmp(field, "time"))
        target = &item->time;
    else if (!std::strcmp(field, "pitch"))
        target = &item->pitch;
    else if (!std::strcmp(field, "vol")) {
        // "vol" can't be a plain store like the other fields, because a change to or from 0 has to
        // stop or start the item.
        if (set)
            SetVolume(item, float(*value));
        else
            *value = item->vol;
        return true;
    } else {
        int i;
        if ((i = IndexedField(field, "vol")) >= 0)
            target = &item->vols[i];
        else if ((i = IndexedField(field, "time")) >= 0)
            target = &item->times[i];
        else if ((i = IndexedField(field, "pitch")) >= 0)
            target = &item->pitches[i];
    }
    if (!target)
        return false;
    if (set)
        *target = float(*value);
    else
        *value = *target;
    return true;
}

bool cSndInterface::AccessString(const char* name, const char** value, bool set) {
    const char* field = nullptr;
    const int index = ParseName(name, &field);
    if (index < 0 || !field || std::strcmp(field, "name") != 0)
        return false;
    // Unlike the numeric fields, "name" is accepted for an empty slot, since this is how a slot
    // gets its sound.
    if (set)
        return ReplaceItem(index, *value);
    *value = m_items[index] ? m_items[index]->emitter.GetName() : "";
    return true;
}

bool cSndInterface::AccessVector3(const char*, double*, double*, double*, bool) {
    return false;
}

void StopAllSoundInterfaces() {
    for (cSndInterface* s = cSndInterface::GetFirstInterface(); s; s = s->GetNextInterface())
        for (int i = 0; i < s->GetCount(); ++i) {
            cSndInterface::Item* item = s->SoundTableAt(i);
            if (item && item->IsLoop()) {
                // Only the emitter's copy of the volume is cleared. item->vol stays as it was, so
                // the owner's next Update places the item at its old level again.
                item->emitter.params.volume = 0.0f;
                item->emitter.Update();
            }
        }
    StopFreePositionalSounds();
    if (CSoundSys* sound = GetSoundSys())
        for (int slot = 0; slot < 3; ++slot)
            sound->StopVoice(slot);
}
