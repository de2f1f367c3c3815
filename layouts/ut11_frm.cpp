/*
 * Lists the named formats of a document type in one window, where they can be created, deleted or
 * opened, and shows the designer for one format in another. FormActivate has to run before the
 * list is usable: it opens the company connection, builds the field list and fills the list for
 * the first time. fillGrid loads m_formats and the visible list together, so a row number indexes
 * both. Opening a format goes through a callback that takes an InvoiceDesignRequest, so the list
 * window does not name the designer class.
 */
#include "layouts/ut11_frm.h"

#include "forms/exceptionlog.h"
#include "forms/screenhooks.h"
#include "forms/translate.h"
#include "forms/widgets.h"
#include "foundation/connection.h"
#include "foundation/datamodules.h"
#include "foundation/defaultinfo.h"
#include "layouts/layoutfields.h"
#include "layouts/screenparts.h"
#include "platform/error.h"
#include "platform/messages.h"
#include "platform/texts.h"

#include <QComboBox>
#include <QEventLoop>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace orvel::layouts {

namespace {

// The function-local static is built on first use, so the callback can be set at any point of
// start-up. It stays empty until setInvoiceDesigner runs, which is why ModifyClick tests it before
// the call.
std::function<void(QWidget*, const InvoiceDesignRequest&)>& invoiceDesigner() {
    static std::function<void(QWidget*, const InvoiceDesignRequest&)> open;
    return open;
}

} // namespace

void TSelForm_frm::setInvoiceDesigner(
    std::function<void(QWidget*, const InvoiceDesignRequest&)> open) {
    invoiceDesigner() = std::move(open);
}

// Builds and connects the controls without touching the database. The signals are connected after
// FormType has its items, because adding the first item changes the current index and would run
// FormTypeChange during construction.
TSelForm_frm::TSelForm_frm(QWidget* parent) : TfrmVeltMain(parent) {
    setObjectName(QStringLiteral("TSelForm_frm"));
    setWindowTitle(QStringLiteral("Maintenance of invoice/order/quote format"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto* central = new QWidget(this);
    setCentralWidget(central);
    auto* page = new QVBoxLayout(central);
    Banner = addBanner(page, central, windowTitle());
    auto* row = new QHBoxLayout;
    Label1 = namedLabel("Label1", "Document type");
    FormType = withObjectName(new QComboBox(central), "FormType");
    // The order of these items is the document type: documentType() returns the index plus 1, so
    // Service, at index 3, is type 4.
    FormType->addItems({QStringLiteral("Invoices"), QStringLiteral("Orders"),
                        QStringLiteral("Quotes"), QStringLiteral("Service")});
    row->addWidget(Label1);
    row->addWidget(FormType);
    row->addStretch(1);
    page->addLayout(row);
    auto* middle = new QHBoxLayout;
    DBGrid1 = withObjectName(new QListWidget(central), "DBGrid1");
    DBGrid1->setMinimumSize(300, 220);
    middle->addWidget(DBGrid1, 1);
    auto* side = new QVBoxLayout;
    ModifyBtn = namedButton("ModifyBtn", "Modify Format");
    CreateBtn = namedButton("CreateBtn", "Create Format");
    DeleteBtn = namedButton("DeleteBtn", "Delete Format");
    for (QPushButton* b : {ModifyBtn, CreateBtn, DeleteBtn})
        side->addWidget(b);
    Panel1 = withObjectName(new QFrame(central), "Panel1");
    Panel1->setFrameShape(QFrame::StyledPanel);
    auto* panel = new QGridLayout(Panel1);
    Label2 = namedLabel("Label2", "Format Name");
    Edit1 = withObjectName(new QLineEdit(Panel1), "Edit1");
    Edit1->setMaxLength(40);
    Label3 = namedLabel("Label3", "Copy from Format");
    Formats = withObjectName(new QComboBox(Panel1), "Formats");
    OKBtn = namedButton("OKBtn", "OK");
    CancelBtn = namedButton("CancelBtn", "Cancel");
    panel->addWidget(Label2, 0, 0, 1, 2);
    panel->addWidget(Edit1, 1, 0, 1, 2);
    panel->addWidget(Label3, 2, 0, 1, 2);
    panel->addWidget(Formats, 3, 0, 1, 2);
    panel->addWidget(OKBtn, 4, 0);
    panel->addWidget(CancelBtn, 4, 1);
    Panel1->setVisible(false);
    side->addWidget(Panel1);
    side->addStretch(1);
    middle->addLayout(side);
    page->addLayout(middle, 1);
    addExitAndHelp(page, ExitBtn, HelpBtn);
    IntlStrings1 = hiddenLines(central, QStringLiteral("\nTax\n\ntotal"));

    connect(FormType, &QComboBox::currentIndexChanged, this,
            guardedHandler(this, &TSelForm_frm::FormTypeChange));
    connect(ModifyBtn, &QPushButton::clicked, this,
            guardedHandler(this, &TSelForm_frm::ModifyClick));
    connect(DBGrid1, &QListWidget::itemActivated, this,
            guardedHandler(this, &TSelForm_frm::ModifyClick));
    connect(CreateBtn, &QPushButton::clicked, this,
            guardedHandler(this, &TSelForm_frm::CreateClick));
    connect(DeleteBtn, &QPushButton::clicked, this,
            guardedHandler(this, &TSelForm_frm::DeleteClick));
    connect(OKBtn, &QPushButton::clicked, this, guardedHandler(this, &TSelForm_frm::CreateOkClick));
    connect(CancelBtn, &QPushButton::clicked, this,
            guardedHandler(this, &TSelForm_frm::CancelClick));
    connect(ExitBtn, &QPushButton::clicked, this, guardedHandler(this, &TSelForm_frm::ExitClick));
    connect(HelpBtn, &QPushButton::clicked, this, guardedHandler(this, &TSelForm_frm::HelpClick));
    // The untranslated list serves invoiceFields() until FormActivate replaces it.
    m_fields = invoiceFieldList();
    resize(640, 420);
}

TSelForm_frm::~TSelForm_frm() = default;

// A combo box without a selection has index -1, which is raised to 0 here and so counts as type 1.
int TSelForm_frm::documentType() const {
    return std::max(0, FormType->currentIndex()) + 1;
}

void TSelForm_frm::FormActivate() {
    if (!firstActivation())
        return;
    const QString table = QStringLiteral("ut11") + MainLink.LangStr;
    TranslateForm(this, table);
    {
        // The designer's label dialog lists the fields in the user's language.
        TLabelProps_dlg labels(QStringLiteral("Tut11_frm2"), invoiceFieldList(), this);
        // The dialog is not shown: it is built so that its labels can be translated and read back
        // as the field list.
        TranslateForm(&labels, table);
        m_fields = labels.fieldList();
    }
    if (!ModuleLink.pgmName.isEmpty())
        setWindowTitle(ModuleLink.pgmName);
    m_company = std::make_unique<Connection>(openCompanyConnectionString());
    m_company->open();
    // Done before the first fillGrid, so a format added here already appears in the list.
    for (int k = 1; k <= 3; ++k)
        ensureDefaultFormat(*m_company, QStringLiteral("fafrm%1").arg(k), MainLink.language);
    // Under a tax system other than the Canadian one the tax entries name the tax codes.
    if (m_company->scalar(QStringLiteral("SELECT Ctrl_TaxSystem FROM ctrl")).toInt() != 0) {
        QStringList descriptions;
        QSqlQuery q = m_company->exec(QStringLiteral("SELECT TaxRates_Description FROM taxrates"));
        while (q.next())
            descriptions << q.value(0).toString();
        const QStringList lines = memoLines(IntlStrings1->toPlainText());
        // value() gives an empty string for a line that is not there, so a shortened translation
        // does not fail here.
        m_fields = adjustedInvoiceFields(m_fields, descriptions, lines.value(1), lines.value(3));
    }
    FormType->setCurrentIndex(0);
    // Called directly because setCurrentIndex(0) sends no signal when the index is already 0, and
    // the list would stay empty.
    FormTypeChange();
}

// Reads the formats again and selects row `select`, limited to the rows present: 5 with three
// formats selects row 2. An empty list skips the clamp, whose upper bound would be -1, below its
// lower one.
void TSelForm_frm::fillGrid(int select) {
    m_formats = listFormats(*m_company, invoiceFormats(documentType()).family.registry);
    DBGrid1->clear();
    for (const NamedFormat& f : m_formats)
        DBGrid1->addItem(f.name);
    if (!m_formats.empty())
        DBGrid1->setCurrentRow(std::clamp(select, 0, int(m_formats.size()) - 1));
}

// Can run before FormActivate has made the connection, hence the null test. Type 4 has no
// creation, so its Create button is disabled.
void TSelForm_frm::FormTypeChange() {
    if (!m_company)
        return;
    fillGrid();
    CreateBtn->setEnabled(documentType() != 4);
}

void TSelForm_frm::ModifyClick() {
    if (!m_company)
        return;
    InvoiceDesignRequest request;
    // The request counts types from 0 and documentType() from 1: Orders is 2 here and 1 in the
    // request. With no row selected the request keeps its defaults, number 1 and an empty name.
    request.documentType = documentType() - 1;
    const int row = DBGrid1->currentRow();
    if (row >= 0 && row < int(m_formats.size())) {
        request.number = m_formats[std::size_t(row)].number;
        request.name = m_formats[std::size_t(row)].name;
    }
    request.fields = m_fields;
    if (invoiceDesigner())
        invoiceDesigner()(this, request);
    DBGrid1->setFocus();
}

// Switches between browsing the list and filling in the creation panel. The list and the document
// type are disabled while the panel is open, so m_formats still matches the entries CreateClick
// put in Formats.
void TSelForm_frm::enableBrowsing(bool enable) {
    for (QWidget* w : std::initializer_list<QWidget*>{ModifyBtn, ExitBtn, CreateBtn, DeleteBtn,
                                                      DBGrid1, FormType})
        w->setEnabled(enable);
    // The loop has just enabled Create for every type, so type 4 is switched off again.
    if (enable)
        CreateBtn->setEnabled(documentType() != 4);
    Panel1->setVisible(!enable);
}

void TSelForm_frm::CreateClick() {
    if (documentType() == 4)
        return;
    // Filled in the order of m_formats, because CreateOkClick turns the chosen index back into a
    // format number.
    Formats->clear();
    for (const NamedFormat& f : m_formats)
        Formats->addItem(f.name);
    Formats->setCurrentIndex(0);
    Edit1->clear();
    enableBrowsing(false);
    Edit1->setFocus();
}

void TSelForm_frm::CancelClick() {
    enableBrowsing(true);
}

void TSelForm_frm::CreateOkClick() {
    // Format 1 is the source when nothing is chosen to copy from.
    int copyFrom = 1;
    const int from = Formats->currentIndex();
    if (from >= 0 && from < int(m_formats.size()))
        copyFrom = m_formats[std::size_t(from)].number;
    int number = 0;
    try {
        number = createFormat(*m_company, invoiceFormats(documentType()), Edit1->text(), copyFrom,
                              {ModuleLink.pgmdrive + QStringLiteral("/sql"), ModuleLink.comp,
                               companyFolder(MainLink.drive, ModuleLink.comp)});
    } catch (const Error& e) {
        // The panel stays open with the typed name, so the user can correct it and press OK again.
        showInformation(e.message(), this);
        return;
    }
    enableBrowsing(true);
    fillGrid();
    // The new format is found by its number, since its row depends on the order in which
    // listFormats returns the formats.
    for (int i = 0; i < int(m_formats.size()); ++i)
        if (m_formats[std::size_t(i)].number == number)
            DBGrid1->setCurrentRow(i);
}

void TSelForm_frm::DeleteClick() {
    const int row = DBGrid1->currentRow();
    // Before activation m_formats is empty, so this test also returns before m_company is used.
    if (row < 0 || row >= int(m_formats.size()))
        return;
    const NamedFormat f = m_formats[std::size_t(row)];
    // Number 1 is kept because CreateOkClick and InvoiceDesignRequest fall back on it.
    if (f.number <= 1) {
        showInformation(msg("layouts.defaultFormatKept"), this);
        return;
    }
    if (!askYesNo(msg("layouts.deleteFormat").arg(f.name), this))
        return;
    deleteFormat(*m_company, invoiceFormats(documentType()), f.number);
    fillGrid();
}

void TSelForm_frm::ExitClick() {
    close();
}

void TSelForm_frm::HelpClick() {
    // The layouts screen's pages are those of its form list.
    showScreenHelp(QStringLiteral("ut11_frm"));
}

// Ctrl+M needs runGuarded because this path bypasses the guarded button handlers, and an exception
// must not escape into Qt's event loop. Keys not handled here go on to the base class.
void TSelForm_frm::keyPressEvent(QKeyEvent* e) {
    if (e->modifiers() & Qt::ControlModifier) {
        if (e->key() == Qt::Key_M) {
            runGuarded([&] { ModifyClick(); });
            return;
        }
        if (e->key() == Qt::Key_X) {
            close();
            return;
        }
    }
    if (e->key() == Qt::Key_F1) {
        HelpClick();
        return;
    }
    TfrmVeltMain::keyPressEvent(e);
}

// ---------------------------------------------------------------------------------------------

Tut11_frm::Tut11_frm(QWidget* parent)
    : TLayoutDesigner(DesignedDocument::Invoice, QStringLiteral("ut11"), parent) {
    setWindowFlag(Qt::Window);
}

void Tut11_frm::OpenDesign(const InvoiceDesignRequest& request) {
    // An out-of-range type is clamped, not refused: 7 becomes 3, and openInvoiceLayout then
    // receives 4, as it counts from 1.
    m_type = std::clamp(request.documentType, 0, 3);
    FormActivate(); // translated first: the caption is the format's name
    if (!request.name.isEmpty())
        setWindowTitle(request.name);
    openInvoiceLayout(m_type + 1, request.number, request.fields);
}

namespace {

// Ends a modal loop when its window hides or goes.
class HiddenQuits : public QObject {
public:
    // Keeps a reference to the loop, so the loop must outlive this object.
    HiddenQuits(QWidget* w, QEventLoop& loop) : m_loop(loop) { w->installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Hide || e->type() == QEvent::Destroy)
            m_loop.quit();
        // Returning false lets the window handle the event itself as well.
        return false;
    }

private:
    QEventLoop& m_loop;
};

} // namespace

void Tut11_frm::showModally() {
    // Qt applies a change of modality only when the window is next shown, so this comes before
    // show().
    setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    HiddenQuits quits(this, loop);
    show();
    // If the window was hidden again during show(), its quit() came before exec() and had no
    // effect; entering the loop then would wait with nothing left to end it.
    if (isVisible())
        loop.exec();
}

} // namespace orvel::layouts
