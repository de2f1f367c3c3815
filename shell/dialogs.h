#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <utility>

namespace orvel {

// The shell's dialogs return 1 for OK and 2 for Cancel.
enum DialogResult { ResultOk = 1, ResultCancel = 2 };

// A shell dialog: full-size background picture, fades in when shown.
class ShellDialog : public QDialog {
    Q_OBJECT
public:
    explicit ShellDialog(QWidget* parent = nullptr);
    // The background picture; a missing file leaves the plain background.
    void setPicture(const QString& path);

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    // The OK button (the default) and the Cancel button, closing with ResultOk and ResultCancel.
    std::pair<QPushButton*, QPushButton*> addOkCancel();
    QLabel* m_picture;
};

// The login dialog: user code and password (upper-cased as typed, shown as "*").
class TPasswordDlg : public ShellDialog {
    Q_OBJECT
public:
    explicit TPasswordDlg(QWidget* parent = nullptr);
    void retranslate(int language);

    QLabel* ImagePassword2;
    QLabel* LabelUser;
    QLineEdit* UserCode;
    QLabel* Label1;
    QLineEdit* Password;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    QCheckBox* DesktopCheckBox; // kept for translation rows; never shown

protected:
    void showEvent(QShowEvent* e) override;
};

// The company password dialog (shown as "*", not upper-cased; keeps its text between tries).
class TCompPasswd_Frm : public ShellDialog {
    Q_OBJECT
public:
    explicit TCompPasswd_Frm(QWidget* parent = nullptr);
    void retranslate(int language);

    QLabel* ImagePassword;
    QLabel* Label1;
    QLineEdit* Password;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
};

// The exit confirmation; its texts follow the language given before it is shown.
class TMyExitDlgForm : public ShellDialog {
    Q_OBJECT
public:
    explicit TMyExitDlgForm(QWidget* parent = nullptr);
    void setLanguage(int language);

    QLabel* ImageExit;
    QLabel* MyExitMsg;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
};

extern TPasswordDlg* PasswordDlg;
extern TCompPasswd_Frm* CompPasswd_Frm;
extern TMyExitDlgForm* MyExitDlgForm;

} // namespace orvel
