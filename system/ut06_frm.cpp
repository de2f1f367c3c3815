#include "system/ut06_frm.h"

#include "forms/exceptionlog.h"
#include "forms/maskedit.h"
#include "foundation/datamodules.h"
#include "foundation/linksection.h"
#include "picklists/picklists.h"
#include "shell/modal.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>

namespace orvel {

Tut06_frm::Tut06_frm(QWidget* parent) : Tut06_frm(sessionSystemConnectionString(), parent) {}

Tut06_frm::Tut06_frm(const QString& systemConnection, QWidget* parent)
    : TReportScreen(QStringLiteral("ut06"), systemConnection, parent) {
    setObjectName(QStringLiteral("Tut06_frm"));
    setWindowTitle(QStringLiteral("List of users"));
    auto range = [this](const char* labelName, const QString& text, const char* editName,
                        const char* buttonName, QLabel*& label, TVeltranaMaskEdit*& edit,
                        QToolButton*& button, int row) {
        label = new QLabel(text);
        label->setObjectName(QString::fromLatin1(labelName));
        edit = new TVeltranaMaskEdit;
        edit->setObjectName(QString::fromLatin1(editName));
        edit->setMaxLength(10);
        edit->setFixedWidth(120);
        button = new QToolButton;
        button->setObjectName(QString::fromLatin1(buttonName));
        button->setText(QStringLiteral("..."));
        button->setToolTip(QStringLiteral("List of users"));
        button->setFocusPolicy(Qt::NoFocus);
        choices()->addWidget(label, row, 0);
        choices()->addWidget(edit, row, 1);
        choices()->addWidget(button, row, 2, Qt::AlignLeft);
    };
    range("Label1", QStringLiteral("From user"), "Edit1", "SearchBtn1", Label1, Edit1, SearchBtn1,
          0);
    range("Label2", QStringLiteral("To user"), "Edit2", "SearchBtn2", Label2, Edit2, SearchBtn2, 1);
    choices()->setColumnStretch(3, 1);
    connect(SearchBtn1, &QToolButton::clicked, this,
            [this] { runGuarded([this] { SearchBtn1Click(); }); });
    connect(SearchBtn2, &QToolButton::clicked, this,
            [this] { runGuarded([this] { SearchBtn2Click(); }); });
    resize(580, 200);
}

Tut06_frm::~Tut06_frm() = default;

report::Report& Tut06_frm::prepare(Use) {
    m_rows = userListRows(connection(), Edit1->Text(), Edit2->Text());
    m_report.setSource(m_rows.get());
    m_report.prepare(ModuleLink.comp_name, ModuleLink.username, false);
    return report();
}

void Tut06_frm::pickUser(TVeltranaMaskEdit* box) {
    FormActivate();
    ModuleLink.field.clear();
    Tuser_lookfrm list(connection(), ModuleLink);
    execModal(list);
    const QString code = ModuleLink.field.trimmed();
    if (code.isEmpty())
        return;
    box->SetText(code);
    box->setFocus();
}

void Tut06_frm::SearchBtn1Click() {
    pickUser(Edit1);
}

void Tut06_frm::SearchBtn2Click() {
    pickUser(Edit2);
}

bool Tut06_frm::screenKey(QKeyEvent* key) {
    if (key->key() != Qt::Key_F2 || key->modifiers() != Qt::NoModifier)
        return false;
    if (Edit1->hasFocus())
        SearchBtn1Click();
    else if (Edit2->hasFocus())
        SearchBtn2Click();
    else
        return false;
    return true;
}

} // namespace orvel
