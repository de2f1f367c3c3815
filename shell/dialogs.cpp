/*
 * Builds the shell's login, company password and exit dialogs on a common base that supplies the
 * background picture, the fade-in and the pair of closing buttons. Each constructor makes its
 * controls, lays them out and fills in the texts for language 1; a later call with another
 * language only replaces the texts. A dialog ends through done() with ResultOk or ResultCancel,
 * and nothing here checks what was typed.
 */
#include "shell/dialogs.h"

#include "forms/widgets.h"
#include "platform/texts.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPixmap>
#include <QTimer>
#include <QVBoxLayout>
#include <tuple>

namespace orvel {

// The constructors do not set these pointers: they stay null until the code that creates a dialog
// assigns its pointer.
TPasswordDlg* PasswordDlg = nullptr;
TCompPasswd_Frm* CompPasswd_Frm = nullptr;
TMyExitDlgForm* MyExitDlgForm = nullptr;

namespace {

QPushButton* button(QWidget* parent, const char* name) {
    auto* b = new QPushButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setMinimumWidth(100);
    return b;
}

// The box "Password": up to 64 characters, each shown as a mask.
QLineEdit* passwordBox(QWidget* parent) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(QStringLiteral("Password"));
    box->setEchoMode(QLineEdit::Password);
    box->setMaxLength(64);
    return box;
}

} // namespace

// The buttons come back without a text and outside any layout, so each constructor must place them
// and label them. Escape does not pass through CancelBtn: QDialog then closes with 0, not
// ResultCancel (2), so a test for "not ResultOk" covers both ways of leaving.
std::pair<QPushButton*, QPushButton*> ShellDialog::addOkCancel() {
    QPushButton* ok = button(this, "OKBtn");
    ok->setDefault(true);
    QPushButton* cancel = button(this, "CancelBtn");
    connect(ok, &QPushButton::clicked, this, [this] { done(ResultOk); });
    connect(cancel, &QPushButton::clicked, this, [this] { done(ResultCancel); });
    return {ok, cancel};
}

ShellDialog::ShellDialog(QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint |
                   Qt::WindowTitleHint);
    // The plain colour shows wherever no picture has been loaded.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0xE8, 0xEE, 0xF4));
    setPalette(p);
    // The picture is a child label outside any layout, kept at the bottom of the stacking order so
    // that the controls are drawn over it. It is stretched to the dialog without keeping its
    // proportions.
    m_picture = new QLabel(this);
    m_picture->setScaledContents(true);
    m_picture->lower();
}

// When the path is empty or the file is missing, a picture set earlier stays as it is.
void ShellDialog::setPicture(const QString& path) {
    if (!path.isEmpty() && QFileInfo::exists(path))
        m_picture->setPixmap(QPixmap(path));
}

void ShellDialog::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    // No layout manages the label, so it has to follow the dialog's size here.
    m_picture->setGeometry(rect());
}

void ShellDialog::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Fade in: from transparent, 5 steps of 255 every 5 ms.
    setWindowOpacity(0.0);
    // Every show starts its own timer, which removes itself at full opacity: about 51 ticks of 5
    // ms, roughly a quarter of a second. The dialog is its parent, so a timer still running when
    // the dialog is destroyed goes with it.
    auto* timer = new QTimer(this);
    timer->setInterval(5);
    connect(timer, &QTimer::timeout, this, [this, timer] {
        const double next = windowOpacity() + 5.0 / 255.0;
        setWindowOpacity(qMin(1.0, next));
        if (next >= 1.0) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}

TPasswordDlg::TPasswordDlg(QWidget* parent) : ShellDialog(parent) {
    setObjectName(QStringLiteral("PasswordDlg"));
    setFixedSize(600, 300);
    // A second name for the base's label, not another picture; the other dialogs do the same with
    // theirs.
    ImagePassword2 = m_picture;
    ImagePassword2->setObjectName(QStringLiteral("ImagePassword2"));
    LabelUser = new QLabel(this);
    LabelUser->setObjectName(QStringLiteral("LabelUser"));
    UserCode = new QLineEdit(this);
    UserCode->setObjectName(QStringLiteral("UserCode"));
    UserCode->setMaxLength(10);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Password = passwordBox(this);
    // Passwords are capitals: what is typed is upper-cased at once.
    connect(Password, &QLineEdit::textEdited, this, [this](const QString& text) {
        const QString upper = text.toUpper();
        if (upper != text) {
            // setText moves the cursor to the end, so its position is put back; otherwise a letter
            // typed in the middle would send the next one to the end. setText does not emit
            // textEdited, so this handler does not call itself, and a password set by code is not
            // upper-cased.
            const int pos = Password->cursorPosition();
            Password->setText(upper);
            Password->setCursorPosition(pos);
        }
    });
    LabelUser->setBuddy(UserCode);
    Label1->setBuddy(Password);
    std::tie(OKBtn, CancelBtn) = addOkCancel();
    DesktopCheckBox = new QCheckBox(this);
    DesktopCheckBox->setObjectName(QStringLiteral("DesktopCheckBox"));
    DesktopCheckBox->hide();

    auto* grid = new QGridLayout;
    grid->addWidget(LabelUser, 0, 0);
    grid->addWidget(UserCode, 0, 1);
    grid->addWidget(Label1, 1, 0);
    grid->addWidget(Password, 1, 1);
    grid->setColumnStretch(1, 1);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);
    auto* title = new QLabel(QStringLiteral("Orvel Accounting"), this);
    title->setObjectName(QStringLiteral("LabelTitle"));
    QFont big = title->font();
    big.setPointSizeF(big.pointSizeF() * 1.8);
    big.setBold(true);
    title->setFont(big);
    title->setStyleSheet(QStringLiteral("color: #2a4d70;"));
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(60, 30, 60, 30);
    box->addWidget(title);
    box->addStretch();
    box->addLayout(grid);
    box->addStretch();
    box->addLayout(rowOf({}, {OKBtn, CancelBtn}));
    // Has to come after every control is made, since it writes to all of them, the hidden
    // DesktopCheckBox included.
    retranslate(1);
}

void TPasswordDlg::retranslate(int language) {
    setWindowTitle(msg("dialogs.passwordDialog", language));
    LabelUser->setText(msg("dialogs.userCode", language));
    Label1->setText(msg("dialogs.enterPassword", language));
    OKBtn->setText(QStringLiteral("OK"));
    CancelBtn->setText(msg("common.cancel", language));
    DesktopCheckBox->setText(msg("dialogs.useStandardDesktop", language));
}

// The password is emptied at each show while the user code stays, so a second try starts in the
// password box and a first one in the empty user code.
void TPasswordDlg::showEvent(QShowEvent* e) {
    Password->clear();
    ShellDialog::showEvent(e);
    (UserCode->text().isEmpty() ? UserCode : Password)->setFocus();
}

// There is no showEvent of its own here, which is why the text survives from one try to the next.
// The upper-casing belongs to the login dialog's own connection, not to the shared passwordBox.
TCompPasswd_Frm::TCompPasswd_Frm(QWidget* parent) : ShellDialog(parent) {
    setObjectName(QStringLiteral("CompPasswd_Frm"));
    setFixedSize(420, 200);
    ImagePassword = m_picture;
    ImagePassword->setObjectName(QStringLiteral("ImagePassword"));
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Password = passwordBox(this);
    Label1->setBuddy(Password);
    std::tie(OKBtn, CancelBtn) = addOkCancel();
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(40, 30, 40, 20);
    box->addStretch();
    box->addWidget(Label1);
    box->addWidget(Password);
    box->addStretch();
    box->addLayout(rowOf({}, {OKBtn, CancelBtn}));
    retranslate(1);
}

void TCompPasswd_Frm::retranslate(int language) {
    setWindowTitle(msg("dialogs.password", language));
    Label1->setText(msg("dialogs.enterPassword", language));
    OKBtn->setText(QStringLiteral("OK"));
    CancelBtn->setText(msg("common.cancel", language));
}

TMyExitDlgForm::TMyExitDlgForm(QWidget* parent) : ShellDialog(parent) {
    setObjectName(QStringLiteral("MyExitDlgForm"));
    // Replaces the base's flags as a whole, so those still wanted are repeated.
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint);
    setFixedSize(380, 170);
    ImageExit = m_picture;
    ImageExit->setObjectName(QStringLiteral("ImageExit"));
    MyExitMsg = new QLabel(this);
    MyExitMsg->setObjectName(QStringLiteral("MyExitMsg"));
    MyExitMsg->setAlignment(Qt::AlignCenter);
    QFont f = MyExitMsg->font();
    f.setPointSizeF(f.pointSizeF() * 1.25);
    MyExitMsg->setFont(f);
    std::tie(OKBtn, CancelBtn) = addOkCancel();
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(30, 24, 30, 20);
    box->addStretch();
    box->addWidget(MyExitMsg);
    box->addStretch();
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(OKBtn);
    row->addWidget(CancelBtn);
    row->addStretch();
    box->addLayout(row);
    setLanguage(1);
}

// The OK button reads as the word for yes here, but still closes with ResultOk.
void TMyExitDlgForm::setLanguage(int language) {
    setWindowTitle(msg("dialogs.exit", language));
    MyExitMsg->setText(msg("dialogs.exitApplication", language));
    CancelBtn->setText(msg("common.cancel", language));
    OKBtn->setText(msg("dialogs.yes", language));
}

} // namespace orvel
