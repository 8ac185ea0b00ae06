#include "boundedwork.h"
#include "gate.h"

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

QTEST_GUILESS_MAIN(BoundedWorkTest)
#include "tst_boundedwork.moc"
