/*
 * Finds a column under another spelling by folding its name to a plain form and comparing that
 * with a fixed table. lookAlikeColumn picks the table entry of the wanted column and tries whole
 * matches over all its names before partial ones. It returns the column as it was given, not
 * folded, so the caller can still address it by its real name.
 */
#include "columnnames.h"

namespace zolvek {

namespace {

struct OtherNames {
    const char* wanted;
    QStringList names; // plain names, the likeliest first; a name is matched whole or as a part
};

// The names must already stand in the form plainColumnName returns, since only the column is
// folded before comparing; "Fiyat" here would never match.
const OtherNames kOtherNames[] = {
    {"barkod", {QStringLiteral("barkod"), QStringLiteral("barcode"), QStringLiteral("ean"),
                QStringLiteral("stok_kodu"), QStringLiteral("stokkodu"), QStringLiteral("kod")}},
    {"urun", {QStringLiteral("urun"), QStringLiteral("stok_adi"), QStringLiteral("stokadi"), QStringLiteral("ad"),
              QStringLiteral("isim"), QStringLiteral("name"), QStringLiteral("aciklama")}},
    {"satis", {QStringLiteral("satis"), QStringLiteral("fiyat"), QStringLiteral("price"), QStringLiteral("tutar")}},
};

} // namespace

QString plainColumnName(const QString& name) {
    QString plain = name.trimmed();
    for (QChar& c : plain) {
        switch (c.unicode()) {
        case u'ç': case u'Ç': c = u'c'; break;
        case u'ğ': case u'Ğ': c = u'g'; break;
        case u'ı': case u'İ': case u'I': c = u'i'; break;
        case u'ö': case u'Ö': c = u'o'; break;
        case u'ş': case u'Ş': c = u's'; break;
        case u'ü': case u'Ü': c = u'u'; break;
        default: c = c.toLower(); break;
        }
    }
    return plain;
}

std::optional<QString> lookAlikeColumn(const QString& wanted, const QStringList& columns) {
    for (const OtherNames& entry : kOtherNames) {
        if (wanted != QLatin1String(entry.wanted))
            continue;
        // Names lead the outer loop, so a likelier name beats an earlier column: of "Fiyat" and
        // "SATIŞ" the second is taken for satis.
        for (const QString& other : entry.names) {
            for (const QString& column : columns)
                if (plainColumnName(column) == other)
                    return column;
        }
        for (const QString& other : entry.names) {
            if (other.size() < 4)
                continue; // "ad", "kod", "ean" are parts of too many names
            for (const QString& column : columns)
                if (plainColumnName(column).contains(other))
                    return column;
        }
    }
    return std::nullopt;
}

} // namespace zolvek
