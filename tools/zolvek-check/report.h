#pragma once

// What the check found, printed as it goes: one line per finding, failures and warnings with
// the fix. The first failure, in the order the look-up meets them, gives the exit status.

#include <QString>
#include <QTextStream>

namespace zolvek::check {

// The exit statuses: the look-up's stages in its order, then a wrong command line.
enum class Stage {
    None = 0,
    SettingsFile = 1,
    Database = 2,
    Password = 3,
    TableOrColumn = 4,
};
inline constexpr int usageStatus = 64;

class Report {
public:
    explicit Report(QTextStream& out, bool verbose = false);

    void heading(const QString& text);
    void ok(const QString& text);
    void warning(const QString& text, const QString& fix = {});
    void failure(Stage stage, const QString& text, const QString& fix);
    // Worth knowing, nothing to fix.
    void note(const QString& text);
    // Technical detail that no one in the shop acts on: printed with --verbose only.
    void detail(const QString& text);
    bool verbose() const { return verbose_; }

    bool failed() const { return first_ != Stage::None; }
    Stage firstFailure() const { return first_; }
    int exitStatus() const { return static_cast<int>(first_); }
    int warnings() const { return warnings_; }

private:
    void line(const QString& mark, const QString& text, const QString& fix);

    QTextStream& out_;
    bool verbose_ = false;
    Stage first_ = Stage::None;
    int warnings_ = 0;
};

} // namespace zolvek::check
