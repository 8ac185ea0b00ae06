#include "csv_reader.h"

namespace {

constexpr QChar kSeparator = u';';
constexpr QChar kQuote = u'"';

class Parser {
public:
    explicit Parser(const QString& text) : text_(text) {}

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
            const bool blank = record.fields.size() == 1 && !record.fields.front().quoted &&
                               record.fields.front().text.isEmpty();
            if (!blank)
                result.records.append(std::move(record));
        }
        return result;
    }

private:
    bool atLineEnd() const {
        return text_[pos_] == u'\n' ||
               (text_[pos_] == u'\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == u'\n');
    }

    void skipLineEnd() {
        pos_ += text_[pos_] == u'\r' ? 2 : 1;
        ++line_;
    }

    bool readRecord(CsvRecord& record) {
        for (;;) {
            CsvField field;
            if (pos_ < text_.size() && text_[pos_] == kQuote) {
                if (!readQuoted(field))
                    return false;
            } else {
                readPlain(field);
            }
            record.fields.append(std::move(field));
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
        while (pos_ < text_.size() && text_[pos_] != kSeparator && !atLineEnd())
            ++pos_;
        field.text = text_.mid(start, pos_ - start);
    }

    bool readQuoted(CsvField& field) {
        const int startLine = line_;
        field.quoted = true;
        ++pos_;
        for (;;) {
            if (pos_ >= text_.size()) {
                error_ = QStringLiteral("line %1: the quoted field is never closed").arg(startLine);
                return false;
            }
            const QChar c = text_[pos_++];
            if (c == kQuote) {
                if (pos_ < text_.size() && text_[pos_] == kQuote) {
                    field.text.append(kQuote);
                    ++pos_;
                    continue;
                }
                if (pos_ < text_.size() && text_[pos_] != kSeparator && !atLineEnd()) {
                    error_ = QStringLiteral("line %1: text after the closing quote").arg(line_);
                    return false;
                }
                return true;
            }
            if (c == u'\n')
                ++line_;
            field.text.append(c);
        }
    }

    const QString& text_;
    qsizetype pos_ = 0;
    int line_ = 1;
    QString error_;
};

} // namespace

CsvParse parseCsv(const QString& text) {
    return Parser(text).run();
}
