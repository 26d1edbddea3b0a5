// The data file kind: a pack entry in pack mode, a loose file in loose mode.
//
// Names get the PathInPackFile prefix. In pack mode the name is looked up in
// the pack index and read front to back through that pack's shared reader:
// only one entry per pack can be read at a time, so opening another entry of
// the same pack ends this one's reads. In loose mode the name is opened from
// disk (case-insensitively) and recorded in the used-file list. Names that
// climb out of the data folder are refused in both modes.
#pragma once

#include "FileSys/AbstractFile/AbstractFile.h"

#include <cstdint>

class cFilePack : public cFile {
public:
    cFilePack();
    ~cFilePack() override;

    int Open(const char* name, int mode) override;
    int Exist(const char* name) override;
    // Exist for count names of one folder ("folder/name"), into found: in
    // loose mode one look at the folder answers for all of them.
    static void ExistInFolder(const char* folder, const char* const* names, int count, bool* found);
    int Close() override;
    int Read(void* buffer, int count) override;
    int Write(const void* buffer, int count) override;
    int Seek(int position) override;
    int Tell() override;
    int GetSize() override;

    bool IsEntry() const { return m_pack >= 0; }
    uint32_t GetEntryOffset() const { return m_entryOffset; }
    uint32_t GetEntrySize() const { return m_entrySize; }
    int GetPackNumber() const { return m_pack; }

private:
    void ForgetEntry();
    // Opens this entry again on its pack's reader and skips to at.
    bool Resume(int at);

    uint32_t m_entryOffset;
    uint32_t m_entrySize;
    int32_t m_pack;
    uint32_t m_generation; // the pack reader's generation when this entry was opened
};
