/*
 * Runs database transaction calls so that a failure is shown in a modal window before the
 * operation ends, and supplies the notice for a completed procedure. The guarded calls pass
 * through TransactionGuard; a thrown error goes to ShowErrorAndAbort, which fills the shared
 * ErrorForm, waits until it is closed and then throws Abort. ErrorResult lives in that shared
 * window: the guard resets it before the call and reads it afterwards to decide whether to repeat.
 * Both windows are created on first use and refilled or recoloured when they are shown again.
 */
#include "forms/errorform.h"

#include "forms/exceptionlog.h"
#include "forms/skin.h"
#include "forms/veltmain.h"
#include "foundation/connection.h"
#include "platform/texts.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace orvel {

namespace {
QLabel* sunken(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    // Keeps the frame a visible box while the label has no text.
    label->setMinimumWidth(120);
    return label;
}

// Uses the frame size, so the title bar counts, and the area left free by task bars. For an area
// of 1920 by 1040 at 0,0 the centre is 959,519; a framed window of 434 by 290 with down 10 goes to
// 959 - 217 = 742 and 519 - 145 + 10 = 384.
void centreOnScreen(QWidget* w, int down) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen the window stays where it was.
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QSize size = w->frameGeometry().size();
    w->move(area.center().x() - size.width() / 2, area.center().y() - size.height() / 2 + down);
}

// The rounded message panel of the notices: a picture brush when the skin names one,
// otherwise the message colour, with a silver border.
class MessagePanel : public QWidget {
public:
    explicit MessagePanel(QWidget* parent) : QWidget(parent) {}
    QImage brush;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The border pen is 4 wide and centred on the path, so it reaches 2 beyond it. The inset
        // of 2 keeps the whole stroke inside the widget: a panel 300 wide has its path from 2 to
        // 298 and its border from 0 to 300.
        const QRectF r = QRectF(rect()).adjusted(2, 2, -2, -2);
        QPainterPath path;
        path.addRoundedRect(r, 12, 12);
        // Scaling to the full panel size makes the picture cover the panel once; a smaller image
        // would be tiled by the brush.
        if (!brush.isNull())
            p.fillPath(path, QBrush(brush.scaled(size(), Qt::IgnoreAspectRatio,
                                                 Qt::SmoothTransformation)));
        else
            p.fillPath(path, skinOptions().Options_Msg_Color);
        p.setPen(QPen(QColor(Qt::lightGray), 4));
        p.drawPath(path);
    }
};
} // namespace

TErrorForm::TErrorForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ErrorForm"));
    setWindowTitle(msg("errorform.error"));
    // These flags leave the title bar without a close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    resize(434, 262);
    ImgBkg_01 = addSkinnedBody(this);
    auto* grid = new QGridLayout(ImgBkg_01);
    auto* title = new QLabel(msg("errorform.errorHeading"));
    title->setObjectName(QStringLiteral("StaticText1"));
    QFont big = title->font();
    big.setBold(true);
    big.setPointSize(big.pointSize() + 4);
    title->setFont(big);
    grid->addWidget(title, 0, 0, 1, 2);
    grid->addWidget(new QLabel(msg("errorform.category")), 1, 0);
    ErrCat = sunken(ImgBkg_01, "ErrCat");
    grid->addWidget(ErrCat, 1, 1);
    grid->addWidget(new QLabel(msg("errorform.code")), 2, 0);
    ErrCode = sunken(ImgBkg_01, "ErrCode");
    grid->addWidget(ErrCode, 2, 1);
    auto* messageLabel = new QLabel(msg("errorform.message"));
    messageLabel->setObjectName(QStringLiteral("Label1"));
    grid->addWidget(messageLabel, 3, 0, Qt::AlignTop);
    ErrMess = new QPlainTextEdit(ImgBkg_01);
    ErrMess->setObjectName(QStringLiteral("ErrMess"));
    ErrMess->setReadOnly(true);
    ErrMess->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ErrMess->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    grid->addWidget(ErrMess, 3, 1);
    grid->addWidget(new QLabel(msg("errorform.applicationMustClosed")), 4, 0, 1, 2);
    grid->setColumnStretch(1, 1);

    const SkinnedFooter footer = addSkinnedFooter(this);
    ImgBotFrm = footer.image;
    BitBtn1 = new QPushButton(ImgBotFrm);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    // The printer picture of the desktop theme; its name where the theme has none.
    const QIcon printer = QIcon::fromTheme(QStringLiteral("document-print"));
    if (printer.isNull())
        BitBtn1->setText(msg("common.print"));
    else
        BitBtn1->setIcon(printer);
    // Set in both cases, because with the theme icon the button carries no text.
    BitBtn1->setToolTip(msg("common.print"));
    footer.buttons->addWidget(BitBtn1);
    footer.buttons->addStretch();
    Button1 = new QPushButton(msg("common.close"), ImgBotFrm);
    Button1->setObjectName(QStringLiteral("Button1"));
    footer.buttons->addWidget(Button1);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    // Printing runs guarded, so an exception from it reaches the application handler and the error
    // window stays open.
    connect(BitBtn1, &QPushButton::clicked, this,
            [this] { runGuarded([this] { printWidget(this); }); });

    // 2, like 0, ends the loop in TransactionGuard after one pass.
    ErrorResult = 2;
    applyDialogSkin(this, ImgBkg_01, ImgBotFrm);
}

// The fields are filled first because exec blocks until the window is closed. The result of exec
// is not used, and ErrorResult stays as it was.
void TErrorForm::ShowError(const QString& category, const QString& code, const QString& message) {
    ErrMess->setPlainText(message);
    ErrCat->setText(category);
    ErrCode->setText(code);
    exec();
}

// Centring again at each show also undoes a move by the user, since the same window is reused.
void TErrorForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Below the centre, so the screen that failed stays readable above it.
    centreOnScreen(this, 10);
}

// The QPointer turns null if the window is deleted, so the next call makes a new one and does not
// return a dangling reference. The window has no parent that would delete it.
TErrorForm& ErrorForm() {
    static QPointer<TErrorForm> form;
    if (!form)
        form = new TErrorForm;
    return *form;
}

// Goes through ErrorForm, so the first guarded call builds the window even when nothing fails; a
// QApplication must exist by then.
void ResetErrorResult() {
    ErrorForm().ErrorResult = 2;
}

unsigned char ErrorResult() {
    return ErrorForm().ErrorResult;
}

void ShowError(const QString& category, const QString& code, const QString& message) {
    ErrorForm().ShowError(category, code, message);
}

// Only the message comes from the exception. The throw follows the modal window, so the caller's
// stack unwinds after the user has closed it.
void ShowErrorAndAbort(std::exception_ptr e) {
    ShowError(QStringLiteral("xxxxx"), QStringLiteral("xxxxx"), exceptionMessage(e));
    throw Abort();
}

void guardedBegin(Connection& connection) {
    TransactionGuard([&] { connection.begin(); });
}
// When the commit throws, the user sees the message and Abort leaves this function, so the
// caller's statements after it do not run.
void guardedCommit(Connection& connection) {
    TransactionGuard([&] { connection.commit(); });
}
// A failing rollback throws Abort too; called from a catch block, it puts Abort in place of the
// exception being handled there.
void guardedRollback(Connection& connection) {
    TransactionGuard([&] { connection.rollback(); });
}

TFinished_dlg::TFinished_dlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Finished_dlg"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowStaysOnTopHint);
    resize(434, 262);
    ImgBkg_01 = addSkinnedBody(this);
    auto* body = new QVBoxLayout(ImgBkg_01);
    body->setContentsMargins(30, 30, 30, 30);
    auto* panel = new MessagePanel(ImgBkg_01);
    // showEvent casts Shape1 back to MessagePanel without a check, so it must keep pointing to
    // one.
    Shape1 = panel;
    Shape1->setObjectName(QStringLiteral("Shape1"));
    // Hidden until showEvent has set its picture and colours.
    Shape1->hide();
    auto* lines = new QVBoxLayout(Shape1);
    lines->setContentsMargins(16, 16, 16, 16);
    Label1 = new QLabel(msg("errorform.procedureHasCompleted"), Shape1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(msg("errorform.clickOkContinue"), Shape1);
    Label2->setObjectName(QStringLiteral("Label2"));
    for (QLabel* l : {Label1, Label2}) {
        l->setAlignment(Qt::AlignCenter);
        l->setWordWrap(true);
        lines->addWidget(l);
    }
    body->addWidget(Shape1);
    const SkinnedFooter footer = addSkinnedFooter(this, "ImgBotFRm");
    ImgBotFRm = footer.image;
    footer.buttons->addStretch();
    BitBtn1 = new QPushButton(QStringLiteral("OK"), ImgBotFRm);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    footer.buttons->addWidget(BitBtn1);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    applyFormStyle(this);
    ApplySkinBackground(ImgBkg_01);
    ApplySkinFooter(ImgBotFRm);
}

// The skin options are read at each show, so the reused dialog follows a skin changed since the
// last time.
void TFinished_dlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    const SkinOptions& o = skinOptions();
    auto* panel = static_cast<MessagePanel*>(Shape1);
    // A picture file that cannot be loaded also gives a null image, and the panel then falls back
    // to the message colour.
    panel->brush = o.Options_Msg_Bkg.isEmpty() ? QImage() : QImage(o.Options_Msg_Bkg);
    for (QLabel* l : {Label1, Label2}) {
        QPalette p = l->palette();
        p.setColor(QPalette::Window, o.Options_Msg_Color);
        p.setColor(QPalette::WindowText, o.Options_Msg_Font_Color);
        l->setPalette(p);
        // The labels fill their own background only when there is no picture; otherwise they would
        // cover it with the message colour.
        l->setAutoFillBackground(panel->brush.isNull());
    }
    Shape1->show();
}

TFinished_dlg& Finished_dlg() {
    static QPointer<TFinished_dlg> dialog;
    if (!dialog)
        dialog = new TFinished_dlg;
    return *dialog;
}

} // namespace orvel
