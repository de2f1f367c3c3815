/*
 * Builds a dialog of two read-only notes and a print button, where two public flags decide which
 * note is seen. Both flags start as false, so the caller sets them before the dialog is shown:
 * they are read on each show event, and a later change has no effect until FormActivate runs
 * again.
 */
#include "system/setupnotice.h"

#include "forms/veltmain.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvel {

TfrmSetup::TfrmSetup(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmSetup"));
    setWindowTitle(QStringLiteral("Setup"));
    // The dialog is the Qt parent of each note and deletes it, so the member pointers need no
    // delete.
    auto note = [this](const char* name, const char* text) {
        auto* m = new QPlainTextEdit(QString::fromUtf8(text), this);
        m->setObjectName(QString::fromLatin1(name));
        m->setReadOnly(true);
        return m;
    };
    memPayroll = note("memPayroll",
                      "The payroll setup has not been performed.\n"
                      "1. In the maintenance of users, give yourself access to the payroll "
                      "options.\n2. Enter the payroll parameters of the company.\n3. Enter the "
                      "employees.");
    memJobCost = note("memJobCost",
                      "The job cost setup has not been performed.\n"
                      "1. In the maintenance of users, give yourself access to the job cost "
                      "options.\n2. Enter the job cost parameters of the company.\n3. Enter the "
                      "jobs.");
    btnPrint = new QPushButton(QStringLiteral("&Print"), this);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    auto* l = new QVBoxLayout(this);
    l->addWidget(memPayroll);
    l->addWidget(memJobCost);
    l->addWidget(btnPrint, 0, Qt::AlignRight);
    connect(btnPrint, &QPushButton::clicked, this, &TfrmSetup::btnPrintClick);
    resize(480, 360);
}

void TfrmSetup::FormActivate() {
    memPayroll->setVisible(showPayroll);
    memJobCost->setVisible(showJobCost);
}

void TfrmSetup::showEvent(QShowEvent* event) {
    // The flags are applied before the base class handles the event; a hidden note takes no room
    // in the layout.
    FormActivate();
    QDialog::showEvent(event);
}

void TfrmSetup::btnPrintClick() {
    printWidget(this);
}

} // namespace orvel
