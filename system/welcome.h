#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

namespace orvel {

// The welcome dialog shown after login until the user switches it off.
class TfrmWelcome : public QDialog {
    Q_OBJECT
public:
    // `aboutPicture` is the desktop configuration's About picture (may be missing);
    // `settingsPath` the Defaultinfo.txt that keeps the switch.
    TfrmWelcome(const QString& aboutPicture, const QString& settingsPath,
                QWidget* parent = nullptr);

    QLabel* ImageAbout2;
    QLabel* lblMessage;
    QPushButton* btnYes;
    QPushButton* btnNo;
    QCheckBox* chkAlwaysShow;

    // Closing with the box checked writes section showwelcome, key str = "N".
    void FormClose();

protected:
    void done(int result) override;
    void reject() override {}

private:
    QString m_settingsPath;
};

} // namespace orvel
