#pragma once

#include "forms/distributiongrid.h"
#include "forms/exceptionlog.h"
#include "forms/screenhooks.h"
#include "ledger/entryscreens.h"

#include <QPushButton>
#include <QString>
#include <QToolButton>
#include <algorithm>
#include <functional>

class QDateEdit;
class QHBoxLayout;
class QKeyEvent;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace orvel {
class Connection;
}

namespace orvel::payables {

// What the payables entry screens (purchases, disbursements) share on the screen side.

// The texts of a posting-period caption: the start line, the part naming the period a company
// without a payables period was moved to, and the name of period 0.
struct PostingCaptionTexts {
    QString start, noPeriodPart, periodZero;
};
// The caption naming the posting period: the start line, then the period and its month name,
// or "0 : " and the name of period 0; for a company whose payables period is 0 and a period
// chosen since, "0", the no-period part and that period (when that part is given).
QString postingPeriodCaption(Connection& company, const ledger::PeriodSettings& settings,
                             int period, const PostingCaptionTexts& texts);
// The period dialog on `period`, up to the company's number of periods; -1 when cancelled.
int askPostingPeriod(QWidget* owner, int period, int maxPeriod);
// The date question a save asks before it writes: a refused date is told, an asked one goes on
// with Yes. False when the save stops (the screen puts the focus on the date).
bool confirmEntryDate(QWidget* owner, ledger::DateWarning warning,
                      const ledger::DateWarningLines& lines,
                      const std::function<QString(int line)>& lineText);
// A new message to `address` in the user's e-mail program; nothing without an address.
void mailTo(const QString& address);

// The controls both entry screens have, made on `central` under their object names with their
// texts before translation: the supplier box (`supplierName`, 10 characters) with its list
// button SearchBtn, TransDate, DebCreRef (10 characters), TransMemo, the period button
// SpeedButton4 and the account list button SearchAccountBtn, the button row (Save, Cancel,
// E-Mail to, then Help and Exit) and the hidden message memo IntlStrings1 of `form`.
struct EntryControls {
    QLineEdit* supplier;
    QToolButton *supplierList, *period, *accountList;
    QDateEdit* date;
    QLineEdit* reference;
    QPlainTextEdit* memo;
    QPushButton *save, *cancel, *email, *help, *exit;
    QHBoxLayout* buttons;
    QPlainTextEdit* messages;
};
EntryControls makeEntryControls(QWidget* form, QWidget* central, const char* supplierName);

// Connects the shared controls to the screen's handlers of the same names; Help opens the
// screen's help page `helpPage`, the account list serves the grid's current line.
template <class Form>
void connectEntryControls(Form* form, const EntryControls& c, DistributionGrid* grid,
                          const QString& helpPage) {
    QObject::connect(c.supplierList, &QToolButton::clicked, form,
                     guardedHandler(form, &Form::SearchBtnClick));
    QObject::connect(c.period, &QToolButton::clicked, form,
                     guardedHandler(form, &Form::SpeedButton4Click));
    QObject::connect(c.accountList, &QToolButton::clicked, form, [form, grid] {
        runGuarded([&] { form->AccountPick(std::max(0, grid->currentRow())); });
    });
    QObject::connect(c.save, &QPushButton::clicked, form,
                     guardedHandler(form, &Form::PostBtnClick));
    QObject::connect(c.cancel, &QPushButton::clicked, form,
                     guardedHandler(form, &Form::CancelBtnClick));
    QObject::connect(c.email, &QPushButton::clicked, form,
                     guardedHandler(form, &Form::SpeedButton2Click));
    QObject::connect(c.help, &QPushButton::clicked, form,
                     [helpPage] { runGuarded([&] { showScreenHelp(helpPage); }); });
    QObject::connect(c.exit, &QPushButton::clicked, form, &QWidget::close);
}

// The grid's accounts are those of the company's chart; a refusal is an information box over
// `owner`.
void useChartOf(DistributionGrid* grid, Connection& company, QWidget* owner);

// The keys of an entry screen: F1 help, F2 the supplier list in the supplier box or the account
// list in the grid's account column, F3 the period, F7 Save, F8 Cancel. False (nothing done)
// for any other key.
struct EntryKeys {
    std::function<void()> help, pickSupplier, period, save, cancel;
    std::function<void(int line)> pickAccount;
};
bool handleEntryKey(QKeyEvent* key, QWidget* supplierBox, DistributionGrid* grid,
                    const EntryKeys& keys);

} // namespace orvel::payables
