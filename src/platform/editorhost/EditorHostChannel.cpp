// The editor host's line channel over POSIX local sockets.
#include "platform/editorhost/EditorHostChannel.h"

#include "Main/Debug/DebugOutput.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace editorhost {

// Works byte by byte, so UTF-8 text passes through unchanged. A field holding a, tab, b (3 bytes)
// becomes the 4 bytes a, \, t, b, and no raw tab or newline is left that could be taken for a
// separator.
std::string EscapeField(const std::string& field) {
    std::string out;
    out.reserve(field.size());
    for (char c : field) {
        if (c == '\t')
            out += "\\t";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\\')
            out += "\\\\";
        else
            out += c;
    }
    return out;
}

// An empty list and a list of one empty field both give an empty line, which SplitFields reads
// back as one empty field.
std::string JoinFields(const std::vector<std::string>& fields) {
    std::string line;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i)
            line += '\t';
        line += EscapeField(fields[i]);
    }
    return line;
}

// On success there is at least one field: "a", tab, "b" gives two, and a trailing tab adds an
// empty last one. On false, *fields may hold the fields parsed before the fault.
bool SplitFields(const std::string& line, std::vector<std::string>* fields) {
    fields->clear();
    std::string field;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '\t') {
            fields->push_back(field);
            field.clear();
        } else if (c == '\\') {
            if (++i >= line.size())
                return false;
            const char e = line[i];
            if (e == 't')
                field += '\t';
            else if (e == 'n')
                field += '\n';
            else if (e == '\\')
                field += '\\';
            else
                return false;
        } else if (c == '\n' || c == '\0') {
            return false;
        } else {
            field += c;
        }
    }
    fields->push_back(field);
    return true;
}

// A line may arrive over several calls: m_buffer and m_skipping carry its state from one call to
// the next.
void LineReader::Feed(const char* data, size_t size) {
    for (size_t i = 0; i < size; ++i) {
        const char c = data[i];
        if (c == '\n') {
            if (m_skipping)
                m_skipping = false;
            else
                m_lines.push_back(m_buffer);
            m_buffer.clear();
            continue;
        }
        if (m_skipping)
            continue;
        // Reached only by a byte that is not a newline, so a line of exactly 65536 bytes still
        // passes and the 65537th byte drops it.
        if (m_buffer.size() >= kMaxLineBytes) {
            // Too long: the rest of this line goes unread.
            m_buffer.clear();
            m_skipping = true;
            ++m_dropped;
            continue;
        }
        m_buffer += c;
    }
}

// Lines are handed out by index and moved from; the vector is emptied only once all are taken.
// Callers should therefore read until false, or the used entries pile up.
bool LineReader::Next(std::string* line) {
    if (m_lineStart >= m_lines.size()) {
        m_lines.clear();
        m_lineStart = 0;
        return false;
    }
    *line = std::move(m_lines[m_lineStart++]);
    return true;
}

// m_dropped is kept, so the count runs on across peers.
void LineReader::Clear() {
    m_buffer.clear();
    m_lines.clear();
    m_lineStart = 0;
    m_skipping = false;
}

std::string ResolveSocketPath(const std::string& name) {
    if (name.empty())
        return "";
    std::string path = name;
    if (name.find('/') == std::string::npos) {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        if (!runtime || !*runtime || runtime[0] != '/')
            return "";
        path = std::string(runtime) + "/" + name;
    }
    sockaddr_un addr;
    // The >= leaves room for the terminating zero in sun_path.
    if (path.size() >= sizeof(addr.sun_path))
        return "";
    return path;
}

HostChannel::~HostChannel() {
    Close();
}

bool HostChannel::Listen(const std::string& path, std::string* error) {
    Close();
    sockaddr_un addr;
    std::memset(&addr, 0, sizeof(addr));
    addr.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof(addr.sun_path)) {
        *error = "socket path empty or too long";
        return false;
    }
    std::memcpy(addr.sun_path, path.c_str(), path.size());
    // Only a socket left by an earlier run is replaced, never another file.
    struct stat st;
    // lstat looks at a symbolic link itself, not its target, so a link in the way is refused too.
    if (::lstat(path.c_str(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode) || st.st_uid != ::getuid()) {
            *error = "a file that is not our socket is in the way";
            return false;
        }
        ::unlink(path.c_str());
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        *error = std::strerror(errno);
        return false;
    }
    // The socket is made with no permissions for others from the start.
    const mode_t old = ::umask(0177);
    const int bound = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
    ::umask(old);
    // The path is removed on failure only if bind succeeded, since only then did this call create
    // it. The error text is taken before close, which may change errno.
    if (bound != 0 || ::chmod(path.c_str(), 0600) != 0 || ::listen(fd, 4) != 0) {
        *error = std::strerror(errno);
        ::close(fd);
        if (bound == 0)
            ::unlink(path.c_str());
        return false;
    }
    // Set only on full success, so Close never unlinks a path this channel did not bind.
    m_listen = fd;
    m_path = path;
    return true;
}

bool HostChannel::Accept(int waitMs) {
    if (m_listen < 0)
        return false;
    pollfd p = {m_listen, POLLIN, 0};
    int wait = waitMs;
    while (::poll(&p, 1, wait) > 0 && (p.revents & POLLIN)) {
        // Only the first poll waits; later rounds just empty the queue of pending connections, so
        // extra peers are turned away at once.
        wait = 0;
        const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0)
            break;
        ucred cred;
        socklen_t len = sizeof(cred);
        // The kernel records these credentials when the peer connects, so the peer does not supply
        // them itself.
        const bool sameUser =
            ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && len == sizeof(cred) && cred.uid == ::getuid();
        if (!sameUser) {
            DebugPrintf("editor host: a peer of another user refused\n");
            ::close(fd);
            ++m_refused;
            continue;
        }
        if (m_peer >= 0) {
            DebugPrintf("editor host: a second peer refused\n");
            ::close(fd);
            ++m_refused;
            continue;
        }
        m_peer = fd;
        m_reader.Clear();
        DebugPrintf("editor host: peer connected (pid %d)\n", int(cred.pid));
    }
    return m_peer >= 0;
}

void HostChannel::DropPeer() {
    if (m_peer >= 0) {
        ::close(m_peer);
        m_peer = -1;
        m_reader.Clear();
    }
}

bool HostChannel::SendLine(const std::vector<std::string>& fields) {
    if (m_peer < 0)
        return false;
    std::string line = JoinFields(fields);
    // The limit counts escapes but not the newline, as LineReader does: a field of 40000 tabs
    // grows to 80000 bytes and is refused. The peer stays connected.
    if (line.size() > kMaxLineBytes) {
        DebugPrintf("editor host: a line of %zu bytes not sent (limit %zu)\n", line.size(), kMaxLineBytes);
        return false;
    }
    line += '\n';
    size_t sent = 0;
    while (sent < line.size()) {
        // MSG_NOSIGNAL makes a closed peer an error return; otherwise SIGPIPE would by default end
        // the program.
        const ssize_t n = ::send(m_peer, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The socket is non-blocking, so a full send buffer is waited out here, up to one
            // second each time it fills.
            pollfd p = {m_peer, POLLOUT, 0};
            if (::poll(&p, 1, 1000) > 0)
                continue;
        }
        DebugPrintf("editor host: the peer stopped reading; dropped\n");
        // Part of the line may already be sent, and a later line would be joined to that fragment,
        // so the connection cannot go on.
        DropPeer();
        return false;
    }
    return true;
}

bool HostChannel::Receive(int waitMs) {
    if (m_peer < 0)
        return false;
    pollfd p = {m_peer, POLLIN, 0};
    int wait = waitMs;
    // A flooding peer cannot hold the frame: at most 1 MiB per call.
    for (size_t taken = 0; taken < 1024 * 1024;) {
        const int ready = ::poll(&p, 1, wait);
        // A timeout returns true: no data is not a lost peer. Hang-ups and errors go on to recv,
        // which tells them apart from remaining data.
        if (ready <= 0 || !(p.revents & (POLLIN | POLLHUP | POLLERR)))
            return true;
        char buffer[4096];
        const ssize_t n = ::recv(m_peer, buffer, sizeof(buffer), 0);
        if (n > 0) {
            m_reader.Feed(buffer, size_t(n));
            taken += size_t(n);
            wait = 0;
            continue;
        }
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
            return true;
        DebugPrintf("editor host: peer disconnected\n");
        DropPeer();
        return false;
    }
    return true;
}

// Takes only lines that Receive has already stored and never touches the socket. A malformed line
// still returns true but with no fields, which a well-formed line never has, so callers can test
// for that even without the malformed flag.
bool HostChannel::NextLine(std::vector<std::string>* fields, std::string* bad, bool* malformed) {
    std::string line;
    if (malformed)
        *malformed = false;
    if (!m_reader.Next(&line))
        return false;
    if (!SplitFields(line, fields)) {
        fields->clear();
        if (malformed)
            *malformed = true;
        if (bad)
            *bad = line;
    }
    return true;
}

// Can be called repeatedly; Listen and the destructor both rely on that.
void HostChannel::Close() {
    DropPeer();
    if (m_listen >= 0) {
        ::close(m_listen);
        m_listen = -1;
        ::unlink(m_path.c_str());
        m_path.clear();
    }
}

} // namespace editorhost
