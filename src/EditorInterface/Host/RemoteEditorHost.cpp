// The editor host over our local socket.
#include "EditorInterface/Host/RemoteEditorHost.h"

#include "EditorInterface/Host/PropertiesPanel.h"
#include "Global/Gvar/Gvar.h"
#include "Main/Debug/DebugOutput.h"

#include <chrono>
#include <cstdlib>

namespace {

// Exchanges text lines with a peer on a local socket. Send leaves at once, while Ask blocks,
// reading lines until the matching "ret" arrives, the peer goes or the time is up. Lines read by
// Ask or Poll pass through HandleLine, which puts flags and records into Requests() and queues
// notices and engine calls. That queued work runs only from Poll, so it never starts while Ask
// reads lines. StartRemoteEditorHost installs the one global host, and PollRemoteEditorHost has to
// be called regularly to drive it.
cSGvar EditorHostSocket("EditorHostSocket", "", 0,
                        "Socket the editor host connects to in tool mode (a bare name goes under XDG_RUNTIME_DIR); "
                        "empty: no host");
cIGvar EditorHostTimeout("EditorHostTimeout", 2000, 0, "Milliseconds the editor host has to answer a question");

// After this many unanswered questions in a row Ask drops the peer, which bounds how long a hung
// peer can stall the game: at the default 2000 ms, about 6 seconds.
constexpr int kMaxTimeoutsInARow = 3;

// A field of the peer as a log shows it: short and printable.
std::string Shown(const std::string& text) {
    // The cast below matters where char is signed: a UTF-8 byte such as 0xC3 would be negative
    // there and count as a control byte.
    std::string out;
    for (char c : text.substr(0, 64))
        out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
    return out;
}

bool ParseNumber(const std::string& text, long long* value) {
    // At most 18 characters keeps strtoll from overflowing, as 999999999999999999 fits in a long
    // long. A leading minus is accepted, so callers that need a range check it themselves.
    if (text.empty() || text.size() > 18)
        return false;
    char* end = nullptr;
    *value = std::strtoll(text.c_str(), &end, 10);
    return *end == 0;
}

CRemoteEditorHost* g_remote = nullptr;
EditorEngineCalls g_engineCalls = nullptr;

} // namespace

namespace {
void (*g_peerHook)(bool connected) = nullptr;
}

void SetEditorHostPeerHook(void (*hook)(bool connected)) {
    g_peerHook = hook;
}

void SetEditorEngineCalls(EditorEngineCalls calls) {
    g_engineCalls = calls;
}

int CRemoteEditorHost::TimeoutMs() const {
    const int ms = EditorHostTimeout.GetValue();
    // A setting of -5 gives 0 and 90000 gives 60000. With 0, Ask still looks once at lines already
    // received.
    return ms < 0 ? 0 : ms > 60000 ? 60000 : ms;
}

bool CRemoteEditorHost::Open(const std::string& path) {
    std::string error;
    if (!m_channel.Listen(path, &error)) {
        DebugPrintf("editor host: cannot listen on '%s': %s\n", path.c_str(), error.c_str());
        return false;
    }
    DebugPrintf("editor host: listening on '%s'\n", path.c_str());
    return true;
}

void CRemoteEditorHost::Close() {
    m_channel.Close();
    NotePeer();
    FlushComplaints();
}

namespace {
long long SteadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

bool CRemoteEditorHost::MayComplain() {
    const long long now = SteadyMs();
    // The interval starts at the first complaint after the previous one ran out. Of 25 bad lines
    // inside one second, 20 are logged and 5 counted, and the flush then logs one line for those
    // 5.
    if (now - m_complaintStartMs >= kComplaintIntervalMs) {
        FlushComplaints();
        m_complaintStartMs = now;
    }
    if (m_complaints < kComplaintsPerInterval) {
        ++m_complaints;
        return true;
    }
    ++m_complaintsNotLogged;
    return false;
}

void CRemoteEditorHost::FlushComplaints() {
    if (m_complaintsNotLogged > 0)
        DebugPrintf("editor host: %lld more complaints about the peer's lines not logged\n", m_complaintsNotLogged);
    m_complaintsNotLogged = 0;
    m_complaints = 0;
}

bool CRemoteEditorHost::WaitForPeer(int waitMs) {
    // The deadline is fixed once, so an Accept that returns early without a peer does not lengthen
    // the wait.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (!m_channel.HasPeer()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        m_channel.Accept(int(left.count()));
    }
    return m_channel.HasPeer();
}

bool CRemoteEditorHost::SendCall(long long number, const char* operation, const Args& args) {
    m_channel.Accept(0);
    if (!m_channel.HasPeer())
        return false;
    std::vector<std::string> fields = {"call", std::to_string(number), operation};
    fields.insert(fields.end(), args.begin(), args.end());
    return m_channel.SendLine(fields);
}

void CRemoteEditorHost::Send(const char* operation, const Args& args) {
    // Nobody waits for this number, so HandleLine drops a "ret" to it. Without a peer the call is
    // lost, not queued.
    SendCall(m_nextCall++, operation, args);
}

bool CRemoteEditorHost::Ask(const char* operation, const Args& args, Args* answer) {
    answer->clear();
    const long long number = m_nextCall++;
    if (!SendCall(number, operation, args))
        return false;
    m_waitingFor = number;
    m_answered = false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs());
    for (;;) {
        // Lines are handled before the peer and the clock are checked, so an answer received just
        // before a disconnect or the deadline still counts.
        HandleLines();
        if (m_answered || !m_channel.HasPeer())
            break;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        m_channel.Receive(int(left.count()));
    }
    m_waitingFor = 0;
    if (m_answered) {
        m_timeoutsInARow = 0;
        *answer = std::move(m_answer);
        m_answer.clear();
        return true;
    }
    // Only a peer that is still connected but silent counts as a time-out; a lost peer just makes
    // Ask fail.
    if (m_channel.HasPeer()) {
        DebugPrintf("editor host: no answer to '%s' within %d ms\n", operation, TimeoutMs());
        if (++m_timeoutsInARow >= kMaxTimeoutsInARow) {
            DebugPrintf("editor host: peer dropped after %d time-outs in a row\n", m_timeoutsInARow);
            m_channel.DropPeer();
            m_timeoutsInARow = 0;
        }
    }
    return false;
}

void CRemoteEditorHost::Poll() {
    if (!m_channel.IsListening())
        return;
    m_channel.Accept(0);
    if (m_channel.HasPeer())
        m_channel.Receive(0);
    HandleLines();
    DispatchPanelNotices();
    // The hook hears of a new peer before that peer's engine calls run; the second look below
    // catches a peer lost while they ran.
    NotePeer();
    RunEngineCalls();
    NotePeer();
}

void CRemoteEditorHost::NotePeer() {
    const bool now = m_channel.HasPeer();
    if (now == m_hadPeer)
        return;
    m_hadPeer = now;
    FlushComplaints();
    if (g_peerHook)
        g_peerHook(now);
}

void CRemoteEditorHost::DispatchPanelNotices() {
    // Taken first: a notice runs script functions, which may ask the host.
    std::deque<sEditorHostNotice> notices;
    notices.swap(m_notices);
    std::deque<sEditorHostNotice> kept;
    for (const sEditorHostNotice& n : notices)
        if (!DispatchPanelNotice(n.control, n.event, n.args) && !DispatchTrackItemNotice(n.control, n.event))
            kept.push_back(n);
    // Notices that arrived while the callbacks ran go behind the older kept ones, which preserves
    // the order of arrival. Past 256 the oldest are discarded.
    for (sEditorHostNotice& n : m_notices)
        kept.push_back(std::move(n));
    m_notices.swap(kept);
    while (m_notices.size() > 256)
        m_notices.pop_front();
}

void CRemoteEditorHost::RunEngineCalls() {
    // Taken first: a call may ask the host something, which reads lines again.
    std::deque<EngineCall> calls;
    calls.swap(m_engineCalls);
    for (const EngineCall& call : calls) {
        Args answer;
        std::string reason = "unknown operation";
        if (g_engineCalls && g_engineCalls(call.operation, call.args, &answer, &reason)) {
            std::vector<std::string> fields = {"ret", call.number};
            fields.insert(fields.end(), answer.begin(), answer.end());
            m_channel.SendLine(fields);
            continue;
        }
        // The reason may quote the peer ("no helper <name>"): escaped, one log line.
        if (MayComplain())
            DebugPrintf("editor host: engine call '%s' failed: %s\n", Shown(call.operation).c_str(),
                        LogText(reason, 256).c_str());
        m_channel.SendLine({"fail", call.number, reason});
    }
}

void CRemoteEditorHost::HandleLines() {
    std::vector<std::string> fields;
    std::string bad;
    bool malformed = false;
    while (m_channel.NextLine(&fields, &bad, &malformed)) {
        if (malformed) {
            if (MayComplain())
                DebugPrintf("editor host: malformed line dropped: '%s'\n", Shown(bad).c_str());
        } else {
            HandleLine(fields);
        }
    }
    // Checked here as well as in MayComplain, so the summary appears after the interval even when
    // no further complaint comes.
    if (m_complaintsNotLogged > 0 && SteadyMs() - m_complaintStartMs >= kComplaintIntervalMs)
        FlushComplaints();
    // DroppedLines() is a running total: with 7 now and 5 already seen, 2 are logged.
    if (m_channel.DroppedLines() != m_droppedSeen) {
        DebugPrintf("editor host: %zu overlong line(s) dropped (limit %zu bytes)\n",
                    m_channel.DroppedLines() - m_droppedSeen, editorhost::kMaxLineBytes);
        m_droppedSeen = m_channel.DroppedLines();
    }
}

void CRemoteEditorHost::HandleLine(const std::vector<std::string>& f) {
    const std::string& kind = f[0];
    long long number = 0;
    if (kind == "ret" && f.size() >= 2 && ParseNumber(f[1], &number)) {
        // Call 7 may time out and its answer arrive while call 8 waits; the number check keeps it
        // from being taken for call 8's. Call numbers start at 1, so the zero test stops a "ret 0"
        // from matching the idle state.
        if (number == m_waitingFor && m_waitingFor != 0 && !m_answered) {
            m_answer.assign(f.begin() + 2, f.end());
            m_answered = true;
        } else {
            DebugPrintfCh(DEBUG_CH_DETAIL, "editor host: answer %lld not awaited, dropped\n", number);
        }
        return;
    }
    if (kind == "flag" && (f.size() == 2 || f.size() == 3)) {
        const bool value = f.size() == 2 || f[2] != "0";
        // With a third field, the name is tried as a text first and as a flag only when SetText
        // refuses it. As a flag, "0" lowers it and other text raises it; a line with two fields
        // raises it.
        const bool known = f.size() == 3 && Requests().SetText(f[1], f[2]) ? true : Requests().SetFlag(f[1], value);
        if (!known && MayComplain())
            DebugPrintf("editor host: unknown flag '%s' dropped\n", Shown(f[1]).c_str());
        return;
    }
    if (kind == "record" && f.size() == 5) {
        long long slot = 0, index = 0;
        // The limits make both casts to int exact; the index may be -1, the slot may not.
        if (ParseNumber(f[1], &slot) && slot >= 0 && slot < EditorHostRequests::RECORDS && ParseNumber(f[4], &index) && index >= -1 && index <= 0x7fffffff &&
            Requests().SetRecord(int(slot), f[2], f[3], int(index)))
            return;
        if (MayComplain())
            DebugPrintf("editor host: bad record line dropped\n");
        return;
    }
    if (kind == "notify" && f.size() >= 3 && ParseNumber(f[1], &number) && number > 0) {
        // A full notice queue gives up its oldest entry, whereas a full engine queue below refuses
        // the new call and tells the peer so.
        if (m_notices.size() >= 256)
            m_notices.pop_front();
        m_notices.push_back({number, f[2], std::vector<std::string>(f.begin() + 3, f.end())});
        return;
    }
    if (kind == "engine" && f.size() >= 3 && ParseNumber(f[1], &number)) {
        // Run at the frame's poll, never inside a question the game waits on.
        if (m_engineCalls.size() >= 256) {
            if (MayComplain())
                DebugPrintf("editor host: engine call '%s' dropped, %zu waiting\n", Shown(f[2]).c_str(),
                            m_engineCalls.size());
            m_channel.SendLine({"fail", f[1], "busy"});
            return;
        }
        m_engineCalls.push_back({f[1], f[2], Args(f.begin() + 3, f.end())});
        return;
    }
    if (MayComplain())
        DebugPrintf("editor host: unknown line dropped: '%s'\n", Shown(kind).c_str());
}

bool StartRemoteEditorHost(bool toolMode) {
    if (g_remote)
        return true;
    const std::string name = EditorHostSocket.GetValue();
    if (!toolMode || name.empty())
        return false;
    const std::string path = editorhost::ResolveSocketPath(name);
    if (path.empty()) {
        DebugPrintf("editor host: no socket path for '%s' (XDG_RUNTIME_DIR unset or name too long)\n",
                    Shown(name).c_str());
        return false;
    }
    CRemoteEditorHost* host = new CRemoteEditorHost;
    if (!host->Open(path)) {
        delete host;
        return false;
    }
    // Installed before the wait, because a late peer is no error: Poll accepts it in a later
    // frame.
    g_remote = host;
    SetEditorHost(host);
    if (!host->WaitForPeer(host->TimeoutMs()))
        DebugPrintf("editor host: no peer yet; the editor runs without one until it connects\n");
    return true;
}

void PollRemoteEditorHost() {
    if (g_remote)
        g_remote->Poll();
}

void StopRemoteEditorHost() {
    if (!g_remote)
        return;
    // Cleared only if this host is still the installed one, and before the delete, so the global
    // does not keep pointing at a deleted object.
    if (GetEditorHost() == g_remote)
        SetEditorHost(nullptr);
    delete g_remote;
    g_remote = nullptr;
}

CRemoteEditorHost* GetRemoteEditorHost() {
    return g_remote;
}
