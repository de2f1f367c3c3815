/*
 * Builds and serves the parts that payables entry screens have in common: their controls, the
 * posting-period caption and dialog, the date question, the mail link, the chart lookup of the
 * grid and the function keys. Nothing is kept here between calls; a screen passes in its
 * connection, widgets and callbacks and acts on the returned value. The period functions and the
 * date question lean on the ledger helpers for month names and for what to ask, and leave moving
 * the focus or storing the new period to the caller.
 */
#include "payables/entryscreen.h"

#include "forms/perioddialogs.h"
#include "forms/translate.h"
#include "forms/widgets.h"
#include "foundation/linksection.h"
#include "foundation/mailurl.h"
#include "platform/messages.h"
#include "shell/modal.h"

#include <QDateEdit>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QUrl>

namespace orvel::payables {

QString postingPeriodCaption(Connection& company, const ledger::PeriodSettings& settings,
                             int period, const PostingCaptionTexts& texts) {
    // With a payables period of 0 and period 3 chosen, the caption is the start text, "0", the
    // no-period part and "3". An empty no-period part falls through to the ordinary month caption.
    if (settings.apPeriod == 0 && period != 0 && !texts.noPeriodPart.isEmpty())
        return texts.start + QStringLiteral("0") + texts.noPeriodPart + QString::number(period);
    if (period == 0)
        return texts.start + QStringLiteral("0 : ") + texts.periodZero;
    return texts.start + QString::number(period) + QStringLiteral(" : ") +
           ledger::monthNameOfPeriod(company, period).trimmed();
}

int askPostingPeriod(QWidget* owner, int period, int maxPeriod) {
    Tperiod_frm dialog(MainLink.language, owner);
    dialog.setObjectName(QStringLiteral("Tperiod_frm"));
    // The dialog takes its limit as a quint8, so maxPeriod must lie between 0 and 255; 256 would
    // wrap to 0.
    dialog.MaxPeriod = quint8(maxPeriod);
    dialog.MaskEdit1->setText(QString::number(period));
    // Cancelling gives -1 because 0 is itself a period; callers must test for a negative result,
    // not for zero.
    if (execModal(dialog) != QDialog::Accepted)
        return -1;
    return dialog.period();
}

bool confirmEntryDate(QWidget* owner, ledger::DateWarning warning,
                      const ledger::DateWarningLines& lines,
                      const std::function<QString(int line)>& lineText) {
    // Without a question the save goes on at once and lineText is never called, so it needs to
    // handle only the lines named in `lines`.
    const std::optional<ledger::DateQuestion> question = ledger::dateQuestionOf(warning, lines);
    if (!question)
        return true;
    const QString text = lineText(question->line);
    if (question->refused) {
        showInformation(text, owner);
        return false;
    }
    return askYesNo(text, owner);
}

void mailTo(const QString& address) {
    if (!address.trimmed().isEmpty())
        QDesktopServices::openUrl(mailtoUrl(address));
}

// The button row is created without a parent, so the caller must place it in a layout of the
// screen, which then gives its buttons their parent.
EntryControls makeEntryControls(QWidget* form, QWidget* central, const char* supplierName) {
    EntryControls c;
    c.supplier = new QLineEdit(central);
    c.supplier->setObjectName(QString::fromLatin1(supplierName));
    c.supplier->setMaxLength(10);
    c.supplier->setMinimumWidth(110);
    auto tool = [central](const char* name, const char* hint) {
        auto* b = new QToolButton(central);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(QString::fromLatin1(hint));
        return b;
    };
    c.supplierList = tool("SearchBtn", "List of suppliers");
    c.supplierList->setIcon(searchIcon());
    c.date = new QDateEdit(central);
    c.date->setObjectName(QStringLiteral("TransDate"));
    c.date->setCalendarPopup(true);
    c.reference = new QLineEdit(central);
    c.reference->setObjectName(QStringLiteral("DebCreRef"));
    c.reference->setMaxLength(10);
    c.memo = new QPlainTextEdit(central);
    c.memo->setObjectName(QStringLiteral("TransMemo"));
    c.memo->setMaximumHeight(56);
    c.period = tool("SpeedButton4", "Change period");
    c.period->setText(QStringLiteral("P"));
    // Without click focus the button leaves the keyboard focus in the field or grid being edited.
    c.period->setFocusPolicy(Qt::NoFocus);
    c.accountList = tool("SearchAccountBtn", "List of accounts");
    c.accountList->setIcon(searchIcon());
    c.accountList->setFocusPolicy(Qt::NoFocus);
    c.save = namedButton("Buttonsave", "Save");
    c.cancel = namedButton("Buttoncancel", "Cancel");
    c.email = namedButton("SpeedButton2", "E-Mail to");
    c.help = namedButton("Help_btn", "Help");
    c.exit = namedButton("Exit_btn", "Exit");
    c.buttons = new QHBoxLayout;
    c.buttons->addWidget(c.save);
    c.buttons->addWidget(c.cancel);
    c.buttons->addWidget(c.email);
    c.buttons->addStretch();
    c.buttons->addWidget(c.help);
    c.buttons->addWidget(c.exit);
    c.messages = new QPlainTextEdit(form);
    c.messages->setObjectName(QStringLiteral("IntlStrings1"));
    c.messages->hide();
    return c;
}

void useChartOf(DistributionGrid* grid, Connection& company, QWidget* owner) {
    // The connection is captured by reference and must outlive every lookup the grid makes; an
    // unknown number comes back as nullopt, while an inactive account is returned with its flag.
    grid->lookupAccount = [&company](int number) -> std::optional<DistributionGrid::Account> {
        const std::optional<ledger::AccountInfo> info = ledger::lookUpAccount(company, number);
        if (!info)
            return std::nullopt;
        return DistributionGrid::Account{info->description, info->inactive};
    };
    grid->refuse = [owner](const QString& text) { showInformation(text, owner); };
}

// Modifiers are not looked at, so Shift+F7 saves as well. Each callback in `keys` must be set,
// since calling an empty std::function throws.
bool handleEntryKey(QKeyEvent* key, QWidget* supplierBox, DistributionGrid* grid,
                    const EntryKeys& keys) {
    switch (key->key()) {
    case Qt::Key_F1:
        keys.help();
        break;
    case Qt::Key_F2:
        if (supplierBox->hasFocus())
            keys.pickSupplier();
        else if (grid->hasFocus() && grid->currentColumn() == DistributionGrid::AccountColumn)
            keys.pickAccount(grid->currentRow());
        else
            return false;
        break;
    case Qt::Key_F3:
        keys.period();
        break;
    case Qt::Key_F7:
        keys.save();
        break;
    case Qt::Key_F8:
        keys.cancel();
        break;
    default:
        return false;
    }
    key->accept();
    return true;
}

} // namespace orvel::payables
