#include "price_mark.h"

namespace {

QChar decimalChar(DecimalMark mark) {
    return mark == DecimalMark::Comma ? u',' : u'.';
}

QChar groupChar(DecimalMark mark) {
    return mark == DecimalMark::Comma ? u'.' : u',';
}

QString markName(DecimalMark mark) {
    return mark == DecimalMark::Comma ? QStringLiteral("','") : QStringLiteral("'.'");
}

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

} // namespace

// By hand, not by a regular expression: a file of a million prices reads each of them three times.
std::optional<QString> pricePlainForm(const QString& text, DecimalMark mark) {
    if (mark == DecimalMark::Detect)
        return std::nullopt;
    const QStringView price = QStringView(text).trimmed();
    const QChar decimal = decimalChar(mark);
    const QChar group = groupChar(mark);
    QString plain;
    plain.reserve(price.size());
    qsizetype i = 0;
    if (i < price.size() && price[i] == u'-') {
        plain += u'-';
        ++i;
    }
    // Digits either ungrouped or in groups of three after a first group of one to three.
    const qsizetype digitsStart = i;
    qsizetype run = 0; // digits since the start or the last group mark
    bool grouped = false;
    for (; i < price.size(); ++i) {
        const QChar c = price[i];
        if (isDigit(c)) {
            plain += c;
            ++run;
        } else if (c == group) {
            if (grouped ? run != 3 : (run < 1 || run > 3))
                return std::nullopt;
            grouped = true;
            run = 0;
        } else {
            break;
        }
    }
    if (i == digitsStart || (grouped && run != 3))
        return std::nullopt;
    if (i == price.size())
        return plain;
    if (price[i] != decimal || i + 1 == price.size())
        return std::nullopt;
    plain += u'.';
    for (++i; i < price.size(); ++i) {
        if (!isDigit(price[i]))
            return std::nullopt;
        plain += price[i];
    }
    return plain;
}

std::variant<DecimalMark, QString> decideDecimalMark(const QList<CsvRecord>& records, qsizetype column,
                                                     const QString& columnName) {
    // The first price that only one mark reads, and the first that reads as two amounts.
    const CsvRecord* decided = nullptr;
    DecimalMark mark = DecimalMark::Detect;
    const CsvRecord* twoWays = nullptr;
    for (qsizetype i = 1; i < records.size(); ++i) {
        const CsvRecord& record = records[i];
        if (column >= record.fields.size() || record.fields[column].text.trimmed().isEmpty())
            continue; // the row is refused, or the price is null, later
        const QString& text = record.fields[column].text;
        const auto comma = pricePlainForm(text, DecimalMark::Comma);
        const auto dot = pricePlainForm(text, DecimalMark::Dot);
        if (comma && dot) {
            if (*comma != *dot && !twoWays)
                twoWays = &record;
            continue;
        }
        if (!comma && !dot)
            continue; // not a price either way: refused when the row is read
        const DecimalMark here = comma ? DecimalMark::Comma : DecimalMark::Dot;
        if (!decided) {
            decided = &record;
            mark = here;
        } else if (here != mark) {
            return QStringLiteral("%1. satır: %2 sütunu: \"%3\" fiyatının ondalık işareti %4, ama %6. satırdaki "
                                  "\"%5\" fiyatınınki %7; bir dosyadaki fiyatların hepsi aynı işareti kullanmalı")
                .arg(record.line)
                .arg(columnName, text.trimmed(), markName(here), decided->fields[column].text.trimmed())
                .arg(decided->line)
                .arg(markName(mark));
        }
    }
    if (decided)
        return mark;
    if (twoWays) {
        const QString text = twoWays->fields[column].text.trimmed();
        return QStringLiteral("%1. satır: %2 sütunu: \"%3\" fiyatı ondalık işareti ',' ile %4, '.' ile %5 okunur "
                              "ve dosyadaki hiçbir fiyat hangisi olduğunu göstermiyor; --decimal comma ya da "
                              "--decimal dot verin")
            .arg(twoWays->line)
            .arg(columnName, text, *pricePlainForm(text, DecimalMark::Comma), *pricePlainForm(text, DecimalMark::Dot));
    }
    // Whole numbers only, or no prices: both marks read them alike.
    return DecimalMark::Dot;
}
