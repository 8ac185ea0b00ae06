/*
 * Waits bounded by a deadline: one on a socket with poll(), one on the system's resolver. The
 * first runs on the caller's thread; the second hands its blocking calls to runBefore, whose
 * worker may outlive the call.
 */
#include "serverwait.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>

namespace platform {

SocketWait waitForSocket(int fd, short events, Deadline deadline) {
    if (fd < 0)
        return SocketWait::Failed;
    for (;;) {
        // Rounded up, so 0.3 ms left polls for 1 ms instead of counting as timed out.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return SocketWait::TimedOut;
        pollfd entry{fd, events, 0};
        // The cap keeps the cast to int in range; a slice that ends early returns 0 and the loop
        // works out the time left again, as it does after EINTR.
        const int ready = ::poll(&entry, 1, int(std::min<long long>(left.count(), 60000)));
        if (ready > 0)
            return SocketWait::Ready;
        if (ready < 0 && errno != EINTR)
            return SocketWait::Failed;
    }
}

std::optional<QStringList> resolveHost(const QString& host, Deadline deadline) {
    const QByteArray text = host.toLatin1();
    in_addr v4{};
    in6_addr v6{};
    if (::inet_pton(AF_INET, text.constData(), &v4) == 1 || ::inet_pton(AF_INET6, text.constData(), &v6) == 1)
        return QStringList{host};
    // The outer optional is runBefore's (late or not started), the inner one the resolver's; the
    // lambda owns its copy of the name because it may run on after this returns.
    std::optional<std::optional<QStringList>> resolved =
        runBefore<std::optional<QStringList>>(deadline, [name = host.toStdString()]() -> std::optional<QStringList> {
            addrinfo hints{};
            hints.ai_family = AF_UNSPEC;
            hints.ai_socktype = SOCK_STREAM;
            addrinfo* list = nullptr;
            if (::getaddrinfo(name.c_str(), nullptr, &hints, &list) != 0)
                return std::nullopt;
            QStringList addresses;
            for (addrinfo* a = list; a && addresses.size() < 4; a = a->ai_next) {
                char numeric[NI_MAXHOST];
                // A repeated address is skipped and does not use up one of the four places.
                if (::getnameinfo(a->ai_addr, a->ai_addrlen, numeric, sizeof numeric, nullptr, 0, NI_NUMERICHOST) == 0 &&
                    !addresses.contains(QString::fromLatin1(numeric)))
                    addresses << QString::fromLatin1(numeric);
            }
            ::freeaddrinfo(list);
            if (addresses.isEmpty())
                return std::nullopt;
            return addresses;
        });
    if (!resolved)
        return std::nullopt;
    return *resolved;
}

} // namespace platform
