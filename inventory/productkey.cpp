/*
 * Builds and takes apart the text keys of products and stock rows, reads products by key, and
 * keeps the two province lists of the flexible taxes. The key functions rest on one another: the
 * stock row key extends the product key, which relies on the padded line code. The province
 * functions work on texts in which an underscore precedes each province, and they return new lists
 * instead of changing those given.
 */
#include "inventory/productkey.h"

#include "foundation/connection.h"

namespace orvel::inventory {

// Padding never shortens: a code of four characters stays at four, and splitProductKey would then
// cut it in the wrong place.
QString padLineCode(const QString& lineCode) {
    return lineCode.leftJustified(3, QLatin1Char(' '));
}

QString productKey(const QString& lineCode, const QString& itemCode) {
    return padLineCode(lineCode) + itemCode;
}

// "AB 100" gives "AB " and "100"; a key of three characters or fewer gives an empty item code.
ProductCode splitProductKey(const QString& key) {
    return {padLineCode(key.left(3)), key.mid(3)};
}

QString stockRowKey(int store, const QString& lineCode, const QString& itemCode) {
    return QString::number(store).rightJustified(3, QLatin1Char('0')) +
           productKey(lineCode, itemCode);
}

QString foldedStockRowKey(int store, const QString& lineCode, const QString& itemCode) {
    return stockRowKey(store, lineCode, itemCode).toCaseFolded();
}

bool keyInRange(const QString& key, const QString& from, const QString& to) {
    // QString::compare without a collation compares UTF-16 code units: character codes.
    return QString::compare(key, from, Qt::CaseSensitive) >= 0 &&
           QString::compare(key, to, Qt::CaseSensitive) <= 0;
}

const QStringList& flexProvinces() {
    // "NT-NU" is a single entry, and its hyphen keeps it whole when a stored list is split at the
    // underscores.
    static const QStringList list{"NL", "PE", "NS", "NB", "QC", "ON",
                                  "MB", "SK", "AB", "BC", "YT", "NT-NU"};
    return list;
}

// Whole entries are compared, so part of a province code does not match.
bool flexListHolds(const QString& list, const QString& province) {
    return list.split(QLatin1Char('_'), Qt::SkipEmptyParts).contains(province);
}

FlexTaxLists defaultFlexTaxLists() {
    return {QStringLiteral("_PE_QC_MB_SK_AB_YT_NT-NU"), QStringLiteral("_NL_NB_NS_ON_BC")};
}

// Ticking QC for hst on the default lists gives hst "_NL_NS_NB_QC_ON_BC" and gst
// "_PE_MB_SK_AB_YT_NT-NU". Unticking leaves the province's state in the other list as it was. An
// entry that flexProvinces lacks is lost in the rebuild.
FlexTaxLists tickFlexProvince(const FlexTaxLists& lists, const QString& province, bool inGst,
                              bool ticked) {
    QString own = inGst ? lists.gst : lists.hst;
    QString other = inGst ? lists.hst : lists.gst;
    auto rebuild = [&](const QString& stored, bool withProvince) {
        QString out;
        for (const QString& p : flexProvinces()) {
            const bool on = p == province ? withProvince : flexListHolds(stored, p);
            if (on)
                out += QLatin1Char('_') + p;
        }
        return out;
    };
    own = rebuild(own, ticked);
    if (ticked)
        other = rebuild(other, false);
    else
        other = rebuild(other, flexListHolds(other, province));
    return inGst ? FlexTaxLists{own, other} : FlexTaxLists{other, own};
}

// 250 codes give three statements, of 100, 100 and 50 keys; no codes give none, so the SELECT
// never runs without a WHERE. Rows need not come in the order of `codes`, and a code without a
// product brings no call of `read`. Each statement holds its own copy of `read`, but whatever that
// refers to must live until the statements have run.
std::vector<KeptRead> productReads(const QString& select, const QList<ProductCode>& codes,
                                   const std::function<void(const QSqlQuery&)>& read) {
    // A hundred keys a statement, as the stock rows (selectStockKeys) are read.
    constexpr qsizetype KeysPerStatement = 100;
    std::vector<KeptRead> reads;
    for (qsizetype from = 0; from < codes.size(); from += KeysPerStatement) {
        const qsizetype n = std::min(KeysPerStatement, codes.size() - from);
        QStringList terms;
        QVariantList values;
        for (qsizetype i = from; i < from + n; ++i) {
            terms << QStringLiteral("(Ivprod_line_code = ? AND Ivprod_item_code = ?)");
            values << codes[i].line << codes[i].item;
        }
        reads.push_back({select + QStringLiteral(" WHERE ") + terms.join(QStringLiteral(" OR ")),
                         values, [read](QSqlQuery& q) {
                             while (q.next())
                                 read(q);
                         }});
    }
    return reads;
}

void selectProducts(Connection& company, const QString& select, const QList<ProductCode>& codes,
                    const std::function<void(const QSqlQuery&)>& read) {
    company.readTogether(productReads(select, codes, read));
}

bool productExists(Connection& company, const QString& lineCode, const QString& itemCode) {
    return company
        .scalar(QStringLiteral("SELECT 1 FROM ivprod WHERE Ivprod_line_code = ? AND "
                               "Ivprod_item_code = ?"),
                {padLineCode(lineCode), itemCode})
        .isValid();
}

} // namespace orvel::inventory
