/*
 * Runs the screen on which statement layouts are written, together with its field, account range
 * and copy dialogs. The form moves between browsing, inserting and editing; m_state must be set
 * before SetEditMode, which derives the enabled controls and the focus from it. Layout text lives
 * in EditWindow, while field definitions go straight to the data module's working copy, and the
 * two meet again in ButtonsaveClick. Keys typed in the editor pass through editorKey first, and
 * the toolbar actions snap the selection to whole tags before changing text. The dialogs reach the
 * database only through callbacks set by the form.
 */
#include "ledger/glfs_frm.h"

#include "forms/datasetbinding.h"
#include "forms/dbcontrols.h"
#include "forms/exceptionlog.h"
#include "forms/screenhooks.h"
#include "forms/translate.h"
#include "forms/widgets.h"
#include "foundation/connectionstring.h"
#include "foundation/datamodules.h"
#include "ledger/tagutils.h"
#include "picklists/picklists.h"
#include "platform/error.h"
#include "platform/messages.h"
#include "platform/texts.h"
#include "report/engine.h"
#include "report/preview.h"
#include "report/rtf.h"
#include "shell/modal.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTextBlock>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <climits>

namespace orvel::ledger {

namespace {

// The field types offered, English then French; the stored text is the entry chosen.
const char* const FieldTypes[] = {
    "01 Budget current month",
    "02 Budget YTD",
    "03 Current month",
    "04 Year to Date",
    "05 Last year MTD",
    "06 Last Year YTD",
    "07 Total Budget current month",
    "08 Total Budget YTD",
    "09 Total Current month",
    "10 Total Year to Date",
    "11 Total Last year MTD",
    "12 Total Last Year YTD",
    "13 Presentation date",
    "14 Period",
    "15 Current vs. budget MTD",
    "16 Current vs. budget YTD",
    "17 Current vs. last year MTD",
    "18 Current vs. last year YTD",
    "19 Total current vs. budget MTD",
    "20 Total current vs. budget YTD",
    "21 Total current vs. last year MTD",
    "22 Total current vs. last year YTD",
    "23 Percentage",
    "01 Budget, mois courant",
    "02 Budget, année à date",
    "03 Mois courant",
    "04 Année à date",
    "05 Année dernière,  mois à date",
    "06 Année dernière, année à date",
    "07 Budget total,  mois courant",
    "08 Budget total,  année à date",
    "09 Total, mois courant",
    "10 Total, année à date",
    "11 Tot., année dern., mois à date",
    "12 Tot., année dern., année à date",
    "13 Date de présentation",
    "14 Période",
    "15 Courant vs. budget MAD",
    "16 Courant vs. budget AAD",
    "17 Courant vs. Année passée MAD",
    "18 Courant vs. Année passée AAD",
    "19 Total Courant vs. budget MAD",
    "20 Total Courant vs. budget AAD",
    "21 Total Courant vs. Année passée MAD",
    "22 Total Courant vs. Année passée AAD",
    "23 Pourcentage",
};

// The object name given here repeats the member's name, as it does in the two helpers below.
QLabel* namedLabelOf(const char* name, const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

template <class Button>
Button* namedButtonOf(const char* name, const QString& text, const QString& hint, QWidget* parent) {
    auto* b = new Button(parent);
    b->setText(text);
    b->setObjectName(QString::fromLatin1(name));
    if (!hint.isEmpty())
        b->setToolTip(hint);
    return b;
}

QLineEdit* namedEditOf(const char* name, QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

// Surrounding blanks are accepted. Empty text, other characters and values outside the int range
// leave ok false, and the result is then 0.
int integerOf(const QString& text, bool* ok) {
    return text.trimmed().toInt(ok);
}

} // namespace

// ---------------------------------------------------------------------------------------------

TFieldDialog::TFieldDialog(QWidget* parent) : TfrmSubVeltMain(parent) {
    setObjectName(QStringLiteral("TFieldDialog"));
    setWindowTitle(QStringLiteral("Field editor"));
    setWindowFlag(Qt::Tool);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto* grid = new QGridLayout(this);
    Label1 = namedLabelOf("Label1", QStringLiteral("Field type"), this);
    Label2 = namedLabelOf("Label2", QStringLiteral("Total level"), this);
    Label3 = namedLabelOf("Label3", QStringLiteral("Balance"), this);
    Label4 = namedLabelOf("Label4", QStringLiteral("Accounts"), this);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // Entries are added in array order, so English type n sits at index n - 1, which setDefinition
    // relies on; the French entries follow from index 23.
    for (const char* t : FieldTypes)
        ComboBox1->addItem(QString::fromUtf8(t));
    // Adding items selects the first one, so the selection is cleared to start with no type.
    ComboBox1->setCurrentIndex(-1);
    DBEdit1 = namedEditOf("DBEdit1", this);
    // The level is a single digit, 0 to 9, or blank; definition reads blank as 0.
    DBEdit1->setMaxLength(1);
    DBEdit1->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]?")), DBEdit1));
    DBEdit1->setFixedWidth(40);
    DbComboBox1 = new QComboBox(this);
    DbComboBox1->setObjectName(QStringLiteral("DbComboBox1"));
    DbComboBox1->addItems({QStringLiteral("Debit"), QStringLiteral("Credit")});
    DBMemo1 = new QPlainTextEdit(this);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    // Lets eventFilter see F2 before the memo does.
    DBMemo1->installEventFilter(this);
    ListBtn = namedButtonOf<QPushButton>("ListBtn", QStringLiteral("List of accounts"), {}, this);
    RangeBtn = namedButtonOf<QPushButton>("RangeBtn", QStringLiteral("From-To account"), {}, this);
    OKBtn = namedButtonOf<QPushButton>("OKBtn", QStringLiteral("OK"), {}, this);
    CancelBtn = namedButtonOf<QPushButton>("CancelBtn", QStringLiteral("Cancel"), {}, this);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(ComboBox1, 0, 1, 1, 2);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(DBEdit1, 1, 1, Qt::AlignLeft);
    grid->addWidget(Label3, 2, 0);
    grid->addWidget(DbComboBox1, 2, 1, Qt::AlignLeft);
    grid->addWidget(Label4, 3, 0, Qt::AlignTop);
    // The memo spans three rows so that both account buttons fit beside it; the OK and Cancel row
    // therefore starts at row 6.
    grid->addWidget(DBMemo1, 3, 1, 3, 1);
    grid->addWidget(ListBtn, 3, 2);
    grid->addWidget(RangeBtn, 4, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    grid->addLayout(buttons, 6, 0, 1, 3);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(ListBtn, &QPushButton::clicked, this,
            guardedHandler(this, &TFieldDialog::ListBtnClick));
    connect(RangeBtn, &QPushButton::clicked, this,
            guardedHandler(this, &TFieldDialog::RangeBtnClick));
}

void TFieldDialog::setDefinition(const FieldDefinition& d) {
    // The tag is not shown in the dialog; it is kept here so that definition can return it
    // unchanged.
    m_tag = d.tag;
    // Type number 3 selects index 2, "03 Current month". An empty type leaves the box alone, so a
    // new field opens with the type shown the last time.
    if (!d.fieldType.isEmpty())
        ComboBox1->setCurrentIndex(tags::fieldTypeNumber(d.fieldType) - 1);
    // Level 0 is shown as a blank box, and definition turns the blank back into 0.
    DBEdit1->setText(d.totalLevel > 0 ? QString::number(d.totalLevel) : QString());
    DbComboBox1->setCurrentIndex(d.debit ? 0 : 1);
    DBMemo1->setPlainText(d.accountList);
}

FieldDefinition TFieldDialog::definition() const {
    FieldDefinition d;
    d.tag = m_tag;
    // With nothing selected the type is stored as empty text.
    d.fieldType = ComboBox1->currentIndex() >= 0 ? ComboBox1->currentText() : QString();
    d.debit = DbComboBox1->currentIndex() == 0;
    bool ok = false;
    const int level = integerOf(DBEdit1->text(), &ok);
    d.totalLevel = ok ? level : 0;
    d.accountList = DBMemo1->toPlainText();
    return d;
}

void TFieldDialog::ListBtnClick() {
    // Account 0 stands for nothing chosen, which is also the result when no picker has been set.
    const int account = pickAccount ? pickAccount() : 0;
    if (account == 0)
        return;
    QString list = DBMemo1->toPlainText();
    // Each account takes its own line, and the line break is added only where one is missing:
    // picking 250 with "100" in the memo gives "100" and "250" on two lines.
    if (!list.isEmpty() && !list.endsWith(QLatin1Char('\n')))
        list += QLatin1Char('\n');
    DBMemo1->setPlainText(list + QString::number(account));
}

void TFieldDialog::RangeBtnClick() {
    if (!rangeDialog)
        return;
    Tglfs_range_dlg& dialog = *rangeDialog;
    // The range dialog has no callbacks of its own, so it borrows this dialog's before each run;
    // without them its checks would reject every account.
    dialog.accountExists = accountExists;
    dialog.message = message;
    dialog.pickAccount = pickAccount;
    // The dialog object is reused, so the previous range has to be cleared.
    dialog.FromAccount->clear();
    dialog.ToAccount->clear();
    if (execModal(dialog) != QDialog::Accepted)
        return;
    const QStringList lines = dialog.rangeLines();
    // rangeLines is empty unless both boxes hold integers, and the memo then stays as it was.
    if (lines.isEmpty())
        return;
    QString list = DBMemo1->toPlainText();
    if (!list.isEmpty() && !list.endsWith(QLatin1Char('\n')))
        list += QLatin1Char('\n');
    DBMemo1->setPlainText(list + lines.join(QLatin1Char('\n')));
}

bool TFieldDialog::eventFilter(QObject* watched, QEvent* event) {
    // F2 opens the same picker as the button, and returning true keeps the key from reaching the
    // memo.
    if (watched == DBMemo1 && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_F2) {
        runGuarded([this] { ListBtnClick(); });
        return true;
    }
    if (watched == DBMemo1 && event->type() == QEvent::MouseButtonDblClick) {
        runGuarded([this] { ListBtnClick(); });
        return true;
    }
    return TfrmSubVeltMain::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------

Tglfs_range_dlg::Tglfs_range_dlg(QWidget* parent) : TfrmSubVeltMain(parent) {
    setObjectName(QStringLiteral("Tglfs_range_dlg"));
    setWindowTitle(QStringLiteral("From-to account"));
    auto* grid = new QGridLayout(this);
    Label1 = namedLabelOf("Label1", QStringLiteral("From account"), this);
    Label2 = namedLabelOf("Label2", QStringLiteral("To account"), this);
    FromAccount = namedEditOf("FromAccount", this);
    ToAccount = namedEditOf("ToAccount", this);
    SearchBtn1 =
        namedButtonOf<QToolButton>("SearchBtn1", {}, QStringLiteral("List of accounts"), this);
    SearchBtn2 =
        namedButtonOf<QToolButton>("SearchBtn2", {}, QStringLiteral("List of accounts"), this);
    SearchBtn1->setIcon(searchIcon());
    SearchBtn2->setIcon(searchIcon());
    OKBtn = namedButtonOf<QPushButton>("OKBtn", QStringLiteral("OK"), {}, this);
    CancelBtn = namedButtonOf<QPushButton>("CancelBtn", QStringLiteral("Cancel"), {}, this);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(FromAccount, 0, 1);
    grid->addWidget(SearchBtn1, 0, 2);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(ToAccount, 1, 1);
    grid->addWidget(SearchBtn2, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    grid->addLayout(buttons, 2, 0, 1, 3);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // Needed for F2, which eventFilter turns into a click on the search button beside the box.
    FromAccount->installEventFilter(this);
    ToAccount->installEventFilter(this);
    for (auto [button, box] :
         {std::pair{SearchBtn1, FromAccount}, std::pair{SearchBtn2, ToAccount}}) {
        // The lambda captures box by value, so each button fills its own box. A cancelled pick
        // returns 0 and leaves the box as it is.
        connect(button, &QToolButton::clicked, this, [this, box] {
            runGuarded([&] {
                const int account = pickAccount ? pickAccount() : 0;
                if (account != 0)
                    box->setText(QString::number(account));
            });
        });
        connect(box, &QLineEdit::editingFinished, this, [this, box] {
            // editingFinished also fires when focus leaves the box. Going to a search button or to
            // Cancel skips the check, because otherwise an unfinished number would raise a message
            // before the user could pick an account or give up.
            QWidget* next = QApplication::focusWidget();
            if (next == SearchBtn1 || next == SearchBtn2 || next == CancelBtn)
                return;
            runGuarded([&] {
                // A rejected account puts the focus back in its box, after the message that
                // checkBox shows.
                if (!checkBox(box))
                    box->setFocus();
            });
        });
    }
}

bool Tglfs_range_dlg::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == FromAccount || watched == ToAccount) && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_F2) {
        (watched == FromAccount ? SearchBtn1 : SearchBtn2)->click();
        return true;
    }
    return TfrmSubVeltMain::eventFilter(watched, event);
}

bool Tglfs_range_dlg::checkBox(QLineEdit* box) {
    bool ok = false;
    const int account = integerOf(box->text(), &ok);
    // An empty box passes, so the user can move on and fill it later; rangeLines still returns
    // nothing while a box is empty.
    if (box->text().trimmed().isEmpty())
        return true;
    // Text that is not an integer, an account missing from the chart and a missing callback all
    // end in the same message.
    if (ok && accountExists && accountExists(account))
        return true;
    showInformation(message ? message(Tglfs_frm::NotAnAccount) : QString(), this);
    return false;
}

QStringList Tglfs_range_dlg::rangeLines() const {
    bool fromOk = false, toOk = false;
    integerOf(FromAccount->text(), &fromOk);
    integerOf(ToAccount->text(), &toOk);
    if (!fromOk || !toOk)
        return {};
    // A range is written as two lines told apart by their first character: 1000 to 1999 becomes
    // "-1000" and "@1999". The typed digits are kept apart from outer blanks, so leading zeros
    // survive.
    return {QLatin1Char('-') + FromAccount->text().trimmed(),
            QLatin1Char('@') + ToAccount->text().trimmed()};
}

// ---------------------------------------------------------------------------------------------

TCopyDialog::TCopyDialog(QWidget* parent) : TfrmSubVeltMain(parent) {
    setObjectName(QStringLiteral("TCopyDialog"));
    setWindowTitle(QStringLiteral("Copy report"));
    auto* grid = new QGridLayout(this);
    Label1 = namedLabelOf("Label1", QStringLiteral("Copy: "), this);
    Label2 = namedLabelOf("Label2", QStringLiteral("To: "), this);
    OldReportName = namedEditOf("OldReportName", this);
    // Shows which report is being copied; the copy itself uses the name captured in tryCopy.
    OldReportName->setReadOnly(true);
    NewReportName = namedEditOf("NewReportName", this);
    NewReportName->setMaxLength(40);
    OkBtn = namedButtonOf<QPushButton>("OkBtn", QStringLiteral("Ok"), {}, this);
    CancelBtn = namedButtonOf<QPushButton>("CancelBtn", QStringLiteral("Cancel"), {}, this);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(OldReportName, 0, 1);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(NewReportName, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    grid->addLayout(buttons, 2, 0, 1, 2);
    // OK is not connected to accept, so the dialog closes only when OkBtnClick finds that the copy
    // succeeded.
    connect(OkBtn, &QPushButton::clicked, this, guardedHandler(this, &TCopyDialog::OkBtnClick));
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TCopyDialog::OkBtnClick() {
    NewReportName->setText(NewReportName->text().trimmed());
    // tryCopy does the copying and reports its own refusals. On false the dialog stays open with
    // the typed name, ready to be corrected.
    if (tryCopy && tryCopy(NewReportName->text()))
        accept();
    else
        NewReportName->setFocus();
}

// ---------------------------------------------------------------------------------------------

Tglfs_frm::Tglfs_frm(QWidget* parent) : Tglfs_frm(openCompanyConnectionString(), parent) {}

Tglfs_frm::Tglfs_frm(const QString& companyConnection, QWidget* parent) : TfrmVeltMain(parent) {
    setObjectName(QStringLiteral("Tglfs_frm"));
    setWindowTitle(QStringLiteral("Maintenance of financial statements"));
    const QString sqlFolder = QDir(MainLink.pgmdrive).filePath(QStringLiteral("sql"));
    // The data module has to exist before build, which binds the navigator to its dataset and asks
    // it for the report count.
    m_dm = std::make_unique<Tglfs_dm>(companyConnection, ModuleLink.session_id, sqlFolder,
                                      ModuleLink.comp);
    build();
}

Tglfs_frm::~Tglfs_frm() {
    // Repeats the cleanup in case the window goes away without a close event. After closeEvent has
    // closed the module this call does nothing, and an exception must not leave a destructor.
    try {
        m_dm->close();
    } catch (...) {
    }
}

void Tglfs_frm::build() {
    auto* central = new QWidget(this);
    setCentralWidget(central);
    auto* page = new QVBoxLayout(central);
    page->setContentsMargins(10, 10, 10, 6);

    auto* top = new QHBoxLayout;
    ReportName = namedEditOf("ReportName", central);
    ReportName->setToolTip(QStringLiteral("Name of report"));
    ReportName->setMaxLength(40);
    ReportName->setMinimumWidth(260);
    SearchBtn =
        namedButtonOf<QToolButton>("SearchBtn", {}, QStringLiteral("List of reports"), central);
    SearchBtn->setIcon(searchIcon());
    FontCombo = new QComboBox(central);
    FontCombo->setObjectName(QStringLiteral("FontCombo"));
    FontCombo->setToolTip(QStringLiteral("Font name"));
    FontCombo->addItems({QStringLiteral("Arial"), QStringLiteral("Courier New"),
                         QStringLiteral("Times New Roman")});
    SizeCombo = new QComboBox(central);
    SizeCombo->setObjectName(QStringLiteral("SizeCombo"));
    SizeCombo->setToolTip(QStringLiteral("Font size"));
    for (int s : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
        SizeCombo->addItem(QString::number(s));
    Bold_text = namedButtonOf<QToolButton>("Bold_text", QStringLiteral("B"), {}, central);
    Italic_text = namedButtonOf<QToolButton>("Italic_text", QStringLiteral("I"), {}, central);
    UnderLine_text = namedButtonOf<QToolButton>("UnderLine_text", QStringLiteral("U"), {}, central);
    Center_text = namedButtonOf<QToolButton>("Center_text", QStringLiteral("C"),
                                             QStringLiteral("Center text"), central);
    for (QToolButton* b : {Bold_text, Italic_text, UnderLine_text, Center_text})
        b->setCheckable(true);
    top->addWidget(ReportName);
    top->addWidget(SearchBtn);
    top->addSpacing(12);
    top->addWidget(FontCombo);
    top->addWidget(SizeCombo);
    for (QToolButton* b : {Bold_text, Italic_text, UnderLine_text, Center_text})
        top->addWidget(b);
    top->addStretch();
    page->addLayout(top);

    auto* tools = new QHBoxLayout;
    Add_tag = namedButtonOf<QPushButton>("Add_tag", QStringLiteral("Add"),
                                         QStringLiteral("Add a new field"), central);
    Edit_Tag = namedButtonOf<QPushButton>("Edit_Tag", QStringLiteral("Edit"),
                                          QStringLiteral("Edit the selected field"), central);
    PageBreak = namedButtonOf<QPushButton>("PageBreak", QStringLiteral("Page break"),
                                           QStringLiteral("Insert a page break"), central);
    CopyBtn = namedButtonOf<QPushButton>("CopyBtn", QStringLiteral("Copy"),
                                         QStringLiteral("Copy selected text"), central);
    CutBtn = namedButtonOf<QPushButton>("CutBtn", QStringLiteral("Cut"),
                                        QStringLiteral("Cut selected text"), central);
    PasteBtn = namedButtonOf<QPushButton>("PasteBtn", QStringLiteral("Paste"),
                                          QStringLiteral("Paste text"), central);
    PasteField = namedButtonOf<QPushButton>("PasteField", QStringLiteral("Paste special"),
                                            QStringLiteral("Paste with fields"), central);
    CopyReportBtn =
        namedButtonOf<QPushButton>("CopyReportBtn", QStringLiteral("Copy report"),
                                   QStringLiteral("Copy report contents to new report"), central);
    Button1 = namedButtonOf<QPushButton>("Button1", QStringLiteral("Preview accounts list"),
                                         QStringLiteral("Print accounts used in report"), central);
    Prev_btn = namedButtonOf<QPushButton>("Prev_btn", QStringLiteral("Preview"),
                                          QStringLiteral("View report structure"), central);
    btnFindAccounts = namedButtonOf<QPushButton>(
        "btnFindAccounts", QStringLiteral("Find missing accounts"), {}, central);
    for (QPushButton* b : {Add_tag, Edit_Tag, PageBreak, CopyBtn, CutBtn, PasteBtn, PasteField,
                           CopyReportBtn, Button1, Prev_btn, btnFindAccounts}) {
        // Without focus of their own, these buttons leave the caret in the editor when clicked, so
        // their handlers act on the selection the user sees and the report name is not treated as
        // left.
        b->setFocusPolicy(Qt::NoFocus);
        tools->addWidget(b);
    }
    tools->addStretch();
    page->addLayout(tools);

    EditWindow = new QTextEdit(central);
    EditWindow->setObjectName(QStringLiteral("EditWindow"));
    EditWindow->setLineWrapMode(QTextEdit::NoWrap);
    EditWindow->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    EditWindow->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    EditWindow->setTabChangesFocus(false);
    EditWindow->setMinimumSize(720, 380);
    // The filter is what routes typing through editorKey.
    EditWindow->installEventFilter(this);
    page->addWidget(EditWindow, 1);
    // A hidden scratch editor in which PasteFieldClick renumbers tags before the text reaches the
    // layout.
    m_hidden = new QTextEdit(central);
    m_hidden->hide();

    m_binding = new DatasetBinding(m_dm->GlfsTable(), this);
    auto* bottom = new QHBoxLayout;
    DBNavigator1 = new TDBNavigator(central);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    DBNavigator1->SetVisibleButtons(
        {TDBNavigator::nbFirst, TDBNavigator::nbPrior, TDBNavigator::nbNext, TDBNavigator::nbLast});
    Buttonadd = namedButtonOf<QPushButton>("Buttonadd", QStringLiteral("Add"), {}, central);
    Buttonedit = namedButtonOf<QPushButton>("Buttonedit", QStringLiteral("Edit"), {}, central);
    Buttondelete =
        namedButtonOf<QPushButton>("Buttondelete", QStringLiteral("Delete"), {}, central);
    Buttonsave = namedButtonOf<QPushButton>("Buttonsave", QStringLiteral("Save"), {}, central);
    Buttoncancel =
        namedButtonOf<QPushButton>("Buttoncancel", QStringLiteral("Cancel"), {}, central);
    Help_btn = namedButtonOf<QPushButton>("Help_btn", QStringLiteral("Help"), {}, central);
    Exit_btn = namedButtonOf<QPushButton>("Exit_btn", QStringLiteral("Exit"), {}, central);
    bottom->addWidget(DBNavigator1);
    for (QPushButton* b : {Buttonadd, Buttonedit, Buttondelete, Buttonsave, Buttoncancel})
        bottom->addWidget(b);
    bottom->addStretch();
    bottom->addWidget(Help_btn);
    bottom->addWidget(Exit_btn);
    page->addLayout(bottom);

    IntlStrings1 = messageMemo(
        central,
        QStringLiteral(
            "The report has no name.\nA report of that name already exists.\n"
            "Preview in landscape?\nThe name of the report is empty.\n"
            "This account is not in the chart of accounts.\nDebit\nCredit\nAccount\nDescription\n"
            "Report:"));

    FieldDialog = new TFieldDialog(this);
    RangeDialog = new Tglfs_range_dlg(this);
    CopyDialog = new TCopyDialog(this);
    // The callbacks capture this; the dialogs are children of the form, so they do not outlive it.
    FieldDialog->accountExists = [this](int a) { return accountExists(a); };
    FieldDialog->message = [this](int line) { return message(line); };
    FieldDialog->pickAccount = [this] { return pickAccountHere(); };
    FieldDialog->rangeDialog = RangeDialog;

    connect(Buttonadd, &QPushButton::clicked, this,
            guardedHandler(this, &Tglfs_frm::ButtonaddClick));
    connect(Buttonedit, &QPushButton::clicked, this,
            guardedHandler(this, &Tglfs_frm::ButtoneditClick));
    connect(Buttondelete, &QPushButton::clicked, this,
            guardedHandler(this, &Tglfs_frm::ButtondeleteClick));
    connect(Buttonsave, &QPushButton::clicked, this,
            guardedHandler(this, &Tglfs_frm::ButtonsaveClick));
    connect(Buttoncancel, &QPushButton::clicked, this,
            guardedHandler(this, &Tglfs_frm::ButtoncancelClick));
    connect(SearchBtn, &QToolButton::clicked, this,
            guardedHandler(this, &Tglfs_frm::SearchBtnClick));
    connect(Add_tag, &QPushButton::clicked, this, guardedHandler(this, &Tglfs_frm::Add_tagClick));
    connect(Edit_Tag, &QPushButton::clicked, this, guardedHandler(this, &Tglfs_frm::Edit_TagClick));
    connect(PageBreak, &QPushButton::clicked, this,
            guardedHandler(this, &Tglfs_frm::PageBreakClick));
    connect(CopyBtn, &QPushButton::clicked, this, guardedHandler(this, &Tglfs_frm::CopyBtnClick));
    connect(CutBtn, &QPushButton::clicked, this, guardedHandler(this, &Tglfs_frm::CutBtnClick));
    connect(PasteBtn, &QPushButton::clicked, this, guardedHandler(this, &Tglfs_frm::PasteBtnClick));
    connect(PasteField, &QPushButton::clicked, this,
            guardedHandler(this, &Tglfs_frm::PasteFieldClick));
    connect(CopyReportBtn, &QPushButton::clicked, this,
            guardedHandler(this, &Tglfs_frm::CopyReportBtnClick));
    connect(Button1, &QPushButton::clicked, this, guardedHandler(this, &Tglfs_frm::Button1Click));
    connect(Prev_btn, &QPushButton::clicked, this, guardedHandler(this, &Tglfs_frm::Prev_btnClick));
    connect(btnFindAccounts, &QPushButton::clicked, this,
            guardedHandler(this, &Tglfs_frm::btnFindAccountsClick));
    connect(Exit_btn, &QPushButton::clicked, this, &QWidget::close);
    using A = ScreenAction;
    ActionMap& keys = windowActions();
    registerReportKeys(keys);
    registerMaintenanceKeys(keys);
    // The key map asks for the state through this callback when it needs it, so no handler has to
    // report a change of mode.
    followEditing(keys, [this] { return editing(); });
    keys.connect(A::Help, [] { showScreenHelp(QStringLiteral("glfs_frm")); });
    keys.connect(A::Preview, [this] { Prev_btnClick(); });
    keys.connect(A::Prior, [this] { m_binding->prior(); });
    keys.connect(A::Next, [this] { m_binding->next(); });
    keys.connect(A::First, [this] { m_binding->first(); });
    keys.connect(A::Last, [this] { m_binding->last(); });
    keys.connect(A::Add, [this] { ButtonaddClick(); });
    keys.connect(A::Delete, [this] { ButtondeleteClick(); });
    keys.connect(A::List, [this] { SearchBtnClick(); });
    keys.connect(A::Edit, [this] { ButtoneditClick(); });
    keys.connect(A::Save, [this] { ButtonsaveClick(); });
    keys.connect(A::Cancel, [this] { ButtoncancelClick(); });
    // The button triggers the Help action instead of showing help itself, so button and key share
    // the handler connected above.
    connect(Help_btn, &QPushButton::clicked, this,
            [this] { runGuarded([this] { windowActions().trigger(ScreenAction::Help); }); });
    connect(ReportName, &QLineEdit::editingFinished, this,
            guardedHandler(this, &Tglfs_frm::ReportNameExit));
    // Enter moves on to the layout. The name box thereby loses focus, which brings ReportNameExit
    // into play. qOverload selects the setFocus that takes no argument.
    connect(ReportName, &QLineEdit::returnPressed, EditWindow, qOverload<>(&QWidget::setFocus));

    // clicked fires for the user's clicks but not for setChecked, so syncToolbar can update the
    // button without formatting the text again. The combo boxes use activated for the same reason.
    connect(Bold_text, &QToolButton::clicked, this, [this](bool on) {
        formatSelection(
            [on](QTextCharFormat& f) { f.setFontWeight(on ? QFont::Bold : QFont::Normal); });
    });
    connect(Italic_text, &QToolButton::clicked, this, [this](bool on) {
        formatSelection([on](QTextCharFormat& f) { f.setFontItalic(on); });
    });
    connect(UnderLine_text, &QToolButton::clicked, this, [this](bool on) {
        formatSelection([on](QTextCharFormat& f) { f.setFontUnderline(on); });
    });
    connect(FontCombo, &QComboBox::activated, this, [this] {
        const QString family = FontCombo->currentText();
        formatSelection([family](QTextCharFormat& f) { f.setFontFamilies({family}); });
    });
    connect(SizeCombo, &QComboBox::activated, this, [this] {
        bool ok = false;
        const int size = SizeCombo->currentText().toInt(&ok);
        formatSelection([size, ok](QTextCharFormat& f) { f.setFontPointSize(ok ? size : 8); });
    });
    connect(Center_text, &QToolButton::clicked, this, [this](bool on) {
        // Alignment belongs to whole paragraphs, so unlike the character formats it needs no
        // snapping to tags.
        EditWindow->setAlignment(on ? Qt::AlignHCenter : Qt::AlignLeft);
        EditWindow->setFocus();
    });
    connect(EditWindow, &QTextEdit::cursorPositionChanged, this, [this] { syncToolbar(); });
    connect(EditWindow, &QTextEdit::selectionChanged, this, [this] { syncToolbar(); });
    connect(m_binding, &DataBinding::recordChanged, this, [this] {
        // A record change during an insert or edit must not load another layout over the text
        // being worked on; save itself causes one when it refreshes the list.
        if (!editing())
            showRecord();
    });
    DBNavigator1->SetDataSource(m_binding);
    SetEditMode(false);
}

void Tglfs_frm::FormActivate() {
    // Translation and opening happen once; later activations leave the current record and any edit
    // alone.
    if (!firstActivation())
        return;
    const QString table = QStringLiteral("glfs") + MainLink.LangStr;
    TranslateForm(this, table);
    TranslateForm(FieldDialog, table);
    TranslateForm(RangeDialog, table);
    TranslateForm(CopyDialog, table);
    Connection languages(languageConnectionString(MainLink.connection));
    m_missing.translate(languages,
                        languageTableName(table, MainLink.language, intlSetting()).mid(4));
    // The dataset has to be open before it can be positioned, and showRecord does nothing while it
    // is inactive.
    m_dm->open();
    m_dm->GlfsTable().first();
    showRecord();
    SetEditMode(false);
    DBNavigator1->setFocus();
}

QString Tglfs_frm::message(int line) const {
    // A line number beyond the memo gives an empty text.
    return memoLines(IntlStrings1->toPlainText()).value(line);
}

void Tglfs_frm::SetEditMode(bool on) {
    // Button1 belongs to this group because it lists the working copy, which is filled only during
    // an insert or edit.
    for (QWidget* w : std::initializer_list<QWidget*>{
             FontCombo, SizeCombo, Bold_text, Italic_text, UnderLine_text, Center_text, Add_tag,
             Edit_Tag, PageBreak, CopyBtn, CutBtn, PasteBtn, PasteField, Button1})
        w->setEnabled(on);
    const bool reports = m_dm->GlfsTable().active() && !m_dm->GlfsTable().isEmpty();
    // Copying and the missing accounts search read the saved report, so they need one to exist and
    // no edit in progress.
    CopyReportBtn->setEnabled(!on && reports);
    btnFindAccounts->setEnabled(!on && reports);
    Prev_btn->setEnabled(true);
    EditWindow->setReadOnly(!on);
    DBNavigator1->setEnabled(!on);
    SearchBtn->setEnabled(!on);
    // The name can be typed only for a new report; an edited one is saved under the name it
    // already has.
    ReportName->setEnabled(on && m_state == State::Insert);
    setButtons();
    // A new report starts with its name, an existing one goes straight to its text. The cast gives
    // both branches the same pointer type.
    if (on)
        (m_state == State::Insert ? static_cast<QWidget*>(ReportName) : EditWindow)->setFocus();
    else
        DBNavigator1->setFocus();
}

void Tglfs_frm::setButtons() {
    const bool reports = m_dm->GlfsTable().active() && !m_dm->GlfsTable().isEmpty();
    Buttonadd->setEnabled(!editing());
    Buttonedit->setEnabled(!editing() && reports);
    Buttondelete->setEnabled(!editing() && reports);
    Buttonsave->setEnabled(editing());
    Buttoncancel->setEnabled(editing());
}

void Tglfs_frm::showRecord() {
    if (!m_dm->GlfsTable().active())
        return;
    // Clearing and loading the text move the cursor and raise its signals; while m_syncing is set,
    // syncToolbar ignores them.
    m_syncing = true;
    ReportName->setText(m_dm->currentName());
    EditWindow->clear();
    // With no current report both name and layout are empty, so the form ends up blank.
    report::readRtf(m_dm->currentLayout(), *EditWindow->document());
    // The toolbar shows the attributes at the end of the text; the caret goes to its start.
    QTextCursor c = EditWindow->textCursor();
    c.movePosition(QTextCursor::End);
    EditWindow->setTextCursor(c);
    m_syncing = false;
    syncToolbar();
    c.movePosition(QTextCursor::Start);
    EditWindow->setTextCursor(c);
    // The list may have gained its first report or lost its last one, which changes whether Edit
    // and Delete apply.
    setButtons();
}

void Tglfs_frm::resetToolbar() {
    // The flag keeps these changes from being taken as format requests, since formatSelection
    // returns while it is set.
    m_syncing = true;
    SizeCombo->setCurrentText(QStringLiteral("10"));
    FontCombo->setCurrentText(QStringLiteral("Arial"));
    for (QToolButton* b : {Bold_text, Italic_text, UnderLine_text, Center_text})
        b->setChecked(false);
    m_syncing = false;
}

void Tglfs_frm::syncToolbar() {
    if (m_syncing)
        return;
    m_syncing = true;
    const QTextCharFormat f = EditWindow->currentCharFormat();
    const QString family = f.fontFamilies().toStringList().value(0);
    // findText returns -1 for a font that is not offered, which leaves the box blank instead of
    // showing a wrong name. The size box below behaves the same way.
    FontCombo->setCurrentIndex(FontCombo->findText(family));
    // Only whole sizes are listed, so the size is rounded first: 10.5 is shown as 11.
    const QString size = QString::number(qRound(f.fontPointSize()));
    SizeCombo->setCurrentIndex(SizeCombo->findText(size));
    // Weights above bold also count as bold.
    Bold_text->setChecked(f.fontWeight() >= QFont::Bold);
    Italic_text->setChecked(f.fontItalic());
    UnderLine_text->setChecked(f.fontUnderline());
    Center_text->setChecked(EditWindow->alignment() & Qt::AlignHCenter);
    m_syncing = false;
}

void Tglfs_frm::snapSelection() {
    // textCursor returns a copy, so the snapped selection takes effect only when it is set back.
    QTextCursor c = EditWindow->textCursor();
    tags::SnapSelectionToTags(c);
    EditWindow->setTextCursor(c);
}

void Tglfs_frm::formatSelection(const std::function<void(QTextCharFormat&)>& change) {
    // Stops format changes while the toolbar is being updated and while the layout is read-only.
    if (m_syncing || !editing())
        return;
    snapSelection();
    // The format starts empty and change sets one property. Merging applies only that one, so
    // making a selection bold keeps its mixed fonts and sizes. Without a selection it affects the
    // text typed next.
    QTextCharFormat f;
    change(f);
    EditWindow->mergeCurrentCharFormat(f);
    EditWindow->setFocus();
}

void Tglfs_frm::ButtonaddClick() {
    if (editing())
        return;
    m_state = State::Insert;
    m_dm->startInsert();
    ReportName->clear();
    EditWindow->clear();
    EditWindow->setAlignment(Qt::AlignLeft);
    // The cleared editor gets the default typing format explicitly, so nothing carries over from
    // the report shown before.
    EditWindow->setCurrentCharFormat(tags::defaultTypingFormat());
    SetEditMode(true);
    resetToolbar();
}

void Tglfs_frm::ButtoneditClick() {
    if (editing() || m_dm->currentName().isEmpty())
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // Override cursors stack, so each one set must be taken off again; the destructor does this
    // even when startEdit throws.
    struct Restore {
        ~Restore() { QGuiApplication::restoreOverrideCursor(); }
    } restore;
    m_dm->startEdit(m_dm->currentName());
    // Set only after startEdit has succeeded; a failure leaves the form browsing.
    m_state = State::Edit;
    SetEditMode(true);
}

void Tglfs_frm::ButtondeleteClick() {
    if (editing() || m_dm->currentName().isEmpty())
        return;
    if (!askOkCancel(msg("common.deleteRecord"), this))
        return;
    m_dm->deleteReport(m_dm->currentName());
    // deleteReport has refreshed the list, so this shows whichever report is current now, or a
    // blank form when none is left.
    showRecord();
    SetEditMode(false);
}

void Tglfs_frm::ButtonsaveClick() {
    if (!editing())
        return;
    // An empty original name tells save that this is a new report.
    const QString original = m_state == State::Edit ? m_dm->currentName() : QString();
    ReportName->setText(ReportName->text().trimmed());
    switch (m_dm->save(original, ReportName->text(), *EditWindow->document())) {
    case Tglfs_dm::NameOutcome::NoName:
        showInformation(message(NoName), this);
        // The name was locked when the user left its box, so it is opened again here. The form
        // stays in its editing state and the working copy is still complete, because save returns
        // before emptying it.
        ReportName->setEnabled(true);
        ReportName->setFocus();
        return;
    case Tglfs_dm::NameOutcome::Duplicate:
        showInformation(message(NameExists), this);
        ReportName->setEnabled(true);
        ReportName->setFocus();
        return;
    case Tglfs_dm::NameOutcome::Done:
        break;
    }
    // The state changes before the calls below, since the buttons and the focus are derived from
    // it.
    m_state = State::Browse;
    resetToolbar();
    showRecord();
    SetEditMode(false);
}

void Tglfs_frm::ButtoncancelClick() {
    if (!editing())
        return;
    m_dm->cancelEdit();
    m_state = State::Browse;
    resetToolbar();
    // Reloads the saved layout over the abandoned text, or shows the current report again after an
    // abandoned insert.
    showRecord();
    SetEditMode(false);
}

void Tglfs_frm::SearchBtnClick() {
    if (editing())
        return;
    Trichreport_lookform list(m_dm->connection(), ModuleLink);
    try {
        TranslateForm(&list, QStringLiteral("glgetrrpt") + MainLink.LangStr);
    } catch (const Error&) {
        // Without its rows the list keeps its own texts.
    }
    // The list hands its choice back through this shared field, so the earlier value is put aside,
    // the field emptied to recognise a cancelled list, and the value restored afterwards.
    const QString before = ModuleLink.field;
    ModuleLink.field.clear();
    execModal(list);
    const QString chosen = ModuleLink.field.trimmed();
    ModuleLink.field = before;
    if (chosen.isEmpty())
        return;
    // The list reads the database itself and may offer a report added since the dataset was read,
    // so the dataset is refreshed before locating it.
    m_dm->GlfsTable().refresh();
    m_dm->locateReport(chosen);
    showRecord();
}

void Tglfs_frm::ReportNameExit() {
    // The enabled test makes a second call harmless: once a name has been accepted the box is
    // disabled.
    if (m_state != State::Insert || !ReportName->isEnabled())
        return;
    QWidget* next = QApplication::focusWidget();
    // Leaving for Exit, Help or Cancel raises no complaint about an empty name, so the user can
    // always get out.
    if (next == Exit_btn || next == Help_btn || next == Buttoncancel)
        return;
    const QString name = Tglfs_dm::storedName(ReportName->text());
    if (name.isEmpty()) {
        showInformation(message(NameEmpty), this);
        ReportName->setFocus();
        return;
    }
    // The box shows the form in which the name will be stored: " cash flow " becomes "CASH FLOW".
    // It is then locked; whether the name is already taken is found out only by save.
    ReportName->setText(name);
    ReportName->setEnabled(false);
}

void Tglfs_frm::EditFieldTag(int number) {
    if (number < 0)
        return;
    // INT_MAX asks for a new field. A tag in the text that has no working row ends up on the same
    // path and gets a new definition too.
    std::optional<FieldDefinition> definition =
        number == INT_MAX ? std::nullopt : m_dm->workingDefinition(number);
    const bool isNew = !definition;
    // newDefinition writes the row before the dialog opens, so a cancelled dialog uses up a number
    // and leaves a row without a tag, which save does not carry over.
    if (isNew)
        definition = FieldDefinition{m_dm->newDefinition(), {}, false, 0, {}};
    FieldDialog->setDefinition(*definition);
    if (execModal(*FieldDialog) != QDialog::Accepted)
        return;
    m_dm->setWorkingDefinition(FieldDialog->definition());
    // The tag goes into the text only after the dialog was accepted and its definition written. An
    // existing field already has its tag, so only its row changes.
    if (isNew) {
        EditWindow->setFocus();
        QTextCursor c = EditWindow->textCursor();
        tags::InsertFieldTag(definition->tag, c);
        EditWindow->setTextCursor(c);
        syncToolbar();
    }
}

void Tglfs_frm::Add_tagClick() {
    if (!editing())
        return;
    // Keeps the new tag from being inserted in the middle of another one.
    snapSelection();
    EditFieldTag(INT_MAX);
}

void Tglfs_frm::Edit_TagClick() {
    if (!editing())
        return;
    QTextCursor c = EditWindow->textCursor();
    const auto tag = tags::FieldTagBefore(*EditWindow->document(), c.position());
    if (!tag) {
        EditWindow->setFocus();
        return;
    }
    // Selects the whole tag, from its start for TagLength characters, so the user sees which field
    // the dialog is about.
    c.setPosition(tag->start);
    c.setPosition(tag->start + tags::TagLength, QTextCursor::KeepAnchor);
    EditWindow->setTextCursor(c);
    EditFieldTag(tag->number);
}

void Tglfs_frm::PageBreakClick() {
    if (!editing())
        return;
    snapSelection();
    EditWindow->setFocus();
    QTextCursor c = EditWindow->textCursor();
    tags::InsertPageBreak(c);
    EditWindow->setTextCursor(c);
    syncToolbar();
}

// Snapping first means that a tag goes to the clipboard whole; half a tag would be pasted as plain
// text with no definition behind it.
void Tglfs_frm::CopyBtnClick() {
    snapSelection();
    EditWindow->copy();
}

void Tglfs_frm::CutBtnClick() {
    if (!editing())
        return;
    snapSelection();
    EditWindow->cut();
}

void Tglfs_frm::PasteBtnClick() {
    if (!editing())
        return;
    snapSelection();
    // Tags are pasted with the numbers they carry, so a field pasted this way shares its
    // definition with the original. PasteFieldClick gives it one of its own.
    EditWindow->paste();
}

void Tglfs_frm::PasteFieldClick() {
    if (!editing())
        return;
    m_hidden->clear();
    // The clipboard goes through the hidden editor: paste it there, renumber its tags, cut it back
    // to the clipboard and paste that into the layout. With the counter at 7, a copied field 3
    // arrives as field 8 with a copy of definition 3. The clipboard keeps the renumbered text.
    m_hidden->paste();
    m_dm->renumberPastedTags(*m_hidden->document());
    m_hidden->selectAll();
    m_hidden->cut();
    snapSelection();
    EditWindow->paste();
    EditWindow->setFocus();
}

void Tglfs_frm::CopyReportBtnClick() {
    if (editing() || m_dm->currentName().isEmpty())
        return;
    const QString from = m_dm->currentName();
    CopyDialog->OldReportName->setText(from);
    CopyDialog->NewReportName->clear();
    // from is captured by value because a successful copy moves the dataset to the new report, and
    // the dialog calls this again after each refusal.
    CopyDialog->tryCopy = [this, from](const QString& name) {
        switch (m_dm->copyReport(from, name)) {
        case Tglfs_dm::NameOutcome::NoName:
            showInformation(message(NoName), CopyDialog);
            return false;
        case Tglfs_dm::NameOutcome::Duplicate:
            showInformation(message(NameExists), CopyDialog);
            return false;
        case Tglfs_dm::NameOutcome::Done:
            break;
        }
        return true;
    };
    execModal(*CopyDialog);
    // After a copy the new report is current and is shown; after a cancel the same report is shown
    // again.
    showRecord();
    SetEditMode(false);
}

void Tglfs_frm::preview(report::Report& r) {
    m_lastDocument = report::ReportEngine().generate(r);
    setEnabled(false);
    // Enables the form again however this function is left. The preview is declared later, so it
    // is destroyed before the form comes back to life.
    struct Enable {
        QWidget* w;
        ~Enable() { w->setEnabled(true); }
    } enable{this};
    report::TReportPreview preview(this, &r, m_lastDocument, MainLink.language);
    report::runModal(preview);
}

void Tglfs_frm::Button1Click() {
    if (!editing())
        return;
    Tglfs_qrfrm1 list;
    Connection languages(languageConnectionString(MainLink.connection));
    list.translate(languages, languageTableName(QStringLiteral("glfs") + MainLink.LangStr,
                                                MainLink.language, intlSetting())
                                  .mid(4));
    // The rows come from the working copy, so fields changed but not yet saved appear in the list.
    list.setRows(m_dm->workingDefinitions(), m_dm->chart(), message(DebitWord),
                 message(CreditWord));
    preview(list.report());
}

void Tglfs_frm::Prev_btnClick() {
    const bool landscape = askYesNo(message(PreviewLandscape), this);
    if (EditWindow->document()->isEmpty())
        return;
    QTextCursor c = EditWindow->textCursor();
    c.movePosition(QTextCursor::Start);
    EditWindow->setTextCursor(c);
    // The pages are cut from the text in the editor, not from the saved report, so the preview
    // also works during an edit. They go through the session's page table and are read back in
    // order.
    m_dm->writeStatementPages(*EditWindow->document(), false);
    m_structure.setPages(m_dm->statementPages(), landscape);
    preview(m_structure.report());
}

void Tglfs_frm::btnFindAccountsClick() {
    if (editing() || m_dm->currentName().isEmpty())
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const QString name = m_dm->currentName();
    QList<MissingAccount> missing;
    // The wait cursor has to come off on both paths, and before the preview, which stays open
    // until the user closes it.
    try {
        missing = m_dm->missingAccounts(name);
    } catch (...) {
        QGuiApplication::restoreOverrideCursor();
        throw;
    }
    QGuiApplication::restoreOverrideCursor();
    m_missing.setRows(name, missing, message(ReportCaption), message(AccountTitle),
                      message(DescriptionTitle), ModuleLink.comp_name, ModuleLink.user);
    preview(m_missing.report());
}

bool Tglfs_frm::accountExists(int account) {
    return m_dm->connection()
               .scalar(QStringLiteral("SELECT COUNT(*) FROM glm WHERE Glm_account = ?"), {account})
               .toInt() > 0;
}

int Tglfs_frm::pickAccountHere() {
    // The form is passed as the parent; callers treat a result of 0 as nothing chosen.
    return pickAccount(this);
}

bool Tglfs_frm::eventFilter(QObject* watched, QEvent* event) {
    // Only keys pressed during an insert or edit are handled here. The return value of editorKey
    // decides whether the editor still sees the key.
    if (watched == EditWindow && event->type() == QEvent::KeyPress && editing()) {
        bool consumed = false;
        runGuarded([&] { consumed = editorKey(static_cast<QKeyEvent*>(event)); });
        return consumed;
    }
    if (watched == EditWindow && event->type() == QEvent::MouseButtonDblClick && editing()) {
        runGuarded([this] { Edit_TagClick(); });
        return true;
    }
    return TfrmVeltMain::eventFilter(watched, event);
}

// Tag protection while typing: a key never leaves half a tag or mark behind, and typed text
// is black.
bool Tglfs_frm::editorKey(QKeyEvent* key) {
    const int k = key->key();
    // A modifier pressed alone must not move the caret or change the selection.
    if (k == Qt::Key_Shift || k == Qt::Key_Control || k == Qt::Key_Alt || k == Qt::Key_Meta)
        return false;
    const Qt::KeyboardModifiers mods = key->modifiers();
    if (mods & Qt::ControlModifier) {
        // The editor's shortcuts act through the designer's own handlers.
        const std::pair<int, void (Tglfs_frm::*)()> shortcuts[] = {
            {Qt::Key_W, &Tglfs_frm::Add_tagClick},   {Qt::Key_E, &Tglfs_frm::Edit_TagClick},
            {Qt::Key_Q, &Tglfs_frm::PageBreakClick}, {Qt::Key_C, &Tglfs_frm::CopyBtnClick},
            {Qt::Key_X, &Tglfs_frm::CutBtnClick},    {Qt::Key_V, &Tglfs_frm::PasteBtnClick},
            {Qt::Key_F, &Tglfs_frm::PasteFieldClick}};
        // Returning true keeps the editor's own copy, cut and paste from running, since they would
        // not snap the selection to whole tags first. Other Ctrl combinations carry on below.
        for (const auto& [shortcut, handler] : shortcuts)
            if (k == shortcut) {
                (this->*handler)();
                return true;
            }
    }
    QTextCursor c = EditWindow->textCursor();
    // characterCount includes the final paragraph mark, so the last caret position is one less:
    // "abc" counts 4 and ends at 3.
    const int end = EditWindow->document()->characterCount() - 1;
    if (k == Qt::Key_Right && c.position() >= end) {
        // The selection goes first, because setCharFormat would otherwise reformat the selected
        // text instead of setting the format for what is typed next. Right at the end of the text
        // thus returns typing to the default format and left alignment.
        c.clearSelection();
        c.setCharFormat(tags::defaultTypingFormat());
        EditWindow->setTextCursor(c);
        EditWindow->setAlignment(Qt::AlignLeft);
        syncToolbar();
        return true;
    }
    static const int navigation[] = {Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_End, Qt::Key_Home,
                                     Qt::Key_Left,   Qt::Key_Right,    Qt::Key_Up,  Qt::Key_Down};
    // Moving changes no text, so the caret may come to rest inside a tag; the next key that edits
    // deals with that below.
    if (std::find(std::begin(navigation), std::end(navigation), k) != std::end(navigation))
        return false;
    if (c.hasSelection()) {
        // Widened to whole tags, so replacing or deleting the selection cannot cut one in two.
        tags::SnapSelectionToTags(c);
    } else if (k == Qt::Key_Backspace || k == Qt::Key_Delete) {
        // A tag next to or around the caret goes as one unit and the key is finished. When there
        // is none, the editor deletes a single character as usual.
        if (tags::DeleteTagAtCaret(c, k == Qt::Key_Backspace)) {
            EditWindow->setTextCursor(c);
            return true;
        }
    } else {
        tags::MoveCaretOutOfTag(c);
    }
    // Must come before the editor gets the key, since Enter, for example, is left to it and acts
    // on the cursor set here.
    EditWindow->setTextCursor(c);
    const QString text = key->text();
    // Printable characters are inserted here rather than by the editor, so that their format can
    // be chosen. Ctrl combinations and control characters such as Backspace are passed on.
    if (!(mods & Qt::ControlModifier) && !text.isEmpty() && text.at(0).isPrint()) {
        QTextCharFormat f = EditWindow->currentCharFormat();
        if (c.hasSelection()) {
            QTextCursor first(EditWindow->document());
            // Text typed over a selection takes the format of the first selected character.
            // charFormat looks at the character before the cursor, hence the + 1.
            first.setPosition(c.selectionStart() + 1);
            f = first.charFormat();
        }
        // Only the colour is replaced; font, size and style carry on from the neighbouring text.
        f.setForeground(QColor(Qt::black));
        c.insertText(text, f);
        EditWindow->setTextCursor(c);
        return true;
    }
    return false;
}

void Tglfs_frm::FormKeyDown(QKeyEvent* key) {
    // In the layout only the screen's actions run: Enter, the arrows, F10 and Ctrl+Q are the
    // editor's.
    if (QApplication::focusWidget() == EditWindow) {
        windowActions().runScreenKey(key, [](QKeyEvent*) { return false; });
        return;
    }
    TfrmVeltMain::FormKeyDown(key);
}

void Tglfs_frm::closeEvent(QCloseEvent* event) {
    runGuarded([this] {
        // Closing during an edit discards it without asking. The working copy is emptied first,
        // because close shuts the connection that this needs.
        if (editing())
            m_dm->cancelEdit();
        m_state = State::Browse;
        m_dm->close();
    });
    TfrmVeltMain::closeEvent(event);
}

} // namespace orvel::ledger
