#include "inventory/iv07_frm.h"

#include "forms/exceptionlog.h"
#include "forms/formrows.h"
#include "forms/maskedit.h"
#include "forms/procedurescreen.h"
#include "forms/widgets.h"
#include "foundation/datamodules.h"
#include "foundation/linksection.h"
#include "inventory/productkey.h"
#include "picklists/pick.h"
#include "report/rowsource.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QRadioButton>
#include <QToolButton>

namespace orvel::inventory {

void CountReportBoxes::orderChanged(bool binsOnlyByBin) const {
    const bool items = byItem->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{line, fromItem, toItem, lineButton,
                                                      fromItemButton, toItemButton})
        w->setEnabled(items);
    if (binsOnlyByBin) {
        fromBin->setEnabled(!items);
        toBin->setEnabled(!items);
    }
}

void CountReportBoxes::fill(CountRanges& r) const {
    r.byBin = byBin->isChecked();
    r.line = line->text();
    r.fromItem = fromItem->text();
    r.toItem = toItem->text();
    r.fromBin = fromBin->text();
    r.toBin = toBin->text();
    r.status = static_cast<report::AccountStatus>(std::max(0, status->currentIndex()));
}

void CountReportBoxes::storeList(TVeltranaMaskEdit* box) const {
    screen->FormActivate();
    if (const QString store = pickCode(
            PickKind::Store, {.company = company, .preset = box->text(), .presetMeansNone = true});
        !store.isEmpty())
        box->setText(store);
    box->setFocus();
}

bool CountReportBoxes::listKey(QKeyEvent* key,
                               std::initializer_list<TVeltranaMaskEdit*> stores) const {
    if (key->key() != Qt::Key_F2 || key->modifiers() != Qt::NoModifier)
        return false;
    for (TVeltranaMaskEdit* store : stores)
        if (store->hasFocus()) {
            storeList(store);
            return true;
        }
    if (line->hasFocus())
        lineButton->click();
    else if (fromItem->hasFocus())
        fromItemButton->click();
    else if (toItem->hasFocus())
        toItemButton->click();
    return true;
}

CountReportBoxes addCountReportBoxes(TReportScreen* screen, QGridLayout* grid, int row,
                                     QList<QLabel*>& labels, Connection& company) {
    CountReportBoxes b;
    b.screen = screen;
    b.company = &company;
    QWidget* parent = screen->centralWidget();
    b.byItem =
        withObjectName(new QRadioButton(QStringLiteral("By item code"), parent), "RadioButton2");
    b.byBin =
        withObjectName(new QRadioButton(QStringLiteral("By bin location"), parent), "RadioButton1");
    b.byItem->setChecked(true);
    b.line = headerEdit("VeltranaMaskEdit3", 3, 60, parent);
    b.fromItem = headerEdit("VeltranaMaskEdit4", 20, 200, parent);
    b.toItem = headerEdit("VeltranaMaskEdit5", 20, 200, parent);
    b.fromBin = headerEdit("VeltranaMaskEdit1", 10, 120, parent);
    b.toBin = headerEdit("VeltranaMaskEdit2", 10, 120, parent);
    b.lineButton = listButton("LineBtn", parent);
    b.fromItemButton = listButton("FromItemBtn", parent);
    b.toItemButton = listButton("ToItemBtn", parent);
    b.status = withObjectName(new QComboBox(parent), "cbx_Active");
    b.status->addItems(
        {QStringLiteral("Active"), QStringLiteral("Inactive"), QStringLiteral("All")});
    grid->addWidget(b.byItem, row, 0);
    grid->addWidget(b.byBin, row, 2);
    grid->addWidget(formLabel(labels, parent, "Line code"), row + 1, 0);
    grid->addWidget(boxRow(parent, {b.line, b.lineButton}), row + 1, 1);
    grid->addWidget(formLabel(labels, parent, "From item code"), row + 2, 0);
    grid->addWidget(boxRow(parent, {b.fromItem, b.fromItemButton}), row + 2, 1);
    grid->addWidget(formLabel(labels, parent, "To item code"), row + 3, 0);
    grid->addWidget(boxRow(parent, {b.toItem, b.toItemButton}), row + 3, 1);
    grid->addWidget(formLabel(labels, parent, "From bin location"), row + 1, 2);
    grid->addWidget(b.fromBin, row + 1, 3);
    grid->addWidget(formLabel(labels, parent, "To bin location"), row + 2, 2);
    grid->addWidget(b.toBin, row + 2, 3);
    grid->addWidget(formLabel(labels, parent, "Products"), row + 4, 0);
    grid->addWidget(boxRow(parent, {b.status}), row + 4, 1);
    grid->setColumnStretch(4, 1);
    Connection* db = &company;
    QObject::connect(b.lineButton, &QToolButton::clicked, screen, [b, db, screen] {
        runGuarded([&] {
            screen->FormActivate();
            if (const QString chosen =
                    pickCode(PickKind::Product,
                             {.company = db, .preset = b.line->text(), .presetMeansNone = true});
                !chosen.isEmpty())
                b.line->setText(chosen.left(3));
        });
    });
    for (TVeltranaMaskEdit* item : {b.fromItem, b.toItem})
        QObject::connect(item == b.fromItem ? b.fromItemButton : b.toItemButton,
                         &QToolButton::clicked, screen, [b, db, item, screen] {
                             runGuarded([&] {
                                 screen->FormActivate();
                                 const QString start = padLineCode(b.line->text()) + item->text();
                                 if (const QString chosen = pickCode(
                                         PickKind::Product,
                                         {.company = db, .preset = start, .presetMeansNone = true});
                                     !chosen.isEmpty())
                                     item->setText(chosen.mid(3));
                             });
                         });
    return b;
}

Tiv07_frm::Tiv07_frm(QWidget* parent) : Tiv07_frm(openCompanyConnectionString(), parent) {}

Tiv07_frm::Tiv07_frm(const QString& companyConnection, QWidget* parent)
    : TReportScreen(QStringLiteral("iv07"), companyConnection, parent) {
    setObjectName(QStringLiteral("Tiv07_frm"));
    setWindowTitle(QStringLiteral("Physical count report"));
    QWidget* parent0 = centralWidget();
    store_no = headerEdit("store_no", 6, 80, parent0);
    StoreBtn = listButton("StoreBtn", parent0);
    choices()->addWidget(formLabel(Labels, parent0, "Store #"), 0, 0);
    choices()->addWidget(boxRow(parent0, {store_no, StoreBtn}), 0, 1);
    boxes = addCountReportBoxes(this, choices(), 1, Labels, connection());
    CheckBox10 = withObjectName(
        new QCheckBox(QStringLiteral("Print the quantity on hand"), parent0), "CheckBox10");
    CheckBox10->setChecked(true);
    choices()->addWidget(CheckBox10, 6, 0, 1, 3);
    ExportBtn->hide(); // Ctrl+E still exports
    for (QRadioButton* r : {boxes.byItem, boxes.byBin})
        connect(r, &QRadioButton::toggled, this, [this] { boxes.orderChanged(true); });
    boxes.orderChanged(true);
    connect(StoreBtn, &QToolButton::clicked, this,
            guardedHandler(this, &Tiv07_frm::storeListClick));
    resize(640, 420);
}

Tiv07_frm::~Tiv07_frm() = default;

void Tiv07_frm::showEvent(QShowEvent* event) {
    boxes.status->setCurrentIndex(0); // "Active" at every activation
    TReportScreen::showEvent(event);
}

CountSheetChoice Tiv07_frm::choice() const {
    CountSheetChoice c;
    boxes.fill(c);
    c.store = store_no->text();
    return c;
}

report::Report& Tiv07_frm::prepare(Use) {
    m_rows = countSheetRows(connection(), choice());
    m_report.setSource(m_rows.get());
    m_report.prepare(ModuleLink.comp_name, ModuleLink.user, CheckBox10->isChecked());
    return report();
}

void Tiv07_frm::storeListClick() {
    boxes.storeList(store_no);
}

bool Tiv07_frm::screenKey(QKeyEvent* key) {
    return boxes.listKey(key, {store_no});
}

} // namespace orvel::inventory
