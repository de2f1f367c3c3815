/*
 * Shows the special prices for browsing, adding, changing, copying and deleting, with the results
 * of their formulas beside them. Rows and rules stay in the data module behind m_dm; the handlers
 * read its editing and inserting states to decide whether a list fills in a code or moves to
 * another row. A handler that changes the row then calls afterNavigate to bring the controls up to
 * date. While adding, codes are checked on leaving a box, and the save checks the row again and
 * returns a refusal to show.
 */
#include "inventory/fa01_frm.h"

#include "forms/datasetbinding.h"
#include "forms/dbcontrols.h"
#include "forms/maskedit.h"
#include "forms/screenhooks.h"
#include "forms/translate.h"
#include "forms/widgets.h"
#include "foundation/connectionstring.h"
#include "foundation/datamodules.h"
#include "foundation/linksection.h"
#include "foundation/screensavedrecords.h"
#include "forms/procedurescreen.h"
#include "inventory/productkey.h"
#include "picklists/pick.h"
#include "platform/messages.h"
#include "platform/texts.h"
#include "shell/recordlockdlg.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvel::inventory {

namespace {

// The special prices under the maintenance base: the screen saves and deletes (saveRecord,
// deleteRecord) for the refusals it shows.
using SpecialPriceRecords = ScreenSavedRecords<Tfa01_dm, &Tfa01_dm::faps1>;

// The row's key: client, line and item code, each with its list (the screen's own buttons:
// they also move between rows while browsing).
const QList<FieldSpec> KeyFields = {
    {.name = "VeltranaDBEdit1", .captionName = "Label1", .caption = "Client",
     .field = "Faps_client", .row = 0, .width = 120, .length = 10, .pickButton = "BitBtn3"},
    {.name = "VeltranaDBEdit3", .captionName = "Label2", .caption = "Line code",
     .field = "Faps_line_code", .row = 1, .width = 60, .length = 3, .pickButton = "BitBtn1"},
    {.name = "VeltranaDBEdit2", .captionName = "Label3", .caption = "Item code",
     .field = "Faps_item_code", .row = 2, .width = 220, .length = 20,
     .pickButton = "Search1_btn"},
};

} // namespace

Tfa01_frm::Tfa01_frm(QWidget* parent)
    : Tfa01_frm(openCompanyConnectionString(), sessionRecordLocks(), parent) {}

// The base class owns the records object, so m_dm is a borrowed pointer into it. It must be set
// before build, whose controls evaluate formulas through it. The locks object is captured by
// reference and has to outlive the screen.
Tfa01_frm::Tfa01_frm(const QString& companyConnection, RecordLocks& locks, QWidget* parent)
    : TMaintenanceScreen(QStringLiteral("fa01"),
                         std::make_unique<SpecialPriceRecords>(
                             companyConnection, locks, ModuleLink.session_id, ModuleLink.user),
                         KeyFields, {.navigator = true, .buttonWidth = 80}, parent) {
    setWindowTitle(QStringLiteral("Maintenance of special prices"));
    m_dm = &static_cast<SpecialPriceRecords&>(data()).dm;
    m_dm->OnLocked = [&locks](const LockRow& holder) { showLockHolder(locks, holder); };
    build();
}

Tfa01_frm::~Tfa01_frm() = default;

void Tfa01_frm::build() {
    QWidget* central = centralWidget();
    page()->setSpacing(10);
    fieldGrid()->setHorizontalSpacing(8);
    fieldGrid()->setVerticalSpacing(4);
    VeltranaDBEdit1 = fieldEdit("VeltranaDBEdit1");
    VeltranaDBEdit3 = fieldEdit("VeltranaDBEdit3");
    VeltranaDBEdit2 = fieldEdit("VeltranaDBEdit2");
    BitBtn3 = findChild<QToolButton*>(QStringLiteral("BitBtn3"));
    BitBtn1 = findChild<QToolButton*>(QStringLiteral("BitBtn1"));
    Search1_btn = findChild<QToolButton*>(QStringLiteral("Search1_btn"));
    // The exit handlers ask for this mark through leavingTowardsList, so a half-typed code raises
    // no message when the user goes to the list to choose one.
    for (QToolButton* b : {BitBtn3, BitBtn1, Search1_btn})
        setSkipsExitChecks(b);

    auto* body = new QHBoxLayout;
    auto* formulas = new QWidget(central);
    auto* grid = new QGridLayout(formulas);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(4);
    auto heading = [&](const char* name, const char* caption, int column) {
        auto* l = new QLabel(QString::fromLatin1(caption), formulas);
        l->setObjectName(QString::fromLatin1(name));
        grid->addWidget(l, 0, column);
    };
    heading("PriceListsLabel", "Price lists", 0);
    heading("FormulasLabel", "Formulas", 1);
    heading("VolumeLabel", "Volume", 2);
    heading("ResultsLabel", "Results", 3);
    // One row of controls per price list: i = 0 stands for the columns Faps_price1 and Faps_vol1.
    // The formula boxes are numbered 4 to 12 and the volume boxes 13 to 21, following the three
    // key boxes.
    for (int i = 0; i < 9; ++i) {
        PriceLists[i] = new QLabel(QStringLiteral("Price list %1").arg(i + 1), formulas);
        PriceLists[i]->setObjectName(QStringLiteral("PriceList%1").arg(i + 1));
        auto dbEdit = [&](int number, const QString& field, int length, int width) {
            auto* e = new TVeltranaDBEdit(formulas);
            e->setObjectName(QStringLiteral("VeltranaDBEdit%1").arg(number));
            e->SetDataSource(binding());
            e->SetDataField(field);
            e->setMaxLength(length);
            e->setFixedWidth(width);
            return e;
        };
        Formulas[i] = dbEdit(4 + i, QStringLiteral("Faps_price%1").arg(i + 1), 20, 200);
        Volumes[i] = dbEdit(13 + i, QStringLiteral("Faps_vol%1").arg(i + 1), 9, 80);
        Results[i] = new TVeltranaMaskEdit(formulas);
        Results[i]->setObjectName(QStringLiteral("Result%1").arg(i + 1));
        Results[i]->setReadOnly(true);
        Results[i]->setFocusPolicy(Qt::NoFocus);
        Results[i]->setFixedWidth(130);
        Results[i]->setAlignment(Qt::AlignRight);
        Results[i]->setStyleSheet(QStringLiteral("color: #c00000;"));
        grid->addWidget(PriceLists[i], i + 1, 0);
        grid->addWidget(Formulas[i], i + 1, 1);
        grid->addWidget(Volumes[i], i + 1, 2);
        grid->addWidget(Results[i], i + 1, 3);
        // Evaluates while the user types, and also when another row puts a different text in the
        // box. i is captured by value, because the loop variable is gone when the signal fires.
        connect(Formulas[i], &QLineEdit::textChanged, this, [this, i](const QString& text) {
            runGuarded([&] {
                Results[i]->SetText(
                    m_dm->formulaResult(text, message(Fa01Line::AlreadyExistsOrInvalid)));
            });
        });
    }
    body->addWidget(formulas);
    Legend = new QLabel(central);
    Legend->setObjectName(QStringLiteral("Legend"));
    Legend->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    Legend->setText(QStringLiteral(
        "Variable names\nC = Cost\nP1 ... P9 = the price lists\nCA = Average cost\n\n"
        "Operators:\nAdd.:(+)   Subtr.:(-)   Mult.:(*)   Div:(/) \nParentheses: ()\n\n"
        "Functions:\nTrunc()     Ex. :  Trunc(1.5) = 1\nRound()    Ex.  :  Round(1.5) = 2"));
    body->addWidget(Legend, 1);
    page()->insertLayout(page()->indexOf(fieldGrid()) + 1, body);
    // The keyboard goes from the key fields to the formulas before the record bar.
    setTabOrder(VeltranaDBEdit2, Formulas[0]);

    DBNavigator1 = Navigator;
    btnCopy = barButton(central, "btnCopy", "Copy current record", 0);
    // Relies on the button bar being the last item of the page layout; something added below it
    // would be taken for the bar.
    auto* bar = qobject_cast<QBoxLayout*>(page()->itemAt(page()->count() - 1)->layout());
    bar->insertWidget(bar->indexOf(CancelBtn) + 1, btnCopy);
    setSkipsExitChecks(CancelBtn);
    setSkipsExitChecks(ExitBtn);

    // The position of a line is its Fa01Line value, so the two empty lines must stay: they fill 1
    // and 2 and put the line code message at 3, the client messages at 4 and 5 and the last one at
    // 6.
    IntlStrings1 =
        messageMemo(central, QStringLiteral("This product is not on file.\n\n\n"
                                            "This line code is not on file.\n"
                                            "The client code is required.\n"
                                            "This client is not on file.\n"
                                            "This row already exists, or the formula is not "
                                            "valid."));

    connect(btnCopy, &QPushButton::clicked, this, guardedHandler(this, &Tfa01_frm::btnCopyClick));
    connect(BitBtn3, &QToolButton::clicked, this, guardedHandler(this, &Tfa01_frm::BitBtn3Click));
    connect(BitBtn1, &QToolButton::clicked, this, guardedHandler(this, &Tfa01_frm::BitBtn1Click));
    connect(Search1_btn, &QToolButton::clicked, this,
            guardedHandler(this, &Tfa01_frm::Search1_btnClick));
    connect(VeltranaDBEdit1, &TVeltranaCustomMaskEdit::exited, this,
            guardedHandler(this, &Tfa01_frm::VeltranaDBEdit1Exit));
    connect(VeltranaDBEdit3, &TVeltranaCustomMaskEdit::exited, this,
            guardedHandler(this, &Tfa01_frm::VeltranaDBEdit3Exit));
    connect(VeltranaDBEdit2, &TVeltranaCustomMaskEdit::exited, this,
            guardedHandler(this, &Tfa01_frm::VeltranaDBEdit2Exit));
    DBNavigator1->OnClick = [this](TDBNavigator*, TDBNavigator::TNavigateBtn) { afterNavigate(); };
    resize(900, 560);
}

void Tfa01_frm::activated() {
    Legend->setText(Legend->text().remove(QLatin1Char('\r')));
    // The company's names of the price lists replace the table's "Price list n".
    const QStringList names = m_dm->priceListNames();
    for (int i = 0; i < 9; ++i)
        if (!names.value(i).isEmpty())
            PriceLists[i]->setText(names.value(i));
    afterNavigate();
    DBNavigator1->setFocus();
}

QString Tfa01_frm::message(Fa01Line line) const {
    return memoLines(IntlStrings1->toPlainText()).value(static_cast<int>(line));
}

// True for an edit and for a new row, while m_dm->editing() is true for an edit only; the handlers
// below depend on that difference.
bool Tfa01_frm::editing() const {
    return m_dm->editing() || m_dm->inserting();
}

void Tfa01_frm::showRecord() {
    // Moving to another row or changing its codes evaluates the formulas again.
    const bool rows = m_dm->faps1().active() && !m_dm->faps1().isEmpty();
    DBNavigator1->setEnabled(!editing());
    btnCopy->setEnabled(!editing() && rows);
    if (m_dm->faps1().active())
        showResults();
}

// The codes identify the row and form its lock key, so they can be typed only for a new row. The
// list buttons work while browsing and adding but go off during an edit, where the key is fixed.
void Tfa01_frm::setFieldsEnabled() {
    const bool ed = editing();
    const bool inserting = m_dm->inserting();
    for (TVeltranaDBEdit* e : Formulas)
        e->setEnabled(ed);
    for (TVeltranaDBEdit* e : Volumes)
        e->setEnabled(ed);
    for (QWidget* w :
         std::initializer_list<QWidget*>{VeltranaDBEdit1, VeltranaDBEdit2, VeltranaDBEdit3})
        w->setEnabled(inserting);
    // The pick lists also move between rows while browsing.
    for (QWidget* w : std::initializer_list<QWidget*>{BitBtn3, BitBtn1, Search1_btn})
        w->setEnabled(!m_dm->editing());
}

// Needed besides the textChanged handlers: two rows may hold the same formula, say C*2, for
// different products. The text does not change between them, so no signal comes although the
// result may differ.
void Tfa01_frm::showResults() {
    for (int i = 0; i < 9; ++i)
        Results[i]->SetText(m_dm->formulaResult(Formulas[i]->EditText(),
                                                message(Fa01Line::AlreadyExistsOrInvalid)));
}

void Tfa01_frm::navigated() {
    setFieldsEnabled();
    // An edit begins at the first formula (an addition at the client, the base's first field).
    if (m_dm->editing() && !m_dm->inserting())
        Formulas[0]->setFocus();
}

TVeltranaDBEdit* Tfa01_frm::boxOf(Fa01Box box) const {
    switch (box) {
    case Fa01Box::LineCode:
        return VeltranaDBEdit3;
    case Fa01Box::ItemCode:
        return VeltranaDBEdit2;
    case Fa01Box::Client:
        break;
    }
    return VeltranaDBEdit1;
}

// The focus moves first, so the cursor already stands in the right box when the message closes. A
// refusal marked as a warning and a row that already exists get a style of their own; the others
// are shown as information.
void Tfa01_frm::showRefusal(const Fa01Refusal& refusal) {
    boxOf(refusal.box)->setFocus();
    if (refusal.warning)
        showWarning(message(refusal.line), this);
    else if (refusal.line == Fa01Line::AlreadyExistsOrInvalid)
        showError(message(refusal.line), this);
    else
        showInformation(message(refusal.line), this);
}

void Tfa01_frm::ButtonaddClick() {
    AddBtnClick();
}

void Tfa01_frm::ButtoneditClick() {
    EditBtnClick();
}

void Tfa01_frm::ButtondeleteClick() {
    DeleteBtnClick();
}

void Tfa01_frm::ButtonsaveClick() {
    SaveBtnClick();
}

void Tfa01_frm::ButtoncancelClick() {
    CancelBtnClick();
}

// An Empty outcome ends without a message. Only a lock on the row is reported, through the same
// OnLocked handler the constructor set.
void Tfa01_frm::deleteRecord() {
    if (m_dm->deleteCurrent() == Tfa01_dm::DeleteOutcome::Locked)
        m_dm->OnLocked(m_dm->recordLocks().current());
}

// Returns false on a refusal: nothing has been written then, and the row stays open with its lock
// for correction. True also covers the case where no change was pending.
bool Tfa01_frm::saveRecord() {
    if (std::optional<Fa01Refusal> refusal = m_dm->save()) {
        showRefusal(*refusal);
        return false;
    }
    return true;
}

void Tfa01_frm::btnCopyClick() {
    if (editing() || m_dm->faps1().isEmpty())
        return;
    m_dm->copyCurrent();
    // Comes before the focus call, because the client box can take the focus only once it is
    // enabled for the new row.
    afterNavigate();
    VeltranaDBEdit1->setFocus();
}

// The choice has three outcomes: in a new row it fills in the client; while browsing it goes to
// that client's row without line and item codes; if there is none, it starts a new row for the
// client. An edit keeps its key, so the list does not open.
void Tfa01_frm::BitBtn3Click() {
    if (m_dm->editing())
        return;
    const QString code = pickCode(PickKind::Client, {.company = &m_dm->connection(),
                                                     .preset = VeltranaDBEdit1->Text(),
                                                     .presetMeansNone = true});
    if (code.isEmpty())
        return;
    if (m_dm->inserting()) {
        m_dm->faps1().setValue(QStringLiteral("Faps_client"), code);
    } else if (!m_dm->locateRow(code, QString(), QString())) {
        // No catalogue row for that client: a new row is started for it.
        m_dm->startInsert();
        m_dm->faps1().setValue(QStringLiteral("Faps_client"), code);
    }
    afterNavigate();
    VeltranaDBEdit1->setFocus();
}

// Opens the same product list as the item button but uses only the line part of the key chosen.
// While browsing it looks for the current client's row with that line and no item code; a miss
// starts no new row, unlike the client list.
void Tfa01_frm::BitBtn1Click() {
    if (m_dm->editing())
        return;
    const QString key = pickCode(PickKind::Product, {.company = &m_dm->connection(),
                                                     .preset = VeltranaDBEdit3->Text(),
                                                     .presetMeansNone = true});
    if (key.isEmpty())
        return;
    const QString line = splitProductKey(key).line;
    if (m_dm->inserting())
        m_dm->faps1().setValue(QStringLiteral("Faps_line_code"), line);
    else
        m_dm->locateRow(VeltranaDBEdit1->Text(), line, QString());
    afterNavigate();
    VeltranaDBEdit3->setFocus();
}

// Line and item are joined into one product key for the list's preset, and splitProductKey takes
// the chosen key apart again. A new row gets both codes, because the save refuses an item without
// a line.
void Tfa01_frm::Search1_btnClick() {
    if (m_dm->editing())
        return;
    const QString key =
        pickCode(PickKind::Product, {.company = &m_dm->connection(),
                                     .preset = VeltranaDBEdit3->Text() + VeltranaDBEdit2->Text(),
                                     .presetMeansNone = true});
    if (key.isEmpty())
        return;
    const ProductCode code = splitProductKey(key);
    if (m_dm->inserting()) {
        m_dm->faps1().setValue(QStringLiteral("Faps_line_code"), code.line);
        m_dm->faps1().setValue(QStringLiteral("Faps_item_code"), code.item);
    } else {
        m_dm->locateRow(VeltranaDBEdit1->Text(), code.line, code.item);
    }
    afterNavigate();
    VeltranaDBEdit2->setFocus();
}

bool Tfa01_frm::leavingTowardsList() const {
    return focusSkipsExitChecks();
}

// Checks only a new row, as the key is fixed otherwise. An empty client passes here; the save asks
// for it.
void Tfa01_frm::VeltranaDBEdit1Exit() {
    if (!m_dm->inserting() || leavingTowardsList())
        return;
    if (!m_dm->clientExists(VeltranaDBEdit1->Text().trimmed())) {
        VeltranaDBEdit1->setFocus();
        showInformation(message(Fa01Line::ClientNotFound), this);
    }
}

void Tfa01_frm::VeltranaDBEdit3Exit() {
    if (!m_dm->inserting() || leavingTowardsList())
        return;
    if (!m_dm->lineHasStock(VeltranaDBEdit3->Text().trimmed())) {
        VeltranaDBEdit3->setFocus();
        showInformation(message(Fa01Line::LineCodeNotFound), this);
    }
}

// An empty item passes. When an item typed without a line code is not found, the cursor goes to
// the line box and no message is shown. With both codes filled in, the user is told that the
// product is not on file.
void Tfa01_frm::VeltranaDBEdit2Exit() {
    if (!m_dm->inserting() || leavingTowardsList())
        return;
    const QString line = VeltranaDBEdit3->Text().trimmed();
    const QString item = VeltranaDBEdit2->Text().trimmed();
    if (m_dm->itemHasStock(line, item))
        return;
    if (line.isEmpty()) {
        VeltranaDBEdit3->setFocus();
        return;
    }
    VeltranaDBEdit2->setFocus();
    showInformation(message(Fa01Line::ProductNotFound), this);
}

// True means the key has been dealt with. Ctrl+C copies the record only while no edit or addition
// is open; otherwise it is left alone, so it can still copy text from a box.
bool Tfa01_frm::screenKey(QKeyEvent* key) {
    if (key->modifiers() == Qt::ControlModifier && key->key() == Qt::Key_C && !editing()) {
        btnCopyClick();
        return true;
    }
    // F2 on a key field opens its list (while browsing it moves to the row chosen).
    if (key->key() == Qt::Key_F2 && key->modifiers() == Qt::NoModifier && !editing()) {
        if (VeltranaDBEdit3->hasFocus())
            BitBtn1Click();
        else if (VeltranaDBEdit2->hasFocus())
            Search1_btnClick();
        else if (VeltranaDBEdit1->hasFocus())
            BitBtn3Click();
        return true;
    }
    return false;
}

} // namespace orvel::inventory
