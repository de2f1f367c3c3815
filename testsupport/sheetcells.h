#pragma once

#include "report/ziparchive.h"

#include <QXmlStreamReader>
#include <gtest/gtest.h>
#include <map>
#include <optional>

namespace orvel::test {

// One cell of a written workbook, as a spreadsheet program reads it: a text, or a number
// with the number format of its style.
struct SheetCell {
    QString text;
    std::optional<double> number;
    QString format;
};

// Row and column from 1.
using SheetCells = std::map<std::pair<int, int>, SheetCell>;

namespace detail {

// Each part must be well-formed XML: a reader refuses the whole file otherwise.
inline void expectWellFormed(const QXmlStreamReader& xml, const QString& part) {
    if (xml.error() == QXmlStreamReader::PrematureEndOfDocumentError && xml.lineNumber() <= 1 &&
        xml.characterOffset() == 0)
        return; // a part the workbook does not have
    EXPECT_FALSE(xml.hasError()) << part.toStdString() << ": " << xml.errorString().toStdString()
                                 << " at line " << xml.lineNumber();
}

inline std::pair<int, int> cellPosition(const QString& reference) {
    int column = 0;
    int i = 0;
    for (; i < reference.size() && reference[i].isLetter(); ++i)
        column = column * 26 + (reference[i].toUpper().unicode() - 'A' + 1);
    return {reference.mid(i).toInt(), column};
}

} // namespace detail

// The first worksheet of an .xlsx file read back from the file itself (shared strings, number
// formats of the styles, cells), as an outside reader sees it.
inline SheetCells readSheetCells(const QString& path) {
    QStringList strings;
    {
        QXmlStreamReader xml(report::readZipEntry(path, QStringLiteral("xl/sharedStrings.xml")));
        QString current;
        bool inString = false;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("si")) {
                inString = true;
                current.clear();
            } else if (xml.isStartElement() && xml.name() == QLatin1String("t") && inString) {
                current += xml.readElementText();
            } else if (xml.isEndElement() && xml.name() == QLatin1String("si")) {
                strings << current;
                inString = false;
            }
        }
        detail::expectWellFormed(xml, QStringLiteral("sharedStrings.xml"));
    }
    std::map<int, QString> formatCodes; // number format id -> code
    QList<int> styleFormats;            // style index -> number format id
    {
        QXmlStreamReader xml(report::readZipEntry(path, QStringLiteral("xl/styles.xml")));
        bool inCellXfs = false;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("numFmt"))
                formatCodes[xml.attributes().value("numFmtId").toInt()] =
                    xml.attributes().value("formatCode").toString();
            else if (xml.isStartElement() && xml.name() == QLatin1String("cellXfs"))
                inCellXfs = true;
            else if (xml.isEndElement() && xml.name() == QLatin1String("cellXfs"))
                inCellXfs = false;
            else if (inCellXfs && xml.isStartElement() && xml.name() == QLatin1String("xf"))
                styleFormats << xml.attributes().value("numFmtId").toInt();
        }
        detail::expectWellFormed(xml, QStringLiteral("styles.xml"));
    }
    SheetCells cells;
    QXmlStreamReader xml(report::readZipEntry(path, QStringLiteral("xl/worksheets/sheet1.xml")));
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement() || xml.name() != QLatin1String("c"))
            continue;
        const auto a = xml.attributes();
        const std::pair<int, int> at = detail::cellPosition(a.value("r").toString());
        const QString type = a.value("t").toString();
        const int style = a.hasAttribute("s") ? a.value("s").toInt() : 0;
        QString value;
        while (xml.readNextStartElement()) {
            if (xml.name() == QLatin1String("v"))
                value = xml.readElementText();
            else
                xml.skipCurrentElement();
        }
        SheetCell cell;
        if (type == QLatin1String("s")) {
            cell.text = strings.value(value.toInt());
        } else if (type.isEmpty() || type == QLatin1String("n")) {
            cell.number = value.toDouble();
            cell.format = formatCodes[styleFormats.value(style)];
        } else {
            cell.text = value;
        }
        cells[at] = cell;
    }
    detail::expectWellFormed(xml, QStringLiteral("sheet1.xml"));
    return cells;
}

} // namespace orvel::test
