/*
 * Forks the test process, lets the child run the given function under a cap on its address space,
 * and carries the returned bytes back through a pipe. The parent reads until the pipe closes or
 * stays silent too long, kills a child that timed out, reaps it, and turns the exit status into
 * finished or a failure text. The child leaves with status 0 when all bytes are written, 3 when it
 * could not give up root and 4 when writing failed.
 */
#include "childrun.h"

#include <QFile>
#include <cerrno>
#include <csignal>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Bytes of address space the process maps now.
qint64 mappedBytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    // The first field of statm counts pages: 50000 pages of 4096 bytes make 204800000 bytes.
    return statm.readAll().split(' ').value(0).toLongLong() * ::sysconf(_SC_PAGESIZE);
}

bool becomeNobody() {
    const struct passwd* nobody = ::getpwnam("nobody");
    // Groups and group id go first, because after setuid() the process no longer has the right to
    // change them.
    return nobody && ::setgroups(0, nullptr) == 0 && ::setgid(nobody->pw_gid) == 0 &&
           ::setuid(nobody->pw_uid) == 0;
}

[[noreturn]] void child(int out, const std::function<QByteArray()>& work, const ChildLimits& limits) {
    const qint64 mapped = mappedBytes();
    if (mapped > 0) {
        const rlim_t cap = static_cast<rlim_t>(mapped + limits.extraAddressSpace);
        const struct rlimit limit { cap, cap };
        ::setrlimit(RLIMIT_AS, &limit);
    }
    if (limits.asNobody && ::geteuid() == 0 && !becomeNobody())
        ::_exit(3);
    const QByteArray result = work();
    // write() may take only part of the bytes, so the loop goes on from where it stopped.
    for (qsizetype done = 0; done < result.size();) {
        const ssize_t n = ::write(out, result.constData() + done, static_cast<size_t>(result.size() - done));
        if (n <= 0)
            ::_exit(4);
        done += n;
    }
    ::_exit(0); // no exit handlers of the test process in the child
}

} // namespace

bool canRunAsNobody() {
    return ::geteuid() == 0 && ::getpwnam("nobody") != nullptr;
}

ChildRun runInChild(const std::function<QByteArray()>& work, const ChildLimits& limits) {
    ChildRun run;
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) {
        run.failure = QStringLiteral("no pipe");
        return run;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeEnds[0]);
        child(pipeEnds[1], work, limits);
    }
    ::close(pipeEnds[1]);
    if (pid < 0) {
        ::close(pipeEnds[0]);
        run.failure = QStringLiteral("no child process");
        return run;
    }

    bool timedOut = false;
    char chunk[4096];
    for (;;) {
        struct pollfd ready {
            pipeEnds[0], POLLIN, 0
        };
        // The wait starts anew with each chunk, so waitMs bounds the silence between chunks and
        // not the whole run.
        const int polled = ::poll(&ready, 1, limits.waitMs);
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled <= 0) {
            timedOut = true;
            break;
        }
        const ssize_t n = ::read(pipeEnds[0], chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        run.output.append(chunk, n);
    }
    ::close(pipeEnds[0]);
    // Killed before waitpid(), which would otherwise wait for a child that may never end.
    if (timedOut)
        ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (timedOut)
        run.failure = QStringLiteral("did not return within %1 ms").arg(limits.waitMs);
    else if (WIFSIGNALED(status))
        run.failure = QStringLiteral("died of signal %1 (out of memory?)").arg(WTERMSIG(status));
    else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        run.failure = QStringLiteral("ended with status %1").arg(WEXITSTATUS(status));
    else
        run.finished = true;
    return run;
}
