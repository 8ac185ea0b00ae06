#pragma once

// A server whose client library blocks (MariaDB Connector/C, Firebird's libfbclient): each call
// runs on a bounded worker (boundedwork.h) and the caller waits no longer than its deadline. The
// connection lives in a Link shared with the worker that uses it, so that a worker that overran
// still owns what it touches; a link whose call overran is dropped, not used again, and the
// next call connects afresh.
//
// Link provides:
//   LinkOutcome connect(const ServerUrl&, const QByteArray& password);
//   ServerAnswer find(const EqualsQuery&, QString& message);

#include "serversource.h"
#include "serverurl.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

namespace platform {

struct LinkOutcome {
    DbError error = DbError::None;
    QString message;
};

template <typename Link> class BlockingSource : public ServerSource {
public:
    DbError connect(Deadline deadline) override {
        if (link_ && stillThere(*link_))
            return DbError::None;
        letGo();
        auto link = std::make_shared<Link>();
        std::optional<LinkOutcome> outcome = runBefore<LinkOutcome>(
            deadline, [link, url = url_, password = password_] { return link->connect(url, password); });
        if (!outcome)
            return timedOut();
        message_ = outcome->message;
        if (outcome->error == DbError::None)
            link_ = std::move(link);
        return outcome->error;
    }

    ServerAnswer findFirst(const EqualsQuery& query, Deadline deadline) override {
        const bool kept = link_ != nullptr;
        if (const DbError error = connect(deadline); error != DbError::None)
            return {error, std::nullopt};
        ServerAnswer answer = runFind(query, deadline);
        if (kept && answer.error == DbError::ServerUnreachable) {
            // The server closed the kept connection since its last use (a restart): once more,
            // on a new connection, within the same deadline.
            if (const DbError error = connect(deadline); error != DbError::None)
                return {error, std::nullopt};
            answer = runFind(query, deadline);
        }
        return answer;
    }

    void disconnect() override { letGo(); }
    bool connected() const override { return link_ != nullptr; }
    QString lastMessage() const override { return message_; }

protected:
    BlockingSource(ServerUrl url, QByteArray password)
        : url_(std::move(url)), password_(std::move(password)) {}
    // At the end (the program's too) no worker is started: one that outlived the program's own
    // ending would run into the client library's.
    ~BlockingSource() override = default;

    // Drops the kept link. Closing it may wait for the server (Firebird's detach does), so the
    // last reference goes on a worker, never on the caller's thread; only when no worker can
    // start is it dropped here.
    void letGo() {
        if (!link_)
            return;
        std::shared_ptr<Link> link = std::move(link_);
        auto owner = std::make_shared<std::shared_ptr<Link>>(std::move(link));
        if (!detail::startWorker([owner] { owner->reset(); }, [] {}))
            owner->reset();
    }

    // Whether the kept link may be used without a round trip; false makes a new one.
    virtual bool stillThere(const Link&) const { return true; }
    // The link is given up on while its worker still runs a call on it.
    virtual void abandon(const std::shared_ptr<Link>&) {}

    // work(link, message) on the kept link, connected first, by the deadline. nullopt: no
    // connection, or the work overran and the link is gone.
    template <typename Result, typename Work> std::optional<Result> onLink(Deadline deadline, Work work) {
        if (connect(deadline) != DbError::None)
            return std::nullopt;
        return onKeptLink<Result>(deadline, std::move(work));
    }

    std::shared_ptr<Link> link_;
    ServerUrl url_;
    QByteArray password_;
    QString message_;

private:
    // work on the link kept now, which is there.
    template <typename Result, typename Work> std::optional<Result> onKeptLink(Deadline deadline, Work work) {
        struct Done {
            Result result;
            QString message;
        };
        std::optional<Done> done = runBefore<Done>(deadline, [link = link_, work] {
            Done d;
            d.result = work(*link, d.message);
            return d;
        });
        if (!done) {
            timedOut();
            return std::nullopt;
        }
        message_ = done->message;
        return std::move(done->result);
    }

    DbError timedOut() {
        if (link_)
            abandon(link_);
        letGo(); // its worker still holds it and lets it go when done
        message_ = QStringLiteral("sunucu zamanında yanıt vermedi");
        return DbError::TimedOut;
    }

    ServerAnswer runFind(const EqualsQuery& query, Deadline deadline) {
        std::optional<ServerAnswer> answer = onKeptLink<ServerAnswer>(
            deadline, [query](Link& link, QString& message) { return link.find(query, message); });
        if (!answer)
            return {DbError::TimedOut, std::nullopt};
        if (answer->error == DbError::ServerUnreachable || answer->error == DbError::TimedOut)
            letGo();
        return *answer;
    }
};

} // namespace platform
