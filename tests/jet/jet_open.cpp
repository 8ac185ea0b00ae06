/*
 * Ties Qt strings and byte arrays to the jet reader's standard types, and turns what it reads back
 * into text that tests can compare. A database from openPath goes to allRows, and the rows it
 * gathers go through rowText, which calls text for each value. Without an error pointer, a failed
 * table look-up or scan shows only as missing rows.
 */
#include "jet_open.h"

#include <QFile>

namespace jettest {

jet::Result<jet::Database> openPath(const QString& path, const QString& password) {
    return jet::Database::openFile(QFile::encodeName(path).toStdString(), password.toStdU16String());
}

QByteArray readWholeFile(const QString& path) {
    QFile f(path);
    // An unreadable file and an empty one give the same empty array.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

std::vector<std::uint8_t> toBytes(const QByteArray& data) {
    return std::vector<std::uint8_t>(data.begin(), data.end());
}

std::vector<jet::Row> allRows(jet::Database& db, const QString& table, jet::Error* error) {
    std::vector<jet::Row> rows;
    auto info = db.table(table.toStdU16String());
    if (auto* e = jet::failure(info)) {
        if (error)
            *error = *e;
        return rows;
    }
    const jet::Error e = db.scan(std::get<jet::TableInfo>(info), [&](const jet::Row& row) {
        rows.push_back(row);
        return true;
    });
    // Stored on success too, so nothing left in error from an earlier call outlives this one.
    if (error)
        *error = e;
    return rows;
}

QString text(const jet::Value& v) {
    switch (v.kind) {
    case jet::Value::Kind::Null:
        return QStringLiteral("<null>");
    case jet::Value::Kind::Text:
        return QString::fromStdU16String(v.text);
    case jet::Value::Kind::Exact:
        return QString::fromStdString(v.exact);
    case jet::Value::Kind::Double:
        // 17 significant digits tell any two doubles apart; 0.1 prints as 0.10000000000000001.
        return QString::number(v.number, 'g', 17);
    case jet::Value::Kind::Boolean:
        return v.boolean ? QStringLiteral("true") : QStringLiteral("false");
    case jet::Value::Kind::DateTime:
        return QString::fromStdString(jet::formatDateTime(v.number));
    case jet::Value::Kind::Binary:
        return QStringLiteral("<%1 bytes>").arg(v.binary.size());
    case jet::Value::Kind::ComplexKey:
    case jet::Value::Kind::DateTimeExtended:
        return QString::fromStdString(v.exact);
    }
    return {};
}

QString rowText(const std::optional<jet::Row>& row) {
    if (!row)
        return QStringLiteral("<none>");
    QStringList out;
    for (const auto& v : *row)
        out << text(v);
    return out.join(QLatin1Char('|'));
}

} // namespace jettest
