/*
 * Lets the user choose products by line code, supplier or store and starts the recalculation of
 * their reorder limits. The exit handlers check or convert what was typed, run() turns the boxes
 * into a MinMaxRun, and the Go button passes that to recalculateMinMax() and shows the product
 * being written. The database connection and the message texts come from the product screen, which
 * therefore has to outlive the page's use of them.
 */
#include "inventory/iv01_minmax_page.h"

#include "forms/exceptionlog.h"
#include "forms/formrows.h"
#include "forms/maskedit.h"
#include "forms/procedurescreen.h"
#include "forms/widgets.h"
#include "inventory/iv01_frm.h"
#include "inventory/physicalcount.h"
#include "picklists/pick.h"
#include "platform/messages.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvel::inventory {

namespace {

// A whole number typed in a box, `fallback` when there is none.
int typedNumber(const TVeltranaMaskEdit* edit, int fallback) {
    // Text that is not a whole number, such as an empty box or 12.5, gives the fallback. A typed 0
    // is a number and is kept.
    bool ok = false;
    const int n = edit->text().trimmed().toInt(&ok);
    return ok ? n : fallback;
}

} // namespace

// The boxes are created and laid out first and the signals connected last, so no handler can run
// while a box it uses is still an unset pointer.
Tiv01MinMax_page::Tiv01MinMax_page(Tiv01_frm& screen) : m_screen(screen) {
    setObjectName(QStringLiteral("TabSheet5"));
    auto* page = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    QList<QLabel*> labels;
    auto label = [&](const char* name, const char* text) {
        auto* l = new QLabel(QString::fromUtf8(text), this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    MinMaxByItem =
        withObjectName(new QRadioButton(QStringLiteral("By item code"), this), "MinMaxByItem");
    MinMaxBySupplier =
        withObjectName(new QRadioButton(QStringLiteral("By supplier"), this), "MinMaxBySupplier");
    MinMaxByStore =
        withObjectName(new QRadioButton(QStringLiteral("By store"), this), "MinMaxByStore");
    // Set before the toggled signals are connected, so this does not call selectionClick(); the
    // call at the end of the constructor sets the enabled state instead.
    MinMaxByItem->setChecked(true);
    MinMaxLineEdit = headerEdit("MinMaxLineEdit", 3, 60, this);
    MinMaxSupplierEdit = headerEdit("MinMaxSupplierEdit", 10, 120, this);
    MinMaxStoreEdit = headerEdit("MinMaxStoreEdit", 10, 120, this);
    MinMaxLineBtn = listButton("MinMaxLineBtn", this);
    MinMaxSupplierBtn = listButton("MinMaxSupplierBtn", this);
    MinMaxStoreBtn = listButton("MinMaxStoreBtn", this);
    MinMaxPercentEdit = headerEdit("MinMaxPercentEdit", 8, 80, this);
    MinMaxStartEdit = headerEdit("MinMaxStartEdit", 2, 50, this);
    MinMaxEndEdit = headerEdit("MinMaxEndEdit", 2, 50, this);
    MinMaxFactorEdit = headerEdit("MinMaxFactorEdit", 4, 60, this);
    grid->addWidget(MinMaxByItem, 0, 0);
    grid->addWidget(label("MinMaxLabel1", "Line code"), 0, 1);
    grid->addWidget(boxRow(this, {MinMaxLineEdit, MinMaxLineBtn}), 0, 2);
    grid->addWidget(MinMaxBySupplier, 1, 0);
    grid->addWidget(label("MinMaxLabel2", "From supplier"), 1, 1);
    grid->addWidget(boxRow(this, {MinMaxSupplierEdit, MinMaxSupplierBtn}), 1, 2);
    grid->addWidget(MinMaxByStore, 2, 0);
    grid->addWidget(label("MinMaxLabel3", "Which store"), 2, 1);
    grid->addWidget(boxRow(this, {MinMaxStoreEdit, MinMaxStoreBtn}), 2, 2);
    grid->addWidget(label("MinMaxLabel4", "% change in business (+/-)"), 3, 1);
    grid->addWidget(MinMaxPercentEdit, 3, 2);
    grid->addWidget(label("MinMaxLabel5", "Starting Month #"), 4, 1);
    grid->addWidget(MinMaxStartEdit, 4, 2);
    grid->addWidget(label("MinMaxLabel6", "Ending Month #"), 5, 1);
    grid->addWidget(MinMaxEndEdit, 5, 2);
    grid->addWidget(label("MinMaxLabel7", "Factor for maximum"), 6, 1);
    grid->addWidget(MinMaxFactorEdit, 6, 2);
    grid->setColumnStretch(3, 1);
    page->addLayout(grid);
    auto* progress =
        withObjectName(new QGroupBox(QStringLiteral("Progress:"), this), "MinMaxPanel");
    auto* shown = new QGridLayout(progress);
    MinMaxLine = withObjectName(new QLabel(progress), "MinMaxLine");
    MinMaxItem = withObjectName(new QLabel(progress), "MinMaxItem");
    MinMaxDescription = withObjectName(new QLabel(progress), "MinMaxDescription");
    shown->addWidget(label("MinMaxLabel8", "Line code:"), 0, 0);
    shown->addWidget(MinMaxLine, 0, 1);
    shown->addWidget(label("MinMaxLabel9", "Item code:"), 1, 0);
    shown->addWidget(MinMaxItem, 1, 1);
    shown->addWidget(label("MinMaxLabel10", "Description:"), 2, 0);
    shown->addWidget(MinMaxDescription, 2, 1);
    shown->setColumnStretch(1, 1);
    page->addWidget(progress);
    BitBtn5 = barButton(this, "BitBtn5", "Go", 0);
    auto* bar = new QHBoxLayout;
    bar->addWidget(BitBtn5);
    bar->addStretch();
    page->addLayout(bar);
    page->addStretch();

    // A change of choice toggles two buttons, the one cleared and the one set, so the handler runs
    // twice. That does no harm, because it works out the state from the three buttons and not from
    // the signal.
    for (QRadioButton* r : {MinMaxByItem, MinMaxBySupplier, MinMaxByStore})
        connect(r, &QRadioButton::toggled, this, [this] { selectionClick(); });
    connect(MinMaxLineBtn, &QToolButton::clicked, this,
            [this] { runGuarded([this] { LineCodeBtnClick(); }); });
    connect(MinMaxSupplierBtn, &QToolButton::clicked, this,
            [this] { runGuarded([this] { SupplierBtnClick(); }); });
    connect(MinMaxStoreBtn, &QToolButton::clicked, this,
            [this] { runGuarded([this] { StoreBtnClick(); }); });
    connect(MinMaxLineEdit, &TVeltranaCustomMaskEdit::exited, this,
            [this] { runGuarded([this] { LineCodeExit(); }); });
    connect(MinMaxSupplierEdit, &TVeltranaCustomMaskEdit::exited, this,
            [this] { runGuarded([this] { SupplierExit(); }); });
    connect(MinMaxStoreEdit, &TVeltranaCustomMaskEdit::exited, this,
            [this] { runGuarded([this] { StoreExit(); }); });
    // textEdited comes from the user's typing and not from setText(), so the fraction that
    // PercentExit() writes into the box does not count as a newly typed percentage.
    connect(MinMaxPercentEdit, &QLineEdit::textEdited, this, [this] { m_percentTyped = true; });
    connect(MinMaxPercentEdit, &TVeltranaCustomMaskEdit::exited, this,
            [this] { runGuarded([this] { PercentExit(); }); });
    // The box is captured by value because the loop variable is gone by the time the signal
    // arrives.
    for (TVeltranaMaskEdit* e : {MinMaxStartEdit, MinMaxEndEdit})
        connect(e, &TVeltranaCustomMaskEdit::exited, this,
                [this, e] { runGuarded([this, e] { MonthExit(e); }); });
    connect(BitBtn5, &QPushButton::clicked, this,
            [this] { runGuarded([this] { BitBtn5Click(); }); });
    selectionClick();
}

// setChecked() emits nothing when the button is already checked, so the boxes are brought up to
// date by a direct call. What was typed in them earlier stays.
void Tiv01MinMax_page::pageShown() {
    MinMaxByItem->setChecked(true);
    selectionClick();
}

// Disabling a box does not clear it. run() still copies its text, but recalculateMinMax() reads
// just the value that belongs to the chosen selection.
void Tiv01MinMax_page::selectionClick() {
    const bool item = MinMaxByItem->isChecked(), supplier = MinMaxBySupplier->isChecked(),
               store = MinMaxByStore->isChecked();
    MinMaxLineEdit->setEnabled(item);
    MinMaxLineBtn->setEnabled(item);
    MinMaxSupplierEdit->setEnabled(supplier);
    MinMaxSupplierBtn->setEnabled(supplier);
    MinMaxStoreEdit->setEnabled(store);
    MinMaxStoreBtn->setEnabled(store);
}

// Asked by the exit handlers of the line code, supplier and store boxes before they look anything
// up. When it is true they return with no message and without pulling the focus back.
bool Tiv01MinMax_page::leavingTowardsList() const {
    return focusSkipsExitChecks();
}

// The picker returns a whole product key, whose first three characters are the line code, so just
// those go into the box. An empty result leaves the box as it was, and the focus returns to it
// either way.
void Tiv01MinMax_page::LineCodeBtnClick() {
    const QString key = pickCode(PickKind::Product, {.company = &m_screen.dm().connection(),
                                                     .preset = MinMaxLineEdit->text(),
                                                     .presetMeansNone = true});
    if (!key.isEmpty())
        MinMaxLineEdit->setText(key.left(3));
    MinMaxLineEdit->setFocus();
}

void Tiv01MinMax_page::SupplierBtnClick() {
    const QString code = pickCode(PickKind::Supplier, {.company = &m_screen.dm().connection(),
                                                       .preset = MinMaxSupplierEdit->text(),
                                                       .presetMeansNone = true});
    if (!code.isEmpty())
        MinMaxSupplierEdit->setText(code);
    MinMaxSupplierEdit->setFocus();
}

// The number comes back as text and goes into the box unchanged; StoreExit() and run() convert it.
void Tiv01MinMax_page::StoreBtnClick() {
    const QString store = pickCode(PickKind::Store, {.company = &m_screen.dm().connection(),
                                                     .preset = MinMaxStoreEdit->text(),
                                                     .presetMeansNone = true});
    if (!store.isEmpty())
        MinMaxStoreEdit->setText(store);
    MinMaxStoreEdit->setFocus();
}

// An empty box passes because it stands for the products of every line. An unknown code is
// reported and the cursor put back, but the text is left for the user to correct.
void Tiv01MinMax_page::LineCodeExit() {
    const QString line = MinMaxLineEdit->text();
    if (line.isEmpty() || leavingTowardsList())
        return;
    if (!lineCodeBegun(m_screen.dm().connection(), line)) {
        showError(m_screen.message(Iv01Line::LineCodeNotFound), this);
        MinMaxLineEdit->setFocus();
    }
}

// An empty box passes here too: it selects the products that have no supplier. Otherwise the
// trimmed code must exist in sup, and run() trims it the same way, so the code checked is the code
// used.
void Tiv01MinMax_page::SupplierExit() {
    const QString code = MinMaxSupplierEdit->text().trimmed();
    if (code.isEmpty() || leavingTowardsList())
        return;
    if (m_screen.dm()
            .connection()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM sup WHERE Sup_code = ?"), {code})
            .toInt() == 0) {
        showError(m_screen.message(Iv01Line::SupplierNotFound), this);
        MinMaxSupplierEdit->setFocus();
    }
}

void Tiv01MinMax_page::StoreExit() {
    const QString text = MinMaxStoreEdit->text().trimmed();
    if (text.isEmpty() || leavingTowardsList())
        return;
    bool number = false;
    const int store = text.toInt(&number);
    // Text that is no whole number brings the cursor back without a message; the message below is
    // for a number that no store has.
    if (!number) {
        MinMaxStoreEdit->setFocus();
        return;
    }
    if (!storeNumberExists(m_screen.dm().connection(), store)) {
        showError(m_screen.message(Iv01Line::StoreNotFound), this);
        MinMaxStoreEdit->setFocus();
    }
}

void Tiv01MinMax_page::PercentExit() {
    const QString text = MinMaxPercentEdit->text().trimmed();
    // A sign typed after the number, as in 10-, would not convert and would count as 0. The cursor
    // goes back instead, and m_percentTyped stays set so that the corrected number is still
    // converted on the next exit.
    if (text.endsWith(QLatin1Char('-')) || text.endsWith(QLatin1Char('+'))) {
        MinMaxPercentEdit->setFocus();
        return;
    }
    // Only a number typed since the last exit is a percentage: leaving the box again does not
    // divide the fraction once more.
    if (!m_percentTyped)
        return;
    m_percentTyped = false;
    // The box holds a fraction from here on, which is what run() reads: 10 becomes 0.10 and -5
    // becomes -0.05. Text that is not a number becomes 0.00.
    MinMaxPercentEdit->setText(QString::number(text.toDouble() / 100.0, 'f', 2));
}

// A number out of range is replaced without a message: 15 becomes 12 and -3 becomes 0. Text that
// is not a number stays in the box, and run() then takes month 1.
void Tiv01MinMax_page::MonthExit(TVeltranaMaskEdit* edit) {
    bool ok = false;
    const int month = edit->text().trimmed().toInt(&ok);
    if (ok && month != clampMonth(month))
        edit->setText(QString::number(clampMonth(month)));
}

// Empty boxes get a usable value: store 0, month 1 for both ends, and no change in business. An
// empty factor counts as 0, which makes the maximum 0 on the rows written.
MinMaxRun Tiv01MinMax_page::run() const {
    MinMaxRun r;
    r.selection = MinMaxBySupplier->isChecked() ? MinMaxSelection::BySupplier
                  : MinMaxByStore->isChecked()  ? MinMaxSelection::ByStore
                                                : MinMaxSelection::ByItem;
    r.lineCode = MinMaxLineEdit->text();
    r.supplier = MinMaxSupplierEdit->text().trimmed();
    r.store = typedNumber(MinMaxStoreEdit, 0);
    // Clamped here as well, so the months are in range even if MonthExit() has not run for the
    // box.
    r.params.startMonth = clampMonth(typedNumber(MinMaxStartEdit, 1));
    r.params.endMonth = clampMonth(typedNumber(MinMaxEndEdit, 1));
    r.params.change = MinMaxPercentEdit->text().trimmed().toDouble();
    r.params.factor = typedNumber(MinMaxFactorEdit, 0);
    return r;
}

void Tiv01MinMax_page::BitBtn5Click() {
    BitBtn5->setEnabled(false);
    // The destructor turns the button on again on each way out of the method, including an
    // exception from the recalculation.
    struct Enable {
        QPushButton* b;
        ~Enable() { b->setEnabled(true); }
    } enable{BitBtn5};
    recalculateMinMax(m_screen.dm().connection(), run(),
                      [this](const QString& line, const QString& item, const QString& desc) {
                          MinMaxLine->setText(line);
                          MinMaxItem->setText(item);
                          MinMaxDescription->setText(desc);
                          // Lets the labels repaint during the run. User input is held back,
                          // because a click or key handled here would run in the middle of the
                          // open transaction.
                          QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                      });
}

} // namespace orvel::inventory
