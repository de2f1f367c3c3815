#include "forms/masterlistscreen.h"

#include "forms/exceptionlog.h"
#include "forms/maskedit.h"
#include "forms/screenhooks.h"
#include "forms/translate.h"
#include "forms/widgets.h"
#include "foundation/connectionstring.h"
#include "foundation/datamodules.h"
#include "foundation/linksection.h"
#include "platform/texts.h"
#include "report/exportdialog.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>

namespace orvel {

TMasterListScreen::TMasterListScreen(const QString& code, const QString& companyConnection,
                                     report::MasterList& detailed, report::MasterList& summary,
                                     QWidget* parent)
    : TReportScreen(code, companyConnection, parent), m_detailed(detailed), m_summary(summary) {
    page()->setSpacing(8);
    choices()->setHorizontalSpacing(-1);
}

TRadioGroup* TMasterListScreen::accountsChoice(const char* name) {
    m_accounts = withObjectName(new TRadioGroup(centralWidget()), name);
    m_accounts->setTitle(QStringLiteral("Accounts"));
    m_accounts->setItems(
        {QStringLiteral("Active"), QStringLiteral("Inactive"), QStringLiteral("All")});
    m_accounts->setItemIndex(0);
    return m_accounts;
}

TRadioGroup* TMasterListScreen::listChoice(const char* name) {
    m_choice = withObjectName(new TRadioGroup(centralWidget()), name);
    m_choice->setTitle(QStringLiteral("Report"));
    m_choice->setItems({QStringLiteral("Detailed"), QStringLiteral("Summary")});
    m_choice->setItemIndex(0);
    return m_choice;
}

report::MasterList& TMasterListScreen::chosenList() {
    return m_choice && m_choice->itemIndex() == 1 ? m_summary : m_detailed;
}

TMasterListScreen::CodeRow
TMasterListScreen::addCodeRow(int row, const char* captionName, const char* caption,
                              const char* codeName, const char* listName, int length, int width,
                              std::function<QString(const QString&)> pick, bool keyPicks) {
    QWidget* central = centralWidget();
    CodeRow r;
    r.caption = withObjectName(new QLabel(QString::fromUtf8(caption), central), captionName);
    r.code = withObjectName(new TVeltranaMaskEdit(central), codeName);
    r.code->setMaxLength(length);
    r.code->setFixedWidth(width);
    r.list = withObjectName(new QToolButton(central), listName);
    r.list->setIcon(searchIcon());
    r.list->setFocusPolicy(Qt::NoFocus);
    choices()->addWidget(r.caption, row, 0);
    choices()->addWidget(r.code, row, 1);
    choices()->addWidget(r.list, row, 2, Qt::AlignLeft);
    connect(r.list, &QToolButton::clicked, this,
            [this, r, pick] { runGuarded([&] { pickInto(r, pick); }); });
    if (!m_firstCode)
        m_firstCode = r.code;
    if (keyPicks)
        m_keyPicks.append({r, std::move(pick)});
    return r;
}

void TMasterListScreen::pickInto(const CodeRow& row,
                                 const std::function<QString(const QString&)>& pick) {
    const QString code = pick(row.code->Text());
    if (!code.isEmpty())
        row.code->SetText(code);
}

void TMasterListScreen::activated() {
    const QString table = code() + MainLink.LangStr;
    Connection languages(languageConnectionString(MainLink.connection));
    translateLists(languages, languageTableName(table, MainLink.language, intlSetting()));
    for (report::MasterList* list : {&m_detailed, &m_summary})
        list->spreadsheetExport = [] {
            return report::exportProduct().trimmed().toUpper() == QLatin1String("EXCEL");
        };
    if (m_accounts)
        m_accounts->setItemIndex(0);
    if (m_firstCode)
        m_firstCode->setFocus();
}

report::Report& TMasterListScreen::prepare(Use) {
    m_rows = listRows();
    chosenList().setSource(m_rows.get());
    chosenList().prepare(ModuleLink.comp_name, ModuleLink.username);
    return chosenList().report();
}

bool TMasterListScreen::screenKey(QKeyEvent* key) {
    if (key->key() != Qt::Key_F2)
        return false;
    for (const auto& [row, pick] : m_keyPicks)
        if (row.code->hasFocus()) {
            pickInto(row, pick);
            return true;
        }
    return false;
}

} // namespace orvel
