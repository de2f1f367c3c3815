/*
 * Connects command codes to the module screens that answer them. registerModuleScreens stores a
 * maker for each code in the ScreenRegistry, and no screen is built until its maker is called.
 * addScreen's maker builds the screen and hangs two event filters on it: one runs FormActivate at
 * the first show, the other posts the command code once a close has been accepted. The same
 * function also installs the callbacks that other modules call back through: the account pick
 * list, the designers' test prints and the invoice designer. publishSkinOptions is separate from
 * this path and replaces the shared skin options as a whole.
 */
#include "app/screens.h"

#include "desktop/classicdesktop.h"
#include "desktop/commands.h"
#include "desktop/desktopconfig.h"
#include "forms/exceptionlog.h"
#include "forms/screenhooks.h"
#include "forms/skin.h"
#include "forms/translate.h"
#include "foundation/datamodules.h"
#include "foundation/defaultinfo.h"
#include "foundation/linksection.h"
#include "foundation/messagechannel.h"
#include "inventory/fa01_frm.h"
#include "inventory/iv01_frm.h"
#include "inventory/iv02_frm.h"
#include "inventory/iv04_frm.h"
#include "inventory/iv06_frm.h"
#include "inventory/iv07_frm.h"
#include "inventory/iv08_frm.h"
#include "inventory/iv09_frm.h"
#include "inventory/iv10_frm.h"
#include "inventory/iv12_frm.h"
#include "inventory/iv14_frm.h"
#include "inventory/iv15_frm.h"
#include "inventory/iv16_frm.h"
#include "inventory/iv18_frm.h"
#include "inventory/iv19_frm.h"
#include "inventory/iv20_frm.h"
#include "invoicing/fa020_frm.h"
#include "invoicing/fa02_frm.h"
#include "invoicing/fa03_frm.h"
#include "invoicing/fa06_frm.h"
#include "invoicing/fa07_frm.h"
#include "invoicing/fa11_frm.h"
#include "invoicing/fa05_frm.h"
#include "invoicing/fa13_frm.h"
#include "invoicing/fa14_frm.h"
#include "invoicing/fa16_frm.h"
#include "invoicing/fa25_frm.h"
#include "invoicing/undoar_dm.h"
#include "layouts/ap13_frm.h"
#include "layouts/ar10_frm.h"
#include "layouts/cf06_frm.h"
#include "layouts/fa04_frm.h"
#include "layouts/iv11_frm.h"
#include "layouts/invoiceform.h"
#include "layouts/purchaseordertestprint.h"
#include "layouts/ut09_frm.h"
#include "layouts/ut11_frm.h"
#include "ledger/gl01_frm.h"
#include "ledger/gl03_frm.h"
#include "ledger/gl04_frm.h"
#include "ledger/gl07_frm.h"
#include "ledger/gl08_frm.h"
#include "ledger/gl09_frm.h"
#include "ledger/gl12_frm.h"
#include "ledger/gl14_frm.h"
#include "ledger/gl15_frm.h"
#include "ledger/gl16_frm.h"
#include "ledger/gl20_frm.h"
#include "ledger/gl22_frm.h"
#include "ledger/gl23_frm.h"
#include "ledger/gl25_frm.h"
#include "ledger/glfs_frm.h"
#include "ledger/undoscreen.h"
#include "payables/ap01_frm.h"
#include "payables/ap02_frm.h"
#include "payables/ap03_frm.h"
#include "payables/ap04_frm.h"
#include "payables/ap05_frm.h"
#include "payables/ap06_frm.h"
#include "payables/ap09_frm.h"
#include "payables/ap11_frm.h"
#include "payables/apterr_frm.h"
#include "payables/apundo_dm.h"
#include "picklists/picklists.h"
#include "platform/error.h"
#include "platform/messages.h"
#include "purchasing/cf01_frm.h"
#include "purchasing/cf02_frm.h"
#include "purchasing/cf03_frm.h"
#include "purchasing/cf04_frm.h"
#include "purchasing/cf05_frm.h"
#include "purchasing/cf11_frm.h"
#include "purchasing/cf07_frm.h"
#include "purchasing/cf12_frm.h"
#include "receivables/ar01_frm.h"
#include "receivables/ar02_frm.h"
#include "receivables/ar03_frm.h"
#include "receivables/ar04_frm.h"
#include "receivables/ar05_frm.h"
#include "receivables/ar06_frm.h"
#include "receivables/ar07_frm.h"
#include "receivables/ar08_frm.h"
#include "receivables/ar11_frm.h"
#include "receivables/ar14_frm.h"
#include "receivables/ar15_frm.h"
#include "receivables/ar17_frm.h"
#include "receivables/codetables_frm.h"
#include "remote/ut08_frm.h"
#include "repair/repair_frm.h"
#include "reportwriter/gl18_frm.h"
#include "reportwriter/gl19_frm.h"
#include "shell/mainwindow.h"
#include "shell/modal.h"
#include "shell/screenregistry.h"
#include "statements/gl10_frm.h"
#include "system/backup_frm.h"
#include "system/mcomp_frm.h"
#include "system/mtools_frm.h"
#include "system/ut02_frm.h"
#include "system/ut03_frm.h"
#include "system/ut06_frm.h"
#include "system/ut07_frm.h"
#include "system/ut13_frm.h"

#include <QCloseEvent>
#include <QDir>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>
#include <functional>

namespace orvel {

namespace {

// Runs the close through the screen itself first, so its own checks may keep it open.
class PostCodeOnClose : public QObject {
public:
    // The filter is a child of the screen it watches, so Qt deletes it together with the screen
    // and nobody has to keep a pointer to it.
    PostCodeOnClose(QWidget* screen, QString code) : QObject(screen), m_code(std::move(code)) {
        screen->installEventFilter(this);
    }

protected:
    // Takes over the delivery of the close event: the screen handles it by a direct call, the
    // result is read from the event, and the normal delivery is then stopped. The parent test
    // limits this to the screen itself, should the filter ever be installed on another object.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Close || watched != parent())
            return false;
        // event() is called directly because it goes past the event filters. Sending the event
        // through QApplication would come back into this filter and recurse.
        watched->event(event);
        if (event->isAccepted()) {
            // Posted, not called: the launcher frees the screen, which is still inside its
            // close here.
            const QString code = m_code;
            // The code is captured by value and the timer has no context object, so the message is
            // still posted if the screen and this filter have been deleted before the timer fires.
            QTimer::singleShot(0, [code] { PostCommandMessage(code); });
        }
        // The screen has already handled the event above. Returning false would deliver it again
        // and run the screen's close checks a second time, with any question they ask.
        return true;
    }

private:
    // The registry code the screen was launched under, such as gl01. It is posted unchanged, so
    // two codes that share a screen class can still be told apart.
    QString m_code;
};

// The one activation rule of launched screens: the screen's FormActivate runs when it is first
// shown, before it paints. A screen whose first activation fails (its data held by another
// session) has nothing to show: the failure is reported and the screen closes.
class ActivateOnFirstShow : public QObject {
public:
    // Parented to the screen like PostCodeOnClose, so the stored callback, which holds a bare
    // pointer to that screen, goes away with it.
    ActivateOnFirstShow(QWidget* screen, std::function<void()> activate)
        : QObject(screen), m_activate(std::move(activate)) {
        screen->installEventFilter(this);
    }

protected:
    // Runs the activation from inside the show event, ahead of the screen's own handling of that
    // event. The callback doubles as the "not yet activated" flag: once it has been taken out,
    // later shows, such as after a hide or a minimise, pass straight through.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched == parent() && m_activate) {
            // Taken out before it is called, so that a show event raised during the activation
            // itself, for instance by a message box, cannot start it a second time.
            auto activate = std::move(m_activate);
            // A moved-from std::function is in an unspecified state and might still test as true,
            // so it is emptied explicitly.
            m_activate = nullptr;
            QWidget* screen = static_cast<QWidget*>(watched);
            // Set to true only after activate() has returned. Whatever exception ends the
            // activation, the flag stays false and the close below is scheduled.
            bool activated = false;
            runGuarded([&] {
                try {
                    activate();
                    activated = true;
                } catch (const Error& e) {
                    // An Error is shown here with its own message and goes no further. Other
                    // exception types leave this inner block and reach runGuarded.
                    showError(e.message());
                }
            });
            // Closed once the show is over: a window cannot close inside its own show.
            if (!activated)
                QTimer::singleShot(0, screen, [screen] { screen->close(); });
        }
        // False lets the show event travel on to the screen, which must still handle it to appear,
        // even when the activation has just failed and a close is waiting.
        return false;
    }

private:
    // Empty once the first show has been handled.
    std::function<void()> m_activate;
};

// Joins the program folder and the settings file name at the time of the call. The ut13 and ut08
// makers call it when they run, so they use the value MainLink.pgmdrive has at launch and not the
// one it had at registration.
QString settingsPath() {
    return QDir(MainLink.pgmdrive).filePath(QString::fromLatin1(DefaultInfo::FileName));
}

// A screen class of ours for a command: made, activated (its FormActivate, on first show) and
// closed the same way.
template <class Screen> void addScreen(const QString& code, std::function<Screen*()> make) {
    // The registry keeps this lambda and the code inside it. Screen must be a QWidget type whose
    // FormActivate can be called without arguments. The FormSet passed by the registry is not
    // used, because these screens are built from their own constructors.
    ScreenRegistry::instance().add(code, [code, make](FormSet&) -> QWidget* {
        Screen* screen = make();
        // The activation filter goes on before the close filter. Qt asks the filter installed last
        // first, so the close filter sees events earlier; it lets show events through, and the
        // close events it swallows are of no interest to this one.
        new ActivateOnFirstShow(screen, [screen] { screen->FormActivate(); });
        postCodeOnClose(screen, code);
        return screen;
    });
}

// The Tools entries' security choices: the commands of the main menu as the shortcut list shows
// them, each with its code when the user may run it.
void offerMenuCommands(Tmtools_frm* screen) {
    // Without a main window there is no menu to read, so the screen is left with whatever choices
    // it already has.
    if (!LogoAppForm)
        return;
    // A desktop object built just to have it work out the shortcut list. It ends with this
    // function, which is why the captions are copied out into a list of strings first.
    TClassicDesktop classic;
    // One message per line. split keeps empty lines, so an entry's index equals its line number
    // counted from 0; dropping the blanks would shift the messages after them.
    classic.errorMessages = LogoAppForm->Error_Messages->toPlainText().split(QLatin1Char('\n'));
    classic.Set_Desktop(menuModelFromMenuBar(LogoAppForm->MainMenu));
    QStringList captions;
    // The captions are read in row order because they are handed over side by side with DllList.
    // Sorting or skipping rows here would pair captions with the wrong codes.
    for (int i = 0; i < classic.shortcutDialog->OptionNames->count(); ++i)
        captions << classic.shortcutDialog->OptionNames->item(i)->text();
    screen->setSecurityChoices(captions, classic.shortcutDialog->DllList);
}

} // namespace

// Starts from a default SkinOptions and fills it only when the desktop file carries options.
// Loading a desktop without options therefore clears what an earlier one had set.
void publishSkinOptions(const DesktopSettings& s) {
    SkinOptions options;
    if (s.optionsPresent) {
        // clBtnFace becomes an invalid QColor, which stands for "no colour chosen", while other
        // values go through colorFromTColor. Code reading these options has to test isValid()
        // before painting with them.
        const auto color = [](TColor c) { return c == clBtnFace ? QColor() : colorFromTColor(c); };
        options.Options_Bkg = s.Options_Bkg;
        options.Options_Top = s.Options_Top;
        options.Options_Bottom = s.Options_Bottom;
        options.Options_Company = s.Options_Company;
        options.Options_Msg_Bkg = s.Options_Msg_Bkg;
        options.Options_Font_Color = color(s.Options_Font_Color);
        options.Options_Form_Color = color(s.Options_Form_Color);
        options.Options_Msg_Color = color(s.Options_Msg_Color);
        options.Options_Msg_Font_Color = color(s.Options_Msg_Font_Color);
        options.Options_DbGrid_Color = color(s.Options_DbGrid_Color);
        options.Options_Alpha = s.Options_Alpha;
    }
    // The whole structure is replaced in one assignment, so a field not copied above returns to
    // its default and does not keep an older value.
    skinOptions() = options;
}

// The filter needs no owner here, since its constructor makes it a child of the screen. Calling
// this twice for one screen would install two filters, so a screen made by addScreen should not be
// passed in again.
void postCodeOnClose(QWidget* screen, const QString& code) {
    new PostCodeOnClose(screen, code);
}

// Must run before the first command is launched, as a code without a maker has no screen to open.
// Nothing here touches company data: the makers and callbacks read the session when they are
// called, so a company opened later is the one they see.
void registerModuleScreens() {
    using ledger::Tgl01_frm;
    using ledger::Tgl03_frm;
    using ledger::Tgl15_frm;
    using ledger::Tgl22_frm;
    // The magnifiers beside account boxes open the account pick list of the open company.
    setAccountPickList([](QWidget* owner) {
        // With no company open there is no database to list accounts from, and a click on the
        // magnifier does nothing.
        if (!Co_DataModule)
            return;
        // The list can be a local because execModal holds this function until the window is
        // closed. Its destructor then takes it out of the owner's children, so the owner does not
        // delete it again.
        Tglm_lookfrm list(Co_DataModule->Database1);
        // The window flags are passed along on purpose: setParent with a parent alone clears them,
        // and the list would be embedded in the owner instead of opening as a window of its own.
        list.setParent(owner, list.windowFlags());
        // The language text is appended to the section name, so a LangStr of "X" looks up
        // "glmlookfrmX". An empty LangStr means the built-in texts are used and no lookup is made.
        if (!MainLink.LangStr.isEmpty()) {
            try {
                TranslateForm(&list, QStringLiteral("glmlookfrm") + MainLink.LangStr);
            } catch (const Error&) {
                // Without its rows the list keeps its own texts.
            }
        }
        execModal(list);
    });
    // The screen type is written out in these calls because it cannot be deduced from a lambda. To
    // add a screen, include its header, add a line with its code here, and make sure the code is
    // the one its menu command sends.
    addScreen<Tgl01_frm>(QStringLiteral("gl01"), [] { return new Tgl01_frm(); });
    addScreen<Tgl15_frm>(QStringLiteral("gl15"), [] { return new Tgl15_frm(); });
    addScreen<Tgl22_frm>(QStringLiteral("gl22"), [] { return new Tgl22_frm(); });
    addScreen<Tgl03_frm>(QStringLiteral("gl03"), [] { return new Tgl03_frm(); });
    addScreen<ledger::Tgl04_frm>(QStringLiteral("gl04"), [] { return new ledger::Tgl04_frm(); });
    addScreen<ledger::Tgl08_frm>(QStringLiteral("gl08"), [] { return new ledger::Tgl08_frm(); });
    addScreen<ledger::Tgl09_frm>(QStringLiteral("gl09"), [] { return new ledger::Tgl09_frm(); });
    addScreen<ledger::Tgl23_frm>(QStringLiteral("gl23"), [] { return new ledger::Tgl23_frm(); });
    addScreen<ledger::Tgl20_frm>(QStringLiteral("gl20"), [] { return new ledger::Tgl20_frm(); });
    addScreen<ledger::Tgl25_frm>(QStringLiteral("gl25"), [] { return new ledger::Tgl25_frm(); });
    addScreen<ledger::Tgl12_frm>(QStringLiteral("gl12"), [] { return new ledger::Tgl12_frm(); });
    addScreen<ledger::Tgl07_frm>(QStringLiteral("gl07"), [] { return new ledger::Tgl07_frm(); });
    addScreen<ledger::Tglfs_frm>(QStringLiteral("glfs"), [] { return new ledger::Tglfs_frm(); });
    addScreen<ledger::Tgl16_frm>(QStringLiteral("gl16"), [] { return new ledger::Tgl16_frm(); });
    addScreen<statements::Tgl10_frm>(QStringLiteral("gl10"),
                                     [] { return new statements::Tgl10_frm(); });
    addScreen<receivables::Tar01_frm>(QStringLiteral("ar01"),
                                      [] { return new receivables::Tar01_frm(); });
    addScreen<receivables::Tar02_frm>(QStringLiteral("ar02"),
                                      [] { return new receivables::Tar02_frm(); });
    addScreen<receivables::Tar03_frm>(QStringLiteral("ar03"),
                                      [] { return new receivables::Tar03_frm(); });
    addScreen<receivables::Tar05_frm>(QStringLiteral("ar05"),
                                      [] { return new receivables::Tar05_frm(); });
    addScreen<receivables::Tar04_frm>(QStringLiteral("ar04"),
                                      [] { return new receivables::Tar04_frm(); });
    addScreen<receivables::Tar07_frm>(QStringLiteral("ar07"),
                                      [] { return new receivables::Tar07_frm(); });
    addScreen<receivables::Tar08_frm>(QStringLiteral("ar08"),
                                      [] { return new receivables::Tar08_frm(); });
    addScreen<receivables::Tar06_frm>(QStringLiteral("ar06"),
                                      [] { return new receivables::Tar06_frm(); });
    addScreen<receivables::Tar15_frm>(QStringLiteral("ar15"),
                                      [] { return new receivables::Tar15_frm(); });
    // fa020 is a screen class of its own and not a variant of fa02, so the two codes must be
    // compared whole and not by their beginning.
    addScreen<invoicing::Tfa020_frm>(QStringLiteral("fa020"),
                                     [] { return new invoicing::Tfa020_frm(); });
    addScreen<invoicing::Tfa02_frm>(QStringLiteral("fa02"),
                                    [] { return new invoicing::Tfa02_frm(); });
    addScreen<receivables::Tar11_frm>(QStringLiteral("ar11"),
                                      [] { return new receivables::Tar11_frm(); });
    addScreen<receivables::Tar14_frm>(QStringLiteral("ar14"),
                                      [] { return new receivables::Tar14_frm(); });
    addScreen<receivables::Tar17_frm>(QStringLiteral("ar17"),
                                      [] { return new receivables::Tar17_frm(); });
    addScreen<ledger::Tgl14_frm>(QStringLiteral("gl14"), [] { return new ledger::Tgl14_frm(); });
    addScreen<receivables::Tarterms_frm>(QStringLiteral("arterms"),
                                         [] { return new receivables::Tarterms_frm(); });
    addScreen<receivables::Tarterr_frm>(QStringLiteral("arterr"),
                                        [] { return new receivables::Tarterr_frm(); });
    addScreen<reportwriter::Tgl18_frm>(QStringLiteral("gl18"),
                                       [] { return new reportwriter::Tgl18_frm(); });
    addScreen<reportwriter::Tgl19_frm>(QStringLiteral("gl19"),
                                       [] { return new reportwriter::Tgl19_frm(); });
    addScreen<payables::Tap01_frm>(QStringLiteral("ap01"),
                                   [] { return new payables::Tap01_frm(); });
    addScreen<payables::Tap02_frm>(QStringLiteral("ap02"),
                                   [] { return new payables::Tap02_frm(); });
    addScreen<payables::Tapterr_frm>(QStringLiteral("apterr"),
                                     [] { return new payables::Tapterr_frm(); });
    addScreen<payables::Tap04_frm>(QStringLiteral("ap04"),
                                   [] { return new payables::Tap04_frm(); });
    addScreen<payables::Tap09_frm>(QStringLiteral("ap09"),
                                   [] { return new payables::Tap09_frm(); });
    addScreen<payables::Tap05_frm>(QStringLiteral("ap05"),
                                   [] { return new payables::Tap05_frm(); });
    addScreen<payables::Tap11_frm>(QStringLiteral("ap11"),
                                   [] { return new payables::Tap11_frm(); });
    addScreen<payables::Tap06_frm>(QStringLiteral("ap06"),
                                   [] { return new payables::Tap06_frm(); });
    // This class name ends in "Frm" with a capital F, unlike the payables classes registered
    // around it.
    addScreen<payables::Tap03_Frm>(QStringLiteral("ap03"),
                                   [] { return new payables::Tap03_Frm(); });
    addScreen<inventory::Tiv01_frm>(QStringLiteral("iv01"),
                                    [] { return new inventory::Tiv01_frm(); });
    addScreen<inventory::Tiv02_frm>(QStringLiteral("iv02"),
                                    [] { return new inventory::Tiv02_frm(); });
    addScreen<inventory::Tiv14_frm>(QStringLiteral("iv14"),
                                    [] { return new inventory::Tiv14_frm(); });
    addScreen<inventory::Tiv15_frm>(QStringLiteral("iv15"),
                                    [] { return new inventory::Tiv15_frm(); });
    addScreen<inventory::Tiv16_frm>(QStringLiteral("iv16"),
                                    [] { return new inventory::Tiv16_frm(); });
    addScreen<inventory::Tiv07_frm>(QStringLiteral("iv07"),
                                    [] { return new inventory::Tiv07_frm(); });
    addScreen<inventory::Tiv09_frm>(QStringLiteral("iv09"),
                                    [] { return new inventory::Tiv09_frm(); });
    addScreen<inventory::Tiv08_frm>(QStringLiteral("iv08"),
                                    [] { return new inventory::Tiv08_frm(); });
    addScreen<inventory::Tiv10_frm>(QStringLiteral("iv10"),
                                    [] { return new inventory::Tiv10_frm(); });
    addScreen<inventory::Tiv12_frm>(QStringLiteral("iv12"),
                                    [] { return new inventory::Tiv12_frm(); });
    addScreen<inventory::Tiv04_frm>(QStringLiteral("iv04"),
                                    [] { return new inventory::Tiv04_frm(); });
    addScreen<inventory::Tiv06_frm>(QStringLiteral("iv06"),
                                    [] { return new inventory::Tiv06_frm(); });
    addScreen<inventory::Tiv18_frm>(QStringLiteral("iv18"),
                                    [] { return new inventory::Tiv18_frm(); });
    addScreen<inventory::Tiv19_frm>(QStringLiteral("iv19"),
                                    [] { return new inventory::Tiv19_frm(); });
    addScreen<inventory::Tiv20_frm>(QStringLiteral("iv20"),
                                    [] { return new inventory::Tiv20_frm(); });
    // The code begins with fa, yet the class belongs to the inventory module. The prefix of a code
    // does not reliably tell which namespace holds its screen; iv11 and fa04 below live in
    // layouts.
    addScreen<inventory::Tfa01_frm>(QStringLiteral("fa01"),
                                    [] { return new inventory::Tfa01_frm(); });
    addScreen<purchasing::Tcf01_frm>(QStringLiteral("cf01"),
                                     [] { return new purchasing::Tcf01_frm(); });
    addScreen<purchasing::Tcf02_frm>(QStringLiteral("cf02"),
                                     [] { return new purchasing::Tcf02_frm(); });
    addScreen<purchasing::Tcf12_frm>(QStringLiteral("cf12"),
                                     [] { return new purchasing::Tcf12_frm(); });
    addScreen<purchasing::Tcf07_frm>(QStringLiteral("cf07"),
                                     [] { return new purchasing::Tcf07_frm(); });
    addScreen<purchasing::Tcf03_frm>(QStringLiteral("cf03"),
                                     [] { return new purchasing::Tcf03_frm(); });
    // A second code for the same class as cf03. The screens are built alike, but one launched as
    // cf03f posts cf03f when it closes, so the launcher can match the message to the code it
    // started.
    addScreen<purchasing::Tcf03_frm>(QStringLiteral("cf03f"),
                                     [] { return new purchasing::Tcf03_frm(); });
    addScreen<purchasing::Tcf04_frm>(QStringLiteral("cf04"),
                                     [] { return new purchasing::Tcf04_frm(); });
    addScreen<purchasing::Tcf05_frm>(QStringLiteral("cf05"),
                                     [] { return new purchasing::Tcf05_frm(); });
    addScreen<purchasing::Tcf11_frm>(QStringLiteral("cf11"),
                                     [] { return new purchasing::Tcf11_frm(); });
    addScreen<layouts::Tiv11_frm>(QStringLiteral("iv11"), [] { return new layouts::Tiv11_frm(); });
    addScreen<layouts::Tut09_frm>(QStringLiteral("ut09"), [] { return new layouts::Tut09_frm(); });
    addScreen<layouts::Tut10_frm>(QStringLiteral("ut10"), [] { return new layouts::Tut10_frm(); });
    addScreen<layouts::Tut12_frm>(QStringLiteral("ut12"), [] { return new layouts::Tut12_frm(); });
    // The ut11 code opens the window of invoice formats and not the designer. Tut11_frm has no
    // code here and is reached through the setInvoiceDesigner callback below.
    addScreen<layouts::TSelForm_frm>(QStringLiteral("ut11"),
                                     [] { return new layouts::TSelForm_frm(); });
    // Each designer's test print, and the invoice designer of the invoice formats window.
    using layouts::DesignedDocument;
    using layouts::TLayoutDesigner;
    // These callbacks let the designer show a test print without knowing the print classes. The
    // print object is built from the designer's present source at each call and lives until
    // showTestPrint has returned.
    TLayoutDesigner::setTestPrint(DesignedDocument::Statement, [](TLayoutDesigner& designer) {
        layouts::Tut09_qrfrm1 print(designer.testPrintSource());
        designer.showTestPrint(print.report());
    });
    TLayoutDesigner::setTestPrint(DesignedDocument::Cheque, [](TLayoutDesigner& designer) {
        layouts::Tut10_qrfrm1 print(designer.testPrintSource());
        designer.showTestPrint(print.report());
    });
    TLayoutDesigner::setTestPrint(DesignedDocument::Invoice, [](TLayoutDesigner& designer) {
        layouts::Tut11_qrfrm1 print(designer.testPrintSource());
        designer.showTestPrint(print.report());
    });
    // Unlike the three above, this print is not built from testPrintSource(). It takes a layout
    // read through the designer's company and tables, with the purchase order catalogue size as
    // the limit given to readLayout, plus the designer's picture list file.
    TLayoutDesigner::setTestPrint(DesignedDocument::PurchaseOrder, [](TLayoutDesigner& designer) {
        layouts::Tut12_qrfrm1 print(layouts::readLayout(designer.company(), designer.tables(),
                                                        layouts::PurchaseOrderCatalogueSize),
                                    designer.pictureListFile());
        designer.showTestPrint(print.report());
    });
    // Lets the formats window open the designer without depending on its class. The designer is a
    // local, so showModally has to last as long as the window is in use.
    layouts::TSelForm_frm::setInvoiceDesigner(
        [](QWidget* owner, const layouts::InvoiceDesignRequest& request) {
            layouts::Tut11_frm designer(owner);
            // The design is loaded before the window is shown, so the user does not start on an
            // empty designer.
            designer.OpenDesign(request);
            designer.showModally();
        });
    addScreen<layouts::Tar10_frm>(QStringLiteral("ar10"), [] { return new layouts::Tar10_frm(); });
    addScreen<layouts::Tap13_frm>(QStringLiteral("ap13"), [] { return new layouts::Tap13_frm(); });
    addScreen<layouts::Tcf06_frm>(QStringLiteral("cf06"), [] { return new layouts::Tcf06_frm(); });
    addScreen<layouts::Tfa04_frm>(QStringLiteral("fa04"), [] { return new layouts::Tfa04_frm(); });
    addScreen<Tut02_frm>(QStringLiteral("ut02"), [] { return new Tut02_frm(); });
    addScreen<Tut03_frm>(QStringLiteral("ut03"), [] { return new Tut03_frm(); });
    addScreen<Tmcomp_frm>(QStringLiteral("mcomp"), [] { return new Tmcomp_frm(); });
    // The code is spelled with a capital B. String comparison in Qt is case-sensitive, so "backup"
    // would be a different code.
    addScreen<TBackup>(QStringLiteral("Backup"), [] { return new TBackup(); });
    addScreen<Tut06_frm>(QStringLiteral("ut06"), [] { return new Tut06_frm(); });
    addScreen<Tut07_frm>(QStringLiteral("ut07"), [] { return new Tut07_frm(); });
    // The choices are filled in before the screen is returned, and so before its FormActivate,
    // which waits for the first show. They are worked out afresh at each launch and follow the
    // menu as it stands then.
    addScreen<Tmtools_frm>(QStringLiteral("mtools"), [] {
        auto* screen = new Tmtools_frm();
        offerMenuCommands(screen);
        return screen;
    });
    addScreen<Tut13_frm>(QStringLiteral("ut13"), [] { return new Tut13_frm(settingsPath()); });
    addScreen<remote::Tut08_frm>(QStringLiteral("ut08"),
                                 [] { return new remote::Tut08_frm(settingsPath()); });
    // The undo window of posted transactions with the setup of the module undone.
    addScreen<ledger::TUndoScreen>(QStringLiteral("apundo"), [] {
        return new ledger::TUndoScreen(payables::apUndoScreenSetup(),
                                       openCompanyConnectionString());
    });
    // Same window with the receivables setup, which comes from the invoicing module and not from
    // receivables.
    addScreen<ledger::TUndoScreen>(QStringLiteral("undoar"), [] {
        return new ledger::TUndoScreen(invoicing::undoArScreenSetup(),
                                       openCompanyConnectionString());
    });
    addScreen<invoicing::Tfa03_frm>(QStringLiteral("fa03"),
                                    [] { return new invoicing::Tfa03_frm(); });
    addScreen<repair::Trepair>(QStringLiteral("repair"), [] { return new repair::Trepair(); });
    addScreen<invoicing::Tfa05_frm>(QStringLiteral("fa05"),
                                    [] { return new invoicing::Tfa05_frm(); });
    addScreen<invoicing::Tfa13_frm>(QStringLiteral("fa13"),
                                    [] { return new invoicing::Tfa13_frm(); });
    addScreen<invoicing::Tfa14_frm>(QStringLiteral("fa14"),
                                    [] { return new invoicing::Tfa14_frm(); });
    addScreen<invoicing::Tfa16_frm>(QStringLiteral("fa16"),
                                    [] { return new invoicing::Tfa16_frm(); });
    addScreen<invoicing::Tfa06_frm>(QStringLiteral("fa06"),
                                    [] { return new invoicing::Tfa06_frm(); });
    addScreen<invoicing::Tfa07_frm>(QStringLiteral("fa07"),
                                    [] { return new invoicing::Tfa07_frm(); });
    addScreen<invoicing::Tfa11_frm>(QStringLiteral("fa11"),
                                    [] { return new invoicing::Tfa11_frm(); });
    addScreen<invoicing::Tfa25_frm>(QStringLiteral("fa25"),
                                    [] { return new invoicing::Tfa25_frm(); });
}

} // namespace orvel
