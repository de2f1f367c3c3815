/*
 * Sets up a report screen that prints one of two lists, detailed or summary, from a single row
 * source. A subclass builds its choices through accountsChoice, listChoice and declareCode;
 * activation then translates both lists and resets the accounts and the focus. When a report is
 * wanted, prepare asks the subclass for its rows and hands them to the list that chosenList picks
 * at that moment.
 */
#include "forms/masterlistscreen.h"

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

namespace orvel {

TMasterListScreen::TMasterListScreen(const QString& code, const QString& companyConnection,
                                     report::MasterList& detailed, report::MasterList& summary,
                                     QWidget* parent)
    : TReportScreen(code, companyConnection, parent), m_detailed(detailed), m_summary(summary) {
    page()->setSpacing(8);
    choices()->setHorizontalSpacing(-1);
}

TRadioGroup* TMasterListScreen::accountsChoice(const char* name) {
    m_accounts = accountsGroup(centralWidget(), name);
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
    // Index 1 is "Summary" by the item order in listChoice; a screen that never called listChoice
    // gets the detailed list.
    return m_choice && m_choice->itemIndex() == 1 ? m_summary : m_detailed;
}

CodeBox TMasterListScreen::declareCode(ChoiceSpec choice) {
    choice.kind = ChoiceKind::Code;
    choice.buttonColumn = true;
    const CodeBox box = declare(choice);
    // Only the first declared box is kept, so the order of the declareCode calls decides where
    // activation puts the focus.
    if (!m_firstCode)
        m_firstCode = box.box();
    return box;
}

void TMasterListScreen::activated() {
    const QString table = code() + MainLink.LangStr;
    Connection languages(languageConnectionString(MainLink.connection));
    translateLists(languages, languageTableName(table, MainLink.language, intlSetting()));
    for (report::MasterList* list : {&m_detailed, &m_summary})
        list->spreadsheetExport = [] {
            // Read each time the list calls it, so a change of export product needs no new
            // activation; " Excel " matches too.
            return report::exportProduct().trimmed().toUpper() == QLatin1String("EXCEL");
        };
    if (m_accounts)
        m_accounts->setItemIndex(0);
    if (m_firstCode)
        m_firstCode->setFocus();
}

report::Report& TMasterListScreen::prepare(Use) {
    // The list receives a bare pointer, so the screen keeps the rows alive after prepare returns.
    m_rows = listRows();
    chosenList().setSource(m_rows.get());
    chosenList().prepare(ModuleLink.comp_name, ModuleLink.username);
    return chosenList().report();
}

} // namespace orvel
