// The editor host's line channel: one AF_UNIX stream socket that this
// program listens on and one peer, the editor host program, of the same user.
//
// Lines are tab-separated fields ending in '\n'; a field escapes its tab,
// newline and backslash as "\t", "\n" and "\\". A line (escapes included)
// holds at most kMaxLineBytes bytes; a longer one is dropped whole.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace editorhost {

constexpr size_t kMaxLineBytes = 64 * 1024;

std::string EscapeField(const std::string& field);
// Joins escaped fields with tabs (no newline).
std::string JoinFields(const std::vector<std::string>& fields);
// Splits a line (without its newline) into unescaped fields. False on an
// unknown escape or a backslash at the end: the line is malformed.
bool SplitFields(const std::string& line, std::vector<std::string>* fields);

// Cuts a byte stream into lines. A line longer than kMaxLineBytes is dropped
// up to its newline and counted.
class LineReader {
public:
    void Feed(const char* data, size_t size);
    // The next whole line (without '\n'); false when none is complete.
    bool Next(std::string* line);
    size_t DroppedLines() const { return m_dropped; }
    void Clear();

private:
    std::string m_buffer;
    std::vector<std::string> m_lines;
    size_t m_dropped = 0;
    size_t m_lineStart = 0;
    bool m_skipping = false;
};

// A bare name goes under $XDG_RUNTIME_DIR; a name with a '/' is a path.
// Empty when the name is empty, the runtime folder is unset or the path does
// not fit a socket address.
std::string ResolveSocketPath(const std::string& name);

class HostChannel {
public:
    HostChannel() = default;
    HostChannel(const HostChannel&) = delete;
    HostChannel& operator=(const HostChannel&) = delete;
    ~HostChannel();

    // Listens on path (a stale socket there is replaced; any other file is
    // kept and the call fails). The socket is made mode 0600.
    bool Listen(const std::string& path, std::string* error);
    bool IsListening() const { return m_listen >= 0; }
    const std::string& Path() const { return m_path; }

    // Accepts waiting connections for up to waitMs: the first of the same
    // user becomes the peer; another user's, or any while a peer is
    // connected, is closed. Returns true when a peer is connected.
    bool Accept(int waitMs);
    bool HasPeer() const { return m_peer >= 0; }
    void DropPeer();

    bool SendLine(const std::vector<std::string>& fields);
    // Reads what the peer sent for up to waitMs; fills whole lines into the
    // reader. False when the peer went away (it is dropped).
    bool Receive(int waitMs);
    // The next whole line received, split; malformed lines are counted and
    // skipped with their text in *bad when given.
    bool NextLine(std::vector<std::string>* fields, std::string* bad = nullptr, bool* malformed = nullptr);
    size_t DroppedLines() const { return m_reader.DroppedLines(); }
    size_t RefusedPeers() const { return m_refused; }

    void Close();

private:
    int m_listen = -1;
    int m_peer = -1;
    std::string m_path;
    LineReader m_reader;
    size_t m_refused = 0;
};

} // namespace editorhost
