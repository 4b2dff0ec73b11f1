#include "EndOnSignals.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <iterator>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// A signal handler gets no context, so the write end of the pipe into the
// message loop has to be reachable without one. Only the handler reads it.
volatile sig_atomic_t writeFd = -1;

void onSignal(int number)
{
    const char byte = static_cast<char>(number);
    const int fd = writeFd;
    if (fd >= 0) [[maybe_unused]]
        const ssize_t n = ::write(fd, &byte, 1);
}

} // namespace

EndOnSignals::EndOnSignals(QObject *parent) : QObject(parent)
{
    if (writeFd >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, m_fds) != 0)
        return;
    writeFd = m_fds[0];
    m_notifier = new QSocketNotifier(m_fds[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &EndOnSignals::readPending);

    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
        ::sigaction(kSignals[i], nullptr, &m_previous[i]);
        // Started to outlive its terminal (nohup) or as a background job:
        // what the starter chose to ignore stays ignored.
        if (m_previous[i].sa_handler != SIG_IGN)
            ::sigaction(kSignals[i], &action, nullptr);
    }
}

EndOnSignals::~EndOnSignals()
{
    if (!m_notifier)
        return;
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        ::sigaction(kSignals[i], &m_previous[i], nullptr);
    writeFd = -1;
    ::close(m_fds[0]);
    ::close(m_fds[1]);
}

void EndOnSignals::readPending()
{
    char byte = 0;
    int last = 0;
    while (::read(m_fds[1], &byte, 1) == 1)
        last = static_cast<unsigned char>(byte);
    if (last != 0)
        Q_EMIT endRequested(last);
}
