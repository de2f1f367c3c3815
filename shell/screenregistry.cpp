/*
 * Describes which forms each command code opens and supplies the functions that create them. The
 * text table is parsed once into CommandSpec entries when the registry is first used; modules then
 * add factories for screens by code and for companion forms by class name. A launch looks up the
 * command, asks for its screen and companion factories, and keeps the resulting forms in a
 * FormSet, which deletes them at the end. A command without a registered screen gets a placeholder
 * that reports its closing through the same message channel. Codes are looked up in lower case,
 * class names exactly as written.
 */
#include "shell/screenregistry.h"

#include "forms/perioddialogs.h"
#include "foundation/linksection.h"
#include "foundation/messagechannel.h"
#include "platform/texts.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvel {

namespace {

// The commands with a screen, one per line: code | screen | companions | options.
// A form is "Class[:letters][@table]": p date pickers, d date fields, m currency masks,
// n not translated; @table names the language table when it is not the command's own.
// Options: modal, alone (refused while screens are open), first (companions before the
// screen), none (nothing is shown).
const char* const CommandTable = R"(
mcomp  | Tmcomp_frm      | TUpdateForm TCopy_data Tmcomp_SelTablesF | modal alone
ap01   | Tap01_frm:p     | |
ap02   | Tap02_frm:d     | Tap02_qrfrm:m Tap02_qrfrm2:m |
ap03   | Tap03_Frm       | Twhich_rep_frm Tap03_qrfrm Tap03_qrfrm2 Tap03cf04_qrfrm |
ap04   | Tap04_frm:p     | TEoy_dlg:n Tperiod_frm TfrmVAT |
ap05   | Tap05_frm:p     | Tperiod_frm:n TfrmVAT:n |
ap06   | Tap06_frm:pd    | Tap06_qrfrm:m Tap06_qrfrm2:m |
ap09   | Tap08_frm:p@ap08 | Tap08_qrfrm:dm@ap08 Tap09_frm2@ap09 TUpdate_dlg:n TErrorForm:n TfrmVAT@ap09 |
ap11   | Tap11_frm:p     | |
ap13   | Tap13_frm       | Tap13_qrfrm:n |
ar01   | Tar01_frm:p     | |
ar02   | Tar02_frm:p     | |
ar03   | Tar03_frm:pd    | Tar03_qrfrm:m Tar03_qrfrm_2:m |
ar04   | Tar04_frm:p     | Tar04_qrfrm Tar04_fa03_qrfrm Tar04_qrfrm2 Tar04_fa02_qrfrm1 Tar04_fa03_qrfrm2 | first
ar05   | Tar05_frm:p     | TEoy_dlg:n Tperiod_frm TfrmVAT |
ar06   | Tar06_frm:p     | TEoy_dlg:n Tperiod_frm TfrmVAT:n TfrmDistribution |
ar07   | Tar07_frm:pd    | Tar07_qrfrm:m Tar07_qrfrm2:m |
ar08   | Tar08_frm:p     | |
ar10   | Tar10_frm       | Tar10_qrfrm:n |
ar11   | Tar11_frm:p     | |
ar14   | Tar14_frm:p     | |
ar15   | Tar15_frm:pd    | Tar15_qrfrm:dm |
ar17   | Tar17_frm       | |
cf01   | Tcf01_frm:p     | Tcf01_frm2 TSelect_frm |
cf02   | Tcf02_frm:p     | TStore_frm Tcf02_serial_frm TRangeFrm:n |
cf03   | Tcf03_frm       | |
cf04   | Tcf04_frm:p     | Tcf04_qrfrm:m | first
cf05   | Tcf05_frm:p     | Tcf05_qrfrm:m Tcf05_qrfrm2:m Tcf05_qrfrm3:m | first
cf06   | Tcf06_frm       | Tcf06_qrfrm2:mn Tcf06_qrfrm3:mn | first
cf07   | Tcf07_frm:p     | |
cf11   | Tcf11_frm       | Tcf11_frmd Tcf11graph_frm Tcf11progress_frm |
cf12   | Tcf12_frm:p     | Tcf12_qrfrm |
fa01   | Tfa01_frm       | |
fa02   | Tfa02_frm:p     | Tpayment_frm Tfa02_frm2 Tfa02_doc_frm TChange_account TCredit_limit_Dlg TEoy_dlg:n Trecurring_frm Tselect_range_frm:p Tcreating_invoices_frm Tfa02_serialout_frm TRecent_frm:d TSerialFrm TfrmFormat:n TfrmNonstock TfrmTaxes TfrmSetTaxable Tfa02_serial_frm TRangeFrm:n |
fa03   | Tfa03_frm:p     | Tfa03_qrfrm:m Tfa03_qrfrm2:m |
fa04   | Tfa04_frm       | Tfa04_qrfrm:mn Tfa04_qrfrm2:mn |
fa05   | Tfa05_frm       | Tfa05fa02_doc_frm:n |
fa06   | Tfa06_frm:p     | Tfa06_qrfrm:m TqrfrmBackOrders |
fa07   | Tfa07_frm       | |
fa11   | Tfa11_frm:p     | |
fa13   | Tfa13_frm:p     | Tfa13_qrfrm:m Tfa13_qrfrm2:m Tfa13_qrfrm3:m Tfa13_qrfrm4:m |
fa14   | Tfa14_frm       | Tfa14_frmd Tfa14progress_frm |
fa16   | Tfa16_frm:p     | Tfa16_qrfrm:m |
fa25   | Tfa25_frm       | |
gl01   | Tgl01_frm       | |
gl03   | Tgl03_frm:p     | Tperiod_frm TGj_lookfrm:d |
gl04   | Tgl04_frm:pd    | Tgl04_qrfrm:dm TqrfrmHistorygl04:dm TqrfrmDate:dm |
gl07   | Tgl07_frm       | Twhich_rep_frm Tgl07gl04_qrfrm Tgl07ar04_qrfrm Tgl07fa03_qrfrm Tgl07fa03_qrfrm2 Tgl07ar04_qrfrm2 Tgl07_batch_qrfrm Tgl07ap03_qrfrm Tgl07cf04_qrfrm Tgl07ap03_qrfrm2 |
gl08   | Tgl08_frm:p     | Tgl08_qrfrm:dm Tgl08qrfrmDate:dm |
gl09   | Tgl09_frm:p     | Tgl09_qrfrm:mn Tgl09_qrfrm_sum:m Tgl09_qrfrm2:dm |
gl10   | Tgl10_frm:p     | |
gl12   | Tgl12_frm:p     | Tgl12_qrfrm:m |
gl14   | Tgl14_frm       | Tgl14Error_dialog | first
gl15   | Tgl15_frm:d     | Tgl15_qrfrm:m | first
gl16   | Tgl16_frm:p     | Tgl16_qrfrm:m TqrfrmVAT TqrfrmVATDet:m |
gl18   | Tgl18_frm       | |
gl19   | Tgl19_frm:p     | |
gl20   | Tgl20_frm       | Tgl20_frm1 Tbatch_frm | first
gl22   | Tgl22_frm:p     | Tgl22_find_frm Tperiod_frm TTj_lookfrm:d | first
gl23   | Tgl23_frm:pd    | Tgl23_qrfrm:m Tgl23_qrfrm2:m Tgl23_qrfrm3 Tgl23gl06_qrfrm |
gl25   | Tgl25_frm       | Tgl25_qrfrm:dm | first
glfs   | Tglfs_frm       | TFieldDialog TCopyDialog Tglfs_range_dlg TqrfrmMissingAccounts |
iv01   | Tiv01_frm       | Tiv01Del_frm |
iv02   | Tiv02_frm:p     | Tiv02_serial_frm Tiv02_client_frm |
iv04   | Tiv04_frm:pd    | |
iv06   | Tiv06_frm:p     | Tiv06_qrfrm:m |
iv07   | Tiv07_frm:p     | Tiv07_qrfrm:m |
iv08   | Tiv08_frm:p     | |
iv09   | Tiv09_frm:p     | Tiv09_qrfrm:m Tiv09_qrfrm2:m |
iv10   | Tiv10_frm:p     | |
iv11   | Tiv11_frm:p     | Tiv11_qrfrm:m |
iv12   | Tiv12_frm:p     | |
iv14   | Tiv14_frm:p     | Tiv14_qrfrm:m |
iv15   | Tiv15_frm       | |
iv16   | Tiv16_frm       | Tiv16_qrfrm:m |
iv18   | Tiv18_frm       | Tiv18_qrfrm |
iv19   | Tiv19_frm:p     | Tiv19_qrfrm |
iv20   | Tiv20_frm:p     | |
ut08   | Tut08_frm:p     | |
ut02   | Tut02_frm       | TfrmCurrency |
ut03   | Tut03_frm       | |
ut06   | Tut06_frm       | Tut06_qrfrm | first
ut07   | Tut07_frm       | Tut07_qrfrm |
ut09   | Tut09_frm       | Tut09_frm1 Tut09_frm2 Tut09_frm3:n TfrmWhichFormat |
ut10   | Tut10_frm       | Tut10_frm1 Tut10_frm2 Tut10_frm3:n Tut10frmWhichFormat |
ut11   | TSelForm_frm    | Tut11_frm Tut11_copy_frm Tut11_frm1 Tut11_frm2 Tut11_frm3 |
ut12   | Tut12_frm       | Tut12_frm1 Tut12_frm2 Tut12_frm3 Tut12WhichFormat |
ut13   | Tut13_frm       | |
arterr | Tarterr_frm     | |
arterms | Tarterms_frm   | |
apterr | Tapterr_frm@apterr_frm | |
undoar | Tundoar_frm     | Tundoar_qrfrm |
apundo | Tapundo_frm     | Tundoap_qrfrm |
mtools | Tmtools_frm     | | modal
fa020  | Tfa020_frm:p    | Tfa020payment_frm Tfa020_frm2 Tfa020_doc_frm Tfa020Change_account TErrorForm TCredit_limit_Dlg TEoy_dlg TfrmTaxes TfrmSetTaxable |
repair | Trepair         | | modal alone
Backup | TBackup         | | modal alone
import | -               | | alone none
export | -               | | alone none
)";

// Splits one form entry from the right. "Tap08_qrfrm:dm@ap08" first gives up the table "ap08",
// then the letters "dm", which set DateFields and CurrencyMasks (0x2 | 0x4 = 0x6), and leaves the
// class name "Tap08_qrfrm".
FormSpec parseForm(const QString& text) {
    FormSpec definition;
    QString rest = text;
    // The table name has to go before the letters are read: in ":dm@ap08" the "p" of "ap08" would
    // otherwise count as a setup letter and switch on DatePickers.
    const auto at = rest.indexOf(QLatin1Char('@'));
    if (at >= 0) {
        definition.table = rest.mid(at + 1);
        rest = rest.left(at);
    }
    const auto colon = rest.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
        for (QChar c : rest.mid(colon + 1)) {
            // Letters add up in any order, and a letter that is not listed here is ignored without
            // a message.
            if (c == QLatin1Char('p'))
                definition.setup |= DatePickers;
            else if (c == QLatin1Char('d'))
                definition.setup |= DateFields;
            else if (c == QLatin1Char('m'))
                definition.setup |= CurrencyMasks;
            else if (c == QLatin1Char('n'))
                definition.setup |= NotTranslated;
        }
        rest = rest.left(colon);
    }
    definition.className = rest;
    return definition;
}

// Turns each non-blank table line into a CommandSpec, keeping the order of the lines and, within a
// line, the order of the companions.
QList<CommandSpec> parseCommands() {
    QList<CommandSpec> commands;
    const QStringList lines = QString::fromLatin1(CommandTable).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        // The raw string begins and ends with a line break, so the split yields a blank piece at
        // both ends.
        if (line.trimmed().isEmpty())
            continue;
        // Empty cells are kept here, since the position of a cell decides its meaning: in "ap01 |
        // Tap01_frm:p | |" the third cell is an empty companion list and the fourth an empty
        // option list. value() also returns an empty string for a cell that a line leaves out.
        const QStringList cells = line.split(QLatin1Char('|'));
        CommandSpec c;
        c.code = cells.value(0).trimmed();
        const QString screen = cells.value(1).trimmed();
        for (const QString& f : cells.value(2).split(QLatin1Char(' '), Qt::SkipEmptyParts))
            c.companions << parseForm(f);
        const QStringList options = cells.value(3).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        c.modal = options.contains(QLatin1String("modal"));
        c.standAlone = options.contains(QLatin1String("alone"));
        c.companionsFirst = options.contains(QLatin1String("first"));
        c.noScreen = options.contains(QLatin1String("none"));
        // Rows marked "none" carry "-" in the screen cell; skipping the parse keeps that dash from
        // becoming a class name.
        if (!c.noScreen)
            c.screen = parseForm(screen);
        commands << c;
    }
    return commands;
}

// Builds the code list by hand, independently of CommandTable: "ap07" is listed here although it
// has no row there, so a new command with a screen has to be entered in both places. The order
// matters, because optionCodeIndex hands out positions in this list; inserting a code in the
// middle shifts every later position.
QStringList makeOptionCodes() {
    QStringList codes{QStringLiteral("creco"), QStringLiteral("mcomp")};
    // Both ends are included and numbers are padded to two digits: ("gl", 7, 10) appends gl07,
    // gl08, gl09 and gl10.
    auto range = [&codes](const char* prefix, int from, int to) {
        for (int i = from; i <= to; ++i)
            codes << QString::fromLatin1(prefix) + QString::number(i).rightJustified(2, '0');
    };
    range("ap", 1, 16);
    range("ar", 1, 17);
    range("cf", 1, 12);
    range("fa", 1, 7);
    range("fa", 10, 18);
    codes << QStringLiteral("fa25") << QStringLiteral("fa30") << QStringLiteral("fa34");
    codes << QStringLiteral("gl01") << QStringLiteral("gl03") << QStringLiteral("gl04")
          << QStringLiteral("gl05");
    range("gl", 7, 10);
    range("gl", 12, 16);
    range("gl", 18, 20);
    range("gl", 22, 26);
    codes << QStringLiteral("glfs") << QStringLiteral("iv01") << QStringLiteral("iv02");
    range("iv", 4, 16);
    range("iv", 18, 21);
    codes << QStringLiteral("ut08");
    range("trk", 2, 12);
    codes << QStringLiteral("ut02") << QStringLiteral("ut03") << QStringLiteral("ut06")
          << QStringLiteral("ut07");
    range("ut", 9, 13);
    for (const char* c : {"arterr", "arterms", "apterr", "undoar", "apundo", "mtools", "fa020",
                          "repair", "Backup", "import", "export"})
        codes << QString::fromLatin1(c);
    return codes;
}

} // namespace

const QStringList& OptionCodes() {
    static const QStringList codes = makeOptionCodes();
    return codes;
}

// Searches from the front and compares without regard to case, so "backup" finds "Backup" while
// the list keeps its own spelling.
int optionCodeIndex(const QString& code) {
    const QStringList& codes = OptionCodes();
    for (int i = 0; i < codes.size(); ++i)
        if (codes[i].compare(code, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// ---- FormSet

QString formNameOf(const QString& className) {
    // Only one capital "T" is removed: "TTj_lookfrm" becomes "Tj_lookfrm", and a name that starts
    // otherwise is returned unchanged.
    return className.startsWith(QLatin1Char('T')) ? className.mid(1) : className;
}

FormSet::~FormSet() {
    release();
}

// The stored pointers are QPointers, so a form that has already been destroyed is reported as
// nullptr instead of a dangling address. The screen is compared before the companions.
QWidget* FormSet::form(const QString& className) const {
    if (m_screen && m_screenClass == className)
        return m_screen.data();
    // If a class was added twice, the first instance still alive is returned.
    for (const auto& [name, form] : m_companions)
        if (name == className && form)
            return form.data();
    return nullptr;
}

QList<QWidget*> FormSet::forms() const {
    QList<QWidget*> all;
    if (m_screen)
        all << m_screen.data();
    for (const auto& entry : m_companions)
        if (entry.second)
            all << entry.second.data();
    return all;
}

// From here on the set owns the form and deletes it in release(), unless it has been destroyed
// elsewhere before.
void FormSet::addCompanion(const QString& className, QWidget* form) {
    m_companions.emplace_back(className, form);
}

// May be called more than once: deleting a form clears its QPointer and the companion list is
// emptied, so the destructor finds nothing left after an explicit release.
void FormSet::release() {
    // The screen goes first: it may still talk to its dialogs while it is destroyed.
    delete m_screen.data();
    // A companion destroyed along with the screen has become null by now, and deleting null does
    // nothing.
    for (auto& entry : m_companions)
        delete entry.second.data();
    m_companions.clear();
}

// ---- ScreenRegistry

ScreenRegistry& ScreenRegistry::instance() {
    // Created on the first call, so modules can register during start-up without depending on the
    // order in which static objects are initialised.
    static ScreenRegistry registry;
    return registry;
}

// The hash stores positions rather than pointers, because add() can append to m_commands and move
// its elements.
ScreenRegistry::ScreenRegistry() : m_commands(parseCommands()) {
    for (int i = 0; i < m_commands.size(); ++i)
        m_byCode.insert(m_commands[i].code.toLower(), i);
    addSharedForms();
}

// ModuleLink.language is read inside the lambdas, when a dialog is made, so a language set after
// registration still takes effect.
void ScreenRegistry::addSharedForms() {
    // The period dialogs of the shared foundation, companions of many module screens.
    addForm(QStringLiteral("Tperiod_frm"),
            [](FormSet&) -> QWidget* { return new Tperiod_frm(ModuleLink.language); });
    addForm(QStringLiteral("TEoy_dlg"),
            [](FormSet&) -> QWidget* { return new TEoy_dlg(ModuleLink.language); });
    addForm(QStringLiteral("TfrmVAT"),
            [](FormSet&) -> QWidget* { return new TfrmVAT(ModuleLink.language); });
}

// For a code the table knows, only the factory changes; companions, setup and the modal or
// stand-alone options stay as the table gives them. An unknown code gets a new entry with the code
// as its class name, no companions and every option off.
void ScreenRegistry::add(const QString& code, FormFactory screen) {
    const QString key = code.toLower();
    if (!m_byCode.contains(key)) {
        CommandSpec c;
        c.code = code;
        c.screen.className = code;
        // The size is taken before the append, so it is the index the new entry is about to get:
        // with 3 entries present, the new one is at 3.
        m_byCode.insert(key, static_cast<int>(m_commands.size()));
        m_commands << c;
    }
    // insert() replaces an earlier factory, so the last registration for a code wins.
    m_screens.insert(key, std::move(screen));
}

void ScreenRegistry::addForm(const QString& className, FormFactory form) {
    m_forms.insert(className, std::move(form));
}

// Commands that add() appended stay in m_commands and m_byCode; without their factories they open
// the placeholder from now on.
void ScreenRegistry::clearFactories() {
    m_screens.clear();
    m_forms.clear();
    addSharedForms();
}

// The pointer refers to an element of m_commands, so it must not be kept across an add() of a new
// code, which may reallocate the list.
const CommandSpec* ScreenRegistry::command(const QString& code) const {
    auto it = m_byCode.constFind(code.toLower());
    return it == m_byCode.constEnd() ? nullptr : &m_commands[*it];
}

bool ScreenRegistry::hasRealScreen(const QString& code) const {
    return m_screens.contains(code.toLower());
}

// Never returns an empty function: without a registered factory, the result creates a placeholder,
// even for a code that no command has.
FormFactory ScreenRegistry::screenFactory(const QString& code) const {
    auto it = m_screens.constFind(code.toLower());
    if (it != m_screens.constEnd())
        return *it;
    const CommandSpec* c = command(code);
    const QString className = c ? c->screen.className : code;
    // The class name is captured by value, so the returned factory stays usable after the command
    // list has changed.
    return [className](FormSet& forms) -> QWidget* {
        // forms.code() is the code of this launch, which may differ from the table's spelling; the
        // placeholder posts this same code when it closes.
        return new TPlaceholder_frm(forms.code(), className, ModuleLink.language,
                                    ModuleLink.pgmName);
    };
}

// Test the result before calling it: for an unregistered class it is an empty std::function, and
// calling that throws std::bad_function_call.
FormFactory ScreenRegistry::formFactory(const QString& className) const {
    return m_forms.value(className);
}

// ---- The placeholder screen

QString TPlaceholder_frm::notice(int language) {
    return msg("screenregistry.optionNotAvailableYet", language);
}

TPlaceholder_frm::TPlaceholder_frm(const QString& code, const QString& className, int language,
                                   const QString& caption)
    : QWidget(nullptr, Qt::Window), m_code(code) {
    const int lang = language;
    setObjectName(formNameOf(className));
    // Closing must only hide the window, because its FormSet still holds it and deletes it in
    // release().
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(caption.isEmpty() ? code : caption);

    auto* text = new QLabel(notice(lang), this);
    text->setObjectName(QStringLiteral("lblNotice"));
    text->setAlignment(Qt::AlignCenter);
    QFont big = text->font();
    // Enlarges the notice relative to the current font: 10 points become 12.
    big.setPointSizeF(big.pointSizeF() * 1.2);
    text->setFont(big);
    // The option as the user chose it: its caption (the code it was launched under may be
    // the shortcut's, "ar05f" for "ar05").
    auto* codeLabel = new QLabel(caption.isEmpty() ? code : caption, this);
    codeLabel->setObjectName(QStringLiteral("lblCode"));
    codeLabel->setAlignment(Qt::AlignCenter);
    auto* close = new QPushButton(msg("common.close", lang), this);
    close->setObjectName(QStringLiteral("btnClose"));
    // The button goes through close(), so it takes the same path through closeEvent as the
    // window's own close control.
    connect(close, &QPushButton::clicked, this, &QWidget::close);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 16);
    layout->setSpacing(12);
    // This stretch and the one after the code label share the spare height, which centres the two
    // texts and keeps the button row at the bottom.
    layout->addStretch();
    layout->addWidget(text);
    layout->addWidget(codeLabel);
    layout->addStretch();
    layout->addLayout(buttons);
    resize(460, 200);
}

void TPlaceholder_frm::closeEvent(QCloseEvent* event) {
    // A module screen's close: hidden, not freed; the launcher frees it on the message.
    QWidget::closeEvent(event);
    // The message goes out only for an accepted close; after a refused one the window is still
    // open and its forms must not be freed.
    if (event->isAccepted())
        PostCommandMessage(m_code);
}

} // namespace orvel
