/*
 * Lets the user choose a printer and a tray for each row of a fixed table and keeps the choices in
 * a settings file. The three widget arrays run parallel to printerRows(), so one index serves a
 * row's label, printer and tray. The constructor only builds the boxes; FormActivate fills them,
 * using PrinterChange for the trays, and Button1Click writes the rows back. Exit closes without
 * saving.
 */
#include "system/ut13_frm.h"

#include "foundation/defaultinfo.h"
#include "foundation/linksection.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvel {

Tut13_frm::Tut13_frm(const QString& settingsPath, QWidget* parent)
    : TfrmVeltMain(parent), m_settings(settingsPath) {
    setObjectName(QStringLiteral("Tut13_frm"));
    setWindowTitle(QStringLiteral("Maintenance of printers"));
    auto* central = new QWidget(this);
    auto* outer = new QVBoxLayout(central);
    auto* grid = new QGridLayout;
    auto* printerTitle = new QLabel(QStringLiteral("Printer"));
    printerTitle->setObjectName(QStringLiteral("Label9"));
    auto* trayTitle = new QLabel(QStringLiteral("Tray"));
    trayTitle->setObjectName(QStringLiteral("Label10"));
    grid->addWidget(printerTitle, 0, 1);
    grid->addWidget(trayTitle, 0, 2);
    for (int i = 0; i < PrinterRowCount; ++i) {
        const PrinterRow& r = printerRows()[i];
        labels[i] = new QLabel(QString::fromLatin1(r.label));
        labels[i]->setObjectName(QString::fromLatin1(r.labelName));
        printers[i] = new QComboBox;
        printers[i]->setObjectName(QString::fromLatin1(r.printerBox));
        printers[i]->setMinimumWidth(260);
        trays[i] = new QComboBox;
        trays[i]->setObjectName(QString::fromLatin1(r.trayBox));
        trays[i]->setMinimumWidth(180);
        // Grid row 0 holds the column titles, so table row 0 lands in grid row 1.
        grid->addWidget(labels[i], i + 1, 0);
        grid->addWidget(printers[i], i + 1, 1);
        grid->addWidget(trays[i], i + 1, 2);
        // A row that is not shown still gets its widgets, because loading and saving run over the
        // whole table; its choice is written back with the others.
        for (QWidget* w : std::initializer_list<QWidget*>{labels[i], printers[i], trays[i]})
            w->setVisible(r.shown);
        // The activated signal comes from the user's choice only, not from setCurrentIndex, which
        // is why FormActivate calls PrinterChange itself.
        connect(printers[i], &QComboBox::activated, this, [this, i] { PrinterChange(i); });
    }
    outer->addLayout(grid);
    outer->addStretch(1);
    auto* bar = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("Ok"));
    Button1->setObjectName(QStringLiteral("Button1"));
    Exit_btn = new QPushButton(QStringLiteral("Exit"));
    Exit_btn->setObjectName(QStringLiteral("Exit_btn"));
    bar->addStretch(1);
    bar->addWidget(Button1);
    bar->addWidget(Exit_btn);
    outer->addLayout(bar);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Exit_btn, &QPushButton::clicked, this, [this] { close(); });
    setCentralWidget(central);
}

void Tut13_frm::FormActivate() {
    // Later activations stop here, so choices not yet saved survive a switch between windows and
    // the printer names are not added twice.
    if (!firstActivation())
        return;
    const QStringList names = availablePrinters();
    const DefaultInfo settings(m_settings);
    const PrinterChoices stored = LoadPrinterSettings(settings);
    bool ok = false;
    // Blank or non-numeric text sets ok to false, and then there is no printer to fall back on.
    const int sessionPrinter = ModuleLink.printer.trimmed().toInt(&ok);
    for (int i = 0; i < PrinterRowCount; ++i) {
        printers[i]->addItems(names);
        // The stored name wins, whatever its case, then the session's printer by position, else
        // nothing is selected. With printers A and B and session printer 0, a stored "b" selects
        // 1, while a stored "C" is not found and selects 0.
        int index = -1;
        for (int k = 0; k < names.size() && index < 0; ++k)
            if (!stored[i].printer.isEmpty() &&
                names[k].compare(stored[i].printer, Qt::CaseInsensitive) == 0)
                index = k;
        if (index < 0 && ok && sessionPrinter >= 0 && sessionPrinter < names.size())
            index = sessionPrinter;
        printers[i]->setCurrentIndex(index);
        // The trays must be listed before the stored one can be looked up. PrinterChange selects
        // the first tray, but the search below overrides that, with -1 when the stored tray is not
        // in the list.
        PrinterChange(i);
        int tray = -1;
        for (int k = 0; k < trays[i]->count() && tray < 0; ++k)
            if (trays[i]->itemText(k).compare(stored[i].tray, Qt::CaseInsensitive) == 0)
                tray = k;
        trays[i]->setCurrentIndex(tray);
    }
    // The supplier cheques read "checks" in US English.
    if (settings.setting(QStringLiteral("intl"), QStringLiteral("N")).trimmed().toUpper() ==
            QLatin1String("Y") &&
        ModuleLink.language != 2)
        labels[5]->setText(QStringLiteral("Supplier checks"));
}

void Tut13_frm::PrinterChange(int row) {
    const QStringList names = GetBinNames(printers[row]->currentText());
    if (!names.isEmpty()) {
        trays[row]->clear();
        trays[row]->addItems(names);
    }
    trays[row]->setCurrentIndex(trays[row]->count() > 0 ? 0 : -1);
}

void Tut13_frm::Button1Click() {
    PrinterChoices choices;
    // A box with nothing selected gives an empty text, which is saved as such; an empty printer
    // name matches no printer at the next load.
    for (int i = 0; i < PrinterRowCount; ++i)
        choices[i] = {printers[i]->currentText(), trays[i]->currentText()};
    SavePrinterSettings(DefaultInfo(m_settings), choices);
    close();
}

} // namespace orvel
