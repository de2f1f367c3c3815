#pragma once

#include "forms/actionmap.h"
#include "forms/veltmain.h"

#include <QString>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>

class QAbstractButton;
class QDateEdit;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QToolButton;
class QVBoxLayout;

namespace orvel {

// Why an entry was not saved: the text told (none when the user was asked already), and the
// control the focus goes back to (in a grid, the account of `row` when it is 0 or more).
struct Refusal {
    QString text{};
    QWidget* focus = nullptr;
    int row = -1;
};

// The object names and texts of the entry buttons: Save (or Post), Cancel, Help and Exit.
struct EntryButtons {
    const char *save = "PostBtn", *saveText = "Save";
    const char *cancel = "CancelBtn", *help = "HelpBtn", *exit = "ExitBtn";
};

// The buttons of the document entries (invoices, purchase orders, stock receipts): Accept,
// Cancel, Help and Exit.
inline constexpr EntryButtons AcceptEntryButtons{.save = "Accept_btn",
                                                 .saveText = "Accept",
                                                 .cancel = "Cancel_btn",
                                                 .help = "Help_btn",
                                                 .exit = "Exit_btn"};

// The base of the entry screens (journal entries, sales, purchases, receipts, disbursements):
// one entry at a time, typed into the page and saved by Save. It runs what every entry screen
// does: the first activation once (the screen's text table, then its `activated` hook and a
// new entry); Save's life cycle (the checks, the questions, the save, each refusal told with
// the focus on the control at fault, then a new entry); Cancel; the partner box (a client or
// supplier code) with its pick list; the period question; the date question of a save; the
// hidden message memo of the text table; Help and Exit; the data closed with the window.
//
// Keys, registered once in the action map: F1 help, F2 the partner list in the partner box or
// the account list in the grid's account column, F3 the period, F7 Save, F8 Cancel. In the
// grid its own keys (arrows, Home, End, Insert, Delete) stay the grid's.
class TEntryScreen : public TfrmVeltMain {
    Q_OBJECT
public:
    ~TEntryScreen() override;

    // The first activation (once): the text table applied, the `activated` hook, a new entry.
    void FormActivate();
    void FormKeyDown(QKeyEvent* key) override;
    // The session's date format on the date pickers (asked by the launcher).
    Q_INVOKABLE void InitDateFields(const QString& format);
    // Save: nothing unless `readyToSave`; the checks (a refusal told and focused), the
    // questions, the save (a refusal told and focused), then `afterSave`.
    void SaveBtnClick();
    void CancelBtnClick();
    // The partner list (the list button, F2 in the box): the code chosen put in the box and
    // `partnerChosen` run; nothing chosen puts the focus back in the box.
    void PartnerListClick();

    ActionMap& actions() { return m_actions; }
    using TfrmVeltMain::isActivated;
    // A line of the hidden message memo (IntlStrings1) the text table fills.
    QString memoLine(int line) const;

    QPlainTextEdit* IntlStrings1;
    QPushButton *SaveButton, *CancelButton, *HelpButton, *ExitButton;

protected:
    // `code` is the command code: the window is T<code>_frm, its text table <code> and its
    // help page <code>_frm.
    TEntryScreen(const QString& code, const EntryButtons& buttons, QWidget* parent);

    const QString& code() const { return m_code; }
    // The help page F1 and Help open: <code>_frm.
    QString helpPage() const;
    // The column of the central widget where the screen lays its controls out.
    QVBoxLayout* page() const { return m_page; }
    QWidget* central() const;
    // The row of Save, Cancel, the screen's `own` buttons, then Help and Exit on the right.
    QHBoxLayout* buttonRow(std::initializer_list<QPushButton*> own = {});

    // The partner box: a code box of ten characters named `boxName` and its list button
    // `listName` with its hint. `pick` shows the list and returns the code chosen (empty:
    // none).
    struct PartnerBox {
        QLineEdit* code;
        QToolButton* list;
    };
    PartnerBox makePartnerBox(const char* boxName, const char* listName, const char* listHint,
                              std::function<QString(const QString& preset)> pick);
    QLineEdit* partnerBox() const { return m_partner; }
    void setPartnerPick(std::function<QString(const QString& preset)> pick) {
        m_pickPartner = std::move(pick);
    }
    // A partner box the screen made itself (a masked box with its own list button): F2 in it
    // and PartnerListClick pick into it as into makePartnerBox's.
    void setPartnerBox(QLineEdit* box) { m_partner = box; }
    // The period button (F3 too) runs `changePeriod`.
    QToolButton* makePeriodButton(const char* name);
    // The distribution grid: F2 in its account column runs `pickAccount` for the current row
    // (a column below 0: the grid picks for itself).
    void setAccountGrid(QTableWidget* grid, int accountColumn);
    // A date box with its calendar, a text box of `maxLength` characters, a memo at most
    // `height` pixels high, and a list button with the magnifier (not in the tab order), on the
    // page under their object names.
    QDateEdit* dateBox(const char* name) const;
    QLineEdit* textBox(const char* name, int maxLength) const;
    QPlainTextEdit* memoBox(const char* name, int height) const;
    QToolButton* listButton(const char* name, const char* hint) const;
    // A framed right-aligned amount (the totals).
    static QLabel* amountLabel(const char* name, int minimumWidth = 120);
    // Caption, debit and credit on the right of one row.
    static QHBoxLayout* totalsRow(QLabel* caption, QLabel* debit, QLabel* credit);
    // Caption and control pairs one below the other in `grid` from `row`, at `column`.
    static void addRows(QGridLayout* grid, int row, int column,
                        std::initializer_list<std::pair<QWidget*, QWidget*>> rows);

    // The period dialog on `period`, up to `maxPeriod`; -1 when cancelled.
    int askPeriod(int period, int maxPeriod);
    // The date question of a save: a refused date is told, an asked one goes on with Yes.
    // False (the focus on `dateBox`) when the save stops.
    bool confirmDate(const QString& text, bool refused, QWidget* dateBox);
    // A refusal told, the focus on its control.
    void refuse(const Refusal& refusal);

    // Hooks. `activated` once, the text table applied (the data opened, captions); `newEntry`
    // makes the screen ready for a new entry (after activation, after a save, on Cancel);
    // `readyToSave` says whether Save does anything; `check` refuses what is typed before any
    // question, `confirm` asks the questions (false: nothing saved), `save` writes and
    // returns the data module's refusal; `afterSave` and `cancelEntry` follow (a new entry
    // unless said). `partnerChosen` runs when the list gave a code; `pickAccount` picks into a
    // grid row; `changePeriod` asks the screen's period; `closeData` closes the data with the
    // window; `screenKey` runs a key of the screen's own before the action map.
    virtual void activated() {}
    virtual void newEntry() {}
    virtual bool readyToSave() { return true; }
    virtual std::optional<Refusal> check() = 0;
    virtual bool confirm() { return true; }
    virtual std::optional<Refusal> save() = 0;
    virtual void afterSave() { newEntry(); }
    virtual void cancelEntry() { newEntry(); }
    virtual void partnerChosen() {}
    virtual void pickAccount(int /*row*/) {}
    virtual void changePeriod() {}
    virtual void closeData() {}
    virtual bool screenKey(QKeyEvent*) { return false; }

    void closeEvent(QCloseEvent* event) override;

private:
    bool listKey(QKeyEvent* key);
    bool gridKeepsKey(const QKeyEvent* key) const;

    QString m_code;
    QVBoxLayout* m_page;
    QLineEdit* m_partner = nullptr;
    std::function<QString(const QString&)> m_pickPartner;
    QTableWidget* m_grid = nullptr;
    int m_accountColumn = 0;
    ActionMap m_actions;
};

// An entry screen over a data module of its own type (`dm()`), closed with the window; `Base`
// is the entry base or a layer on it that makes the controls a module's screens share.
template <class DataModule, class Base = TEntryScreen> class TEntryScreenOf : public Base {
public:
    ~TEntryScreenOf() override {
        try {
            m_dm->close();
        } catch (...) {
        }
    }
    DataModule& dm() { return *m_dm; }
    const DataModule& dm() const { return *m_dm; }

protected:
    TEntryScreenOf(const QString& code, std::unique_ptr<DataModule> dm,
                   const EntryButtons& buttons, QWidget* parent)
        : Base(code, buttons, parent), m_dm(std::move(dm)) {}
    // A layer that needs more than the buttons: `layer` (a named object) goes to it first.
    template <class Layer>
    TEntryScreenOf(const QString& code, std::unique_ptr<DataModule> dm, const Layer& layer,
                   const EntryButtons& buttons, QWidget* parent)
        : Base(code, layer, buttons, parent), m_dm(std::move(dm)) {}
    void closeData() override { m_dm->close(); }

private:
    std::unique_ptr<DataModule> m_dm;
};

// A new message to `address` in the user's e-mail program; nothing without an address.
void mailTo(const QString& address);

} // namespace orvel
