// Bounded work: a result in time or none, on a worker thread that lives across calls.

#include "boundedwork.h"
#include "gate.h"

#include <QDir>
#include <QTest>
#include <atomic>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using platform::runBefore;
using platform::unfinishedWorkers;

namespace {

platform::Deadline in(std::chrono::milliseconds budget) {
    return std::chrono::steady_clock::now() + budget;
}

// A result that tells when it is destroyed: an overrun result must be dropped, not leaked.
struct Probe {
    explicit Probe(std::shared_ptr<std::atomic<int>> counter) : destroyed(std::move(counter)) {}
    ~Probe() { ++*destroyed; }
    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;
    std::shared_ptr<std::atomic<int>> destroyed;
    std::vector<int> payload = std::vector<int>(1000, 7);
};

// How many works the thread that runs this one has run, this one included.
int worksOnThisThread() {
    thread_local int works = 0;
    return ++works;
}

qsizetype threadsOfThisProcess() {
    return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
}

} // namespace

class BoundedWorkTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void returnsWhatFinishesInTime();
    void runsOnAnotherThread();
    void overrunIsAbandonedAndDiscardedLater();
    void throwingWorkGivesNoResult();
    void passedDeadlineStartsNothing();
    void refusesMoreWhileTooManyHang();
    // A scan's open and query, and scan after scan, go to the worker that waits; a worker whose
    // work hangs is replaced without the number of threads growing.
    void laterWorkRunsOnTheWaitingWorker();
    void hungWorkerIsReplacedAndThreadsStayFew();
    void workerStuckReleasingIsNotHandedMore();
};

// Every case leaves no worker behind, so the next one starts from a clean count.
void BoundedWorkTest::cleanup() {
    QTRY_COMPARE(unfinishedWorkers(), std::size_t{0});
}

void BoundedWorkTest::returnsWhatFinishesInTime() {
    const std::optional<int> result = runBefore<int>(in(1min), [] { return 42; });
    QCOMPARE(result, std::optional<int>(42));
}

void BoundedWorkTest::runsOnAnotherThread() {
    const std::optional<std::thread::id> worker =
        runBefore<std::thread::id>(in(1min), [] { return std::this_thread::get_id(); });
    QVERIFY(worker);
    QVERIFY(*worker != std::this_thread::get_id());
}

void BoundedWorkTest::overrunIsAbandonedAndDiscardedLater() {
    auto gate = std::make_shared<Gate>();
    auto destroyed = std::make_shared<std::atomic<int>>(0);
    using Result = std::unique_ptr<Probe>;
    const std::optional<Result> result = runBefore<Result>(in(20ms), [gate, destroyed] {
        gate->wait();
        return std::make_unique<Probe>(destroyed);
    });
    QVERIFY(!result);
    QCOMPARE(unfinishedWorkers(), std::size_t{1});
    QCOMPARE(destroyed->load(), 0);

    gate->open();
    QTRY_COMPARE(unfinishedWorkers(), std::size_t{0});
    QCOMPARE(destroyed->load(), 1);
}

void BoundedWorkTest::throwingWorkGivesNoResult() {
    const std::optional<int> result =
        runBefore<int>(in(1min), []() -> int { throw std::runtime_error("io"); });
    QVERIFY(!result);
}

void BoundedWorkTest::passedDeadlineStartsNothing() {
    std::atomic<bool> ran{false};
    const std::optional<int> result = runBefore<int>(in(-1ms), [&ran] {
        ran = true;
        return 1;
    });
    QVERIFY(!result);
    QCOMPARE(unfinishedWorkers(), std::size_t{0});
    QVERIFY(!ran);
}

void BoundedWorkTest::refusesMoreWhileTooManyHang() {
    auto gate = std::make_shared<Gate>();
    for (std::size_t i = 0; i < platform::kMaxUnfinishedWorkers; ++i)
        QVERIFY(!runBefore<int>(in(1ms), [gate] {
            gate->wait();
            return 0;
        }));
    QCOMPARE(unfinishedWorkers(), platform::kMaxUnfinishedWorkers);

    // Refused at once, not after the minute.
    std::atomic<bool> ran{false};
    QVERIFY(!runBefore<int>(in(1min), [&ran] {
        ran = true;
        return 1;
    }));
    QVERIFY(!ran);

    gate->open();
    QTRY_COMPARE(unfinishedWorkers(), std::size_t{0});
    QCOMPARE(runBefore<int>(in(1min), [] { return 5; }), std::optional<int>(5));
}

void BoundedWorkTest::laterWorkRunsOnTheWaitingWorker() {
    const std::optional<int> first = runBefore<int>(in(1min), worksOnThisThread);
    QVERIFY(first);
    // Right after (the open, then the query) and after a pause (the next scan): the same thread.
    const std::optional<int> second = runBefore<int>(in(1min), worksOnThisThread);
    std::this_thread::sleep_for(50ms);
    const std::optional<int> third = runBefore<int>(in(1min), worksOnThisThread);
    QCOMPARE(second, std::optional<int>(*first + 1));
    QCOMPARE(third, std::optional<int>(*first + 2));
}

void BoundedWorkTest::hungWorkerIsReplacedAndThreadsStayFew() {
    QVERIFY(runBefore<int>(in(1min), worksOnThisThread)); // a worker is waiting now
    const qsizetype before = threadsOfThisProcess();
    for (int round = 0; round < 3; ++round) {
        auto storage = std::make_shared<Gate>();
        QVERIFY(!runBefore<int>(in(20ms), [storage] {
            storage->wait();
            return 0;
        }));
        QCOMPARE(unfinishedWorkers(), std::size_t{1});
        // The next scans do not wait for the hung one, and share one new worker.
        const std::optional<int> next = runBefore<int>(in(1min), worksOnThisThread);
        const std::optional<int> after = runBefore<int>(in(1min), worksOnThisThread);
        QVERIFY(next && after);
        QCOMPARE(*after, *next + 1);
        storage->open();
        QTRY_COMPARE(unfinishedWorkers(), std::size_t{0});
        // The worker that hung ends once it returns, as one is waiting already.
        QTRY_COMPARE(threadsOfThisProcess(), before);
    }
    for (int i = 0; i < 200; ++i)
        QVERIFY(runBefore<int>(in(1min), [] { return 1; }));
    // A worker held up between its answer and waiting for more (a busy machine) is replaced by a
    // new one and ends on its own a moment later: the count comes back, it does not grow.
    QTRY_COMPARE(threadsOfThisProcess(), before);
}

void BoundedWorkTest::workerStuckReleasingIsNotHandedMore() {
    // The answer comes in time, but what the work held does not let go (a file on a share that
    // stops answering while it is closed).
    auto storage = std::make_shared<Gate>();
    auto file = std::shared_ptr<int>(new int(0), [storage](const int* p) {
        storage->wait();
        delete p;
    });
    QCOMPARE(runBefore<int>(in(1min), [file = std::move(file)] { return *file + 1; }), std::optional<int>(1));
    // The next work goes to another worker, not to the one still releasing.
    QCOMPARE(runBefore<int>(in(10s), [] { return 2; }), std::optional<int>(2));
    storage->open();
}

QTEST_GUILESS_MAIN(BoundedWorkTest)
#include "tst_boundedwork.moc"
