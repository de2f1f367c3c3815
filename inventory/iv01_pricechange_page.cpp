/*
 * Lays out the automatic price change page and drives a run from it. Signals reach the handlers
 * through runGuarded(); a handler changes m_change, and showRow(), showProduct() and setRunning()
 * then redraw the widgets from it, so m_change holds the state and the widgets mirror it.
 * m_showing is set while the boxes are filled from the row, which keeps the fill from being taken
 * for typing. Start and Continue both end in afterStep(), which either gives the controls back or
 * puts the cursor in the value box the run waits for.
 */
#include "inventory/iv01_pricechange_page.h"

#include "forms/exceptionlog.h"
#include "forms/formrows.h"
#include "forms/maskedit.h"
#include "forms/widgets.h"
#include "inventory/iv01_frm.h"
#include "inventory/productkey.h"
#include "picklists/pick.h"
#include "platform/messages.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvel::inventory {

Tiv01PriceChange_page::Tiv01PriceChange_page(Tiv01_frm& screen)
    : m_screen(screen), m_change(screen.dm()) {
    setObjectName(QStringLiteral("TabSheet6"));
    build();
    // Runs inside start() and resume(), after each product of the table. The maximum goes in
    // before the value because QProgressBar ignores a value outside its range. Events are
    // processed so that the page repaints during the loop; user input is held back so that no
    // click can re-enter the run.
    m_change.progress = [this](int done, int total) {
        ProgressBar1->setMaximum(total);
        ProgressBar1->setValue(done);
        showProduct();
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
}

void Tiv01PriceChange_page::build() {
    auto* page = new QHBoxLayout(this);
    auto* left = new QGridLayout;
    left->setHorizontalSpacing(8);
    left->setVerticalSpacing(4);
    RadioButton1 = new QRadioButton(QStringLiteral("By item code"), this);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(QStringLiteral("By supplier"), this);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    left->addWidget(RadioButton1, 0, 0, 1, 2);
    left->addWidget(RadioButton2, 0, 2, 1, 2);
    // Every edit box of the page is made here, with its maximum text length and its fixed width in
    // pixels.
    auto box = [&](const char* name, int length, int width) {
        auto* e = new TVeltranaMaskEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaxLength(length);
        e->setFixedWidth(width);
        return e;
    };
    auto label = [&](const char* name, const QString& caption) {
        auto* l = new QLabel(caption, this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    LineCodeEdit = box("LineCodeEdit", 3, 60);
    LineCodeBtn = listButton("PcLineCodeBtn", this);
    SupplierEdit = box("SupplierEdit", 10, 120);
    SupplierBtn = listButton("PcSupplierBtn", this);
    left->addWidget(label("LineCodeLabel", QStringLiteral("Line code")), 1, 0);
    left->addWidget(LineCodeEdit, 1, 1);
    left->addWidget(LineCodeBtn, 1, 2);
    left->addWidget(label("SupplierLabel", QStringLiteral("From supplier")), 2, 0);
    left->addWidget(SupplierEdit, 2, 1);
    left->addWidget(SupplierBtn, 2, 2);
    left->addWidget(label("PcFormulasLabel", QStringLiteral("Formulas")), 3, 1);
    left->addWidget(label("PcValuesLabel", QStringLiteral("Progress:")), 3, 2, 1, 2);
    // Slot n sits in grid row 4 + n: the cost in row 4, price 9 in row 13, which leaves row 14 for
    // the test result. More slots would need that row moved.
    for (int slot = 0; slot < 10; ++slot) {
        SlotLabels[slot] = new QLabel(
            slot == 0 ? QStringLiteral("Cost") : QStringLiteral("Price %1").arg(slot), this);
        SlotLabels[slot]->setObjectName(QStringLiteral("SlotLabel%1").arg(slot));
        FormulaEdits[slot] = box("", 25, 200);
        FormulaEdits[slot]->setObjectName(QStringLiteral("FormulaEdit%1").arg(slot));
        ValueEdits[slot] = box("", 12, 110);
        ValueEdits[slot]->setObjectName(QStringLiteral("ValueEdit%1").arg(slot));
        ValueEdits[slot]->setAlignment(Qt::AlignRight);
        // The value boxes start closed; setRunning() opens just the one a paused run waits for.
        ValueEdits[slot]->setEnabled(false);
        left->addWidget(SlotLabels[slot], 4 + slot, 0);
        left->addWidget(FormulaEdits[slot], 4 + slot, 1);
        left->addWidget(ValueEdits[slot], 4 + slot, 2, 1, 2);
        // Typing updates the formula and its test result. The entered signal below does the same
        // when the cursor comes into a box, so the result always belongs to the box last entered
        // or typed in.
        connect(FormulaEdits[slot], &QLineEdit::textChanged, this,
                [this, slot] { runGuarded([&] { formulaChanged(slot); }); });
        connect(FormulaEdits[slot], &TVeltranaCustomMaskEdit::entered, this,
                [this, slot] { runGuarded([&] { formulaChanged(slot); }); });
    }
    TestResult = box("TestResult", 20, 130);
    TestResult->setReadOnly(true);
    TestResult->setFocusPolicy(Qt::NoFocus);
    left->addWidget(label("TestResultLabel", QStringLiteral("Test result")), 14, 0);
    left->addWidget(TestResult, 14, 1);
    page->addLayout(left);

    auto* right = new QVBoxLayout;
    ProductLabel = new QLabel(this);
    ProductLabel->setMinimumWidth(260);
    right->addWidget(ProductLabel);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("PcProgressBar"));
    right->addWidget(ProgressBar1);
    auto* buttons = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("Start"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("Continue"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setEnabled(false);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    buttons->addStretch();
    right->addLayout(buttons);
    LegendLabel =
        label("LegendLabel", QStringLiteral("Variable names\nZ = Cost\nA ... I = the price lists\n"
                                            "M = Manual\n\nOperators:\nAdd.:(+)   Subtr.:(-)   "
                                            "Mult.:(*)   Div:(/) \nParentheses: ()\n\nFunctions:\n"
                                            "Trunc()     Ex. :  Trunc(1.5) = 1\n"
                                            "Round()    Ex.  :  Round(1.5) = 2"));
    LegendLabel->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    right->addWidget(LegendLabel, 1);
    page->addLayout(right, 1);

    // The buttons are connected by clicked, which setChecked() does not emit. showRow() can
    // therefore set them to match the mode without changing the mode again and dropping the row.
    connect(RadioButton1, &QRadioButton::clicked, this,
            [this] { runGuarded([this] { RadioButton1Click(); }); });
    connect(RadioButton2, &QRadioButton::clicked, this,
            [this] { runGuarded([this] { RadioButton2Click(); }); });
    connect(LineCodeBtn, &QToolButton::clicked, this,
            [this] { runGuarded([this] { LineCodeBtnClick(); }); });
    connect(SupplierBtn, &QToolButton::clicked, this,
            [this] { runGuarded([this] { SupplierBtnClick(); }); });
    connect(LineCodeEdit, &TVeltranaCustomMaskEdit::exited, this,
            [this] { runGuarded([this] { LineCodeExit(); }); });
    connect(SupplierEdit, &TVeltranaCustomMaskEdit::exited, this,
            [this] { runGuarded([this] { SupplierExit(); }); });
    // Enter, Down and Up in the cost box also continue a paused run.
    ValueEdits[0]->installEventFilter(this);
    connect(Button1, &QPushButton::clicked, this,
            [this] { runGuarded([this] { Button1Click(); }); });
    connect(Button2, &QPushButton::clicked, this,
            [this] { runGuarded([this] { Button2Click(); }); });
}

// Takes the key away from the box once it has continued the run. The cost box is enabled only
// while slot 0 is paused, so a pause at another slot is continued with the button alone.
bool Tiv01PriceChange_page::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ValueEdits[0] && event->type() == QEvent::KeyPress && m_change.paused()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Down ||
            key == Qt::Key_Up) {
            runGuarded([this] { Button2Click(); });
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void Tiv01PriceChange_page::pageShown() {
    LegendLabel->setText(LegendLabel->text().remove(QLatin1Char('\r')));
    // The names are listed from price 1, so slot 1 takes entry 0 and slot 9 entry 8. A missing or
    // empty name leaves the label "Price n" of build(); slot 0 keeps "Cost".
    const QStringList names = m_screen.dm().priceLevelNames();
    for (int slot = 1; slot < 10; ++slot)
        if (!names.value(slot - 1).isEmpty())
            SlotLabels[slot]->setText(names.value(slot - 1));
    // A paused run still has its product in edit and its formulas in the boxes, so coming back to
    // the page must not read the rows again.
    if (m_change.paused())
        return;
    m_change.open();
    showRow();
    showProduct();
}

void Tiv01PriceChange_page::pageClosed() {
    m_change.abandon();
}

// Redraws the mode, the codes and the formulas from the current row. Every SetText() below can
// fire textChanged; without m_showing each would come back through formulaChanged() as if the user
// had typed.
void Tiv01PriceChange_page::showRow() {
    m_showing = true;
    const bool byLine = m_change.mode() == PriceChangeMode::LineCode;
    RadioButton1->setChecked(byLine);
    RadioButton2->setChecked(!byLine);
    LineCodeEdit->SetText(m_change.row().line.trimmed());
    // A line-code row carries a supplier too, so this box can be filled while it is disabled in
    // line-code mode.
    SupplierEdit->SetText(m_change.row().supplier);
    for (int slot = 0; slot < 10; ++slot)
        FormulaEdits[slot]->SetText(m_change.row().formulas[slot]);
    // The last test result belonged to a formula that is no longer shown.
    TestResult->SetText(QString());
    m_showing = false;
    setRunning(false);
}

// Shows the current product of the screen's own table, so during a run it follows the product
// being processed. With an empty table only the label is cleared.
void Tiv01PriceChange_page::showProduct() {
    const Dataset& t = m_screen.dm().Table1();
    if (t.isEmpty()) {
        ProductLabel->clear();
        return;
    }
    ProductLabel->setText(t.field(QStringLiteral("Ivprod_line_code")).asString() +
                          QLatin1Char(' ') +
                          t.field(QStringLiteral("Ivprod_item_code")).asString() +
                          QLatin1Char('\n') + t.field(QStringLiteral("Ivprod_desc_1")).asString());
    const PriceChangeValues values = m_change.currentValues();
    // Two decimals with a point, the form Button2Click() reads back: 12.5 is shown as 12.50.
    for (int slot = 0; slot < 10; ++slot)
        ValueEdits[slot]->SetText(QString::number(values[slot], 'f', 2));
}

// Keeps the typed formula in the current row, not yet in the database, and tries it on the current
// product. With a cost of 10, Z*1.5 gives 15.000.
void Tiv01PriceChange_page::formulaChanged(int slot) {
    if (m_showing)
        return;
    m_change.setFormula(slot, FormulaEdits[slot]->Text());
    TestResult->SetText(
        priceChangeTestResult(FormulaEdits[slot]->Text(), m_change.currentValues()));
}

// Sets the enabled state of all the controls from the run and the mode. Idle opens the formulas,
// the code box of the current mode and Start; a pause opens the paused slot's value box and
// Continue; a run with no pause opens none of them. It has to be called again after each change of
// mode or pause.
void Tiv01PriceChange_page::setRunning(bool running) {
    const bool paused = m_change.paused();
    const bool idle = !running && !paused;
    const bool byLine = m_change.mode() == PriceChangeMode::LineCode;
    RadioButton1->setEnabled(idle);
    RadioButton2->setEnabled(idle);
    LineCodeEdit->setEnabled(idle && byLine);
    LineCodeBtn->setEnabled(idle && byLine);
    SupplierEdit->setEnabled(idle && !byLine);
    SupplierBtn->setEnabled(idle && !byLine);
    for (TVeltranaMaskEdit* e : FormulaEdits)
        e->setEnabled(idle);
    for (int slot = 0; slot < 10; ++slot)
        ValueEdits[slot]->setEnabled(paused && slot == m_change.pausedSlot());
    Button1->setEnabled(idle);
    Button2->setEnabled(paused);
}

// Changing the mode drops the current row and its unsaved formulas, so the page is redrawn at
// once.
void Tiv01PriceChange_page::RadioButton1Click() {
    m_change.setMode(PriceChangeMode::LineCode);
    showRow();
}

void Tiv01PriceChange_page::RadioButton2Click() {
    m_change.setMode(PriceChangeMode::Supplier);
    showRow();
}

// The list returns a product key and not a line code; chooseLineCode() accepts both. An empty key
// means nothing was chosen, and the row stays as it is.
void Tiv01PriceChange_page::LineCodeBtnClick() {
    const QString key = pickCode(PickKind::Product, {.company = &m_screen.dm().connection(),
                                                     .preset = LineCodeEdit->Text(),
                                                     .presetMeansNone = true});
    if (key.isEmpty())
        return;
    if (std::optional<Iv01Refusal> refusal = m_change.chooseLineCode(key)) {
        m_screen.showRefusal(*refusal);
        return;
    }
    // The choice also makes the line's first product current, hence both redraws. The supplier
    // choice below redraws the row alone.
    showRow();
    showProduct();
}

void Tiv01PriceChange_page::SupplierBtnClick() {
    const QString code = pickCode(PickKind::Supplier, {.company = &m_screen.dm().connection(),
                                                       .preset = SupplierEdit->Text(),
                                                       .presetMeansNone = true});
    if (code.isEmpty())
        return;
    if (std::optional<Iv01Refusal> refusal = m_change.chooseSupplier(code)) {
        m_screen.showRefusal(*refusal);
        return;
    }
    showRow();
}

// Both exit handlers ask this first: when it is true, the typed code is neither looked up nor
// refused.
bool Tiv01PriceChange_page::leavingTowardsList() const {
    return focusSkipsExitChecks();
}

// The save has to come first, because setMode() drops the row with its unsaved changes. It is
// called with the unchanged mode for just that effect.
void Tiv01PriceChange_page::detachRow() {
    m_change.saveRow();
    m_change.setMode(m_change.mode());
    showRow();
}

void Tiv01PriceChange_page::LineCodeExit() {
    const QString line = LineCodeEdit->Text();
    if (m_showing || leavingTowardsList())
        return;
    if (line.trimmed().isEmpty()) {
        // An emptied box: the formulas typed next belong to no row and run over every product.
        if (!m_change.row().line.isEmpty())
            detachRow();
        return;
    }
    // The row holds the line code padded while the box shows it trimmed. Comparing the padded form
    // lets the user pass through an unchanged box without the row being chosen again.
    if (padLineCode(line) == m_change.row().line)
        return;
    // On a refusal the typed code stays in the box, and the focus is back there before the message
    // appears.
    if (m_change.chooseLineCode(line)) {
        LineCodeEdit->setFocus();
        showError(m_screen.message(Iv01Line::LineCodeNotFound), this);
        return;
    }
    showRow();
    showProduct();
}

void Tiv01PriceChange_page::SupplierExit() {
    const QString code = SupplierEdit->Text().trimmed();
    if (m_showing || leavingTowardsList())
        return;
    if (code.isEmpty()) {
        if (!m_change.row().supplier.isEmpty())
            detachRow();
        return;
    }
    // An unchanged supplier is not chosen again, so formulas typed but not yet saved stay in the
    // row.
    if (code == m_change.row().supplier)
        return;
    if (m_change.chooseSupplier(code)) {
        SupplierEdit->setFocus();
        showError(m_screen.message(Iv01Line::SupplierNotFound), this);
        return;
    }
    showRow();
}

// setRunning() must come before the focus is set: it enables the paused slot's box, and a disabled
// widget cannot take the focus.
void Tiv01PriceChange_page::afterStep(const Tiv01_priceChange::Step& step) {
    showProduct();
    setRunning(false);
    if (step.state == Tiv01_priceChange::Step::State::Paused) {
        ValueEdits[step.slot]->setFocus();
        ValueEdits[step.slot]->selectAll();
    }
}

void Tiv01PriceChange_page::Button1Click() {
    // An emptied line code or supplier box runs over every product, with the formulas shown
    // and no formula row.
    const bool byLine = m_change.mode() == PriceChangeMode::LineCode;
    const bool boxEmpty =
        (byLine ? LineCodeEdit->Text() : SupplierEdit->Text()).trimmed().isEmpty();
    if (boxEmpty && !(byLine ? m_change.row().line : m_change.row().supplier).isEmpty())
        detachRow();
    // start() saves the row and runs with its formulas, so the row is first brought level with the
    // boxes.
    for (int slot = 0; slot < 10; ++slot)
        m_change.setFormula(slot, FormulaEdits[slot]->Text());
    setRunning(true);
    ProgressBar1->setValue(0);
    Tiv01_priceChange::Step step;
    try {
        step = m_change.start();
    } catch (...) {
        // Without this an exception would leave the page disabled. It is passed on for
        // runGuarded() to deal with.
        setRunning(false);
        throw;
    }
    afterStep(step);
}

// Reached from the button and from the keys of the cost box; without a pause there is nothing to
// continue.
void Tiv01PriceChange_page::Button2Click() {
    if (!m_change.paused())
        return;
    const int slot = m_change.pausedSlot();
    bool ok = false;
    // Text that does not read as a number leaves the product's column as it was, and the run goes
    // on all the same. The number format is the C one, so 12.50 is read and 12,50 is not.
    const double value = ValueEdits[slot]->Text().trimmed().toDouble(&ok);
    // The product is still in edit since the pause, so the value only enters its pending changes;
    // resume() does the rest of its slots and saves it.
    if (ok)
        m_screen.dm().Table1().setValue(priceChangeColumn(slot), value);
    setRunning(true);
    Tiv01_priceChange::Step step;
    try {
        step = m_change.resume();
    } catch (...) {
        setRunning(false);
        throw;
    }
    afterStep(step);
}

} // namespace orvel::inventory
