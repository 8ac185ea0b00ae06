/*
 * Prints each finding at once and keeps what outlasts the text: the first failure's stage and the
 * count of warnings. Marked findings go through line(), which escapes both text and fix, so
 * control characters in a server's message do not reach the terminal.
 */
#include "report.h"

#include "printable.h"

namespace zolvek::check {

Report::Report(QTextStream& out, bool verbose) : out_(out), verbose_(verbose) {}

void Report::heading(const QString& text) {
    out_ << '\n' << printable(text) << '\n';
    out_.flush();
}

void Report::ok(const QString& text) {
    line(QStringLiteral("  TAMAM "), text, {});
}

void Report::warning(const QString& text, const QString& fix) {
    ++warnings_;
    line(QStringLiteral("  UYARI "), text, fix);
}

void Report::failure(Stage stage, const QString& text, const QString& fix) {
    // Later failures are printed but leave the exit status as it is.
    if (first_ == Stage::None)
        first_ = stage;
    line(QStringLiteral("  HATA  "), text, fix);
}

void Report::note(const QString& text) {
    line(QStringLiteral("  BİLGİ "), text, {});
}

void Report::detail(const QString& text) {
    if (verbose_)
        line(QStringLiteral("  bilgi "), text, {});
}

void Report::line(const QString& mark, const QString& text, const QString& fix) {
    out_ << mark << printable(text) << '\n';
    if (!fix.isEmpty())
        out_ << QStringLiteral("        Çözüm: ") << printable(fix) << '\n';
    // Flushed after each finding, so it shows before a slow next step.
    out_.flush();
}

} // namespace zolvek::check
