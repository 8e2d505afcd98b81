#include "tests/support/FakeSpeechDispatcher.h"

#include "tests/support/TempHome.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace dotwren::test {

namespace {

std::string upper(std::string text)
{
    // The lambda takes unsigned char so that bytes above 127 never reach toupper as negative
    // values, which would be undefined.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

// rfind starting at position 0 can only match at the very start, so "SPEAKX" starts with "SPEAK"
// but "X SPEAK" does not.
bool startsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// Errors and short writes are ignored; the (void)! only silences the unused-result warning.
void reply(int client, const std::string& text) { (void)!::write(client, text.data(), text.size()); }

// Waits for the socket or the stop pipe; true when the socket is readable.
bool readable(int fd, int stop)
{
    pollfd fds[2] = { { fd, POLLIN, 0 }, { stop, POLLIN, 0 } };
    // With a timeout of -1 this waits with no limit. A readable stop pipe makes it return false
    // even when the socket is readable too, so shutdown wins. POLLHUP counts as readable, so a
    // client that hung up reaches read, gets 0 and ends serveClient.
    return poll(fds, 2, -1) > 0 && !(fds[1].revents & POLLIN) && (fds[0].revents & (POLLIN | POLLHUP));
}

} // namespace

FakeSpeechDispatcher::FakeSpeechDispatcher()
{
    m_path = makeTempDir("speech") + "/speechd.sock";
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // The check leaves room for the terminating null that strcpy writes: a 108-byte sun_path takes
    // at most 107 characters.
    if (m_path.size() >= sizeof address.sun_path)
        throw std::runtime_error("speech socket path too long");
    std::strcpy(address.sun_path, m_path.c_str());
    m_listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The pipe must exist before the thread starts, since serve polls m_stop[0] from its first
    // iteration.
    if (m_listener < 0 || bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || listen(m_listener, 4) != 0 || pipe(m_stop) != 0)
        throw std::runtime_error("cannot listen for speech clients");
    setenv("SPEECHD_ADDRESS", ("unix_socket:" + m_path).c_str(), 1);
    // Started last, so the thread sees the listener, pipe and path already set.
    m_thread = std::thread([this] { serve(); });
}

FakeSpeechDispatcher::~FakeSpeechDispatcher()
{
    (void)!::write(m_stop[1], "x", 1);
    m_thread.join();
    // Closed only after join, so the thread never polls a closed descriptor.
    for (int fd : { m_listener, m_stop[0], m_stop[1] })
        close(fd);
    unlink(m_path.c_str());
}

void FakeSpeechDispatcher::setHangingUp(bool hangUp)
{
    std::lock_guard guard(m_lock);
    m_hangingUp = hangUp;
}

std::vector<FakeSpeechDispatcher::Speech> FakeSpeechDispatcher::spoken() const
{
    std::lock_guard guard(m_lock);
    return m_spoken;
}

int FakeSpeechDispatcher::connections() const
{
    std::lock_guard guard(m_lock);
    return m_connections;
}

bool FakeSpeechDispatcher::waitForSpeech(size_t count) const
{
    std::unique_lock guard(m_lock);
    return m_changed.wait_for(guard, std::chrono::seconds(10), [&] { return m_spoken.size() >= count; });
}

void FakeSpeechDispatcher::serve()
{
    // Clients are served one at a time; a second connection waits in the listen backlog of 4 until
    // the current one ends.
    while (readable(m_listener, m_stop[0])) {
        // A failed accept is skipped, and the loop goes back to polling.
        const int client = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        bool hangUp;
        {
            std::lock_guard guard(m_lock);
            ++m_connections;
            // The flag is copied under the lock, so serveClient runs without holding m_lock.
            hangUp = m_hangingUp;
        }
        if (!hangUp)
            serveClient(client);
        // Closed here whether the client was served or hung up on.
        close(client);
    }
}

// Answers the SSIP commands a client library sends: settings, SPEAK with its text up to a lone ".",
// and QUIT.
void FakeSpeechDispatcher::serveClient(int client)
{
    std::string buffer;
    Speech current;
    bool receiving = false;
    std::vector<std::string> lines;
    while (readable(client, m_stop[0])) {
        char chunk[1024];
        const ssize_t n = read(client, chunk, sizeof chunk);
        if (n <= 0)
            return;
        buffer.append(chunk, static_cast<size_t>(n));
        // Each pass removes the handled line with its CRLF; a partial line stays in buffer until
        // the next read completes it.
        for (size_t end; (end = buffer.find("\r\n")) != std::string::npos; buffer.erase(0, end + 2)) {
            const std::string line = buffer.substr(0, end);
            if (receiving) {
                if (line != ".") {
                    // Dot-stuffing is undone here: "..x" becomes ".x", and only a lone "." ends
                    // the message.
                    lines.push_back(startsWith(line, "..") ? line.substr(1) : line);
                    continue;
                }
                receiving = false;
                // Only the text is reset, so the client name and priority set earlier on this
                // connection carry over to every later message.
                current.text.clear();
                for (size_t i = 0; i < lines.size(); ++i)
                    current.text += (i ? "\n" : "") + lines[i];
                lines.clear();
                record(current);
                reply(client, "225-1\r\n225 OK MESSAGE QUEUED\r\n");
                continue;
            }
            // Commands are matched without regard to case, but arguments are cut from the original
            // line, so the client name keeps its case while the priority is uppercased.
            const std::string command = upper(line);
            if (startsWith(command, "SET SELF CLIENT_NAME ")) {
                current.clientName = line.substr(std::strlen("SET SELF CLIENT_NAME "));
                reply(client, "208 OK CLIENT NAME SET\r\n");
            } else if (startsWith(command, "SET SELF PRIORITY ")) {
                current.priority = upper(line.substr(std::strlen("SET SELF PRIORITY ")));
                reply(client, "202 OK PRIORITY SET\r\n");
            } else if (command == "SPEAK") {
                receiving = true;
                reply(client, "230 OK RECEIVING DATA\r\n");
            } else if (command == "QUIT") {
                reply(client, "231 HAPPY HACKING\r\n");
                // Returning ends this client; serve closes the descriptor.
                return;
            } else {
                // Any other command, settings included, gets a generic 200 reply and is not
                // recorded.
                reply(client, "200 OK\r\n");
            }
        }
    }
}

void FakeSpeechDispatcher::record(Speech speech)
{
    std::lock_guard guard(m_lock);
    m_spoken.push_back(std::move(speech));
    m_changed.notify_all();
}

} // namespace dotwren::test
