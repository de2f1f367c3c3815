#include "payables/ap02_frm.h"

#include "forms/exceptionlog.h"
#include "forms/maskedit.h"
#include "forms/screenhooks.h"
#include "forms/translate.h"
#include "forms/widgets.h"
#include "foundation/connectionstring.h"
#include "foundation/datamodules.h"
#include "picklists/pick.h"
#include "report/engine.h"
#include "report/exportdialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvel::payables {

Tap02_frm::Tap02_frm(QWidget* parent) : Tap02_frm(openCompanyConnectionString(), parent) {}

Tap02_frm::Tap02_frm(const QString& companyConnection, QWidget* parent)
    : TMasterListScreen(QStringLiteral("ap02"), companyConnection, m_detailed, m_summary, parent) {
    setObjectName(QStringLiteral("Tap02_frm"));
    setWindowTitle(QStringLiteral("List of suppliers"));
    QGridLayout* grid = choices();
    // A code row: the code chosen in its list goes in the box, which takes the focus.
    auto line = [&](const char* labelName, const char* text, TVeltranaMaskEdit*& edit,
                    const char* editName, QToolButton*& button, const char* buttonName, int row,
                    int length, PickKind kind) {
        const CodeRow r = addCodeRow(
            row, labelName, text, editName, buttonName, length, length * 11,
            [this, kind, &edit](const QString& preset) {
                edit->setFocus();
                return pickCode(kind, {.owner = this, .preset = preset, .hideAdd = false});
            });
        edit = r.code;
        button = r.list;
        return r.caption;
    };
    Label1 = line("Label1", "From supplier code", FromSupplier, "FromSupplier", Search_btn1,
                  "Search_btn1", 0, 10, PickKind::Supplier);
    Label2 = line("Label2", "To supplier code", ToSupplier, "ToSupplier", Search_btn2,
                  "Search_btn2", 1, 10, PickKind::Supplier);
    Label3 = line("Label3", "Which territory", Terr, "Terr", BitBtn3, "BitBtn3", 2, 12,
                  PickKind::SupplierTerritory);
    grid->setColumnStretch(3, 1);

    auto* kinds = new QHBoxLayout;
    cbx_Active = accountsChoice("cbx_Active");
    Detail_Summary = listChoice("Detail_Summary");
    kinds->addWidget(cbx_Active);
    kinds->addWidget(Detail_Summary);
    addBeforePrinterChoice(kinds);
    PrintDialogBox->setObjectName(QStringLiteral("PrintDialog"));
}

SupplierListSelection Tap02_frm::selection() const {
    SupplierListSelection s;
    s.accounts = static_cast<report::AccountStatus>(qBound(0, cbx_Active->itemIndex(), 2));
    s.fromSupplier = FromSupplier->Text().trimmed();
    s.toSupplier = ToSupplier->Text().trimmed();
    s.territory = Terr->Text().trimmed();
    return s;
}

} // namespace orvel::payables
