/*
 * Runs the shell's commands and keeps track of the screens they leave open. A text message arrives
 * as an event: one starting with "!" asks for a command, which RunOption checks and launch then
 * runs, from the registered forms or from a plugin; other text names a command that has closed,
 * and releaseClosed frees its forms and slot. m_slots lists the commands that count as open, while
 * m_open owns the form sets, so a plugin's command can have a slot and no set. MainLink carries
 * the session's values to the modules and must be filled before it is copied to ModuleLink.
 */
#include "shell/launcher.h"

#include "forms/widgets.h"
#include "foundation/dates.h"
#include "foundation/linksection.h"
#include "foundation/messagechannel.h"
#include "platform/error.h"
#include "platform/messages.h"
#include "platform/texts.h"
#include "shell/modal.h"
#include "shell/plugins.h"

#include <QApplication>
#include <QDate>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QLayout>
#include <QLocale>
#include <QMainWindow>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QWidget>
#include <exception>

namespace orvel {

namespace {

bool isOneOf(const QString& code, std::initializer_list<const char*> codes) {
    for (const char* c : codes)
        if (code.compare(QLatin1String(c), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// A code served by another command's screen: `becomes` is run in its place and `family` goes into
// MainLink.field during the launch. For example, ap07 runs gl19 with the field "ap". The match is
// exact, case included, and is made after normalise has removed the suffixes.
struct ReportCode {
    const char* code;
    const char* becomes;
    const char* family;
};
const ReportCode ReportCodes[] = {
    {"gl19", "gl19", "gl"},  {"gl18", "gl18", "gl"},  {"ap07", "gl19", "ap"},
    {"ap071", "gl18", "ap"}, {"ar09", "gl19", "ar"},  {"ar091", "gl18", "ar"},
    {"iv05", "gl19", "iv"},  {"iv051", "gl18", "iv"}, {"fa15", "gl19", "sv"},
    {"fa18", "gl18", "sv"},  {"cf08", "gl19", "sa"},  {"cf10", "gl18", "sa"},
};

// Shows a screen modally and waits until it is hidden.
class HideWaiter : public QObject {
public:
    explicit HideWaiter(QWidget* w) : m_widget(w) { w->installEventFilter(this); }
    // The check matters: for a screen already hidden or deleted no further Hide event would come,
    // and the loop would never end.
    void wait() {
        if (m_widget && m_widget->isVisible())
            m_loop.exec();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched == m_widget && (e->type() == QEvent::Hide || e->type() == QEvent::Destroy))
            m_loop.quit();
        // The event is only watched, so the screen still handles it itself.
        return false;
    }

private:
    QPointer<QWidget> m_widget;
    QEventLoop m_loop;
};

// A main window whose controls need more room than `room` shows its page in a scrolling
// area, so that it can be made as small as the screen and every control stays reachable.
void scrollWhenLargerThan(QWidget* window, const QSize& room) {
    auto* main = qobject_cast<QMainWindow*>(window);
    QWidget* page = main ? main->centralWidget() : nullptr;
    // A page already in a scrolling area is left alone, so calling this again does not wrap it
    // twice.
    if (!page || qobject_cast<QScrollArea*>(page))
        return;
    // Brings the layout up to date first, as the minimum sizes read next depend on it.
    if (QLayout* layout = main->layout())
        layout->activate();
    const QSize needed = main->minimumSize().expandedTo(main->minimumSizeHint());
    if (needed.width() <= room.width() && needed.height() <= room.height())
        return;
    // The page is taken out before the scrolling area goes in, because setCentralWidget deletes
    // the central widget it replaces.
    main->takeCentralWidget();
    auto* scroll = new QScrollArea(main);
    scroll->setObjectName(QStringLiteral("WindowScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(page);
    main->setCentralWidget(scroll);
    // A fixed minimum would still keep the window larger than the screen, now that the page can
    // scroll.
    main->setMinimumSize(0, 0);
    if (QLayout* layout = main->layout())
        layout->activate();
}

void showModally(QWidget* screen) {
    if (auto* dialog = qobject_cast<QDialog*>(screen)) {
        execModal(*dialog);
        return;
    }
    // Modality takes effect when a window is shown, so it is set before show(). The placing comes
    // after, when the window has a frame to measure, and the wait comes last because it blocks
    // until the screen is hidden.
    screen->setWindowModality(Qt::ApplicationModal);
    HideWaiter waiter(screen);
    screen->show();
    placeInsideScreen(screen);
    waiter.wait();
}

// Whether a command takes a slot of the open screens while it runs. Modal commands never do:
// they are over when the launch returns, and the backup's close message could otherwise be
// served before its listing and leave the slot used for good.
bool isListable(const QString& code) {
    // RunOption uses this to refuse a command when the slots are full, and launch to take the
    // slot, so both must get the same answer. A known code without a registered command, one run
    // by a plugin, does take a slot.
    if (optionCodeIndex(code) < 0 ||
        isOneOf(code, {"creco", "mcomp", "repair", "import", "export", "mtools"}))
        return false;
    const CommandSpec* command = ScreenRegistry::instance().command(code);
    return !(command && command->modal);
}

} // namespace

// A window opens wholly inside the screen it opens on: smaller when it is larger than the
// screen's free area (its page scrolling when its controls do not fit), moved in when it
// reaches past an edge.
void placeInsideScreen(QWidget* window) {
    const QScreen* screen = window->screen();
    if (!screen)
        return;
    const QRect free = screen->availableGeometry();
    QRect frame = window->frameGeometry();
    // The screen limits the whole frame, but resize() sets the inner size, so the difference is
    // needed to convert. With a free area of 1280 x 700, a frame of 1300 x 740 and a decoration of
    // 16 x 39, the fit is 1280 x 700 and the window is resized to 1264 x 661.
    const QSize decoration = frame.size() - window->geometry().size();
    scrollWhenLargerThan(window, free.size() - decoration);
    // Measured again, as moving the page into a scrolling area may have changed the window.
    frame = window->frameGeometry();
    const QSize fit(std::min(frame.width(), free.width()), std::min(frame.height(), free.height()));
    if (fit != frame.size())
        window->resize((fit - decoration).expandedTo(window->minimumSize()));
    // The fitted size never exceeds the free area, so moving one edge in cannot push the opposite
    // edge out.
    QRect placed(frame.topLeft(), fit);
    if (placed.right() > free.right())
        placed.moveRight(free.right());
    if (placed.bottom() > free.bottom())
        placed.moveBottom(free.bottom());
    if (placed.left() < free.left())
        placed.moveLeft(free.left());
    if (placed.top() < free.top())
        placed.moveTop(free.top());
    if (placed.topLeft() != frame.topLeft())
        window->move(placed.topLeft());
}

// The list keeps SlotCount entries for good; an empty string marks a free slot.
Launcher::Launcher(Hooks hooks, QObject* parent) : QObject(parent), m_hooks(std::move(hooks)) {
    for (int i = 0; i < SlotCount; ++i)
        m_slots << QString();
}

// The receiver is cleared only if it is still this launcher, so another one registered since is
// kept. The map is emptied before the sets are deleted, so that code run by their destruction
// finds none of them in it.
Launcher::~Launcher() {
    if (commandMessageReceiver() == this)
        setCommandMessageReceiver(nullptr);
    const auto open = m_open;
    m_open.clear();
    for (FormSet* forms : open)
        delete forms;
}

void Launcher::listen() {
    setCommandMessageReceiver(this);
}

QString Launcher::standAloneMessage(int language) {
    return msg("launcher.optionStandAloneOptionNo", language);
}

QString Launcher::oneInvoicingMessage(int language) {
    return msg("launcher.onlyOneInvoicingProgramCan", language);
}

// Language 0 stands for the session's language, 1 is English and any other value gives the French
// caption. dayFirst changes only the English date.
QString Launcher::launchCaption(const QDate& day, bool dayFirst, int language) {
    // The version is shown once, on the desktop, not in the caption.
    if (language == 0)
        language = MainLink.language;
    if (language != 1)
        return QString::fromUtf8("Orvel Comptabilité — ") +
               QLocale(QLocale::French, QLocale::Canada)
                   .toString(day, QStringLiteral("dddd d MMMM yyyy"));
    return QString::fromUtf8("Orvel Accounting — ") +
           QLocale(QLocale::English, QLocale::Canada)
               .toString(day, dayFirst ? QStringLiteral("dddd, d MMMM yyyy")
                                       : QStringLiteral("dddd, MMMM d, yyyy"));
}

QString Launcher::message(int line) const {
    return m_hooks.errorMessage ? m_hooks.errorMessage(line) : QString();
}

bool Launcher::anyOpen() const {
    for (const QString& s : m_slots)
        if (!s.isEmpty())
            return true;
    return false;
}

bool Launcher::isListed(const QString& code) const {
    for (const QString& s : m_slots)
        if (!s.isEmpty() && s.compare(code, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Keys are in lower case, as launch and releaseClosed also write and remove them.
FormSet* Launcher::openForms(const QString& code) const {
    return m_open.value(code.toLower(), nullptr);
}

void Launcher::notifyOpen() {
    if (m_hooks.openScreensChanged)
        m_hooks.openScreensChanged(anyOpen());
}

// "A" puts the code in the first free slot and does nothing when there is none, which is why
// RunOption refuses a launch beforehand. "D" frees one slot, ignoring case. The hook is told after
// either, even when no slot changed.
void Launcher::UpdateOpenOptions(QChar action, const QString& code) {
    if (action == QLatin1Char('A')) {
        for (QString& s : m_slots)
            if (s.isEmpty()) {
                s = code;
                break;
            }
    } else if (action == QLatin1Char('D')) {
        for (QString& s : m_slots)
            if (!s.isEmpty() && s.compare(code, Qt::CaseInsensitive) == 0) {
                s.clear();
                break;
            }
    }
    notifyOpen();
}

void Launcher::ShowOpenOption(const QString& code) {
    const CommandSpec* command = ScreenRegistry::instance().command(code);
    FormSet* forms = openForms(code);
    // A plugin's command has a slot but no form set, so asking for it again ends here: no second
    // copy starts and no window is raised.
    if (!command || command->modal || !forms || !forms->screen())
        return;
    QWidget* screen = forms->screen();
    screen->setWindowState(screen->windowState() & ~Qt::WindowMinimized);
    screen->showNormal();
    screen->raise();
    screen->activateWindow();
}

// Removes the suffixes "p", "f" and "S", in that order and at most once each: "gl19Sfp" becomes
// "gl19Sf", "gl19S", then "gl19". The codes mcomp and Backup end in "p" themselves and keep it. A
// code with "S" must also be found in the text of permitted commands, so without that hook it is
// refused. When `refused` is set the returned code must not be run.
QString Launcher::normalise(QString code, bool& refused) {
    refused = false;
    if (code.compare(QLatin1String("mcomp"), Qt::CaseInsensitive) != 0 &&
        code.endsWith(QLatin1Char('p')) && code != QLatin1String("Backup"))
        code.chop(1);
    if (code.endsWith(QLatin1Char('f')))
        code.chop(1);
    if (code.endsWith(QLatin1Char('S'))) {
        code.chop(1);
        const QString permitted =
            m_hooks.permittedCommands ? m_hooks.permittedCommands() : QString();
        if (code.isEmpty() || !permitted.contains(code)) {
            showWarning(message(ShellLine::NotAShortcut));
            refused = true;
        }
    }
    return code;
}

void Launcher::RunOption(const QString& requested) {
    const int language = MainLink.language;
    const QString comp = MainLink.comp;
    const QString user = MainLink.user;
    const QString lang = QString::number(language);
    QString code = requested.trimmed();
    if (code.isEmpty())
        return;

    // Codes starting with trk need a chosen account, except trkcreate. Without the hook no account
    // counts as chosen.
    if (code.startsWith(QLatin1String("trk"), Qt::CaseInsensitive) &&
        code.compare(QLatin1String("trkcreate"), Qt::CaseInsensitive) != 0 &&
        !(m_hooks.trackerChosen && m_hooks.trackerChosen())) {
        showWarning(message(ShellLine::ChooseTrackerAccount));
        return;
    }
    // Only commands holding a slot stand in the way; one that isListable turns down, such as
    // creco, does not count as open here.
    if (isOneOf(code, {"mcomp", "repair", "import", "export", "Backup"}) && anyOpen()) {
        showWarning(standAloneMessage(language));
        return;
    }
    bool refused = false;
    code = normalise(code, refused);
    if (refused)
        return;
    // These three share one place, and each also excludes itself: asking for fa02 while it is open
    // gives the message instead of bringing it forward.
    if (isOneOf(code, {"fa02", "fa020", "fa34"}) &&
        (isListed(QStringLiteral("fa02")) || isListed(QStringLiteral("fa020")) ||
         isListed(QStringLiteral("fa34")))) {
        showWarning(oneInvoicingMessage(language));
        return;
    }
    QString family;
    for (const ReportCode& r : ReportCodes)
        if (code == QLatin1String(r.code)) {
            code = QString::fromLatin1(r.becomes);
            family = QString::fromLatin1(r.family);
            break;
        }
    // Tested after the replacement above, so codes with the same target share a screen: if gl19
    // was opened through ap07 and holds a slot, ar09 brings that screen forward and its own family
    // is not applied.
    if (isListed(code)) {
        ShowOpenOption(code);
        return;
    }

    const bool listable = isListable(code);
    // A command that would be listed while every slot is taken is refused: running it
    // unlisted would leave a screen the launcher cannot bring back or free.
    if (listable && !m_slots.contains(QString())) {
        showWarning(msg("launcher.tooManyOptionsOpenClose", language));
        return;
    }

    // Set before the launch, which copies MainLink to ModuleLink. It is cleared again whether the
    // launch returns or throws, so that the next command does not start with this family.
    if (!family.isEmpty())
        MainLink.field = family;
    try {
        launch(code, comp, user, lang);
    } catch (...) {
        MainLink.field.clear();
        throw;
    }
    MainLink.field.clear();
    if (code == QLatin1String("ut02") && m_hooks.readIntlSetting)
        m_hooks.readIntlSetting();
    // Made anew after every launch that does not throw, so the date and language stay current.
    // This includes a plugin that did not run, as launch then simply returns.
    const QString caption = launchCaption(QDate::currentDate());
    if (m_hooks.setCaption)
        m_hooks.setCaption(caption);
}

void Launcher::launch(const QString& code, const QString& comp, const QString& user,
                      const QString& lang) {
    const int language = MainLink.language;
    if (!MainLink.pgmdrive.isEmpty() && QFileInfo(MainLink.pgmdrive).isDir())
        QDir::setCurrent(MainLink.pgmdrive);
    // The code, the caption and the family set by RunOption must all be in MainLink before this
    // copy, or ModuleLink would still hold the previous command's values.
    MainLink.datadir = code;
    MainLink.pgmName = OptionCaption;
    ModuleLink = MainLink;
    if (m_hooks.createErrorForm)
        m_hooks.createErrorForm();
    const QString settings = QDir(MainLink.pgmdrive).filePath(QStringLiteral("Defaultinfo.txt"));
    if (!MainLink.pgmdrive.isEmpty() && QFileInfo::exists(settings))
        LoadRegionalSettings(settings);

    const int index = optionCodeIndex(code);
    // The spelling in OptionCodes is used for both the slot and the map, because releaseClosed
    // looks up the same spelling when the command closes.
    const QString listed = index >= 0 ? OptionCodes()[index] : code;
    const bool listable = isListable(code);

    const CommandSpec* command = ScreenRegistry::instance().command(code);
    if (command && command->noScreen) {
        // import, export: nothing to run.
    } else if (command) {
        std::unique_ptr<FormSet> forms = createForms(*command);
        if (command->modal) {
            // Blocks until the screen is closed; the set is then freed at once and never enters
            // m_open. If the call throws, the unique_ptr frees it.
            runModal(forms->screen());
            forms.reset();
            if (isOneOf(code, {"mcomp"}) && m_hooks.reopenUserTables)
                m_hooks.reopenUserTables();
        } else {
            QWidget* screen = forms->screen();
            // Ownership passes to m_open, from which releaseClosed or the destructor deletes the
            // set. The screen is shown only afterwards, so a close message served from then on
            // finds it.
            m_open.insert(listed.toLower(), forms.release());
            if (screen) {
                screen->show();
                placeInsideScreen(screen);
            }
        }
    } else {
        const QString folder =
            m_hooks.pluginFolder.isEmpty() ? pluginFolder(MainLink.pgmdrive) : m_hooks.pluginFolder;
        // A plugin that did not run leaves no slot taken.
        if (RunOptionDll(folder, code, comp, user, lang, language) != PluginResult::Ran)
            return;
    }
    // Done last, so a launch that throws earlier takes no slot.
    if (listable)
        UpdateOpenOptions(QLatin1Char('A'), listed);
}

// Builds a command's screen and companions into one set, then prepares them. A companion whose
// factory is absent or returns null is skipped, but the screen is required, and a null one throws.
std::unique_ptr<FormSet> Launcher::createForms(const CommandSpec& command) {
    ScreenRegistry& registry = ScreenRegistry::instance();
    auto forms = std::make_unique<FormSet>(command.code);
    QList<std::pair<QWidget*, FormSpec>> made;
    auto makeCompanions = [&] {
        for (const FormSpec& definition : command.companions) {
            const FormFactory factory = registry.formFactory(definition.className);
            if (!factory)
                continue; // not provided by any module yet
            QWidget* form = factory(*forms);
            if (!form)
                continue;
            if (form->objectName().isEmpty())
                form->setObjectName(formNameOf(definition.className));
            forms->addCompanion(definition.className, form);
            made.append({form, definition});
        }
    };
    auto makeScreen = [&] {
        QWidget* screen = registry.screenFactory(command.code)(*forms);
        if (!screen)
            throw Error(QStringLiteral("The screen of %1 could not be created.").arg(command.code));
        if (screen->objectName().isEmpty())
            screen->setObjectName(formNameOf(command.screen.className));
        forms->setScreen(command.screen.className, screen);
        // Put in front whichever was made first, so that the screen is prepared before its
        // companions.
        made.prepend({screen, command.screen});
    };
    // Forms already made are freed with the set when anything here throws.
    if (command.companionsFirst) {
        makeCompanions();
        makeScreen();
    } else {
        makeScreen();
        makeCompanions();
    }
    // Preparation starts only when every form exists, so a failure while making them leaves none
    // half prepared.
    for (const auto& [form, definition] : made)
        prepare(form, definition, command.code);
    return forms;
}

// Applies only the steps named in the form's setup bits. The two Init methods are called by name
// through the meta-object, so they must be slots or invokable methods with exactly these
// signatures; a form lacking one is passed over.
void Launcher::prepare(QWidget* form, const FormSpec& definition, const QString& command) {
    const QString format = shortDateFormat();
    if (definition.setup & DatePickers)
        InitDatePickers(form, format);
    SpeakUserLanguage(form);
    // A screen without the slot has no date field or mask of its own to stamp.
    const QMetaObject* meta = form->metaObject();
    if ((definition.setup & DateFields) && meta->indexOfMethod("InitDateFields(QString)") >= 0)
        QMetaObject::invokeMethod(form, "InitDateFields", Q_ARG(QString, format));
    if ((definition.setup & CurrencyMasks) && meta->indexOfMethod("InitReportCurrencyMasks()") >= 0)
        QMetaObject::invokeMethod(form, "InitReportCurrencyMasks");
    // The table name is the form's own, or else the command's code, followed by LangStr: gl19 with
    // a LangStr of "X" would ask for "gl19X". An empty LangStr means no translation.
    if (!(definition.setup & NotTranslated) && m_hooks.translate && !MainLink.LangStr.isEmpty())
        m_hooks.translate(form, (definition.table.isEmpty() ? command : definition.table) +
                                    MainLink.LangStr);
}

// The hook, when set, takes over showing the screen and must itself wait until it is closed, since
// launch deletes the forms on return.
void Launcher::runModal(QWidget* screen) {
    if (!screen)
        return;
    if (m_hooks.showModal)
        m_hooks.showModal(screen);
    else
        showModally(screen);
}

// Abort ends the message without a notice, while other errors show their text. The event counts as
// handled in each of these cases.
bool Launcher::event(QEvent* e) {
    if (e->type() == CommandMessageEvent::EventType) {
        // A failure while serving a message is reported here: nothing above the event loop
        // could do more with it.
        try {
            MessageReceiver(static_cast<CommandMessageEvent*>(e)->text());
        } catch (const Abort&) {
        } catch (const Error& error) {
            showWarning(error.message());
        } catch (const std::exception& error) {
            showWarning(QString::fromLocal8Bit(error.what()));
        }
        return true;
    }
    return QObject::event(e);
}

// "!gl19" asks to run gl19, whereas plain "gl19" reports that it has closed.
void Launcher::MessageReceiver(const QString& text) {
    if (text.startsWith(QLatin1Char('!'))) {
        const QString code = text.mid(1);
        if (code.isEmpty())
            return;
        // Stored before RunOption, since launch passes OptionCaption on as MainLink.pgmName. When
        // the menu has no caption for the code, the previous one stays.
        if (m_hooks.menuCaption) {
            const QString caption = m_hooks.menuCaption(code);
            if (!caption.isEmpty())
                OptionCaption = caption;
        }
        if (m_hooks.isAllowed && !m_hooks.isAllowed(code)) {
            showWarning(msg("common.youNotAllowedRunCommand").arg(code));
            return;
        }
        RunOption(code);
        return;
    }
    releaseClosed(text);
}

// Frees what a closed command held. Unknown codes are ignored; a screen still visible is only put
// on the waiting list, and its slot stays taken until it hides; otherwise the set is deleted and
// the slot freed. A plugin's command has no set and goes straight to the slot.
void Launcher::releaseClosed(const QString& text) {
    const int index = optionCodeIndex(text);
    if (index < 0)
        return;
    const QString code = OptionCodes()[index];
    if (FormSet* forms = openForms(code)) {
        QWidget* screen = forms->screen();
        if (screen && screen->isVisible()) {
            // Posted without closing: the release waits until the window is hidden.
            if (!m_waiting.contains(screen)) {
                m_waiting.insert(screen, code);
                screen->installEventFilter(this);
            }
            return;
        }
        // The filter and both map entries go before the delete, so that a Hide event during
        // destruction cannot post a second release.
        if (screen)
            screen->removeEventFilter(this);
        m_waiting.remove(screen);
        m_open.remove(code.toLower());
        delete forms;
        if (code == QLatin1String("ut03") && m_hooks.reopenUserTables)
            m_hooks.reopenUserTables();
    }
    // isListable never gives creco a slot, so there is none to free.
    if (code != QLatin1String("creco"))
        UpdateOpenOptions(QLatin1Char('D'), code);
}

bool Launcher::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::Hide && m_waiting.contains(watched)) {
        // Taking the entry out makes one hide post one message. It has no "!", so it returns
        // through event() to releaseClosed, which now finds the screen hidden and deletes it; had
        // the screen been shown again meanwhile, it would go back to waiting.
        const QString code = m_waiting.take(watched);
        watched->removeEventFilter(this);
        // Released from the event loop, not from inside the window's own hide.
        QCoreApplication::postEvent(this, new CommandMessageEvent(code));
    }
    return QObject::eventFilter(watched, e);
}

} // namespace orvel
