/*
 * Holds the behaviour common to the purchasing entry screens, while the derived screen supplies
 * the rules through virtual methods. The supplier and order boxes run their exit rule both when
 * left and when their list gives a code. The grid keeps one empty row below the entry's lines;
 * typing in it makes takeTypedLine add a line and a fresh empty row. Changes the screen makes
 * itself are told from typing by m_filling, which must be set around any code that alters cells.
 * During a post, postWithButtonsOff keeps the buttons disabled.
 */
#include "purchasing/purchaseentryscreen.h"

#include "purchasing/entrywidgets.h"

#include "forms/exceptionlog.h"
#include "foundation/linksection.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

namespace orvel::purchasing {

EntrySession moduleEntrySession() {
    return EntrySession{ModuleLink.session_id, ModuleLink.user, ModuleLink.username,
                        ModuleLink.comp, MainLink.language};
}

TPurchaseEntryScreen::TPurchaseEntryScreen(const QString& code,
                                           const std::shared_ptr<Connection>& company,
                                           const EntryButtons& buttons, QWidget* parent)
    : TEntryScreen(code, buttons, parent), m_company(company) {
    for (QPushButton* b : {CancelButton, HelpButton, ExitButton})
        setSkipsExitChecks(b);
    // The buttons as wide as their text: the order entry's row also holds its output choices.
    for (QPushButton* b : {SaveButton, CancelButton, HelpButton, ExitButton})
        b->setMinimumWidth(0);
    using A = ScreenAction;
    // The actions follow the buttons' state, so disabling a button, as postWithButtonsOff does,
    // also blocks the matching key.
    actions().setEnabledWhen(A::Save, [this] { return SaveButton->isEnabled(); });
    actions().setEnabledWhen(A::Cancel, [this] { return CancelButton->isEnabled(); });
    actions().connect(A::List, [this] { listOfFocus(); });
}

QLabel* TPurchaseEntryScreen::label(QWidget* parent, const char* text) {
    return entryLabel(Labels, parent, text);
}

QToolButton* TPurchaseEntryScreen::makeSupplierBox(const char* listName) {
    Client_code = entryEdit("Client_code", 10, 110, central());
    QToolButton* list = entryListButton(listName, central());
    list->setToolTip(QStringLiteral("List of suppliers"));
    setPartnerBox(Client_code);
    // An empty text stands for no choice, so a supplier that may no longer change is refused here
    // without opening the list. The button's handler below makes the same test before it starts
    // the pick.
    setPartnerPick([this](const QString& preset) {
        if (!supplierMayChange())
            return QString();
        return pickCode(
            PickKind::Supplier,
            {.company = m_company.get(), .owner = this, .preset = preset, .presetMeansNone = true});
    });
    connect(list, &QToolButton::clicked, this, [this] {
        runGuarded([this] {
            if (supplierMayChange())
                PartnerListClick();
        });
    });
    connect(Client_code, &TVeltranaCustomMaskEdit::exited, this,
            [this] { runGuarded([this] { Client_codeExit(); }); });
    return list;
}

QToolButton* TPurchaseEntryScreen::makeOrderBox() {
    Order_no = entryEdit("Order_no", 10, 110, central());
    QToolButton* list = entryListButton("BitBtn1", central());
    list->setToolTip(QStringLiteral("List of purchase orders"));
    addList(Order_no, [this] { OrderListClick(); });
    connect(list, &QToolButton::clicked, this,
            guardedHandler(this, &TPurchaseEntryScreen::OrderListClick));
    connect(Order_no, &TVeltranaCustomMaskEdit::exited, this,
            [this] { runGuarded([this] { Order_noExit(); }); });
    return list;
}

QWidget* TPurchaseEntryScreen::boxRow(std::initializer_list<QWidget*> controls) {
    auto* row = new QWidget(central());
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget* control : controls)
        layout->addWidget(control);
    layout->addStretch();
    return row;
}

void TPurchaseEntryScreen::makeLinesGrid(QWidget* parent, const QStringList& titles,
                                         const QList<int>& widths) {
    // Starts with a single row, the new line of an entry that has no lines yet.
    DBGrid3 = withObjectName(new QTableWidget(1, int(titles.size()), parent), "DBGrid3");
    DBGrid3->setHorizontalHeaderLabels(titles);
    for (int column = 0; column < widths.size(); ++column) {
        if (widths[column] > 0)
            DBGrid3->setColumnWidth(column, widths[column]);
        else
            DBGrid3->horizontalHeader()->setSectionResizeMode(column, QHeaderView::Stretch);
    }
    // cellChanged fires for cells set by the program as well as for typed ones; without the
    // m_filling test, showing a line would run the typing rules on it.
    connect(DBGrid3, &QTableWidget::cellChanged, this, [this](int row, int column) {
        if (!m_filling)
            runGuarded([&] { cellTyped(row, column); });
    });
}

void TPurchaseEntryScreen::addList(QWidget* box, std::function<void()> list) {
    m_lists.append({box, std::move(list)});
}

void TPurchaseEntryScreen::listOfFocus() {
    for (const auto& [box, list] : m_lists)
        if (box->hasFocus()) {
            list();
            return;
        }
    // The grid exists only once makeLinesGrid has run, so a screen may use the boxes and their
    // lists without it.
    if (!DBGrid3 || !DBGrid3->hasFocus())
        return;
    // The product list: the chosen product goes into the current line as typed.
    const int row = std::max(0, DBGrid3->currentRow());
    // A grid without a current cell reports row -1, which is taken as row 0. The two numbers after
    // the row are the grid columns handed to the pick, and m_filling goes along with them.
    if (mayPickProduct(row))
        pickProductIntoGrid(this, *m_company, DBGrid3, row, 0, 1, m_filling);
}

bool TPurchaseEntryScreen::screenKey(QKeyEvent* key) {
    if (key->key() != Qt::Key_Delete || !(key->modifiers() & Qt::ControlModifier) || !DBGrid3 ||
        !DBGrid3->hasFocus())
        return false;
    deleteCurrentLine();
    return true;
}

void TPurchaseEntryScreen::showGridLines(int lines) {
    // The flag covers only the change of the row count. It is off again when showLine runs, so a
    // showLine that writes cells has to set it itself, or cellTyped would run for each of them.
    m_filling = true;
    DBGrid3->setRowCount(lines + 1);
    m_filling = false;
    for (int row = 0; row < DBGrid3->rowCount(); ++row)
        showLine(row);
}

bool TPurchaseEntryScreen::takeTypedLine(int row, int lines, const QString& text,
                                         const std::function<void()>& appendLine) {
    // With 3 lines, rows 0 to 2 belong to the entry and row 3 is the new line. Text typed in row 3
    // first appends the fourth line, then row 4 is inserted as the next new line.
    if (row < lines)
        return true;
    if (text.isEmpty())
        return false;
    // The entry grows before the grid does, so that showLine already finds the added line when it
    // shows the new row.
    appendLine();
    m_filling = true;
    DBGrid3->insertRow(DBGrid3->rowCount());
    m_filling = false;
    showLine(DBGrid3->rowCount() - 1);
    return true;
}

QString TPurchaseEntryScreen::cellText(int row, int column) const {
    QTableWidgetItem* item = DBGrid3->item(row, column);
    // A cell that was never filled has no item at all, hence the null test.
    return item ? item->text().trimmed() : QString();
}

QString TPurchaseEntryScreen::pickOrderNumber() {
    return pickCode(PickKind::PurchaseOrder,
                    {.company = m_company.get(), .owner = this, .presetMeansNone = true});
}

void TPurchaseEntryScreen::OrderListClick() {
    if (!orderMayChange())
        return;
    const QString chosen = pickOrderNumber();
    if (chosen.isEmpty())
        return;
    // Setting the text does not count as leaving the box, so the exit rule is called explicitly.
    // An empty choice returned earlier and leaves the box as it was.
    Order_no->setText(chosen);
    Order_noExit();
}

void TPurchaseEntryScreen::postWithButtonsOff(std::initializer_list<QPushButton*> others,
                                              const std::function<void()>& post) {
    for (QPushButton* b : {SaveButton, CancelButton, ExitButton, HelpButton})
        b->setEnabled(false);
    for (QPushButton* b : others)
        b->setEnabled(false);
    // The destructor enables the buttons again, so this also happens when `post` leaves by an
    // exception. Accept and `others` are left out on purpose of the list: they stay off until the
    // screen itself turns them on.
    struct Back {
        TPurchaseEntryScreen* screen;
        ~Back() {
            for (QPushButton* b : {screen->CancelButton, screen->ExitButton, screen->HelpButton})
                b->setEnabled(true);
        }
    } back{this};
    post();
}

} // namespace orvel::purchasing
