#include "ledger/entryscreen_frm.h"

#include "forms/perioddialogs.h"
#include "forms/screenhooks.h"
#include "foundation/linksection.h"
#include "ledger/entrygrid.h"
#include "platform/messages.h"
#include "platform/texts.h"
#include "shell/modal.h"

#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace orvel::ledger {

void connectEntryGrid(TEntryGrid& grid, Connection& company, std::function<QString()> unknownText,
                      std::function<bool()> mayPick, QWidget* owner) {
    grid.lookupAccount = [&company, unknownText](int account) {
        std::optional<AccountInfo> info = lookUpAccount(company, account);
        if (!info)
            return TEntryGrid::AccountLookup{false, unknownText()};
        if (info->inactive)
            return TEntryGrid::AccountLookup{false, msg("journalwriter.accountInactive")};
        return TEntryGrid::AccountLookup{true, info->description};
    };
    grid.pickAccount = [mayPick, owner] { return mayPick() ? orvel::pickAccount(owner) : 0; };
    grid.refuse = [owner](const QString& text) { showInformation(text, owner); };
}

void showEntryTotals(const TEntryGrid& grid, QLabel* debit, QLabel* credit) {
    const EntryTotals t = grid.totals();
    debit->setText(t.debit.toString(2));
    credit->setText(t.credit.toString(2));
}

int askScreenPeriod(QWidget* owner, int period, int maxPeriod) {
    Tperiod_frm dialog(MainLink.language, owner);
    dialog.setObjectName(QStringLiteral("Tperiod_frm"));
    dialog.MaxPeriod = quint8(maxPeriod);
    dialog.MaskEdit1->setText(QString::number(period));
    if (execModal(dialog) != QDialog::Accepted)
        return -1;
    return dialog.period();
}

QString screenPeriodCaption(Connection& company, const PeriodSettings& settings, int period,
                            const PeriodCaptionTexts& texts) {
    if (settings.glPeriod == 0)
        return texts.start + QStringLiteral("0") + texts.noPeriodPart + QString::number(period);
    if (period == 0)
        return texts.start + QStringLiteral("0") + texts.zeroSeparator + texts.periodZero;
    return texts.start + QString::number(period) + QStringLiteral(" : ") +
           monthNameOfPeriod(company, period);
}

void warnOutsideValidRange(const PeriodSettings& settings, const QDate& date, QWidget* owner) {
    const std::vector<PeriodRange>& ranges = settings.ranges;
    if (!ranges.empty() && (date < ranges.front().from.addYears(-1) || date > ranges.back().to))
        showInformation(msg("ledger.dateOutsideValidRange"), owner);
}

QToolButton* entryToolButton(QWidget* parent, const char* name, const char* hint,
                             const char* text) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(QString::fromUtf8(hint));
    b->setText(QString::fromUtf8(text));
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

} // namespace orvel::ledger
