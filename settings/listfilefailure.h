#pragma once

// How a failed list-file write is told to the user: the number and description of the file
// error that the list files' home platform would report for it.

#include <QString>

namespace ayarlarkayit {

struct ListFileFailure {
    int number = 0;
    QString description;
};

// The failure for an error number (errno) of this system.
ListFileFailure listFileFailure(int systemError);

// "Error In WriteList", two CRs, the number, " - ", the description.
QString writeListMessage(const ListFileFailure& failure);

// The modal stop box with title "Error" and an OK button; returns when the user closes it.
void showWriteListFailure(const ListFileFailure& failure);

} // namespace ayarlarkayit
