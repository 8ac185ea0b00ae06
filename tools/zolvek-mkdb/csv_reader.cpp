/*
 * Splits CSV text into records of fields in one forward pass and stops at the first malformed
 * quoted field. parseCsv runs a Parser over the text, and the read methods share pos_ and line_,
 * so each has to stop exactly where the next one goes on. A failure travels back as false with
 * error_ set, and run then drops the records read so far. detectSeparator works apart from the
 * parser and serves a caller that has to choose the separator first.
 */
#include "csv_reader.h"

namespace {

constexpr QChar kQuote = u'"';

class Parser {
public:
    Parser(const QString& text, QChar separator, const QStringList& columns)
        : text_(text), separator_(separator), columns_(columns) {}

    CsvParse run() {
        CsvParse result;
        while (pos_ < text_.size()) {
            CsvRecord record;
            record.line = line_;
            if (!readRecord(record)) {
                result.error = error_;
                result.records.clear();
                return result;
            }
            // A line with nothing on it gives one unquoted empty field and is dropped, while a
            // line holding only "" or a lone separator is kept.
            const bool blank = record.fields.size() == 1 && !record.fields.front().quoted &&
                               record.fields.front().text.isEmpty();
            if (!blank) {
                // Without names given, the header's own name the fields in messages.
                if (result.records.isEmpty() && columns_.isEmpty())
                    for (const CsvField& field : record.fields)
                        columns_ << field.text.trimmed();
                result.records.append(std::move(record));
            }
        }
        return result;
    }

private:
    // A \r counts only as the first half of \r\n; alone it is ordinary text. pos_ must lie inside
    // the text.
    bool atLineEnd() const {
        return text_[pos_] == u'\n' ||
               (text_[pos_] == u'\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == u'\n');
    }

    void skipLineEnd() {
        pos_ += text_[pos_] == u'\r' ? 2 : 1;
        ++line_;
    }

    bool readRecord(CsvRecord& record) {
        column_ = 0;
        for (;;) {
            CsvField field;
            if (pos_ < text_.size() && text_[pos_] == kQuote) {
                if (!readQuoted(field))
                    return false;
            } else {
                readPlain(field);
            }
            record.fields.append(std::move(field));
            ++column_;
            // The end is tested only after a field has been added, so a text ending in "a;" gives
            // two fields, the second one empty.
            if (pos_ >= text_.size())
                return true;
            if (atLineEnd()) {
                skipLineEnd();
                return true;
            }
            ++pos_; // the separator
        }
    }

    void readPlain(CsvField& field) {
        const qsizetype start = pos_;
        while (pos_ < text_.size() && text_[pos_] != separator_ && !atLineEnd())
            ++pos_;
        field.text = text_.mid(start, pos_ - start);
    }

    bool readQuoted(CsvField& field) {
        const int startLine = line_;
        field.quoted = true;
        ++pos_;
        for (;;) {
            if (pos_ >= text_.size()) {
                // By now line_ stands at the end of the text, so the message names the line where
                // the quote was opened.
                error_ = QStringLiteral("%1. satır: %2: tırnakla açılan alan kapanmıyor")
                             .arg(startLine)
                             .arg(columnName());
                return false;
            }
            const QChar c = text_[pos_++];
            if (c == kQuote) {
                // In "5"" boru" the doubled quote adds one quote to the text and the field goes
                // on; a quote not followed by another closes it.
                if (pos_ < text_.size() && text_[pos_] == kQuote) {
                    field.text.append(kQuote);
                    ++pos_;
                    continue;
                }
                if (pos_ < text_.size() && text_[pos_] != separator_ && !atLineEnd()) {
                    error_ = QStringLiteral("%1. satır: %2: kapanan tırnaktan sonra metin var")
                                 .arg(line_)
                                 .arg(columnName());
                    return false;
                }
                return true;
            }
            if (c == u'\n')
                ++line_;
            field.text.append(c);
        }
    }

    QString columnName() const {
        return column_ < columns_.size() && !columns_[column_].isEmpty()
                   ? QStringLiteral("%1 sütunu").arg(columns_[column_])
                   : QStringLiteral("%1. sütun").arg(column_ + 1);
    }

    // Held by reference, so the text must outlive the Parser.
    const QString& text_;
    const QChar separator_;
    QStringList columns_;
    qsizetype column_ = 0;
    qsizetype pos_ = 0;
    int line_ = 1;
    QString error_;
};

} // namespace

CsvParse parseCsv(const QString& text, QChar separator, const QStringList& columns) {
    return Parser(text, separator, columns).run();
}

QChar detectSeparator(const QString& text) {
    // Without a line break indexOf gives -1, and left(-1) is the whole view, so a text of one line
    // works too.
    const QStringView header = QStringView(text).left(text.indexOf(u'\n'));
    if (!header.contains(u';') && header.contains(u','))
        return u',';
    return u';';
}
