#include "inventory/iv14_frm.h"

#include "forms/exceptionlog.h"
#include "forms/maskedit.h"
#include "foundation/connectionstring.h"
#include "foundation/linksection.h"
#include "foundation/money.h"
#include "inventory/iv16_frm.h"
#include "inventory/productkey.h"
#include "picklists/pick.h"
#include "report/rowsource.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>

namespace orvel::inventory {

Tiv14_frm::Tiv14_frm(QWidget* parent) : Tiv14_frm(openCompanyConnectionString(), parent) {}

Tiv14_frm::Tiv14_frm(const QString& companyConnection, QWidget* parent)
    : TReportScreen(QStringLiteral("iv14"), companyConnection, parent) {
    setObjectName(QStringLiteral("Tiv14_frm"));
    setWindowTitle(QStringLiteral("List of kits"));
    std::tie(Label1, Edit1, SearchBtn1) =
        addRangeBox(choices(), 0, "Label1", QStringLiteral("Line code"), "Edit1", "SearchBtn1", 4);
    std::tie(Label2, Edit2, SearchBtn2) = addRangeBox(
        choices(), 1, "Label2", QStringLiteral("From item code"), "Edit2", "SearchBtn2", 20);
    std::tie(Label3, Edit3, SearchBtn3) = addRangeBox(
        choices(), 2, "Label3", QStringLiteral("To item code"), "Edit3", "SearchBtn3", 20);
    CheckBox2 = new QCheckBox(QStringLiteral("New page for each kit"));
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    choices()->addWidget(CheckBox2, 3, 1, 1, 2);
    choices()->setColumnStretch(3, 1);
    connect(SearchBtn1, &QToolButton::clicked, this,
            guardedHandler(this, &Tiv14_frm::SearchBtn1Click));
    connect(SearchBtn2, &QToolButton::clicked, this,
            guardedHandler(this, &Tiv14_frm::SearchBtn2Click));
    connect(SearchBtn3, &QToolButton::clicked, this,
            guardedHandler(this, &Tiv14_frm::SearchBtn3Click));
    resize(560, 260);
}

Tiv14_frm::~Tiv14_frm() = default;

KitSelection Tiv14_frm::selection() const {
    return {Edit1->Text(), Edit2->Text(), Edit3->Text()};
}

report::Report& Tiv14_frm::prepare(Use) {
    m_rows = kitRows(kitListings(connection(), selection()));
    m_report.setSource(m_rows.get());
    m_report.prepare(ModuleLink.comp_name, ModuleLink.user, CheckBox2->isChecked(),
                     currencySymbol(0));
    return report();
}

void Tiv14_frm::SearchBtn1Click() {
    FormActivate();
    if (const QString key =
            pickCode(PickKind::Product,
                     {.company = &connection(), .preset = Edit1->Text(), .presetMeansNone = true});
        !key.isEmpty())
        Edit1->SetText(key.left(3));
    Edit1->setFocus();
}

void Tiv14_frm::pickItem(TVeltranaMaskEdit* box) {
    FormActivate();
    if (const QString key =
            pickCode(PickKind::Product, {.company = &connection(),
                                         .preset = productKey(Edit1->Text(), box->Text()),
                                         .presetMeansNone = true});
        !key.isEmpty())
        box->SetText(splitProductKey(key).item);
    box->setFocus();
}

void Tiv14_frm::SearchBtn2Click() {
    pickItem(Edit2);
}

void Tiv14_frm::SearchBtn3Click() {
    pickItem(Edit3);
}

bool Tiv14_frm::screenKey(QKeyEvent* key) {
    if (key->key() != Qt::Key_F2 || key->modifiers() != Qt::NoModifier)
        return false;
    if (Edit3->hasFocus())
        SearchBtn3Click();
    else if (Edit2->hasFocus())
        SearchBtn2Click();
    else
        SearchBtn1Click();
    return true;
}

} // namespace orvel::inventory
