#include "ledger/gl15_frm.h"

#include "ledger/accountbox.h"

#include "forms/maskedit.h"
#include "forms/screenhooks.h"
#include "forms/translate.h"
#include "forms/widgets.h"
#include "foundation/connectionstring.h"
#include "foundation/datamodules.h"
#include "platform/texts.h"
#include "report/engine.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>

namespace orvel::ledger {

Tgl15_frm::Tgl15_frm(QWidget* parent) : Tgl15_frm(openCompanyConnectionString(), parent) {}

Tgl15_frm::Tgl15_frm(const QString& companyConnection, QWidget* parent)
    : TReportScreen(QStringLiteral("gl15"), companyConnection, parent) {
    setObjectName(QStringLiteral("Tgl15_frm"));
    setWindowTitle(QStringLiteral("Chart of accounts"));
    QWidget* central = centralWidget();
    addAccountRange(central, choices(), 0);
    choices()->setColumnStretch(3, 1);

    RadioGroup1 = accountsGroup(central, "RadioGroup1", 3);
    addBeforePrinterChoice(RadioGroup1);
    // The word the list prints for an account in the default currency (translated).
    DefaultLabel = withObjectName(new QLabel(QStringLiteral("Default"), central), "DefaultLabel");
    DefaultLabel->hide();

    connect(SearchBtn1, &QToolButton::clicked, this,
            guardedHandler(this, &Tgl15_frm::SearchBtn1Click));
    connect(SearchBtn2, &QToolButton::clicked, this,
            guardedHandler(this, &Tgl15_frm::SearchBtn2Click));
}

Tgl15_frm::~Tgl15_frm() = default;

void Tgl15_frm::activated() {
    const QString table = code() + MainLink.LangStr;
    Connection languages(languageConnectionString(MainLink.connection));
    m_report.translate(languages,
                       languageTableName(table, MainLink.language, intlSetting()).mid(4));
}

ChartSelection Tgl15_frm::selection() const {
    ChartSelection s;
    s.accounts = static_cast<ChartAccounts>(qBound(0, RadioGroup1->itemIndex(), 2));
    s.fromAccount = Edit1->Text();
    s.toAccount = Edit2->Text();
    return s;
}

report::Report& Tgl15_frm::prepare(Use) {
    m_rows = chartRows(connection(), selection(), DefaultLabel->text());
    m_report.setSource(m_rows.get());
    m_report.prepare(ModuleLink.comp_name, ModuleLink.username, false);
    return m_report.report();
}

void Tgl15_frm::SearchBtn1Click() {
    if (const int account = pickAccount(this))
        Edit1->SetText(QString::number(account));
}

void Tgl15_frm::SearchBtn2Click() {
    if (const int account = pickAccount(this))
        Edit2->SetText(QString::number(account));
}

bool Tgl15_frm::screenKey(QKeyEvent* key) {
    if (key->key() != Qt::Key_F2)
        return false;
    Edit2->hasFocus() ? SearchBtn2Click() : SearchBtn1Click();
    return true;
}

} // namespace orvel::ledger
