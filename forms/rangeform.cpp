/*
 * Builds a dialog of two masked boxes above an OK and a Cancel button, all owned by the dialog and
 * deleted with it. The buttons only accept or reject: the order of the two numbers and a box left
 * empty are not looked at here, so that falls to the caller.
 */
#include "forms/rangeform.h"

#include "forms/maskedit.h"
#include "forms/widgets.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvel {

TRangeFrm::TRangeFrm(QWidget* parent) : TfrmSubVeltMain(parent) {
    setObjectName(QStringLiteral("TRangeFrm"));
    setWindowTitle(QStringLiteral("Enter range"));
    auto* page = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    Label1 = withObjectName(new QLabel(QStringLiteral("From serial number"), this), "Label1");
    Label2 = withObjectName(new QLabel(QStringLiteral("To serial number"), this), "Label2");
    FromNum = withObjectName(new TVeltranaMaskEdit(this), "FromNum");
    ToNum = withObjectName(new TVeltranaMaskEdit(this), "ToNum");
    for (TVeltranaMaskEdit* e : {FromNum, ToNum}) {
        e->setMaxLength(23);
        e->setFixedWidth(220);
        // In a Qt input mask each # is an optional position that takes a digit or a sign, so a
        // short number can be entered; the part after the semicolon shows positions still empty as
        // underscores.
        e->setInputMask(QStringLiteral("#######################;_"));
    }
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(FromNum, 0, 1);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(ToNum, 1, 1);
    page->addLayout(grid);
    OKBtn = withObjectName(new QPushButton(QStringLiteral("OK"), this), "OKBtn");
    CancelBtn = withObjectName(new QPushButton(QStringLiteral("Cancel"), this), "CancelBtn");
    auto* bar = new QHBoxLayout;
    bar->addStretch();
    bar->addWidget(OKBtn);
    bar->addWidget(CancelBtn);
    page->addLayout(bar);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    resize(400, 130);
}

} // namespace orvel
