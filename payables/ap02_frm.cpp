/*
 * Lays out the choices of the supplier list and turns them into the selection that filters its
 * rows. The constructor creates the code boxes and radio groups and keeps pointers to them;
 * selection() reads them afresh at each call, so the rows follow what the screen shows at that
 * moment. The base class is given both the detailed and the summary report to choose from.
 */
#include "payables/ap02_frm.h"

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
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvel::payables {

Tap02_frm::Tap02_frm(QWidget* parent) : Tap02_frm(openCompanyConnectionString(), parent) {}

// Both reports are members and are constructed after the base class, so the base constructor may
// keep the references but not use the reports yet.
Tap02_frm::Tap02_frm(const QString& companyConnection, QWidget* parent)
    : TMasterListScreen(QStringLiteral("ap02"), companyConnection, m_detailed, m_summary, parent) {
    setObjectName(QStringLiteral("Tap02_frm"));
    setWindowTitle(QStringLiteral("List of suppliers"));
    QGridLayout* grid = choices();
    // A code box with its list, on the session's company, as wide as eleven pixels a character.
    const auto code = [&](const char* captionName, const char* caption, const char* name,
                          const char* button, int length, PickKind kind) {
        return declareCode({.name = name,
                            .captionName = captionName,
                            .caption = caption,
                            .length = length,
                            .width = length * 11,
                            .pick = sessionList(kind),
                            .button = button});
    };
    // The entries are evaluated from first to last, which creates the boxes in this order. A
    // length of 12 gives a width of 132 pixels.
    const CodeBox boxes[] = {
        code("Label1", "From supplier code", "FromSupplier", "Search_btn1", 10, PickKind::Supplier),
        code("Label2", "To supplier code", "ToSupplier", "Search_btn2", 10, PickKind::Supplier),
        code("Label3", "Which territory", "Terr", "BitBtn3", 12, PickKind::SupplierTerritory)};
    Label1 = boxes[0].label(), FromSupplier = boxes[0].box(), Search_btn1 = boxes[0].button();
    Label2 = boxes[1].label(), ToSupplier = boxes[1].box(), Search_btn2 = boxes[1].button();
    Label3 = boxes[2].label(), Terr = boxes[2].box(), BitBtn3 = boxes[2].button();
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
    // The index is cast directly, so the buttons must stand in the order of AccountStatus.
    // Bounding comes first: -1 becomes 0.
    s.accounts = static_cast<report::AccountStatus>(qBound(0, cbx_Active->itemIndex(), 2));
    // Trimming makes a box with only blanks count as empty, which means no limit.
    s.fromSupplier = FromSupplier->Text().trimmed();
    s.toSupplier = ToSupplier->Text().trimmed();
    s.territory = Terr->Text().trimmed();
    return s;
}

} // namespace orvel::payables
