/*
 * Runs the on-screen layout designer, where three stacked sections hold draggable labels and
 * pictures that stand for the stored rows of a document's format. Activation translates the
 * window, lets a format be chosen, reads its page, sizes the sections and loads the rows; invoice
 * layouts skip the chooser and are opened by type and number. Saving walks the sections and turns
 * pixels back into inches, tops at the screen's density and lefts at 96 per inch. Rows that cannot
 * be shown are kept aside and written back unchanged. The format number must be set before its
 * tables are read, and saving must come before the screen is cleared.
 */
#include "layouts/ut09_frm.h"

#include "forms/exceptionlog.h"
#include "forms/screenhooks.h"
#include "forms/translate.h"
#include "forms/widgets.h"
#include "foundation/connection.h"
#include "foundation/datamodules.h"
#include "foundation/dates.h"
#include "foundation/defaultinfo.h"
#include "layouts/invoiceform.h"
#include "layouts/layoutunits.h"
#include "layouts/samplecheque.h"
#include "layouts/screenparts.h"
#include "platform/error.h"
#include "platform/messages.h"
#include "platform/texts.h"
#include "report/engine.h"
#include "report/preview.h"
#include "shell/modal.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace orvel::layouts {

namespace {

// The strip left of and above the sections holds the rulers, 33 pixels thick. Sections, rulers and
// sheet size are computed from these constants, so they have to change together.
constexpr int kPageLeft = 33;
constexpr int kPageTop = 33;
constexpr int kSectionWidth = 1100;

// A function-local static is built on first use, so a print can be registered during start-up
// whatever the order in which other statics are built.
QMap<DesignedDocument, std::function<void(TLayoutDesigner&)>>& testPrints() {
    static QMap<DesignedDocument, std::function<void(TLayoutDesigner&)>> prints;
    return prints;
}

// The designer's message lines in English; the language tables give the others.
const char* designerLines(DesignedDocument d) {
    // Callers fetch these lines by index through message(), so their order and the blank lines are
    // fixed. For cheques 0 to 4 serve the captions and the page dialog, 5 to 11 the sample cheque,
    // 13 and 14 the deletion of a format; for the other documents the deletion texts are 1 and 2.
    if (d == DesignedDocument::Cheque)
        return "Length of \n"
               "Cheque section\n"
               "Stub section\n"
               "Only one section may be the cheque.\n"
               "One section must be the cheque.\n"
               "Sample Supplier\n"
               "Address\n"
               "City\n"
               "Province\n"
               "Country\n"
               "Postal code\n"
               "Two hundred dollars and 00/100\n"
               "\n"
               "Delete this format?\n"
               "The default format cannot be deleted.";
    return "\n"
           "Delete this format?\n"
           "The default format cannot be deleted.";
}

FormatDocument formatsOf(DesignedDocument d) {
    switch (d) {
    case DesignedDocument::Cheque:
        return chequeFormats();
    case DesignedDocument::PurchaseOrder:
        return purchaseOrderFormats();
    case DesignedDocument::Invoice:
        // Type 1 is a starting value, which openInvoiceLayout replaces with the requested type.
        return invoiceFormats(1);
    default:
        return statementFormats();
    }
}

QStringList fieldsOf(DesignedDocument d) {
    switch (d) {
    case DesignedDocument::Cheque:
        return chequeFieldList();
    case DesignedDocument::PurchaseOrder:
        return purchaseOrderFieldList();
    case DesignedDocument::Invoice:
        return invoiceFieldList();
    default:
        return statementFieldList();
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------

TDesignElement::TDesignElement(bool image, QWidget* section, TLayoutDesigner* designer)
    : QLabel(section), m_designer(designer), m_image(image) {
    if (image) {
        // The picture is stretched to the element's size, which addDesignImage sets once it has
        // read the file.
        setScaledContents(true);
    } else {
        QFont f(QStringLiteral("Arial"));
        f.setPointSize(10);
        setFont(f);
        setAutoFillBackground(true);
        setText(QStringLiteral("Label"));
        resize(width(), 21);
        restyle();
        adjustSize();
    }
    // A child added to a window already on screen stays hidden until it is shown.
    show();
}

// Yellow marks a label while a mouse button is down on it. Pictures have no such colours and are
// left alone.
void TDesignElement::restyle() {
    if (m_image)
        return;
    QPalette p = palette();
    p.setColor(QPalette::WindowText, Qt::blue);
    p.setColor(QPalette::Window,
               m_pressed ? QColor(Qt::yellow) : QApplication::palette().color(QPalette::Light));
    setPalette(p);
}

// A width of 0 or less makes the label follow its text, and SaveDesign stores such a label with
// width 0. A positive width is kept as given, and the height comes from the text and font.
void TDesignElement::setFixedLabelWidth(int width) {
    m_autoSize = width <= 0;
    if (m_autoSize)
        adjustSize();
    else
        resize(width, sizeHint().height());
}

// Keeps the width mode chosen earlier: a self-sizing label grows with the text, a fixed one keeps
// its width and adapts its height.
void TDesignElement::setLabelText(const QString& text) {
    setText(text);
    if (m_autoSize)
        adjustSize();
    else
        resize(width(), sizeHint().height());
}

// A press with any button highlights a label, but the left one alone starts a drag. m_press is the
// grip point inside the element, which mouseMoveEvent needs to keep that point under the pointer.
void TDesignElement::mousePressEvent(QMouseEvent* e) {
    if (!m_image) {
        m_pressed = true;
        restyle();
    }
    if (e->button() == Qt::LeftButton) {
        m_dragging = true;
        m_press = e->position().toPoint();
    }
    m_designer->showElementPosition(this);
}

void TDesignElement::mouseMoveEvent(QMouseEvent* e) {
    if (!m_dragging)
        return;
    const QPoint p = e->position().toPoint();
    // Both points are in the element's own coordinates, so their difference is the distance still
    // to go. An element at 48, gripped at 2 with the pointer now at 12, moves to 58, and the
    // pointer is then back at 2 within it.
    const int left = x() + (p.x() - m_press.x());
    const int top = y() + (p.y() - m_press.y());
    const QWidget* section = parentWidget();
    // A step that would cross a border is dropped whole, without sliding along the edge. In a
    // section 1100 wide, a label 100 wide gets no further than left 1000.
    if (left >= 0 && left + width() <= section->width() && top >= 0 &&
        top + height() <= section->height()) {
        move(left, top);
        m_designer->showElementPosition(this);
    }
}

void TDesignElement::mouseReleaseEvent(QMouseEvent*) {
    m_dragging = false;
    m_pressed = false;
    restyle();
}

void TDesignElement::contextMenuEvent(QContextMenuEvent* e) {
    // The open menu can take the release of the mouse button, so the highlight is cleared first.
    // Delete in that menu destroys this element, so no member may be touched after openElementMenu
    // returns.
    m_pressed = false;
    restyle();
    m_designer->openElementMenu(this, e->globalPos());
}

// ---------------------------------------------------------------------------------------------

TDesignSection::TDesignSection(const char* name, const QString& caption, int index,
                               TLayoutDesigner* designer, QWidget* parent)
    : QFrame(parent), m_designer(designer), m_index(index) {
    setObjectName(QString::fromLatin1(name) + QStringLiteral("Panel"));
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(250, 250, 250));
    setPalette(p);
    m_caption = withObjectName(new QLabel(caption, this), name);
    // Clicks on the caption go through to the section, which can then set the add point and open
    // its menu there too.
    m_caption->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPalette grey = m_caption->palette();
    grey.setColor(QPalette::WindowText, QColor(150, 150, 150));
    m_caption->setPalette(grey);
    m_caption->move(4, 2);
    m_caption->adjustSize();
}

void TDesignSection::setCaption(const QString& caption) {
    m_caption->setText(caption);
    m_caption->adjustSize();
}

QString TDesignSection::caption() const {
    return m_caption->text();
}

// Direct children come back in the order they were created, and SaveDesign collects its rows in
// that order. The list is a snapshot, so a caller may delete elements while walking it. The
// caption is a plain QLabel and is not included.
QList<TDesignElement*> TDesignSection::elements() const {
    return findChildren<TDesignElement*>(QString(), Qt::FindDirectChildrenOnly);
}

void TDesignSection::mousePressEvent(QMouseEvent* e) {
    m_designer->setAddPoint(e->position().toPoint());
}

void TDesignSection::contextMenuEvent(QContextMenuEvent* e) {
    // The menu can also be opened from the keyboard, with no press before it, so the point for a
    // new element is set here as well.
    m_designer->setAddPoint(e->pos());
    m_designer->openSectionMenu(this, e->globalPos());
}

// ---------------------------------------------------------------------------------------------

TLayoutRuler::TLayoutRuler(Qt::Orientation orientation, QWidget* parent)
    : QWidget(parent), m_orientation(orientation) {
    setAutoFillBackground(true);
}

void TLayoutRuler::setPixelsPerInch(double ppi) {
    // With a density of 0 the marks would stay at one spot and the loop in paintEvent would not
    // end, so 0 and negative values become 96.
    m_ppi = ppi > 0 ? ppi : 96;
    update();
}

void TLayoutRuler::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(236, 236, 236));
    p.setPen(Qt::darkGray);
    const bool across = m_orientation == Qt::Horizontal;
    const int length = across ? width() : height();
    const int depth = across ? height() : width();
    // Across, the positions are counted at 96 per inch; down, at the screen's density.
    const double ppi = across ? kLeftPixelsPerInch : m_ppi;
    const int origin = across ? kPageLeft : kPageTop;
    // Steps by eighths of an inch to the end of the ruler. A position is computed from the start,
    // not added to the previous one, so rounding does not build up: at 100 per inch three eighths
    // give int(37.5) = 37 and eight give exactly 100.
    for (int eighth = 0;; ++eighth) {
        const int at = origin + int(eighth * ppi / 8);
        if (at >= length)
            break;
        // Whole inches get the longest tick, halves reach half the depth and the other eighths a
        // quarter. Whole inches are numbered from 1; the zero mark has no number.
        const int tick = eighth % 8 == 0 ? depth - 4 : eighth % 4 == 0 ? depth / 2 : depth / 4;
        if (across)
            p.drawLine(at, depth - tick, at, depth);
        else
            p.drawLine(depth - tick, at, depth, at);
        if (eighth % 8 == 0 && eighth > 0) {
            const QString n = QString::number(eighth / 8);
            if (across)
                p.drawText(at + 2, 12, n);
            else
                p.drawText(2, at + 12, n);
        }
    }
}

// ---------------------------------------------------------------------------------------------

TFormatChooser::TFormatChooser(const QString& name, QWidget* parent) : TfrmSubVeltMain(parent) {
    setObjectName(name);
    setWindowTitle(QStringLiteral("Format"));
    // Custom hints with a title but no close button: the chooser is meant to be left by OK or by
    // Escape, which FormActivate of the designer tells apart.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowStaysOnTopHint);
    auto* page = new QVBoxLayout(this);
    Label1 = namedLabel("Label1", "Which format");
    cbxFormat = withObjectName(new QComboBox(this), "cbxFormat");
    cbxFormat->setMinimumWidth(260);
    auto* buttons = new QHBoxLayout;
    btnOk = namedButton("btnOk", "OK");
    btnCreate = namedButton("btnCreate", "Create");
    btnDelete = namedButton("btnDelete", "Delete");
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCreate);
    buttons->addWidget(btnDelete);
    Panel1 = withObjectName(new QFrame(this), "Panel1");
    Panel1->setFrameShape(QFrame::StyledPanel);
    auto* panel = new QGridLayout(Panel1);
    Label2 = namedLabel("Label2", "Format Name");
    Edit1 = withObjectName(new QLineEdit(Panel1), "Edit1");
    Edit1->setMaxLength(40);
    btnPanelOk = namedButton("btnPanelOk", "OK");
    btnCancel = namedButton("btnCancel", "Cancel");
    panel->addWidget(Label2, 0, 0, 1, 2);
    panel->addWidget(Edit1, 1, 0, 1, 2);
    panel->addWidget(btnPanelOk, 2, 0);
    panel->addWidget(btnCancel, 2, 1);
    // Hidden until Create is pressed; showPanel then switches it together with the buttons.
    Panel1->setVisible(false);
    page->addWidget(Label1);
    page->addWidget(cbxFormat);
    page->addLayout(buttons);
    page->addWidget(Panel1);
    page->addStretch(1);
    connect(btnOk, &QPushButton::clicked, this, guardedHandler(this, &TFormatChooser::btnOkClick));
    connect(btnCreate, &QPushButton::clicked, this,
            guardedHandler(this, &TFormatChooser::CreateClick));
    connect(btnDelete, &QPushButton::clicked, this,
            guardedHandler(this, &TFormatChooser::DeleteClick));
    connect(btnPanelOk, &QPushButton::clicked, this,
            guardedHandler(this, &TFormatChooser::CreateOkClick));
    connect(btnCancel, &QPushButton::clicked, this,
            guardedHandler(this, &TFormatChooser::CancelClick));
}

void TFormatChooser::setDocument(Connection* company, const FormatDocument& document,
                                 const FormatPlace& place, const QStringList& deleteTexts) {
    // The chooser keeps the bare pointer, so the designer's connection has to live as long as the
    // chooser is in use. The texts go by position: 0 is the question before deleting, 1 the
    // refusal for the default format.
    m_company = company;
    m_document = document;
    m_place = place;
    m_deleteTexts = deleteTexts;
}

void TFormatChooser::FormActivate() {
    // The default entry is created before the list is read, so a company without formats still
    // gets one to choose.
    ensureDefaultFormat(*m_company, m_document.family.registry, MainLink.language);
    fillList(0);
}

// Refills the list and selects the format numbered `select`. If no entry has that number, the
// first one stays selected. The combo box and m_formats must match index for index, because
// chosenNumber and DeleteClick use the index of one to look into the other.
void TFormatChooser::fillList(int select) {
    // The list is the registry as it is now, also where another workstation changed it: an
    // entry always names the format it chooses and deletes.
    m_formats = listFormats(*m_company, m_document.family.registry);
    cbxFormat->clear();
    int at = 0;
    for (std::size_t i = 0; i < m_formats.size(); ++i) {
        cbxFormat->addItem(m_formats[i].name);
        if (m_formats[i].number == select)
            at = int(i);
    }
    cbxFormat->setCurrentIndex(at);
}

// Index 0 is taken as the default format and gives 1, whatever number its row holds. No selection
// (-1) and an index past the list give 1 as well.
int TFormatChooser::chosenNumber() const {
    const int i = cbxFormat->currentIndex();
    if (i <= 0 || i >= int(m_formats.size()))
        return 1;
    return m_formats[std::size_t(i)].number;
}

void TFormatChooser::btnOkClick() {
    accept();
}

// OK and Create are off while a name is being typed, so OK cannot accept the dialog halfway
// through a creation.
void TFormatChooser::showPanel(bool show) {
    Panel1->setVisible(show);
    btnCreate->setEnabled(!show);
    btnOk->setEnabled(!show);
    if (show) {
        Edit1->clear();
        Edit1->setFocus();
    }
}

void TFormatChooser::CreateClick() {
    showPanel(true);
}
void TFormatChooser::CancelClick() {
    showPanel(false);
}

void TFormatChooser::CreateOkClick() {
    // The number is read before the list is rebuilt, because a new entry may shift the indexes.
    // The earlier choice is then selected again; the new format is not chosen by itself.
    const int chosen = chosenNumber();
    try {
        createFormat(*m_company, m_document, Edit1->text(), 1, m_place);
    } catch (const Error& e) {
        // A refused name leaves the panel open with its text, ready to be corrected.
        showInformation(e.message(), this);
        return;
    }
    fillList(chosen);
    showInformation(msg("layouts.formatCreated"), this);
    showPanel(false);
}

void TFormatChooser::DeleteClick() {
    const int i = cbxFormat->currentIndex();
    // The default format and an empty selection are refused before the question is asked.
    if (i <= 0 || i >= int(m_formats.size())) {
        showInformation(m_deleteTexts.value(1), this);
        return;
    }
    if (!askYesNo(m_deleteTexts.value(0), this))
        return;
    deleteFormat(*m_company, m_document, m_formats[std::size_t(i)].number);
    // The deleted number is no longer in the list, so the selection goes back to the first entry.
    fillList(0);
}

// ---------------------------------------------------------------------------------------------

TLayoutDesigner::TLayoutDesigner(DesignedDocument document, const QString& code, QWidget* parent)
    : TfrmVeltMain(parent), m_document(document), m_code(code), m_formats(formatsOf(document)) {
    // The code names the form and its dialogs: ut09 gives Tut09_frm here and Tut09_frm1 for the
    // page dialog below.
    const QString form = QStringLiteral("T%1_frm").arg(code);
    setObjectName(form);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setWindowTitle(document == DesignedDocument::Cheque
                       ? QStringLiteral("Maintenance of cheque format")
                   : document == DesignedDocument::PurchaseOrder
                       ? QStringLiteral("Maintenance of purchase order format")
                   : document == DesignedDocument::Invoice
                       ? QStringLiteral("Maintenance of invoice/order/quote formats")
                       : QStringLiteral("Maintenance of statement format"));
    // The vertical density is the one needed, because tops depend on the screen while lefts are
    // counted at 96.
    if (QScreen* screen = QApplication::primaryScreen())
        m_ppi = screen->logicalDotsPerInchY();
    auto* central = new QWidget(this);
    setCentralWidget(central);
    auto* page = new QVBoxLayout(central);
    page->setContentsMargins(8, 8, 8, 4);
    Banner = addBanner(page, central, windowTitle());

    ScrollBox1 = withObjectName(new QScrollArea(central), "ScrollBox1");
    auto* sheet = new QWidget;
    sheet->setAutoFillBackground(true);
    QPalette white = sheet->palette();
    white.setColor(QPalette::Window, Qt::white);
    sheet->setPalette(white);
    HorizRuler = withObjectName(new TLayoutRuler(Qt::Horizontal, sheet), "HorizRuler");
    VertRuler = withObjectName(new TLayoutRuler(Qt::Vertical, sheet), "VertRuler");
    const bool chq = cheque();
    // The indexes 0, 1 and 2 must match the order in sections(), since loading picks a section by
    // that index and the cheque options are matched to it. For cheques these captions are
    // provisional; showChequeCaptions sets them from the options.
    Header_section = new TDesignSection(
        "Header_section", chq ? QStringLiteral("Cheque section") : QStringLiteral("Header Section"),
        0, this, sheet);
    Detail_section = new TDesignSection(
        "Detail_section", chq ? QStringLiteral("Stub section") : QStringLiteral("Detail Section"),
        1, this, sheet);
    Footer_section = new TDesignSection(
        "Footer_section", chq ? QStringLiteral("Stub section") : QStringLiteral("Footer Section"),
        2, this, sheet);
    ScrollBox1->setWidget(sheet);
    ScrollBox1->setMinimumSize(900, 420);
    page->addWidget(ScrollBox1, 1);

    if (document == DesignedDocument::Invoice) {
        // "Save" writes the layout and closes; "Close" closes without writing.
        auto* bottom = new QHBoxLayout;
        bottom->addStretch(1);
        SaveBtn = namedButton("SaveBtn", "Save");
        ExitBtn = namedButton("CloseBtn", "Close");
        HelpBtn = namedButton("HelpBtn", "Help");
        for (QPushButton* b : {SaveBtn, ExitBtn, HelpBtn})
            bottom->addWidget(b);
        page->addLayout(bottom);
        connect(SaveBtn, &QPushButton::clicked, this,
                guardedHandler(this, &TLayoutDesigner::SaveClick));
    } else {
        addExitAndHelp(page, ExitBtn, HelpBtn);
    }
    // The messages sit in a hidden memo on the form, from which message() reads them back line by
    // line.
    IntlStrings1 = hiddenLines(central, QString::fromUtf8(designerLines(document)));
    connect(ExitBtn, &QPushButton::clicked, this,
            guardedHandler(this, &TLayoutDesigner::ExitClick));
    connect(HelpBtn, &QPushButton::clicked, this,
            guardedHandler(this, &TLayoutDesigner::HelpClick));

    SectionMenu = withObjectName(new QMenu(this), "SectionMenu");
    const auto item = [this](QMenu* menu, const char* name, const QString& text,
                             void (TLayoutDesigner::*handler)()) {
        QAction* a = menu->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, guardedHandler(this, handler));
        return a;
    };
    AddLabel1 = item(SectionMenu, "AddLabel1", QStringLiteral("Add label"),
                     &TLayoutDesigner::AddLabelClick);
    AddImage1 = item(SectionMenu, "AddImage1",
                     chq ? QStringLiteral("Add image") : QStringLiteral("Add Image"),
                     &TLayoutDesigner::AddImageClick);
    PageProperties1 = item(SectionMenu, "PageProperties1", QStringLiteral("Page properties"),
                           &TLayoutDesigner::PagePropertiesClick);
    TestPrint1 = item(SectionMenu, "TestPrint1", QStringLiteral("Test print"),
                      &TLayoutDesigner::TestPrintClick);
    ElementMenu = withObjectName(new QMenu(this), "ElementMenu");
    Delete1 = item(ElementMenu, "Delete1", QStringLiteral("Delete"), &TLayoutDesigner::DeleteClick);
    Properties1 = item(ElementMenu, "Properties1", QStringLiteral("Properties"),
                       &TLayoutDesigner::PropertiesClick);

    PageDialog = new TLayoutPage_dlg(QStringLiteral("T%1_frm1").arg(code), chq, this);
    LabelDialog =
        new TLabelProps_dlg(QStringLiteral("T%1_frm2").arg(code), fieldsOf(document), this);
    ImageDialog = new TImageProps_dlg(QStringLiteral("T%1_frm3").arg(code), this);
    // Invoices get no chooser, as their format is picked in the formats window. The unchecked uses
    // of Chooser in FormActivate rely on the early return for invoices.
    if (document != DesignedDocument::Invoice)
        Chooser = new TFormatChooser(
            document == DesignedDocument::Cheque          ? QStringLiteral("Tut10frmWhichFormat")
            : document == DesignedDocument::PurchaseOrder ? QStringLiteral("Tut12WhichFormat")
                                                          : QStringLiteral("TfrmWhichFormat"),
            this);
    // The density comes first, because layOutSections turns inches into pixels with it.
    setPixelsPerInch(m_ppi);
    layOutSections();
    resize(1000, 640);
}

TLayoutDesigner::~TLayoutDesigner() = default;

void TLayoutDesigner::setTestPrint(DesignedDocument document,
                                   std::function<void(TLayoutDesigner&)> print) {
    // One print is held per document. A later registration replaces the earlier one, and an empty
    // function switches the print off.
    testPrints()[document] = std::move(print);
}

void TLayoutDesigner::showElementPosition(const TDesignElement* element) {
    // Shows pixels inside the section, such as "48, 60". Other documents, and an invoice designer
    // whose status bar has no panel, show nothing.
    if (invoice() && StatusBar1 && StatusBar1->panelCount() > 0)
        StatusBar1->setPanelText(0, QStringLiteral("%1, %2").arg(element->x()).arg(element->y()));
}

void TLayoutDesigner::setPixelsPerInch(double ppi) {
    // Elements already placed are not moved. A change between loading and saving therefore alters
    // the stored tops: 48 pixels are 0.5 inch at 96 but 0.4 at 120.
    m_ppi = ppi > 0 ? ppi : 96;
    VertRuler->setPixelsPerInch(m_ppi);
}

QString TLayoutDesigner::message(int line) const {
    // A line past the end gives an empty string, not an error.
    return memoLines(IntlStrings1->toPlainText()).value(line);
}

LayoutTables TLayoutDesigner::tables() const {
    // The default format, and every service invoice format, is the base tables.
    const bool base = m_number <= 1 || m_formats.invoiceType == 4;
    // For orders, number 2 leads to fa2frm_2 and number 1 to fa2frm without a suffix.
    return layoutTables(m_formats.family, base ? 0 : m_number);
}

TestPrintSource TLayoutDesigner::testPrintSource() const {
    TestPrintSource source;
    // The pointer is borrowed, so the source is usable while this designer keeps its connection.
    // The sample is the one prepared last, which is why TestPrintClick fills it before the print
    // asks for the source.
    source.company = m_company.get();
    source.tables = tables();
    source.pictureListFile = pictureListFile();
    source.page = m_page;
    source.options = m_options;
    source.sample = m_sample;
    source.dateFormat = shortDateFormat();
    source.today = QDate::currentDate();
    source.language = MainLink.language;
    // The company's name and address come from the system database, so a second connection is
    // opened for this one read. Without a connection string the row stays as it was built.
    const QString system = sessionSystemConnectionString();
    if (!system.isEmpty()) {
        try {
            Connection db(system);
            source.companyRow = readCompanyRow(db, ModuleLink.comp.toInt());
        } catch (const Error&) {
            // The company's own texts (name, address) print empty.
        }
    }
    return source;
}

void TLayoutDesigner::showTestPrint(report::Report& report) {
    // The preview gets the address of the caller's report, which must live until the preview is
    // closed; execModal holds the caller here until then.
    report::TReportPreview preview(this, &report, report::ReportEngine().generate(report),
                                   MainLink.language);
    preview.setWindowState(preview.windowState() | Qt::WindowMaximized);
    execModal(preview);
}

QString TLayoutDesigner::optionsTable() const {
    // Documents other than cheques have no options table, and the empty name is what SaveDesign
    // passes on for them. Numbers 0 and 1 share the base table.
    return cheque() ? chequeOptionsTable(m_number <= 1 ? 0 : m_number) : QString();
}

QString TLayoutDesigner::pictureListFile() const {
    return formatPictureList(m_formats, m_number, companyFolder(MainLink.drive, ModuleLink.comp));
}

QList<TDesignSection*> TLayoutDesigner::sections() const {
    return {Header_section, Detail_section, Footer_section};
}

void TLayoutDesigner::FormActivate() {
    // Later activations end here; otherwise coming back to the window would ask for the format
    // again.
    if (!firstActivation())
        return;
    const QString table = m_code + MainLink.LangStr;
    for (QObject* target : std::initializer_list<QObject*>{this, PageDialog, LabelDialog})
        TranslateForm(target, table);
    if (Chooser)
        TranslateForm(Chooser, table);
    if (m_document == DesignedDocument::PurchaseOrder || invoice())
        TranslateForm(ImageDialog, table);
    if (invoice())
        return; // the formats window names the layout and opens it
    // Comes after the translation, so that the program's name has the last word on the title.
    if (!ModuleLink.pgmName.isEmpty())
        setWindowTitle(ModuleLink.pgmName);
    m_company = std::make_unique<Connection>(openCompanyConnectionString());
    m_company->open();

    Chooser->setDocument(m_company.get(), m_formats,
                         {ModuleLink.pgmdrive + QStringLiteral("/sql"), ModuleLink.comp,
                          companyFolder(MainLink.drive, ModuleLink.comp)},
                         {message(cheque() ? 13 : 1), message(cheque() ? 14 : 2)});
    Chooser->FormActivate();
    if (execModal(*Chooser) != QDialog::Accepted) {
        // The chooser closed without a choice opens nothing: the designer closes, writing
        // nothing.
        m_closed = true;
        // With m_closed set, closeEvent skips its own work, so the connection is closed here. The
        // window's close is queued, to run after the activation in progress has finished.
        m_company->close();
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        return;
    }
    // From here on tables(), optionsTable() and pictureListFile() point at the chosen format, so
    // this has to precede the reads below.
    m_number = Chooser->chosenNumber();

    // A layout without a page row starts on a letter page of three visible sections.
    m_page = readLayoutPage(*m_company, tables()).value_or(LayoutPage{11, 8.5, 3, 5, 2});
    if (cheque()) {
        m_options = readChequeOptions(*m_company, optionsTable());
        // For cheques this edits the page and returns without saving. For statements and purchase
        // orders it would also save, and with nothing loaded yet that would be an empty design, so
        // they call editPage directly.
        PagePropertiesClick();
    } else {
        editPage();
    }
    LoadDesign();
}

void TLayoutDesigner::editPage() {
    PageDialog->setPage(m_page);
    // The dialog's result is not looked at; its page is taken however it was closed.
    execModal(*PageDialog);
    m_page = PageDialog->page();
    layOutSections();
}

void TLayoutDesigner::layOutSections() {
    ScrollBox1->verticalScrollBar()->setValue(0);
    // Lengths of 2, 3 and 1 inches at 96 give heights of 192, 288 and 96 pixels, with tops at 33,
    // 225 and 513. A length of 0 is drawn one pixel high but does not push the next section down.
    const int h = topOfLine(m_page.header, m_ppi);
    const int d = topOfLine(m_page.detail, m_ppi);
    const int f = topOfLine(m_page.footer, m_ppi);
    Header_section->setGeometry(kPageLeft, kPageTop, kSectionWidth, std::max(h, 1));
    Detail_section->setGeometry(kPageLeft, kPageTop + h, kSectionWidth, std::max(d, 1));
    Footer_section->setGeometry(kPageLeft, kPageTop + h + d, kSectionWidth, std::max(f, 1));
    const int bottom = kPageTop + h + d + f;
    HorizRuler->setGeometry(0, 0, kPageLeft + kSectionWidth, kPageTop);
    VertRuler->setGeometry(0, kPageTop, kPageLeft, std::max(bottom - kPageTop, 1));
    ScrollBox1->widget()->resize(kPageLeft + kSectionWidth + 8, bottom + 8);
    HorizRuler->update();
    VertRuler->update();
}

void TLayoutDesigner::showChequeCaptions() {
    // Kind 0 is the cheque and other values are stubs. The array follows the order of sections(),
    // so the options have to be up to date before this is called.
    const int kinds[] = {m_options.band1, m_options.band2, m_options.band3};
    const QList<TDesignSection*> list = sections();
    for (int i = 0; i < 3; ++i)
        list[i]->setCaption(message(kinds[i] == 0 ? 1 : 2));
}

TDesignElement* TLayoutDesigner::addDesignLabel(TDesignSection* section, const QString& text,
                                                int left, int top) {
    // The section is the parent and owns the label, so the returned pointer is valid until the
    // element or its section is deleted.
    auto* label = new TDesignElement(false, section, this);
    label->setLabelText(text);
    label->move(left, top);
    return label;
}

TDesignElement* TLayoutDesigner::addDesignImage(TDesignSection* section, const QString& picture,
                                                int left, int top) {
    auto* image = new TDesignElement(true, section, this);
    image->move(left, top);
    QPixmap pixmap;
    // A picture that does not load comes back 0 by 0, and callers test width() < 1 to notice it.
    // m_currentImage changes on success alone; it is one path for the whole layout, not one per
    // picture.
    if (!pixmap.load(picture)) {
        image->resize(0, 0);
        return image;
    }
    image->setPixmap(pixmap);
    image->resize(pixmap.size());
    m_currentImage = picture;
    return image;
}

void TLayoutDesigner::LoadDesign() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Restores the cursor on every way out, also when reading the rows throws.
    struct Restore {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    // The sections are expected to be empty: elements already there would stay and appear twice,
    // so ClearDesign comes before a reload.
    m_hiddenRows.clear();
    const QList<TDesignSection*> list = sections();
    const QString listFile = pictureListFile();
    for (const StoredRow& row : readStoredRows(*m_company, tables())) {
        // A row whose band has no section is kept as it was read, and SaveDesign writes it back,
        // so opening a layout here does not lose it.
        const std::optional<int> s = designSectionOfBand(row.band, cheque());
        if (!s) {
            m_hiddenRows.push_back(row);
            continue;
        }
        TDesignSection* section = list[*s];
        const int left = leftOfPos(row.pos);
        const int top = topOfLine(row.line, m_ppi);
        // The row holds just the mark; the path of the file comes from the picture list. A cheque
        // may show the picture in whichever section holds the mark, other documents in the header.
        if (row.field.startsWith(QLatin1Char('~')) && (cheque() || *s == 0)) {
            const QString picture = pictureOfList(listFile);
            if (picture.isEmpty()) {
                showInformation(msg("layouts.imageFileMissing"), this);
                m_hiddenRows.push_back(row);
                continue;
            }
            TDesignElement* image = addDesignImage(section, picture, left, top);
            if (image->width() < 1) {
                // A picture that cannot be shown stays in the layout as it was stored.
                delete image;
                m_hiddenRows.push_back(row);
                m_currentImage = picture;
            }
            continue;
        }
        TDesignElement* label = addDesignLabel(section, row.field, left, top);
        if (row.style) {
            QFont f = label->font();
            // One number holds the style, 1 for bold and 2 for underline, so the two are not
            // combined. A size of 0 keeps the label's own 10 points.
            f.setBold(row.style->style == 1);
            f.setUnderline(row.style->style == 2);
            if (row.style->size > 0)
                f.setPointSize(row.style->size);
            label->setFont(f);
            // The width comes last, because a self-sizing label has to be measured with the font
            // just set.
            label->setFixedLabelWidth(row.style->width);
        }
    }
    for (TDesignSection* section : list)
        section->update();
    HorizRuler->update();
    VertRuler->update();
}

void TLayoutDesigner::SaveDesign() {
    // Without a connection no layout has been opened, so there is nothing to write.
    if (!m_company)
        return;
    SavedLayout layout;
    const bool chq = cheque();
    for (TDesignSection* section : sections()) {
        // The band is taken from the section and not from the row that was loaded, so a footer row
        // read as B goes back as F.
        const QString band = bandOfDesignSection(section->index(), chq);
        for (TDesignElement* e : section->elements()) {
            StoredRow row;
            row.band = band;
            // Reverses the conversion in LoadDesign. The density must be the same in both, or the
            // tops change with each round of loading and saving.
            row.line = lineOfTop(e->y(), m_ppi);
            row.pos = posOfLeft(e->x());
            if (e->isImage()) {
                // Outside the header LoadDesign would take the mark for a label, and a picture
                // without a width did not load, so neither is written.
                if (!chq && section != Header_section)
                    continue;
                if (e->width() < 1)
                    continue;
                row.field = QStringLiteral("~");
                layout.picture = m_currentImage;
            } else {
                row.field = e->text();
                const QFont f = e->font();
                // Width 0 marks a self-sizing label, which is measured again on the next load. A
                // font both bold and underlined is stored as underlined.
                row.style = StoredStyle{styleOfFont(f.bold(), f.underline()), f.pointSize(),
                                        e->sizesItself() ? 0 : e->width(), QString()};
            }
            layout.rows.push_back(std::move(row));
        }
    }
    // Copied and not moved: the hidden rows are needed again when the same design is saved a
    // second time, as on closing after a test print.
    layout.rows.insert(layout.rows.end(), m_hiddenRows.begin(), m_hiddenRows.end());
    layout.page = m_page;
    if (chq)
        layout.options = m_options;
    // An error from here reaches the caller, so SaveClick does not go on to close and
    // TestPrintClick does not go on to print.
    saveLayout(*m_company, tables(), optionsTable(), layout, pictureListFile());
}

void TLayoutDesigner::ClearDesign() {
    // Empties the screen and leaves the tables alone. The hidden rows go too, so a design that is
    // to be kept must be saved before this.
    for (TDesignSection* section : sections()) {
        qDeleteAll(section->elements());
        section->update();
    }
    m_hiddenRows.clear();
}

void TLayoutDesigner::openSectionMenu(TDesignSection* section, const QPoint& global) {
    // exec returns after the menu is closed, and the handlers it runs read m_menuSection, so the
    // section is set first.
    m_menuSection = section;
    SectionMenu->exec(global);
}

void TLayoutDesigner::openElementMenu(TDesignElement* element, const QPoint& global) {
    m_menuElement = element;
    ElementMenu->exec(global);
}

void TLayoutDesigner::AddLabelClick() {
    // The header is used when no section menu has been opened yet.
    TDesignSection* section = m_menuSection ? m_menuSection : Header_section;
    addDesignLabel(section, QStringLiteral("Label"), m_addPoint.x(), m_addPoint.y());
}

void TLayoutDesigner::AddImageClick() {
    TDesignSection* section = m_menuSection ? m_menuSection : Header_section;
    // A picture goes into the band that is the cheque, or into the header of the other documents;
    // elsewhere the entry does nothing.
    if (cheque()) {
        const int kinds[] = {m_options.band1, m_options.band2, m_options.band3};
        if (kinds[section->index()] != 0)
            return;
    } else if (section != Header_section) {
        return;
    }
    bool shown = false;
    for (TDesignElement* e : section->elements()) {
        if (!e->isImage())
            continue;
        // A 0 by 0 element is what a picture that failed to load leaves behind. It is removed and
        // does not count, while a visible picture blocks a second one in the section.
        if (e->width() < 1 || e->height() < 1)
            delete e;
        else
            shown = true;
    }
    if (shown)
        return;
    const QString logo = ModuleLink.pgmdrive + QStringLiteral("/logo.bmp");
    const QString before = m_currentImage;
    TDesignElement* image = addDesignImage(section, logo, 50, 2);
    if (image->width() < 1) {
        m_currentImage = before;
        throw Error(msg("layouts.imageFileMissing"));
    }
}

void TLayoutDesigner::PagePropertiesClick() {
    if (cheque()) {
        PageDialog->setPage(m_page);
        PageDialog->setOptions(m_options);
        const QStringList kinds = {PageDialog->Band1Box->currentText(),
                                   PageDialog->Band2Box->currentText(),
                                   PageDialog->Band3Box->currentText()};
        QStringList captions;
        for (const QString& k : kinds)
            captions << message(0) + k;
        PageDialog->setSectionCaptions(captions);
        PageDialog->setRefusals(message(3), message(4));
        execModal(*PageDialog);
        m_page = PageDialog->page();
        m_options = PageDialog->options();
        showChequeCaptions();
        layOutSections();
        return;
    }
    editPage();
    if (invoice()) // the elements stay as they are; the page row is written by Save
        return;
    // Saves with the new page, then rebuilds the screen from the tables. The order matters:
    // cleared first, the design would be saved empty.
    SaveDesign();
    ClearDesign();
    LoadDesign();
}

void TLayoutDesigner::TestPrintClick() {
    // The print works from the stored tables and not from the screen, so the design is saved
    // first, and a failed save stops the print.
    SaveDesign();
    if (cheque() && m_company)
        m_sample = prepareSampleCheque(
            *m_company, ModuleLink.pgmdrive + QStringLiteral("/sql"), ModuleLink.comp,
            ModuleLink.session_id, m_options,
            {message(5), message(6), message(7), message(8), message(9), message(10), message(11)},
            QDateTime::currentDateTime());
    // For a document without a registered print, the design is saved and nothing is shown.
    const auto print = testPrints().value(m_document);
    if (print)
        print(*this);
}

void TLayoutDesigner::DeleteClick() {
    if (m_menuElement)
        delete m_menuElement;
    // Cleared so that a later Delete or Properties does not reach the element just deleted.
    m_menuElement = nullptr;
}

void TLayoutDesigner::PropertiesClick() {
    TDesignElement* e = m_menuElement;
    if (!e)
        return;
    if (e->isImage()) {
        ImageDialog->Edit1->setText(m_currentImage);
        execModal(*ImageDialog);
        m_currentImage = ImageDialog->Edit1->text();
        QPixmap pixmap;
        if (!pixmap.load(m_currentImage))
            throw Error(msg("layouts.imageFileMissing"));
        e->setPixmap(pixmap);
        e->resize(pixmap.size());
        return;
    }
    LabelProperties label;
    label.text = e->text();
    label.left = e->x();
    label.top = e->y();
    label.width = e->sizesItself() ? 0 : e->width();
    label.size = e->font().pointSize();
    label.bold = e->font().bold();
    label.underline = e->font().underline();
    const QStringList fields = LabelDialog->fieldList();
    // The dialog works with a list index or with free text: "12- Invoice amount" selects index 11,
    // and a text that is no entry goes in as free text. labelOfDialog also gets the old text, and
    // a dialog closed without changes gives that text back.
    LabelDialog->setValues(labelDialogValues(label, fields));
    execModal(*LabelDialog);
    const LabelProperties back = labelOfDialog(LabelDialog->values(), fields, label.text);
    QFont f = e->font();
    f.setPointSize(back.size);
    f.setBold(back.bold);
    f.setUnderline(back.underline);
    // Font and text are applied before the width, because the label is measured with both.
    e->setFont(f);
    e->setLabelText(back.text);
    e->move(back.left, back.top);
    e->setFixedLabelWidth(back.width);
}

void TLayoutDesigner::ExitClick() {
    close();
}

void TLayoutDesigner::HelpClick() {
    showScreenHelp(objectName());
}

void TLayoutDesigner::openInvoiceLayout(int type, int number, const QStringList& fields) {
    // For invoices FormActivate translates the window and returns, leaving the opening to this
    // method. Clearing afterwards lets the same window open another layout.
    FormActivate();
    ClearDesign();
    // Types outside 1 to 4 go to the nearest end and numbers below 1 to the default format. Both
    // must be set before tables() is called, which builds the table names from them.
    m_formats = invoiceFormats(std::clamp(type, 1, 4));
    m_number = std::max(1, number);
    // An empty list keeps the fields the dialog already has.
    if (!fields.isEmpty())
        LabelDialog->setFieldList(fields);
    if (!m_company) {
        m_company = std::make_unique<Connection>(openCompanyConnectionString());
        m_company->open();
    }
    // A layout without a page row starts on a letter page of three visible sections.
    m_page = readLayoutPage(*m_company, tables()).value_or(LayoutPage{11, 8.5, 3, 5, 2});
    editPage();
    LoadDesign();
}

void TLayoutDesigner::SaveClick() {
    SaveDesign(); // a failed save is told and the window stays open
    close();
}

void TLayoutDesigner::closeEvent(QCloseEvent* e) {
    if (!m_closed && m_company) {
        // Set before the save, so a second close event neither saves again nor closes the
        // connection again. The save has to precede ClearDesign, which leaves nothing to write.
        m_closed = true;
        if (!invoice()) // an invoice layout is written by Save and by Test print only
            runGuarded([&] { SaveDesign(); });
        ClearDesign();
        m_company->close();
    }
    TfrmVeltMain::closeEvent(e);
}

// The code given here also selects the translation table, which is the code followed by the
// language's suffix.
Tut09_frm::Tut09_frm(QWidget* parent)
    : TLayoutDesigner(DesignedDocument::Statement, QStringLiteral("ut09"), parent) {}
Tut10_frm::Tut10_frm(QWidget* parent)
    : TLayoutDesigner(DesignedDocument::Cheque, QStringLiteral("ut10"), parent) {}
Tut12_frm::Tut12_frm(QWidget* parent)
    : TLayoutDesigner(DesignedDocument::PurchaseOrder, QStringLiteral("ut12"), parent) {}

} // namespace orvel::layouts
