#pragma once

#include "report/exportdialog.h"
#include "report/ziparchive.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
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

// The user clicks `exportButton` and, in the export dialog it opens, picks "Excel" with the
// arrow keys, unticks "Start target application", types `file` and clicks OK. True when the
// dialog came and was answered.
inline bool exportToSpreadsheet(QWidget* exportButton, const QString& file) {
    bool answered = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<report::TExportDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        QComboBox* products = dialog->ProductCombo;
        products->setFocus();
        QTest::keyClick(products, Qt::Key_Home);
        while (products->currentText() != QLatin1String("Excel") &&
               products->currentIndex() < products->count() - 1)
            QTest::keyClick(products, Qt::Key_Down);
        if (products->currentText() != QLatin1String("Excel")) {
            dialog->reject();
            return;
        }
        if (dialog->TargetAppButton->isChecked()) {
            dialog->TargetAppButton->setFocus();
            QTest::keyClick(dialog->TargetAppButton, Qt::Key_Space);
        }
        dialog->FileNameEdit->setFocus();
        QTest::keyClick(dialog->FileNameEdit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(dialog->FileNameEdit, file);
        answered = true;
        QTest::mouseClick(dialog->OKButton, Qt::LeftButton);
    });
    QTest::mouseClick(exportButton, Qt::LeftButton);
    return answered;
}

} // namespace orvel::test
