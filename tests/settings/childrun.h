#pragma once

// Runs a piece of the code under test in a child process of the test, so that a call that never
// returns, or one that eats memory without end, fails the test instead of hanging it or taking
// the machine down.

#include <QByteArray>
#include <QString>
#include <functional>

struct ChildRun {
    bool finished = false; // the work returned and the child ended normally
    QByteArray output;     // what the work returned
    QString failure;       // why not, when not finished
};

struct ChildLimits {
    int waitMs = 30000;                         // generous: the work is expected back at once
    qint64 extraAddressSpace = qint64(1) << 30; // beyond what the test process already maps
    bool asNobody = false; // when the test runs as root, the child becomes the user nobody
};

ChildRun runInChild(const std::function<QByteArray()>& work, const ChildLimits& limits = {});

// Whether runInChild can give up root for the user nobody here (false when not root, too).
bool canRunAsNobody();
