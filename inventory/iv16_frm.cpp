#include "inventory/iv16_frm.h"

#include "forms/exceptionlog.h"
#include "forms/formrows.h"
#include "forms/maskedit.h"
#include "forms/screenhooks.h"
#include "foundation/connectionstring.h"
#include "foundation/linksection.h"
#include "picklists/pick.h"
#include "report/rowsource.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>

namespace orvel::inventory {

std::tuple<QLabel*, TVeltranaMaskEdit*, QToolButton*>
addRangeBox(QGridLayout* grid, int row, const char* labelName, const QString& caption,
            const char* editName, const char* buttonName, int maxLength) {
    auto* label = new QLabel(caption);
    auto* edit = new TVeltranaMaskEdit;
    QToolButton* button = listButton(buttonName, nullptr);
    label->setObjectName(QString::fromLatin1(labelName));
    edit->setObjectName(QString::fromLatin1(editName));
    edit->setMaxLength(maxLength);
    edit->setFixedWidth(maxLength > 10 ? 200 : 120);
    grid->addWidget(label, row, 0);
    grid->addWidget(edit, row, 1);
    grid->addWidget(button, row, 2, Qt::AlignLeft);
    return {label, edit, button};
}

Tiv16_frm::Tiv16_frm(QWidget* parent) : Tiv16_frm(openCompanyConnectionString(), parent) {}

Tiv16_frm::Tiv16_frm(const QString& companyConnection, QWidget* parent)
    : TReportScreen(QStringLiteral("iv16"), companyConnection, parent) {
    setObjectName(QStringLiteral("Tiv16_frm"));
    setWindowTitle(QStringLiteral("List of stores"));
    std::tie(Label1, Edit1, SearchBtn1) = addRangeBox(
        choices(), 0, "Label1", QStringLiteral("From store"), "Edit1", "SearchBtn1", 10);
    std::tie(Label2, Edit2, SearchBtn2) =
        addRangeBox(choices(), 1, "Label2", QStringLiteral("To store"), "Edit2", "SearchBtn2", 10);
    choices()->setColumnStretch(3, 1);
    connect(SearchBtn1, &QToolButton::clicked, this,
            guardedHandler(this, &Tiv16_frm::SearchBtn1Click));
    connect(SearchBtn2, &QToolButton::clicked, this,
            guardedHandler(this, &Tiv16_frm::SearchBtn2Click));
    resize(520, 220);
}

Tiv16_frm::~Tiv16_frm() = default;

report::Report& Tiv16_frm::prepare(Use use) {
    m_rows = storeRows(connection(), {Edit1->Text(), Edit2->Text()});
    m_report.setSource(m_rows.get());
    m_report.prepare(ModuleLink.comp_name, ModuleLink.user, use == Use::Export);
    return report();
}

void Tiv16_frm::SearchBtn1Click() {
    FormActivate();
    if (const QString store =
            pickCode(PickKind::Store, {.company = &connection(), .presetMeansNone = true});
        !store.isEmpty())
        Edit1->SetText(store);
    Edit1->setFocus();
}

void Tiv16_frm::SearchBtn2Click() {
    FormActivate();
    if (const QString store =
            pickCode(PickKind::Store, {.company = &connection(), .presetMeansNone = true});
        !store.isEmpty())
        Edit2->SetText(store);
    Edit2->setFocus();
}

bool Tiv16_frm::screenKey(QKeyEvent* key) {
    if (key->key() != Qt::Key_F2 || key->modifiers() != Qt::NoModifier)
        return false;
    Edit2->hasFocus() ? SearchBtn2Click() : SearchBtn1Click();
    return true;
}

} // namespace orvel::inventory
