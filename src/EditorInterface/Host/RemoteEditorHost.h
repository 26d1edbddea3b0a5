// The editor host over our local socket (platform/editorhost): while
// "ToolMode" is 1 and the setting "EditorHostSocket" names a socket, the
// program listens there and the host program, of the same user, connects.
// The lines are documented in docs/editor-host.md.
#pragma once

#include "EditorInterface/Host/EditorHost.h"

#include "platform/editorhost/EditorHostChannel.h"

#include <deque>
#include <string>

// A notice a control of the host sent ("notify <control> <event> ...");
// the editor's tools read them.
struct sEditorHostNotice {
    EditorControl control = 0;
    std::string event;
    std::vector<std::string> args;
};

class CRemoteEditorHost : public IEditorHost {
public:
    // Listens on the socket; false with a log line when it cannot.
    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const { return m_channel.IsListening(); }
    bool HasPeer() const { return m_channel.HasPeer(); }
    // Waits up to waitMs for the host program to connect.
    bool WaitForPeer(int waitMs);

    void Send(const char* operation, const Args& args) override;
    bool Ask(const char* operation, const Args& args, Args* answer) override;

    // Takes connections and the peer's lines without waiting (each frame).
    void Poll();

    std::deque<sEditorHostNotice>& Notices() { return m_notices; }
    int TimeoutMs() const;

    // Complaints about the peer's lines: at most kComplaintsPerInterval are
    // logged in each kComplaintIntervalMs, the rest are counted and summed
    // up in one line when the interval is over, the peer goes or the host
    // closes (or when this is called).
    static constexpr int kComplaintsPerInterval = 20;
    static constexpr int kComplaintIntervalMs = 1000;
    void FlushComplaints();

private:
    struct EngineCall {
        std::string number, operation;
        Args args;
    };
    void HandleLines();
    void HandleLine(const std::vector<std::string>& fields);
    void RunEngineCalls();
    // Tells the peer hook about a connection or a loss since the last look.
    void NotePeer();
    bool m_hadPeer = false;
    // The notices of the dialogs' panels become their callbacks; the rest stay queued.
    void DispatchPanelNotices();
    bool SendCall(long long number, const char* operation, const Args& args);
    // Whether one more complaint may be logged now; counts it otherwise.
    bool MayComplain();
    long long m_complaintStartMs = 0;
    int m_complaints = 0;
    long long m_complaintsNotLogged = 0;

    editorhost::HostChannel m_channel;
    long long m_nextCall = 1;
    int m_timeoutsInARow = 0;
    size_t m_droppedSeen = 0;
    std::deque<sEditorHostNotice> m_notices;
    std::deque<EngineCall> m_engineCalls;
    // An answer that came while another call waited: only the one asked for is kept.
    long long m_waitingFor = 0;
    bool m_answered = false;
    Args m_answer;
};

// The engine's calls a peer makes ("engine" lines), installed by the editor:
// true with the answer's values, or false with a reason ("unknown operation"
// for an operation it does not have). Without one every call fails.
using EditorEngineCalls = bool (*)(const std::string& operation, const std::vector<std::string>& args,
                                   std::vector<std::string>* answer, std::string* reason);
void SetEditorEngineCalls(EditorEngineCalls calls);
// Told when a peer connects (true) and when it is gone (false).
void SetEditorHostPeerHook(void (*hook)(bool connected));

// The settings and the program's one remote host: started when tool mode
// and "EditorHostSocket" ask for it (the host is then set), polled each
// frame, stopped at shutdown.
bool StartRemoteEditorHost(bool toolMode);
void PollRemoteEditorHost();
void StopRemoteEditorHost();
CRemoteEditorHost* GetRemoteEditorHost();
