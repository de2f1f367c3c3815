#include "payables/entryscreen.h"

#include "forms/perioddialogs.h"
#include "foundation/linksection.h"
#include "platform/messages.h"
#include "shell/modal.h"

#include <QDesktopServices>
#include <QLineEdit>
#include <QUrl>

namespace orvel::payables {

QString postingPeriodCaption(Connection& company, const ledger::PeriodSettings& settings,
                             int period, const PostingCaptionTexts& texts) {
    if (settings.apPeriod == 0 && !texts.noPeriodPart.isEmpty())
        return texts.start + QStringLiteral("0") + texts.noPeriodPart + QString::number(period);
    if (period == 0)
        return texts.start + QStringLiteral("0 : ") + texts.periodZero;
    return texts.start + QString::number(period) + QStringLiteral(" : ") +
           ledger::monthNameOfPeriod(company, period).trimmed();
}

int askPostingPeriod(QWidget* owner, int period, int maxPeriod) {
    Tperiod_frm dialog(MainLink.language, owner);
    dialog.setObjectName(QStringLiteral("Tperiod_frm"));
    dialog.MaxPeriod = quint8(maxPeriod);
    dialog.MaskEdit1->setText(QString::number(period));
    if (execModal(dialog) != QDialog::Accepted)
        return -1;
    return dialog.period();
}

bool confirmEntryDate(QWidget* owner, ledger::DateWarning warning,
                      const ledger::DateWarningLines& lines,
                      const std::function<QString(int line)>& lineText) {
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
        QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:") + address.trimmed()));
}

} // namespace orvel::payables
