#include "forms/veltmain.h"

#include "forms/actionmap.h"
#include "forms/dateedit.h"
#include "forms/exceptionlog.h"
#include "forms/maskedit.h"
#include "forms/skin.h"
#include "forms/widgets.h"
#include "foundation/linksection.h"
#include "platform/error.h"
#include "platform/messages.h"
#include "platform/texts.h"
#include "report/engine.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTextEdit>
#include <QVBoxLayout>
#include <utility>

#ifndef ORVEL_VERSION_STRING
#define ORVEL_VERSION_STRING "0.0.0.0"
#endif

namespace orvel {

QString GetFileVersionString(const QString& fileName, int parts) {
    if (parts <= 0 || parts > 4)
        parts = 4;
    const QString running = QCoreApplication::applicationFilePath();
    if (running.isEmpty() ||
        QFileInfo(fileName).canonicalFilePath() != QFileInfo(running).canonicalFilePath())
        return {};
    const QStringList numbers = QStringLiteral(ORVEL_VERSION_STRING).split(QLatin1Char('.'));
    return numbers.mid(0, parts).join(QLatin1Char('.'));
}

QString GetAppVersionString() {
    return GetFileVersionString(QCoreApplication::applicationFilePath(), 4);
}

void InitModuleStatusBar(TStatusBar* statusBar, const TLinkSection& link) {
    if (!statusBar || statusBar->panelCount() < 3)
        return;
    statusBar->setPanelText(0, statusBar->panelText(0) + link.comp + QStringLiteral("-") +
                                   link.comp_name);
    statusBar->setPanelText(1, statusBar->panelText(1) + link.username);
    statusBar->setPanelText(2, statusBar->panelText(2) + GetAppVersionString());
}

bool runMaintenanceKey(const QKeyEvent* key, bool editing, const MaintenanceKeys& keys) {
    const std::function<void()>* action = nullptr;
    const auto browsing = [&](const std::function<void()>& f) { return editing ? nullptr : &f; };
    switch (key->key()) {
    case Qt::Key_F1:
        action = &keys.help;
        break;
    case Qt::Key_PageUp:
    case Qt::Key_Up:
        action = browsing(keys.prior);
        break;
    case Qt::Key_PageDown:
    case Qt::Key_Down:
        action = browsing(keys.next);
        break;
    case Qt::Key_Home:
        action = browsing(keys.first);
        break;
    case Qt::Key_End:
        action = browsing(keys.last);
        break;
    case Qt::Key_Insert:
        action = browsing(keys.add);
        break;
    case Qt::Key_Delete:
        action = browsing(keys.remove);
        break;
    case Qt::Key_F2:
        action = browsing(keys.list);
        break;
    case Qt::Key_F6:
        action = browsing(keys.edit);
        break;
    case Qt::Key_F7:
        action = editing ? &keys.save : nullptr;
        break;
    case Qt::Key_F8:
        action = editing ? &keys.cancel : nullptr;
        break;
    default:
        break;
    }
    if (!action || !*action)
        return false;
    runGuarded(*action);
    return true;
}

KeyPreview::KeyPreview(QWidget* window, std::function<bool(QKeyEvent*)> handler)
    : QObject(window), m_window(window), m_handler(std::move(handler)) {
    qApp->installEventFilter(this);
}

KeyPreview::~KeyPreview() {
    qApp->removeEventFilter(this);
}

bool KeyPreview::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    // A key travels from the focused control to its parents; the window sees it once, on
    // its first delivery.
    QWidget* focus = QApplication::focusWidget();
    if (widget != (focus ? focus : m_window) || widget->window() != m_window)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // Tab leaves a memo as it leaves any other box (Enter makes its new lines): no tab
    // character reaches a description or a comment.
    if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
        !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        if (auto* memo = qobject_cast<QPlainTextEdit*>(focus))
            memo->setTabChangesFocus(true);
        else if (auto* text = qobject_cast<QTextEdit*>(focus))
            text->setTabChangesFocus(true);
    }
    // A date box keeps the keys that edit it and takes its date before the window acts.
    if (auto* box = qobject_cast<TDateEdit*>(focus)) {
        TDateEdit::KeyUse use = TDateEdit::KeyUse::Passes;
        runGuarded([&] { use = box->previewKey(key); });
        if (use == TDateEdit::KeyUse::Keeps)
            return false;
        if (use == TDateEdit::KeyUse::Consumed)
            return true;
    }
    key->ignore();
    bool consumed = false;
    runGuarded([&] {
        m_handler(key);
        consumed = key->isAccepted();
    });
    if (!consumed)
        key->accept(); // the normal delivery decides again
    return consumed;
}

bool keepsNavigationKeys(const QWidget* control) {
    for (const QWidget* w = control; w && !w->isWindow(); w = w->parentWidget())
        if (qobject_cast<const QTableView*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
            qobject_cast<const QTextEdit*>(w))
            return true;
    return false;
}

namespace {
// Enter, Down and Up between controls; true when the key was one of them.
bool navigate(QWidget* window, QKeyEvent* key, const std::function<void(bool)>& step) {
    const int k = key->key();
    const bool forward = k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Down;
    const bool back = k == Qt::Key_Up;
    if (!forward && !back)
        return false;
    QWidget* focus = QApplication::focusWidget();
    if (keepsNavigationKeys(focus))
        return true; // the control acts on the key itself
    if (auto* radio = qobject_cast<QRadioButton*>(focus);
        radio && (radio->group() || radio->autoExclusive())) {
        // The arrows choose among the items of a radio group; Return on one, in a dialog with
        // a default button, presses that button.
        if (k == Qt::Key_Up || k == Qt::Key_Down)
            return false;
        const auto* dialog = qobject_cast<QDialog*>(window);
        if (dialog && (k == Qt::Key_Return || k == Qt::Key_Enter))
            for (const QPushButton* b : dialog->findChildren<QPushButton*>())
                if (b->isDefault() && b->isVisible() && b->isEnabled())
                    return false;
    }
    step(forward);
    key->accept();
    return true;
}

// A window goes after the parts of its screen (its connection, its data, its lists): the
// focus leaves the control that has it only as the QWidget part goes (the window
// deactivating), and an exit check run then would read what is already gone. The checks on
// leaving a control and on the application's focus changes are cut first, for every window
// and dialog, so no screen needs a destructor of its own for them.
void cutExitChecks(QWidget* window) {
    for (QLineEdit* edit : window->findChildren<QLineEdit*>())
        QObject::disconnect(edit, &QLineEdit::editingFinished, nullptr, nullptr);
    for (TVeltranaCustomMaskEdit* edit : window->findChildren<TVeltranaCustomMaskEdit*>())
        QObject::disconnect(edit, &TVeltranaCustomMaskEdit::exited, nullptr, nullptr);
    for (QAbstractSpinBox* box : window->findChildren<QAbstractSpinBox*>())
        QObject::disconnect(box, &QAbstractSpinBox::editingFinished, nullptr, nullptr);
    QObject::disconnect(qApp, &QApplication::focusChanged, window, nullptr);
    for (QObject* part : window->findChildren<QObject*>())
        QObject::disconnect(qApp, &QApplication::focusChanged, part, nullptr);
}
} // namespace

TfrmVeltMain::TfrmVeltMain(QWidget* parent) : QMainWindow(parent) {
    setApplicationExceptionHandler(&LogException);
    StatusBar1 = new TStatusBar({200, 250, 50}, this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setPanelText(2, QStringLiteral("Version "));
    setStatusBar(StatusBar1);
    InitModuleStatusBar(StatusBar1, ModuleLink);
    applyFormStyle(this);
    m_preview = new KeyPreview(this, [this](QKeyEvent* key) {
        FormKeyDown(key);
        return key->isAccepted();
    });
}

TfrmVeltMain::~TfrmVeltMain() {
    cutExitChecks(this);
}

bool TfrmVeltMain::firstActivation() {
    return !std::exchange(m_activationDone, true);
}

namespace {
// The window's actions after the screen's own keys, if it has any.
bool runWindowKeys(ActionMap& actions, const std::function<bool(QKeyEvent*)>& screenKey,
                   QKeyEvent* key) {
    return actions.runScreenKey(
        key, screenKey ? screenKey : [](QKeyEvent*) { return false; });
}
} // namespace

void TfrmVeltMain::FormKeyDown(QKeyEvent* key) {
    if (runWindowKeys(m_windowActions, m_screenKey, key))
        return;
    if (key->isAccepted())
        return;
    if (navigate(this, key, [this](bool forward) { focusNextPrevChild(forward); }))
        return;
    if (key->key() == Qt::Key_F10 && key->modifiers() == Qt::NoModifier) {
        key->accept();
        PrintForm();
    } else if (key->key() == Qt::Key_Q && key->modifiers() == Qt::ControlModifier) {
        key->accept();
        close();
    }
}

void TfrmVeltMain::PrintForm() {
    printWidget(this);
}

void printWidget(QWidget* widget) {
    // Like every print: the session's printer, else the print dialog (any printer of the
    // system or a PDF file).
    const QPixmap picture = widget->grab();
    report::PrintJob job(widget, MainLink.language);
    if (job.printPicture(picture))
        job.finish();
}

TfrmSubVeltMain::TfrmSubVeltMain(QWidget* parent) : QDialog(parent) {
    m_preview = new KeyPreview(this, [this](QKeyEvent* key) {
        FormKeyDown(key);
        return key->isAccepted();
    });
}

TfrmSubVeltMain::~TfrmSubVeltMain() {
    cutExitChecks(this);
}

bool TfrmSubVeltMain::firstActivation() {
    return !std::exchange(m_activationDone, true);
}

void TfrmSubVeltMain::FormKeyDown(QKeyEvent* key) {
    if (runWindowKeys(m_windowActions, m_screenKey, key))
        return;
    if (key->isAccepted())
        return;
    navigate(this, key, [this](bool forward) { focusNextPrevChild(forward); });
}

Twhich_rep_frm::Twhich_rep_frm(QWidget* parent) : TfrmSubVeltMain(parent) {
    setObjectName(QStringLiteral("which_rep_frm"));
    setWindowTitle(msg("veltmain.whichDocument"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowStaysOnTopHint);
    ImgBkg_01 = addSkinnedBody(this);
    auto* body = new QVBoxLayout(ImgBkg_01);
    RadioGroup1 = new TRadioGroup(ImgBkg_01);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    RadioGroup1->setItems({msg("veltmain.purchase"), msg("veltmain.purchaseOrder")});
    RadioGroup1->setItemIndex(0);
    body->addWidget(RadioGroup1);
    const SkinnedFooter footer = addSkinnedFooter(this);
    ImgBotFrm = footer.image;
    footer.buttons->addStretch();
    auto* ok = new QPushButton(QStringLiteral("OK"), ImgBotFrm);
    ok->setObjectName(QStringLiteral("BitBtn1"));
    footer.buttons->addWidget(ok);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    applyDialogSkin(this, ImgBkg_01, ImgBotFrm);
}

} // namespace orvel
