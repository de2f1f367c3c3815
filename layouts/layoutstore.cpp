/*
 * Loads and replaces the stored rows of one layout for a designer, along with the options row of a
 * cheque layout and the one-line file that names its picture. readStoredRows joins element rows to
 * style rows by index, and saveLayout takes the same StoredRow values back, empties both tables
 * and numbers the elements anew. The index each element insert returns ties the style row to its
 * element again. The table writes of a save share one transaction, and the picture file is touched
 * after its commit.
 */
#include "layouts/layoutstore.h"

#include "foundation/connection.h"
#include "foundation/connectionstring.h"
#include "foundation/rowcolumns.h"
#include "platform/error.h"
#include "platform/texts.h"

#include <QSaveFile>
#include <QSqlQuery>

namespace orvel::layouts {

namespace {

// Table names go into the SQL as text, since a bound parameter cannot stand for one, so they are
// checked first. An empty name passes because saveLayout accepts an empty options table for
// layouts that have none.
void requireSafeNames(std::initializer_list<QString> names) {
    for (const QString& name : names)
        if (!name.isEmpty() && !isSafeIdentifier(name))
            throw Error(msg("common.invalidTableName").arg(name));
}

// Doubles inner quotes so that firstCommaTextItem can read the item back: a"b is written as
// "a""b".
QString quotedCommaItem(QString item) {
    item.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + item + QLatin1Char('"');
}

// Both statements rely on the page table holding one row at most: the UPDATE has no WHERE clause.
// The orientation and long-description columns of invoice layouts are not among those written, so
// an update leaves them as they are.
void writePageRow(Connection& company, const LayoutTables& tables, const LayoutPage& page) {
    const QVariantList values = {page.length, page.width, page.header, page.detail, page.footer};
    const QString p = tables.pagePrefix;
    if (company.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(tables.page)).toInt() > 0)
        company.exec(QStringLiteral("UPDATE %2 SET %1page_len = ?, %1page_width = ?, "
                                    "%1header_len = ?, %1detail_len = ?, %1footer_len = ?")
                         .arg(p, tables.page),
                     values);
    else
        company.exec(QStringLiteral("INSERT INTO %2 (%1page_len, %1page_width, %1header_len, "
                                    "%1detail_len, %1footer_len) VALUES (?, ?, ?, ?, ?)")
                         .arg(p, tables.page),
                     values);
}

void writeOptionsRow(Connection& company, const QString& table, const ChequeOptions& o) {
    const QVariantList values = {o.band1, o.band2, o.band3, o.lines, o.whichLine};
    if (company.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt() > 0)
        company.exec(QStringLiteral("UPDATE %1 SET ApchqFrm4Band1 = ?, ApchqFrm4Band2 = ?, "
                                    "ApchqFrm4Band3 = ?, ApchqFrm4Lines = ?, "
                                    "ApchqFrm4WhichLine = ?")
                         .arg(table),
                     values);
    else
        company.exec(QStringLiteral("INSERT INTO %1 (ApchqFrm4Band1, ApchqFrm4Band2, "
                                    "ApchqFrm4Band3, ApchqFrm4Lines, ApchqFrm4WhichLine) "
                                    "VALUES (?, ?, ?, ?, ?)")
                         .arg(table),
                     values);
}

} // namespace

std::optional<int> designSectionOfBand(const QString& band, bool cheque) {
    if (band.isEmpty())
        return std::nullopt;
    const QChar c = band.at(0);
    if (cheque) {
        // Counts from the character '1', so "2" gives 1, the detail. Only the first character
        // matters: "2x" gives 1 as well.
        if (c >= QLatin1Char('1') && c <= QLatin1Char('3'))
            return c.unicode() - '1';
        return std::nullopt;
    }
    switch (c.unicode()) {
    case 'E':
    case 'H':
    case 'h':
    case 'e':
        return 0;
    case 'D':
    case 'd':
        return 1;
    case 'F':
    case 'f':
    case 'B':
    case 'b':
        return 2;
    default:
        return std::nullopt;
    }
}

QString bandOfDesignSection(int section, bool cheque) {
    static const char* letters[] = {"H", "D", "F"};
    // A section out of range takes the nearest one: 7 gives "F", or "3" for a cheque.
    const int s = std::clamp(section, 0, 2);
    return cheque ? QString::number(s + 1) : QString::fromLatin1(letters[s]);
}

QString chequeOptionsTable(int number) {
    return number > 0 ? runtimeTableName(QStringLiteral("apchqfrm4_"), number)
                      : QStringLiteral("apchqfrm4");
}

// Reads all style rows into a hash first, then walks the elements in index order and looks each
// one up, so an element with no style row still appears in the result.
std::vector<StoredRow> readStoredRows(Connection& company, const LayoutTables& tables) {
    requireSafeNames({tables.elements, tables.styles});
    QHash<int, StoredStyle> styles;
    {
        QSqlQuery q =
            company.exec(QStringLiteral("SELECT \"index\", Style, Size, Width, Fontname FROM %1")
                             .arg(tables.styles));
        while (q.next()) {
            const int index = q.value(0).toInt();
            // The first style row met for an index wins; later duplicates are ignored.
            if (!styles.contains(index))
                styles.insert(index, {q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt(),
                                      q.value(4).toString()});
        }
    }
    std::vector<StoredRow> rows;
    QSqlQuery q = company.exec(QStringLiteral("SELECT %1index, %1field, %1band, %1line, %1pos "
                                              "FROM %2 ORDER BY %1index")
                                   .arg(tables.elementPrefix, tables.elements));
    while (q.next()) {
        StoredRow r;
        readColumns(q, 0, r.index, r.field, r.band, r.line, r.pos);
        // Without a match, style stays unset rather than zero, and a later save then writes no
        // style row for this element.
        if (styles.contains(r.index))
            r.style = styles.value(r.index);
        rows.push_back(std::move(r));
    }
    return rows;
}

ChequeOptions readChequeOptions(Connection& company, const QString& table) {
    requireSafeNames({table});
    QSqlQuery q = company.exec(QStringLiteral("SELECT ApchqFrm4Band1, ApchqFrm4Band2, "
                                              "ApchqFrm4Band3, ApchqFrm4Lines, "
                                              "ApchqFrm4WhichLine FROM %1")
                                   .arg(table));
    ChequeOptions o;
    if (q.next()) {
        readColumns(q, 0, o.band1, o.band2, o.band3, o.lines, o.whichLine);
        return o;
    }
    // No row yet: the defaults are stored at once, so this read also writes to the table.
    writeOptionsRow(company, table, o);
    return o;
}

void saveLayout(Connection& company, const LayoutTables& tables, const QString& optionsTable,
                const SavedLayout& layout, const QString& pictureListFile) {
    requireSafeNames({tables.elements, tables.page, tables.styles, optionsTable});
    const QString e = tables.elementPrefix;
    const QString insertRow = QStringLiteral("INSERT INTO %2 (%1field, %1band, %1line, %1pos) "
                                             "VALUES (?, ?, ?, ?) RETURNING %1index")
                                  .arg(e, tables.elements);
    const QString insertStyle =
        QStringLiteral("INSERT INTO %1 (\"index\", Style, Size, Width, Fontname) "
                       "VALUES (?, ?, ?, ?, ?)")
            .arg(tables.styles);
    // An exception in any statement below leaves before the commit, so the emptied tables and the
    // new rows stand or fall together.
    Transaction tx(company);
    company.truncateTable(tables.elements);
    // The styles must go along with the elements: the old rows carry old indexes and could attach
    // themselves to unrelated new elements.
    company.truncateTable(tables.styles);
    for (const StoredRow& row : layout.rows) {
        // The text is cut to 30 characters and the band to 10. The new index is needed at once: an
        // element read as 12 may come back as 3, and its style row must then say 3.
        const QVariant index =
            company.scalar(insertRow, {row.field.left(30), row.band.left(10), row.line, row.pos});
        if (!row.style)
            continue;
        const StoredStyle& s = *row.style;
        // A null font name is stored as SQL NULL, while an empty one that is not null stays an
        // empty string.
        company.exec(insertStyle, {index.toInt(), s.style, s.size, s.width,
                                   s.fontname.isNull() ? QVariant() : QVariant(s.fontname)});
    }
    // An unset page or options value means that its row is left untouched, not cleared.
    if (layout.page)
        writePageRow(company, tables, *layout.page);
    if (layout.options && !optionsTable.isEmpty())
        writeOptionsRow(company, optionsTable, *layout.options);
    tx.commit();
    // A file cannot be rolled back with the tables, so it waits for the commit. Without a picture,
    // the list file on disk stays as it is.
    if (layout.picture)
        writePictureList(pictureListFile, *layout.picture);
}

void writePictureList(const QString& listFile, const QString& picture) {
    // Looking the name up without regard to case replaces a list stored as "ApChqfrm.dat" instead
    // of adding a second file beside it. QSaveFile keeps the old content in place until commit
    // succeeds.
    QSaveFile file(existingFileIgnoringCase(listFile));
    if (!file.open(QIODevice::WriteOnly))
        throw Error(msg("layouts.pictureListNotWritten").arg(listFile, file.errorString()));
    const QString line = quotedCommaItem(picture) + QStringLiteral(",\"1\",\"1\"\r\n");
    file.write(line.toUtf8());
    // A failed write also makes commit return false, so this one test covers both steps.
    if (!file.commit())
        throw Error(msg("layouts.pictureListNotWritten").arg(listFile, file.errorString()));
}

} // namespace orvel::layouts
