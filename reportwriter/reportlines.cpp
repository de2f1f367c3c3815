/*
 * Reads and writes the column lines of a report definition and edits the columns in between. Text
 * passes through memoLinesOf and splitCommaList into a ColumnLayout, and writeLayout turns the
 * layout back into text. The three strips are linked by names alone, so adding and removing a
 * column build the detail and total names from the field name. Horizontal places follow the
 * headings, the strip that nextLeft measures. The rest are lookups by family code and small page
 * arithmetic.
 */
#include "reportwriter/reportlines.h"

#include <QRegularExpression>

namespace orvel::reportwriter {

namespace {

// Shared by packFrom and nextLeft, so a strip closed up after a removal has the same spacing as
// one built by adding columns.
constexpr int ColumnGap = 5;

QString joinLines(const QStringList& lines) {
    return lines.join(QLatin1Char('\n'));
}

QStringList memoLinesOf(const QString& text) {
    QStringList out;
    for (QString line : text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
        if (!line.trimmed().isEmpty())
            out << line;
    }
    return out;
}

// toInt gives 0 for anything but a whole number in range, so an empty item and 12.5 both read as
// 0.
int whole(const QString& item) {
    return item.trimmed().toInt();
}

// Packs the elements from `from` on, starting at `left`, each at the previous one's left +
// width + 5.
void packFrom(QList<StripItem>& items, qsizetype from, int left) {
    // With left 0 and widths 100, 50 and 70 the lefts become 0, 105 and 160. A `from` at the end
    // of the list changes nothing.
    for (qsizetype i = from; i < items.size(); ++i) {
        items[i].left = left;
        left += items[i].width + ColumnGap;
    }
}

void removeAndPack(QList<StripItem>& items, const QString& name) {
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items[i].name.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        // Read before removeAt, since the next element has to start at this place. The return
        // below ends the search, so only the first match goes.
        const int left = items[i].left;
        items.removeAt(i);
        packFrom(items, i, left);
        return;
    }
}

} // namespace

ReportFamily reportFamily(const QString& code) {
    const QString c = code.trimmed().toLower();
    if (c == QLatin1String("ar"))
        return {c, QStringLiteral("clirpt"), QStringLiteral("arrpth")};
    if (c == QLatin1String("ap"))
        return {c, QStringLiteral("suprpt"), QStringLiteral("aprpth")};
    if (c == QLatin1String("iv"))
        return {c, QStringLiteral("prodrpt"), QStringLiteral("ivrpth")};
    if (c == QLatin1String("sv"))
        return {c, QStringLiteral("svrpt"), QStringLiteral("svrpth")};
    if (c == QLatin1String("sa"))
        return {c, QStringLiteral("sarpt"), QStringLiteral("sarpth")};
    return {QStringLiteral("gl"), QStringLiteral("glmrpt"), QStringLiteral("glrpth")};
}

int pageWidth(bool landscape, bool legal) {
    if (!landscape)
        return 816;
    // Paper size counts in landscape only: a portrait page is 816 wide on legal too.
    return legal ? 1344 : 1057;
}

QString sampleText(QChar letter, int width) {
    // Rounds up in whole numbers: 49 pixels give 7 letters, 50 give 8. A zero or negative width
    // gives an empty sample.
    const int count = width <= 0 ? 0 : (width + 6) / 7;
    return QString(count, letter);
}

QStringList splitCommaList(const QString& line) {
    QStringList items;
    const qsizetype n = line.size();
    qsizetype i = 0;
    auto skipBlanks = [&] {
        while (i < n && line[i] <= QLatin1Char(' '))
            ++i;
    };
    skipBlanks();
    while (i < n) {
        QString item;
        if (line[i] == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (line[i] == QLatin1Char('"')) {
                    if (i + 1 < n && line[i + 1] == QLatin1Char('"')) {
                        item += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    // The closing quote. Without one the item runs to the end of the line.
                    ++i;
                    break;
                }
                item += line[i++];
            }
        } else {
            // A quote inside an unquoted item is an ordinary character. On a comma the loop takes
            // nothing, which is how `a,,b` gets its empty middle item.
            while (i < n && line[i] > QLatin1Char(' ') && line[i] != QLatin1Char(','))
                item += line[i++];
        }
        items << item;
        skipBlanks();
        if (i < n && line[i] == QLatin1Char(',')) {
            ++i;
            skipBlanks();
            // A comma at the end announces one more item, so `a,` gives two, the second empty.
            if (i >= n)
                items << QString();
        }
    }
    return items;
}

QString headingLine(const StripItem& item) {
    QString caption = item.caption;
    caption.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QStringLiteral("%1,\"%2\",%3,%4").arg(item.name, caption).arg(item.left).arg(item.width);
}

QString placedLine(const StripItem& item) {
    return QStringLiteral("%1,%2,%3").arg(item.name).arg(item.left).arg(item.width);
}

ColumnLines writeLayout(const ColumnLayout& layout) {
    QStringList headings, details, totals;
    for (const StripItem& h : layout.headings)
        headings << headingLine(h);
    for (const StripItem& d : layout.details)
        details << placedLine(d);
    for (const StripItem& t : layout.totals)
        totals << placedLine(t);
    return {joinLines(headings), joinLines(details), joinLines(totals)};
}

// Never fails: value() gives an empty string for an item the line lacks, so a short line yields an
// element with zeros, and items beyond the expected ones are ignored.
ColumnLayout readLayout(const ColumnLines& lines) {
    ColumnLayout layout;
    for (const QString& line : memoLinesOf(lines.headings)) {
        const QStringList items = splitCommaList(line);
        layout.headings << StripItem{items.value(0), items.value(1), whole(items.value(2)),
                                     whole(items.value(3))};
    }
    auto placed = [](const QString& text, QList<StripItem>& out) {
        for (const QString& line : memoLinesOf(text)) {
            const QStringList items = splitCommaList(line);
            out << StripItem{items.value(0), QString(), whole(items.value(1)),
                             whole(items.value(2))};
        }
    };
    placed(lines.details, layout.details);
    placed(lines.totals, layout.totals);
    return layout;
}

bool hasColumn(const ColumnLayout& layout, const QString& field) {
    for (const StripItem& h : layout.headings)
        if (h.name.compare(field, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void removeColumn(ColumnLayout& layout, const QString& field) {
    removeAndPack(layout.headings, field);
    removeAndPack(layout.details, field + QLatin1Char('f'));
    // Packing alone can misplace totals, as a column may have none. Take a (width 50), b (80) and
    // c, with totals for a and c: removing a packs c's total to 0, and the loop below moves it to
    // 85, where c's heading now stands. A total without a heading keeps its packed left.
    removeAndPack(layout.totals, field + QStringLiteral("total"));
    // A total stands under its heading.
    for (StripItem& t : layout.totals)
        for (const StripItem& h : layout.headings)
            if ((h.name + QStringLiteral("total")).compare(t.name, Qt::CaseInsensitive) == 0)
                t.left = h.left;
}

int nextLeft(const ColumnLayout& layout) {
    if (layout.headings.isEmpty())
        return 0;
    // The last heading in list order, which need not be the one furthest right.
    const StripItem& last = layout.headings.constLast();
    return last.left + last.width + ColumnGap;
}

bool columnFits(const ColumnLayout& layout, int width, int pageWidth) {
    // Ending exactly on the edge fits: with the next left at 765 on an 816 page, a width of 51 is
    // taken and 52 is not.
    return nextLeft(layout) + width <= pageWidth;
}

bool addColumn(ColumnLayout& layout, const QString& field, const QString& caption, int width,
               bool withTotal, int pageWidth) {
    if (!columnFits(layout, width, pageWidth))
        return false;
    // Taken once, before the heading is appended; asked again afterwards, nextLeft would put the
    // detail field one column further right.
    const int left = nextLeft(layout);
    layout.headings << StripItem{field, caption, left, width};
    layout.details << StripItem{field + QLatin1Char('f'), QString(), left, width};
    if (withTotal)
        layout.totals << StripItem{field + QStringLiteral("total"), QString(), left, width};
    return true;
}

QList<CatalogueRow> missingCatalogueRows(const QString& familyCode, const QStringList& names) {
    struct Offered {
        const char* family;
        const char* name;
        const char* title;
        const char* titleFr;
    };
    static const Offered offered[] = {
        {"iv", "Ivprod_applies_to", "Applies to", "S'applique à"},
        {"iv", "Ivinv_mth_start_qty", "Start quantity", "Quantité début"},
        {"iv", "Ivinv_Avg_Cost", "Average cost", "Coût moyen"},
        {"iv", "Ivprod_alt_key1", "Alt key 1", "Clé alt 1"},
        {"iv", "Ivprod_alt_key2", "Alt key 2", "Clé alt 2"},
        {"sv", "desc", "Product description", "Description du produit"},
        {"sv", "desc2", "Product description 2", "Description du produit 2"},
        {"sv", "cli_name", "Client name", "Nom du client"},
        {"sa", "sup_name", "Supplier name", "Nom du fournisseur"},
    };
    const QString family = familyCode.trimmed().toLower();
    QStringList present = names;
    QList<CatalogueRow> out;
    for (const Offered& o : offered) {
        if (family != QLatin1String(o.family))
            continue;
        const QString name = QString::fromLatin1(o.name);
        bool found = false;
        // An existing name that merely begins with the offered one is enough: desc2 in the
        // catalogue keeps desc from being added. That is why desc stands before desc2 in the
        // table, so an empty catalogue gets both.
        for (const QString& existing : present)
            if (existing.startsWith(name, Qt::CaseInsensitive))
                found = true;
        if (found)
            continue;
        const QString title = QString::fromUtf8(o.title);
        out << CatalogueRow{name, title, QString::fromUtf8(o.titleFr), QString(), title,
                            300,  false};
        // The rows are searched in their order: an appended row counts for the next ones.
        present << name;
    }
    return out;
}

} // namespace orvel::reportwriter
