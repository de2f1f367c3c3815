/*
 * Builds the screen that chooses which clients to list, in what order and in which of two layouts.
 * The constructor creates the choices and hands both reports to the list base; selection() reads
 * the choices into a plain structure, from which listRows, in the header, makes the rows to print.
 * Translation covers both layouts at once, whichever is chosen.
 */
#include "receivables/ar03_frm.h"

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
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvel::receivables {

Tar03_frm::Tar03_frm(QWidget* parent) : Tar03_frm(openCompanyConnectionString(), parent) {}

// Members are constructed after base classes, so m_detailed and m_summary do not exist yet when
// the base receives them. The base constructor may keep references to them but must not use them.
Tar03_frm::Tar03_frm(const QString& companyConnection, QWidget* parent)
    : TMasterListScreen(QStringLiteral("ar03"), companyConnection, m_detailed, m_summary, parent) {
    setObjectName(QStringLiteral("Tar03_frm"));
    setWindowTitle(QStringLiteral("List of clients"));
    QWidget* central = centralWidget();

    RadioGroup1 = accountsChoice("RadioGroup1");
    RadioGroup1->setColumns(3);
    // The accounts above the ranges, the order and the report below them.
    QGridLayout* grid = choices();
    grid->addWidget(RadioGroup1, 0, 0, 1, 4);
    // A code box with its list, on the session's company; F2 opens the list in every box but
    // the first.
    const auto code = [&](const char* captionName, const char* caption, const char* name,
                          const char* button, int length, int width, PickKind kind,
                          bool onF2 = true) {
        return declareCode({.name = name,
                            .captionName = captionName,
                            .caption = caption,
                            .length = length,
                            .width = width,
                            .pick = sessionList(kind),
                            .button = button,
                            .listOnF2 = onF2});
    };
    // The position in this array ties each declaration to the assignments below, so a box inserted
    // in the middle shifts the indexes after it. The entries are evaluated from first to last,
    // which fixes the order in which the boxes are declared.
    const CodeBox boxes[] = {
        code("Label1", "From client", "Edit1", "SearchBtn1", 10, 110, PickKind::Client, false),
        code("Label2", "To client", "Edit2", "SearchBtn2", 10, 110, PickKind::Client),
        code("Label3", "From salesrep", "Edit3", "SearchBtn3", 10, 110, PickKind::Salesrep),
        code("Label4", "To salesrep", "Edit4", "SearchBtn4", 10, 110, PickKind::Salesrep),
        code("Label5", "Which territory", "Edit5", "SearchBtn5", 3, 60, PickKind::ClientTerritory)};
    Label1 = boxes[0].label(), Edit1 = boxes[0].box(), SearchBtn1 = boxes[0].button();
    Label2 = boxes[1].label(), Edit2 = boxes[1].box(), SearchBtn2 = boxes[1].button();
    Label3 = boxes[2].label(), Edit3 = boxes[2].box(), SearchBtn3 = boxes[2].button();
    Label4 = boxes[3].label(), Edit4 = boxes[3].box(), SearchBtn4 = boxes[3].button();
    Label5 = boxes[4].label(), Edit5 = boxes[4].box(), SearchBtn5 = boxes[4].button();
    grid->setColumnStretch(3, 1);

    auto* order = new QHBoxLayout;
    RadioGroup2 = withObjectName(new TRadioGroup(central), "RadioGroup2");
    RadioGroup2->setTitle(QStringLiteral("Print the list in order of"));
    // selection() takes index 1 as salesrep order, so these two items must keep their places.
    RadioGroup2->setItems({QStringLiteral("Clients"), QStringLiteral("Salesrep")});
    RadioGroup2->setItemIndex(0);
    RadioGroup3 = listChoice("RadioGroup3");
    order->addWidget(RadioGroup2);
    order->addWidget(RadioGroup3);
    addBeforePrinterChoice(order);
}

void Tar03_frm::translateLists(Connection& languages, const QString& table) {
    // Read from the first control record; with no record the result is 0, which leaves the
    // provincial and federal tax titles in use.
    const int taxSystem =
        connection()
            .scalar(QStringLiteral("SELECT Ctrl_TaxSystem FROM ctrl ORDER BY Ctrl_record_no"))
            .toInt();
    // Dropping the first four characters leaves the language code: "ar03fr" becomes "fr", and the
    // report puts "ar03" in front again to name its captions.
    for (Tar03_qrfrm* r : {&m_detailed, &m_summary})
        r->translate(languages, table.mid(4), taxSystem, MainLink.language);
}

ClientListSelection Tar03_frm::selection() const {
    ClientListSelection s;
    // The bounds keep the cast within the three choices; with nothing selected, index -1 becomes
    // 0, the first choice.
    s.accounts = static_cast<ClientAccounts>(qBound(0, RadioGroup1->itemIndex(), 2));
    s.fromClient = Edit1->Text().trimmed();
    s.toClient = Edit2->Text().trimmed();
    s.fromSalesrep = Edit3->Text().trimmed();
    s.toSalesrep = Edit4->Text().trimmed();
    // Left blank, this becomes an empty text, which lets clients of all territories through.
    s.territory = Edit5->Text().trimmed();
    s.bySalesrep = RadioGroup2->itemIndex() == 1;
    return s;
}

} // namespace orvel::receivables
