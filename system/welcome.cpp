/*
 * Asks at the start whether to open the introduction and remembers the check box on the way out.
 * Both buttons end in done, Yes by way of accept, so the switch is saved in one place before the
 * dialog closes. Escape leads to reject, which does nothing here, so the question has to be
 * answered.
 */
#include "system/welcome.h"

#include "foundation/defaultinfo.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvel {

TfrmWelcome::TfrmWelcome(const QString& aboutPicture, const QString& settingsPath, QWidget* parent)
    : QDialog(parent), m_settingsPath(settingsPath) {
    setObjectName(QStringLiteral("frmWelcome"));
    setWindowTitle(QStringLiteral("Welcome"));
    // CustomizeWindowHint drops the default title bar buttons and the title hint brings back only
    // the title, so there is no close button beside Yes and No.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    ImageAbout2 = new QLabel(this);
    ImageAbout2->setObjectName(QStringLiteral("ImageAbout2"));
    ImageAbout2->setAlignment(Qt::AlignCenter);
    // Without a picture the label stays empty. A picture is fitted into 460 by 200 with its
    // proportions kept: one of 920 by 200 becomes 460 by 100.
    if (!aboutPicture.isEmpty() && QFileInfo::exists(aboutPicture))
        ImageAbout2->setPixmap(
            QPixmap(aboutPicture).scaled(460, 200, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    lblMessage = new QLabel(QStringLiteral("Welcome to Orvel.  Would you like to view the "
                                           "Introduction help file that explains how Orvel "
                                           "functions?"),
                            this);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setWordWrap(true);
    btnYes = new QPushButton(QStringLiteral("&Yes"), this);
    btnYes->setObjectName(QStringLiteral("btnYes"));
    btnNo = new QPushButton(QStringLiteral("&No"), this);
    btnNo->setObjectName(QStringLiteral("btnNo"));
    chkAlwaysShow = new QCheckBox(QStringLiteral("Do not show when entering into Orvel"), this);
    chkAlwaysShow->setObjectName(QStringLiteral("chkAlwaysShow"));
    auto* l = new QVBoxLayout(this);
    l->addWidget(ImageAbout2, 1);
    l->addWidget(lblMessage);
    auto* bar = new QHBoxLayout;
    bar->addWidget(chkAlwaysShow);
    bar->addStretch();
    bar->addWidget(btnYes);
    bar->addWidget(btnNo);
    l->addLayout(bar);
    connect(btnYes, &QPushButton::clicked, this, &QDialog::accept);
    // Calls done directly, because the overridden reject would leave the dialog open.
    connect(btnNo, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    resize(500, 320);
}

void TfrmWelcome::FormClose() {
    // An unchecked box writes nothing, so whatever the settings file already holds stays as it is.
    if (chkAlwaysShow->isChecked())
        DefaultInfo(m_settingsPath).writePlain(QStringLiteral("showwelcome"), QStringLiteral("N"));
}

void TfrmWelcome::done(int result) {
    FormClose();
    QDialog::done(result);
}

} // namespace orvel
