/*
 * Builds the screen that lists users between two codes. The constructor declares one code-range
 * choice, then copies its labels, boxes and buttons into the form's public pointers. When the
 * report is wanted, prepare reads both ends of the range, fetches the rows and hands them to the
 * report. The pick list passes its code back through ModuleLink, which other screens use as well.
 */
#include "system/ut06_frm.h"

#include "forms/maskedit.h"
#include "foundation/datamodules.h"
#include "foundation/linksection.h"
#include "picklists/picklists.h"
#include "shell/modal.h"

#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QToolButton>

namespace orvel {

Tut06_frm::Tut06_frm(QWidget* parent) : Tut06_frm(sessionSystemConnectionString(), parent) {}

Tut06_frm::Tut06_frm(const QString& systemConnection, QWidget* parent)
    : TReportScreen(QStringLiteral("ut06"), systemConnection, parent) {
    setObjectName(QStringLiteral("Tut06_frm"));
    setWindowTitle(QStringLiteral("List of users"));
    // The users' list, on the system database the screen reads, starts at its first user.
    const ChoicePick users = [](TVeltranaCustomMaskEdit* box, QWidget*, Connection& system) {
        // Emptied first, so that a code left by an earlier pick is not taken for a choice when
        // this list closes without one.
        ModuleLink.field.clear();
        Tuser_lookfrm list(system, ModuleLink);
        execModal(list);
        const QString code = ModuleLink.field.trimmed();
        // Nothing chosen, or only spaces: the box keeps its text and the focus stays where it was.
        if (code.isEmpty())
            return;
        box->SetText(code);
        box->setFocus();
    };
    m_users = declare({.kind = ChoiceKind::CodeRange,
                       .name = "Edit1",
                       .captionName = "Label1",
                       .caption = "From user",
                       .length = 10,
                       .width = 120,
                       .pick = users,
                       .button = "SearchBtn1",
                       .hint = "List of users",
                       .toName = "Edit2",
                       .toCaptionName = "Label2",
                       .toCaption = "To user",
                       .toButton = "SearchBtn2",
                       .buttonColumn = true});
    // These must follow declare, which sets up the range they are taken from.
    Label1 = m_users.fromBox().label(), Edit1 = m_users.fromBox().box();
    SearchBtn1 = m_users.fromBox().button();
    Label2 = m_users.toBox().label(), Edit2 = m_users.toBox().box();
    SearchBtn2 = m_users.toBox().button();
    // The list buttons show their dots rather than the search picture.
    for (QToolButton* button : {SearchBtn1, SearchBtn2}) {
        button->setIcon(QIcon());
        button->setText(QStringLiteral("..."));
    }
    choices()->setColumnStretch(3, 1);
    resize(580, 200);
}

Tut06_frm::~Tut06_frm() = default;

report::Report& Tut06_frm::prepare(Use) {
    // The report gets a bare pointer, so m_rows has to keep the rows alive after this returns. A
    // new call replaces them, and setSource must then run before the report reads again.
    m_rows = userListRows(connection(), m_users.from(), m_users.to());
    m_report.setSource(m_rows.get());
    m_report.prepare(ModuleLink.comp_name, ModuleLink.username, false);
    return report();
}

void Tut06_frm::SearchBtn1Click() {
    // Goes through the button itself, so a disabled button does nothing here either.
    SearchBtn1->click();
}

void Tut06_frm::SearchBtn2Click() {
    SearchBtn2->click();
}

} // namespace orvel
