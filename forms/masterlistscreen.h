#pragma once

#include "forms/reportscreen.h"
#include "report/masterlist.h"

#include <memory>

namespace orvel {

class TRadioGroup;
class TVeltranaMaskEdit;

// The list of a master file (clients, suppliers) on the report base: declared code boxes on
// the choices (a caption, a code box and its list button), then the detailed or the summary
// list as the screen's report choice says, translated with the screen, its title row exported
// only to a spreadsheet. The screen gives its rows (`listRows`) and the lists' translation.
class TMasterListScreen : public TReportScreen {
    Q_OBJECT
public:
    // The list chosen (detailed or summary).
    report::MasterList& chosenList();

protected:
    TMasterListScreen(const QString& code, const QString& companyConnection,
                      report::MasterList& detailed, report::MasterList& summary, QWidget* parent);

    // A code box of the choices, declared on their next row, its list button in the column
    // after it; the first takes the focus at activation.
    CodeBox declareCode(ChoiceSpec choice);
    // The "Accounts" choice (active, inactive, all; active at each activation) and the "Report"
    // choice (detailed, summary), named `name`.
    TRadioGroup* accountsChoice(const char* name);
    TRadioGroup* listChoice(const char* name);

    // Hooks: the rows of the list as chosen; the lists' captions from the text table `table`.
    virtual std::unique_ptr<report::ListRowSource> listRows() = 0;
    virtual void translateLists(Connection& languages, const QString& table) = 0;

    // The screen translated, the lists too, their title row only to a spreadsheet; active
    // accounts chosen, the focus in the first code box.
    void activated() override;
    report::Report& prepare(Use use) override;

private:
    report::MasterList &m_detailed, &m_summary;
    TRadioGroup *m_choice = nullptr, *m_accounts = nullptr;
    TVeltranaMaskEdit* m_firstCode = nullptr;
    std::unique_ptr<report::ListRowSource> m_rows;
};

} // namespace orvel
