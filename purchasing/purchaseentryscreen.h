#pragma once

#include "forms/entryscreen.h"
#include "forms/screenfwd.h"
#include "purchasing/purchasingentry.h"

#include <QList>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>

namespace orvel::purchasing {

// The session a purchasing entry runs in: the module's session, user and company, and the
// user's language.
EntrySession moduleEntrySession();

// What the purchase-order and stock-receipt entries share on the entry base: the company
// connection their data module runs on, the supplier box (the partner box) and the order box
// with their lists, the lines grid, Accept and Cancel. Leaving a box towards Cancel, Help, Exit
// or a list button (tag 13) runs no exit rule.
//
// Keys: F2 the list of the box that has the focus (supplier, order, a box added with
// `addList`, the product list in the grid); F7 and F8 run Accept and Cancel while their
// buttons are enabled; Ctrl+Delete in the grid deletes the current line.
class TPurchaseEntryScreen : public TEntryScreen {
    Q_OBJECT
public:
    void AcceptClick() { SaveBtnClick(); }
    void CancelClick() { CancelBtnClick(); }
    // The rules of the supplier box and of the order box, run when the box is left or its
    // list gave a code.
    virtual void Client_codeExit() = 0;
    virtual void Order_noExit() = 0;
    // The order list: the number chosen goes in the order box and its rule runs.
    void OrderListClick();
    // A cell typed in the lines grid (the last row is the new line).
    virtual void cellTyped(int row, int column) = 0;
    virtual void deleteCurrentLine() = 0;

    QList<QLabel*> Labels; // Label1, Label2 ... in creation order
    TVeltranaMaskEdit *Client_code = nullptr, *Order_no = nullptr;
    QTableWidget* DBGrid3 = nullptr;
    QPushButton *&Accept_btn = SaveButton, *&Cancel_btn = CancelButton;
    QPushButton *&Help_btn = HelpButton, *&Exit_btn = ExitButton;

protected:
    // `company` is the connection of the screen's data module: it outlives the module.
    TPurchaseEntryScreen(const QString& code, const std::shared_ptr<Connection>& company,
                         const EntryButtons& buttons, QWidget* parent);

    Connection& company() const { return *m_company; }
    // A caption named after the captions made before it (Label<n>).
    QLabel* label(QWidget* parent, const char* text);
    // The supplier box Client_code and its list button `listName`, the screen's partner box.
    QToolButton* makeSupplierBox(const char* listName);
    // The order box Order_no and its list button BitBtn1.
    QToolButton* makeOrderBox();
    // Controls side by side and a stretch, as one cell of a form grid.
    QWidget* boxRow(std::initializer_list<QWidget*> controls);
    // The lines grid DBGrid3 in `parent`: its column titles and widths (0: the column that
    // stretches). A typed cell runs cellTyped unless the screen is filling the grid.
    void makeLinesGrid(QWidget* parent, const QStringList& titles, const QList<int>& widths);
    // The list of another box of the screen: F2 in the box runs it.
    void addList(QWidget* box, std::function<void()> list);

    // `lines` rows and the new line below them, each shown by showLine.
    void showGridLines(int lines);
    // A cell typed in row `row` of an entry of `lines` lines. On the new line, an empty cell
    // is left alone (false); else `appendLine` adds the line to the entry and a new line comes
    // below it. True when the row is a line of the entry.
    bool takeTypedLine(int row, int lines, const QString& text,
                       const std::function<void()>& appendLine);
    // The text of a cell, trimmed (empty when there is none).
    QString cellText(int row, int column) const;
    // The number of a stored order chosen in the order list (empty: none).
    QString pickOrderNumber();
    // Runs `post` with Accept, Cancel, Help, Exit and `others` off; Cancel, Help and Exit come
    // back after it, also when it fails.
    void postWithButtonsOff(std::initializer_list<QPushButton*> others,
                            const std::function<void()>& post);

    virtual void showLine(int row) = 0;
    // Whether the supplier, the order and the product of a grid row may still be chosen.
    virtual bool supplierMayChange() const = 0;
    virtual bool orderMayChange() const = 0;
    virtual bool mayPickProduct(int row) const = 0;
    void partnerChosen() override { Client_codeExit(); }
    bool screenKey(QKeyEvent* key) override;

    bool m_filling = false; // the screen fills the grid: no cell rule runs

private:
    void listOfFocus();

    std::shared_ptr<Connection> m_company;
    QList<std::pair<QWidget*, std::function<void()>>> m_lists;
};

} // namespace orvel::purchasing
