#include "price_mark.h"

#include <QRegularExpression>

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

} // namespace

std::optional<QString> pricePlainForm(const QString& text, DecimalMark mark) {
    if (mark == DecimalMark::Detect)
        return std::nullopt;
    const QString decimal = QRegularExpression::escape(decimalChar(mark));
    const QString group = QRegularExpression::escape(groupChar(mark));
    // Digits either ungrouped or in groups of three after a first group of one to three.
    const QRegularExpression pattern(QStringLiteral("^(-?)([0-9]+|[0-9]{1,3}(?:%1[0-9]{3})+)(?:%2([0-9]+))?$")
                                         .arg(group, decimal));
    const auto match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    QString plain = match.captured(1) + match.captured(2).remove(groupChar(mark));
    if (match.capturedLength(3) > 0)
        plain += u'.' + match.captured(3);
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
            return QStringLiteral("line %1: column %2: the price \"%3\" has %4 as decimal mark, but the price "
                                  "\"%5\" on line %6 has %7; a file takes one of them throughout")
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
        return QStringLiteral("line %1: column %2: the price \"%3\" reads as %4 with ',' as decimal mark and as "
                              "%5 with '.', and no price in the file tells which it uses; give --decimal comma "
                              "or --decimal dot")
            .arg(twoWays->line)
            .arg(columnName, text, *pricePlainForm(text, DecimalMark::Comma), *pricePlainForm(text, DecimalMark::Dot));
    }
    // Whole numbers only, or no prices: both marks read them alike.
    return DecimalMark::Dot;
}
