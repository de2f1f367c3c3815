/*
 * Loads a document layout from the company database and finds its picture through a list file in
 * the company folder. A family describes one kind of document: its registry of named layouts, its
 * base tables, its picture list and the size of its field catalogue. layoutNumber turns a layout's
 * name into a number, and layoutTables and pictureListPath turn that number into table and file
 * names, 0 standing for the base layout throughout. readLayout then joins page, style and element
 * rows into one Layout, and elementBox works out the font and size in which an element is drawn.
 */
#include "layouts/layoutreader.h"

#include "foundation/connection.h"
#include "foundation/connectionstring.h"
#include "foundation/rowcolumns.h"
#include "platform/error.h"
#include "platform/texts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QSqlQuery>
#include <QStringDecoder>
#include <algorithm>
#include <cmath>

namespace orvel::layouts {

namespace {

LayoutFamily family(QString registry, LayoutTables base, QString pictureList, int catalogueSize) {
    LayoutFamily f;
    f.registry = std::move(registry);
    f.base = std::move(base);
    f.pictureList = std::move(pictureList);
    f.catalogueSize = catalogueSize;
    return f;
}

} // namespace

LayoutFamily statementLayouts() {
    return family(QStringLiteral("arfrm"),
                  {QStringLiteral("arecfrm"), QStringLiteral("arecfrm1"),
                   QStringLiteral("arecfrm2"), QStringLiteral("Arecfrm_"),
                   QStringLiteral("Arecfrm1_")},
                  QStringLiteral("arecfrmI"), 35);
}

// The catalogue size comes from the caller and decides which two-digit numbers readElementText
// accepts as fields.
LayoutFamily chequeLayouts(int catalogueSize) {
    LayoutFamily f = family(QStringLiteral("apfrm"),
                            {QStringLiteral("apchqfrm"), QStringLiteral("apchqfrm1"),
                             QStringLiteral("apchqfrm2"), QStringLiteral("Apchqfrm_"),
                             QStringLiteral("Apchqfrm1_")},
                            QStringLiteral("apChqfrm"), catalogueSize);
    // Makes sectionOfBand read bands by their leading digit instead of by letter.
    f.base.numberedSections = true;
    return f;
}

// A type outside 1 to 5 is pulled to the nearest end. Type 3 uses "fa3frm" and registry "fafrm3";
// type 5 uses its own "fa5frm" tables but registry "fafrm1". The column prefixes are the same for
// every type.
LayoutFamily invoiceLayouts(int documentType, int catalogueSize) {
    const QString n = QString::number(std::clamp(documentType, 1, 5));
    // Recurring documents have no registry of their own and print the invoices' picture.
    const QString listed = documentType == 5 ? QStringLiteral("1") : n;
    LayoutFamily f = family(QStringLiteral("fafrm") + listed,
                            {QStringLiteral("fa%1frm").arg(n), QStringLiteral("Fa%1frm1").arg(n),
                             QStringLiteral("fa%1frm2").arg(n), QStringLiteral("Fafrm_"),
                             QStringLiteral("Fafrm1_")},
                            QStringLiteral("fafrm") + listed, catalogueSize);
    // This flag has two effects: readLayoutPage reads two further page columns, and
    // readElementText accepts the three-digit tax fields.
    f.base.invoice = true;
    return f;
}

LayoutFamily purchaseOrderLayouts(int catalogueSize) {
    return family(QStringLiteral("cffrm"),
                  {QStringLiteral("cf1frm"), QStringLiteral("cf1frm1"), QStringLiteral("cf1frm2"),
                   QStringLiteral("Cffrm_"), QStringLiteral("Cffrm1_")},
                  QStringLiteral("cffrmI"), catalogueSize);
}

// An empty or unknown name gives 0 and so leads to the base tables, just as the first registry
// entry does; a caller cannot tell these cases apart. Names are compared trimmed but
// case-sensitively, and of equal names the lowest number wins.
int layoutNumber(Connection& company, const LayoutFamily& family, const QString& name) {
    const QString wanted = name.trimmed();
    if (wanted.isEmpty())
        return 0;
    QSqlQuery q = company.exec(
        QStringLiteral("SELECT Number, Name FROM %1 ORDER BY Number").arg(family.registry));
    bool first = true;
    while (q.next()) {
        const bool match = q.value(1).toString().trimmed() == wanted;
        if (first && match)
            return 0; // the first entry stands for the base tables
        first = false;
        if (match)
            return q.value(0).toInt();
    }
    return 0;
}

LayoutTables layoutTables(const LayoutFamily& family, int number) {
    if (number <= 0)
        return family.base;
    // Starts from a copy so that the column prefixes and the flags carry over; a numbered layout
    // differs from its base in the three table names only.
    LayoutTables t = family.base;
    t.elements = runtimeTableName(family.base.elements + QLatin1Char('_'), number);
    t.page = runtimeTableName(family.base.page + QLatin1Char('_'), number);
    t.styles = runtimeTableName(family.base.styles + QLatin1Char('_'), number);
    return t;
}

// For statements, number 2 gives "arecfrmI_2.dat" in the company folder and number 0 gives
// "arecfrmI.dat".
QString pictureListPath(const QString& companyFolder, const LayoutFamily& family, int number) {
    QString name = family.pictureList;
    if (number > 0)
        name += QLatin1Char('_') + QString::number(number);
    return companyFolder + QLatin1Char('/') + name + QStringLiteral(".dat");
}

std::optional<Section> sectionOfBand(const QString& band, bool numbered) {
    if (numbered) {
        // Only the first character counts, so "2" and "2- Stub" both mean the detail section.
        const QString b = band.trimmed();
        if (b.startsWith(QLatin1Char('1')))
            return Section::Header;
        if (b.startsWith(QLatin1Char('2')))
            return Section::Detail;
        if (b.startsWith(QLatin1Char('3')))
            return Section::Footer;
        return std::nullopt;
    }
    // A letter band must be exactly one character after trimming, in either case. Anything else
    // gives no section, and readLayout then leaves the element out.
    const QString b = band.trimmed();
    if (b.size() != 1)
        return std::nullopt;
    switch (b.at(0).toUpper().unicode()) {
    case 'H':
    case 'E':
        return Section::Header;
    case 'D':
        return Section::Detail;
    case 'F':
    case 'B':
        return Section::Footer;
    default:
        return std::nullopt;
    }
}

// Decides whether a stored text is the picture, a catalogue field or literal text. The "~" must be
// the whole text, with no blanks around it, whereas field numbers are looked for after trimming.
ElementText readElementText(const QString& text, int catalogueSize, bool vat) {
    if (text == QLatin1String("~"))
        return {ElementKind::Picture, 0};
    // isDigit also accepts digits of other scripts, hence the limit to codes below 128.
    const auto ascii = [](QChar c) { return c.isDigit() && c.unicode() < 128; };
    // Designers write a field as two digits, a hyphen and its caption ("12- City"); a text
    // that merely begins with digits ("12 Main St") prints as written.
    const QString t = text.trimmed();
    // Three digits and a hyphen are settled here, before the two-digit test: "903- GST total" is
    // field 903, while "123- x" is text. "57- ..." has its hyphen one place earlier and falls
    // through to the next test.
    if (vat && t.size() >= 4 && ascii(t.at(0)) && ascii(t.at(1)) && ascii(t.at(2)) &&
        t.at(3) == QLatin1Char('-')) {
        const int n = t.left(3).toInt();
        return n >= 900 && n <= 919 ? ElementText{ElementKind::Field, n}
                                    : ElementText{ElementKind::Text, 0};
    }
    if (t.size() >= 3 && t.at(0).isDigit() && t.at(1).isDigit() && t.at(2) == QLatin1Char('-') &&
        t.at(0).unicode() < 128 && t.at(1).unicode() < 128) {
        const int n = t.left(2).toInt();
        // A number outside the catalogue prints as text: with 35 statement fields, "35- Client
        // country" is a field, but "36- x" and "00- x" are not.
        if (n >= 1 && n <= catalogueSize)
            return {ElementKind::Field, n};
    }
    return {ElementKind::Text, 0};
}

std::optional<LayoutPage> readLayoutPage(Connection& company, const LayoutTables& tables) {
    // The table name is pasted into the SQL text, since a name cannot be bound as a parameter, so
    // it is checked before the query is built.
    if (!isSafeIdentifier(tables.page))
        throw Error(msg("common.invalidTableName").arg(tables.page));
    QSqlQuery q = company.exec(QStringLiteral("SELECT %1page_len, %1page_width, %1header_len, "
                                              "%1detail_len, %1footer_len FROM %2")
                                   .arg(tables.pagePrefix, tables.page));
    // Only the first row is used. An empty table gives no page, which readLayout passes on by
    // leaving hasPageRow unset.
    if (!q.next())
        return std::nullopt;
    LayoutPage page;
    readColumns(q, 0, page.length, page.width, page.header, page.detail, page.footer);
    // Releases the finished result before another query runs on the same connection.
    q.finish();
    if (tables.invoice) {
        QSqlQuery o = company.exec(
            QStringLiteral("SELECT %1Landscape, %1CommentDetLine FROM %2")
                .arg(tables.pagePrefix, tables.page));
        if (o.next()) {
            // NULL leaves landscapeColumn at its initial value, so "not stated" stays distinct
            // from a stored 0. For the comment flag below, NULL simply counts as false.
            if (!o.value(0).isNull())
                page.landscapeColumn = o.value(0).toInt() != 0;
            page.longDescriptionOnDetailLine = !o.value(1).isNull() && o.value(1).toInt() != 0;
        }
    }
    return page;
}

Layout readLayout(Connection& company, const LayoutTables& tables, int catalogueSize) {
    // All three names are checked before the first query, so a bad one throws before anything has
    // been read.
    for (const QString& name : {tables.elements, tables.page, tables.styles})
        if (!isSafeIdentifier(name))
            throw Error(msg("common.invalidTableName").arg(name));
    Layout layout;
    if (const std::optional<LayoutPage> page = readLayoutPage(company, tables)) {
        layout.hasPageRow = true;
        layout.page = *page;
    }
    struct Style {
        int style = 0, size = 0, width = 0;
    };
    // Styles are loaded once and looked up by element index, which avoids a query for each
    // element. Should an index occur twice, the first row returned is kept.
    QHash<int, Style> styles;
    {
        // INDEX is a reserved word in SQL, so the column name has to be quoted.
        QSqlQuery q = company.exec(
            QStringLiteral("SELECT \"index\", Style, Size, Width FROM %1").arg(tables.styles));
        while (q.next()) {
            const int index = q.value(0).toInt();
            if (!styles.contains(index))
                styles.insert(index, {q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt()});
        }
    }
    QSqlQuery q = company.exec(QStringLiteral("SELECT %1index, %1field, %1band, %1line, %1pos "
                                              "FROM %2 ORDER BY %1index")
                                   .arg(tables.elementPrefix, tables.elements));
    while (q.next()) {
        const std::optional<Section> section =
            sectionOfBand(q.value(2).toString(), tables.numberedSections);
        // The band is judged before the text, so an element without a readable band is dropped
        // whatever it holds.
        if (!section)
            continue;
        LayoutElement e;
        e.index = q.value(0).toInt();
        e.text = q.value(1).toString();
        const ElementText what = readElementText(e.text, catalogueSize, tables.invoice);
        e.kind = what.kind;
        e.field = what.field;
        // The picture always goes in the page header.
        e.section = e.kind == ElementKind::Picture ? Section::Header : *section;
        e.top = q.value(3).toDouble();
        e.left = q.value(4).toDouble();
        // An element with no style row gets zeros: style 0, the report font's own size and a width
        // worked out in elementBox.
        const Style s = styles.value(e.index);
        e.style = s.style;
        e.size = s.size;
        // Stored widths count 96 to the inch: 192 becomes 2.0. Zero and negative widths both
        // become 0, meaning that no width is set.
        e.width = s.width > 0 ? s.width / 96.0 : 0;
        layout.elements.push_back(std::move(e));
    }
    return layout;
}

Layout readLayout(Connection& company, const LayoutFamily& family, int number,
                  const QString& companyFolder) {
    Layout layout = readLayout(company, layoutTables(family, number), family.catalogueSize);
    // A numbered layout tries its own picture list first; if that yields no name, the base
    // layout's list is used. The path stays empty when neither does.
    if (number > 0)
        layout.picturePath = pictureOfList(pictureListPath(companyFolder, family, number));
    if (layout.picturePath.isEmpty())
        layout.picturePath = pictureOfList(pictureListPath(companyFolder, family, 0));
    return layout;
}

// Inside quotes, commas are kept and a doubled quote stands for one: "a ""b"", c",x gives a "b",
// c. A missing closing quote takes the rest of the line. Without quotes the item ends at the first
// comma, and inner blanks stay: my logo.bmp,2 gives my logo.bmp.
QString firstCommaTextItem(const QString& line) {
    const QString s = line.trimmed();
    if (s.startsWith(QLatin1Char('"'))) {
        QString item;
        for (qsizetype i = 1; i < s.size(); ++i) {
            if (s.at(i) == QLatin1Char('"')) {
                if (i + 1 < s.size() && s.at(i + 1) == QLatin1Char('"')) {
                    item += QLatin1Char('"');
                    ++i;
                    continue;
                }
                return item;
            }
            item += s.at(i);
        }
        return item;
    }
    return s.section(QLatin1Char(','), 0, 0).trimmed();
}

// An exact match is preferred; otherwise the folder is searched for a name that differs only in
// case, which matters on case-sensitive file systems. With no match the path comes back unchanged,
// so the caller's open fails in the ordinary way.
QString existingFileIgnoringCase(const QString& path) {
    const QFileInfo info(path);
    if (info.exists())
        return path;
    const QStringList names = info.dir().entryList(QDir::Files);
    for (const QString& name : names)
        if (name.compare(info.fileName(), Qt::CaseInsensitive) == 0)
            return info.dir().filePath(name);
    return path;
}

QString pictureOfList(const QString& listFile) {
    QFile f(existingFileIgnoringCase(listFile));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = f.readAll();
    auto decoder = QStringDecoder(QStringDecoder::Utf8);
    // The assignment to QString is what runs the decoding, so hasError is meaningful only after
    // it. Latin-1 maps every byte to a character and therefore cannot fail in turn.
    QString text = decoder(bytes);
    if (decoder.hasError())
        text = QString::fromLatin1(bytes); // written by an older designer in the local code page
    return firstCommaTextItem(text.section(QLatin1Char('\n'), 0, 0).remove(QLatin1Char('\r')));
}

ElementBox elementBox(const QFont& reportFont, const LayoutElement& e, bool field,
                      bool rightAligned, int fieldLetters) {
    ElementBox box;
    box.font = reportFont;
    // Without a size of its own the element keeps the report font's. That font must then be set in
    // points, because pointSizeF gives -1 for a font set in pixels.
    if (e.size > 0)
        box.font.setPointSize(e.size);
    box.font.setBold(e.bold());
    box.font.setUnderline(e.underline());
    // Points become pixels at 96 to the inch, plus a quarter for line spacing: 10 points give
    // 13.33, then 16.67, rounded up to 17.
    box.height = std::ceil(box.font.pointSizeF() * 96.0 / 72.0 * 1.25);
    box.width = e.width * 96.0;
    if (box.width <= 0) {
        // A width of 0 is measured from a sample: literal text from itself, a right-aligned field
        // from a long amount, and other fields from fieldLetters times the wide letter M.
        const QString sample = !field         ? e.text
                               : rightAligned ? QStringLiteral("$-999,999,999.99")
                                              : QString(fieldLetters, QLatin1Char('M'));
        // Font metrics need a running QGuiApplication. Without one the width is estimated at three
        // quarters of the point size per character: 8 letters at 10 points give 60.
        box.width = QGuiApplication::instance()
                        ? QFontMetricsF(box.font).horizontalAdvance(sample) + 4
                        : sample.size() * box.font.pointSizeF() * 0.75;
    }
    return box;
}

} // namespace orvel::layouts
