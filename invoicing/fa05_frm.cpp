/*
 * Shows stored documents on six tabs, a list, an information and a detail page for the current set
 * and the same three for the history, and lets the user search them, reprint one or write to its
 * client. The constructor binds the datasets of Tfa05_dm to grids and edits and hangs formatting
 * callbacks on their fields; activated then opens the data and applies the tax system and currency
 * signs it read. CheckBox1 decides which set the searches and actions work on. The selected
 * currency symbol is shared by the callbacks, so a page change selects it first and repaints
 * afterwards.
 */
#include "invoicing/fa05_frm.h"

#include "forms/datasetbinding.h"
#include "forms/datasetmodel.h"
#include "forms/dbcontrols.h"
#include "forms/exceptionlog.h"
#include "forms/screenhooks.h"
#include "forms/searchrow.h"
#include "forms/translate.h"
#include "forms/widgets.h"
#include "foundation/datamodules.h"
#include "foundation/dataset.h"
#include "foundation/dates.h"
#include "foundation/defaultinfo.h"
#include "foundation/linksection.h"
#include "foundation/money.h"
#include "invoicing/documentoutput.h"
#include "invoicing/documentreprint.h"
#include "platform/messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvel::invoicing {

namespace {

// The pages of the page control: the current set, then the history set.
enum Fa05Page {
    // The order carries meaning: PageControl1Change takes a page from HistoryListPage on as
    // history and uses the index modulo 3 as the place within a set. HistoryDetailPage is 5, so it
    // is history and 5 % 3 = 2, the detail page. The tabs must be added in this same order.
    CurrentListPage,
    CurrentInfoPage,
    CurrentDetailPage,
    HistoryListPage,
    HistoryInfoPage,
    HistoryDetailPage
};

// The captions stand in the order of SummaryRow and of the field list in buildInfoPage; the three
// must change together, or a caption would head another amount.
const QStringList& summaryCaptions() {
    static const QStringList c{QStringLiteral("Sub-Total"), QStringLiteral("Freight"),
                               QStringLiteral("G.S.T."),    QStringLiteral("Taxes"),
                               QStringLiteral("P.S.T."),    QStringLiteral("Invoice Total")};
    return c;
}
// These values index summaryLabels and summaryFields, which is how applyTaxSystem finds the rows
// it shows or hides.
enum SummaryRow { SubTotal, Freight, Gst, Taxes, Pst, InvoiceTotal };

QString settingsFile() {
    return QDir(MainLink.pgmdrive).filePath(QString::fromLatin1(DefaultInfo::FileName));
}

// The amounts of a document in the currency symbol in force (none on the list pages).
void showInSelectedCurrency(Field& f) {
    // A null amount shows as empty text, not as zero. Display text takes its symbol from the one
    // selected at the time of the call, so the same field reads differently on the list and
    // information pages; text not meant for display is the plain number with two decimals. Float
    // columns such as the price become Currency first, so both kinds are formatted alike.
    f.OnGetText = [](const Field& field, bool display) {
        if (field.isNull())
            return QString();
        const Currency amount = field.type() == FieldType::Money
                                    ? field.asCurrency()
                                    : Currency::fromDouble(field.asFloat());
        return display ? formatCurrency(amount) : amount.toString(2);
    };
}

TVeltranaDBGrid* browserGrid(QWidget* page, const char* name, DatasetBinding* binding,
                             const QStringList& columns, const QStringList& titles) {
    // Titles pair with columns by position, so both lists passed in must have the same order and
    // length.
    if (auto* model = qobject_cast<DatasetModel*>(binding->model()))
        model->setColumns(columns);
    auto* grid = withObjectName(new TVeltranaDBGrid(page), name);
    grid->SetDataSource(binding);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->SetTitles(titles);
    (new QVBoxLayout(page))->addWidget(grid);
    return grid;
}

} // namespace

Tfa05_frm::Tfa05_frm(QWidget* parent) : Tfa05_frm(openCompanyConnectionString(), parent) {}

Tfa05_frm::Tfa05_frm(const QString& companyConnection, QWidget* parent)
    : TInquiryScreen(QStringLiteral("fa05"), "Tfa05_frm", "Display invoices/orders/quotes", parent),
      m_dm(std::make_unique<Tfa05_dm>(companyConnection)) {
    // The search bar: the clients' activity, then the search row.
    auto* search = new QHBoxLayout;
    cbx_Active = withObjectName(new QComboBox(central()), "cbx_Active");
    cbx_Active->addItems(
        {QStringLiteral("Active"), QStringLiteral("Inactive"), QStringLiteral("All")});
    search->addWidget(cbx_Active, 1);
    // The combo box of this row passes its index straight to the search, so it has to be filled
    // from the same list that documentSearchQuery indexes.
    Button1 = addSearchRow(search, central(), documentSearchFields());
    Edit1->setMinimumWidth(110);
    page()->addLayout(search);

    // The tabs are added in the order of Fa05Page, whose values are used as tab indexes
    // throughout.
    addTabs({{Current_list, "Current_list", "Current register"},
             {Current_info, "Current_info", "Information"},
             {Current_detail, "Current_detail", "Detail"},
             {History_list, "History_list", "History register"},
             {History_info, "History_info", "Information"},
             {History_detail, "History_detail", "Detail"}})
        ->setStyleSheet(QStringLiteral("QTabBar::tab { min-width: 150px; }"));

    // Each dataset has one binding. The grid and the information page of a set share the headers'
    // binding, so the edits show the record that is selected in the list.
    m_headers1 = new DatasetBinding(m_dm->headers(false), this);
    m_lines1 = new DatasetBinding(m_dm->lines(false), this);
    m_headers2 = new DatasetBinding(m_dm->headers(true), this);
    m_lines2 = new DatasetBinding(m_dm->lines(true), this);
    const QStringList listTitles{QStringLiteral("Number"),   QStringLiteral("Store"),
                                 QStringLiteral("Client #"), QStringLiteral("Name"),
                                 QStringLiteral("Date"),     QStringLiteral("P.O. #"),
                                 QStringLiteral("Total")};
    const QStringList lineTitles{
        QStringLiteral("Line"),  QStringLiteral("Item code"), QStringLiteral("Description"),
        QStringLiteral("Order"), QStringLiteral("Ship"),      QStringLiteral("Price"),
        QStringLiteral("Disc"),  QStringLiteral("Total"),     QStringLiteral("Cost")};
    // Both sets are built by the same pass, differing in the column prefix: "_invoice" becomes
    // Fahdr_invoice for the current documents and Fahdra_invoice for the history.
    for (bool history : {false, true}) {
        const QString h = history ? QStringLiteral("Fahdra") : QStringLiteral("Fahdr");
        const QString l = history ? QStringLiteral("Fadeta") : QStringLiteral("Fadet");
        QStringList columns;
        for (const char* c : {"_invoice", "_store", "_client"})
            columns << h + QLatin1String(c);
        columns << QStringLiteral("Cli_name");
        for (const char* c : {"_date", "_po", "_g_total"})
            columns << h + QLatin1String(c);
        QStringList lineColumns;
        for (const char* c : {"_line_code", "_item_code", "_desc", "_qty_order", "_qty_ship",
                              "_price", "_discount", "_total", "_cost"})
            lineColumns << l + QLatin1String(c);
        Dataset& headers = m_dm->headers(history);
        // The fields are declared with their types before a query has run, so that the formatting
        // callbacks are in place when activated opens the data.
        for (const char* c : {"_total", "_Freight", "_tax1", "_tax2", "_g_total"})
            showInSelectedCurrency(headers.declareField(h + QLatin1String(c), FieldType::Money));
        // Tfa05_dm's constructor has already added this calculated field, so it is fetched here
        // and not declared; it has no table prefix.
        showInSelectedCurrency(headers.field(QStringLiteral("TotalTaxes")));
        Dataset& lines = m_dm->lines(history);
        showInSelectedCurrency(lines.declareField(l + QStringLiteral("_price"), FieldType::Float));
        showInSelectedCurrency(lines.declareField(l + QStringLiteral("_total"), FieldType::Money));
        // The cost is in the home currency, whose symbol heads its column.
        lines.declareField(l + QStringLiteral("_cost"), FieldType::Float).OnGetText =
            [](const Field& f, bool) {
                return f.isNull() ? QString() : formatAmount(Currency::fromDouble(f.asFloat()));
            };
        // Only the current list mixes document types, so it alone gets the type column in front,
        // with its title. It has eight columns and the history list seven, which the widths set in
        // activated must follow.
        if (history) {
            DBGrid3 = browserGrid(History_list, "DBGrid3", m_headers2, columns, listTitles);
            HistoryInfo = buildInfoPage(History_info, m_headers2, true);
            DBGrid4 = browserGrid(History_detail, "DBGrid4", m_lines2, lineColumns, lineTitles);
        } else {
            DBGrid1 = browserGrid(Current_list, "DBGrid1", m_headers1,
                                  QStringList{QStringLiteral("type")} + columns,
                                  QStringList{QStringLiteral("Type")} + listTitles);
            CurrentInfo = buildInfoPage(Current_info, m_headers1, false);
            DBGrid2 = browserGrid(Current_detail, "DBGrid2", m_lines1, lineColumns, lineTitles);
        }
    }
    // The history tabs start hidden to agree with CheckBox1, which starts checked; CheckBox1Click
    // swaps the two sets from then on.
    for (int p : {HistoryListPage, HistoryInfoPage, HistoryDetailPage})
        PageControl1->setTabVisible(p, false);

    CheckBox1 = withObjectName(
        new QCheckBox(QStringLiteral("Current invoices/orders/quotes"), central()), "CheckBox1");
    CheckBox1->setChecked(true);
    SpeedButton1 = withObjectName(new QToolButton(central()), "SpeedButton1");
    SpeedButton1->setText(QStringLiteral("E-Mail to"));
    SpeedButton1->setToolTip(QStringLiteral("E-Mail to"));
    btnPrint = namedButton("btnPrint", "Reprint");
    std::tie(Help_btn, Exit_btn) = addButtonRow({.help = "Help_btn",
                                                 .exit = "Exit_btn",
                                                 .left = {CheckBox1, SpeedButton1},
                                                 .right = btnPrint,
                                                 .buttons = Buttons::Named,
                                                 .exitFirst = true});

    // The words of the document types, and the message lines.
    Memo1 = withObjectName(new QPlainTextEdit(central()), "Memo1");
    // The hidden memo holds one word per line, in the order of the codes "1", "2", "3" and "5"
    // that Tfa05_dm looks up. Swapping two lines would label documents with the wrong type.
    Memo1->setPlainText(QStringLiteral("Invoice\nOrder\nQuote\nRecurring"));
    Memo1->hide();
    // messageLine picks one of these lines by the value of a Fa05Line, so their order must agree
    // with that enum.
    setMessages(
        QStringLiteral("Please enter a valid statement.\nSerial number = \nGSM number\nUser name"));

    // The button, Enter in the text box and a choice of activity all run the same search with
    // whatever the other controls hold.
    connect(Button1, &QPushButton::clicked, this, guardedHandler(this, &Tfa05_frm::Button1Click));
    connect(Edit1, &QLineEdit::returnPressed, this, guardedHandler(this, &Tfa05_frm::Button1Click));
    // The signal activated fires on a choice by the user and not on setCurrentIndex, so resetting
    // the box in activated() starts no search.
    connect(cbx_Active, &QComboBox::activated, this,
            guardedHandler(this, &Tfa05_frm::Button1Click));
    connect(CheckBox1, &QCheckBox::clicked, this, guardedHandler(this, &Tfa05_frm::CheckBox1Click));
    connect(PageControl1, &QTabWidget::currentChanged, this,
            guardedHandler(this, &Tfa05_frm::PageControl1Change));
    // Changing the page triggers PageControl1Change, which selects the client's currency before
    // the amounts are shown.
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this,
            [this] { runGuarded([this] { PageControl1->setCurrentIndex(CurrentInfoPage); }); });
    for (TVeltranaDBGrid* detail : {DBGrid2, DBGrid4})
        connect(detail, &QAbstractItemView::doubleClicked, this,
                guardedHandler(this, &Tfa05_frm::DetailDblClick));
    // The comments box is a plain text box without a data source, so it has to be refilled by hand
    // when the selected record changes.
    connect(m_headers1, &DataBinding::recordChanged, this,
            [this] { runGuarded([this] { showMemo(false); }); });
    connect(m_headers2, &DataBinding::recordChanged, this,
            [this] { runGuarded([this] { showMemo(true); }); });
    connect(SpeedButton1, &QToolButton::clicked, this,
            guardedHandler(this, &Tfa05_frm::SpeedButton1Click));
    connect(btnPrint, &QPushButton::clicked, this, guardedHandler(this, &Tfa05_frm::btnPrintClick));
    resize(900, 600);
}

Tfa05_frm::~Tfa05_frm() {
    // An exception that left a destructor would end the program, so a failure to close the
    // datasets is swallowed here.
    try {
        m_dm->close();
    } catch (...) {
    }
}

Tfa05_frm::InfoPage Tfa05_frm::buildInfoPage(QWidget* page, DatasetBinding* binding, bool history) {
    const QString h = history ? QStringLiteral("Fahdra") : QStringLiteral("Fahdr");
    // Object names go on from the current page's to the history page's.
    const int box = history ? 4 : 0;
    // The current page names 8 client, 6 shipping and 6 summary edits, DBEdit1 to DBEdit20; the
    // history page starts at DBEdit25. With the group boxes offset by 4, no object name occurs on
    // both pages.
    const int first = history ? 24 : 0;
    InfoPage info;
    auto* grid = new QGridLayout(page);
    // The pointer is taken by reference so that the call fills the member of info; the returned
    // layout belongs to the new box.
    const auto group = [&](QGroupBox*& g, int n, const char* title) {
        g = new QGroupBox(QString::fromLatin1(title), page);
        g->setObjectName(QStringLiteral("GroupBox%1").arg(box + n));
        return new QGridLayout(g);
    };
    // The name comes from the number of edits made so far, so the order of the calls decides it:
    // adding a field in the middle renames those after it. The list fields gathers the edits of
    // the three groups, summary included.
    const auto edit = [&](QGridLayout* into, const QString& field, int row, int column) {
        auto* e = new TVeltranaDBEdit(into->parentWidget());
        e->setObjectName(QStringLiteral("DBEdit%1").arg(first + info.fields.size() + 1));
        e->SetDataSource(binding);
        e->SetDataField(field);
        e->setReadOnly(true);
        into->addWidget(e, row, column);
        info.fields << e;
        return e;
    };
    QGridLayout* client = group(info.client, 1, "Client");
    int row = 0;
    for (const char* f : {"Cli_code", "Cli_name", "Cli_adr1", "Cli_adr2", "Cli_city", "Cli_prov",
                          "Cli_contact", "Cli_tel"})
        edit(client, QString::fromLatin1(f), row++, 0);
    QGridLayout* shipping = group(info.shipping, 2, "Shipping information");
    row = 0;
    for (const char* f :
         {"_ship_via", "_shp_nom", "_shp_adr1", "_shp_adr2", "_shp_city", "_shp_cp"})
        edit(shipping, h + QLatin1String(f), row++, 0);
    QGridLayout* comments = group(info.comments, 3, "Comments");
    // No data source is set here; showMemo writes the text.
    info.memo = new QPlainTextEdit(info.comments);
    info.memo->setObjectName(history ? QStringLiteral("DBMemo2") : QStringLiteral("DBMemo1"));
    info.memo->setReadOnly(true);
    comments->addWidget(info.memo, 0, 0);
    QGridLayout* summary = group(info.summary, 4, "Summary");
    // Same order as SummaryRow, because applyTaxSystem reaches the rows by those values.
    const QStringList fields{h + QStringLiteral("_total"), h + QStringLiteral("_Freight"),
                             h + QStringLiteral("_tax1"),  QStringLiteral("TotalTaxes"),
                             h + QStringLiteral("_tax2"),  h + QStringLiteral("_g_total")};
    for (int i = 0; i < fields.size(); ++i) {
        auto* label = new QLabel(summaryCaptions()[i], info.summary);
        label->setObjectName(QStringLiteral("SummaryLabel%1").arg((history ? 6 : 0) + i + 1));
        summary->addWidget(label, i, 0);
        info.summaryLabels << label;
        TVeltranaDBEdit* e = edit(summary, fields[i], i, 1);
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        info.summaryFields << e;
    }
    // The empty row below the last amount takes the spare height, which keeps the amounts together
    // at the top.
    summary->setRowStretch(int(fields.size()), 1);
    grid->addWidget(info.client, 0, 0);
    grid->addWidget(info.shipping, 0, 1);
    grid->addWidget(info.comments, 1, 0);
    grid->addWidget(info.summary, 1, 1);
    return info;
}

QString Tfa05_frm::messageLine(Fa05Line line) const {
    return message(int(line));
}

// A checked box means the current documents, so the history is the unchecked state.
bool Tfa05_frm::showingHistory() const {
    return !CheckBox1->isChecked();
}

// The order of the steps matters. The type words are set before open, since the calculated type
// field reads them; open reads the currency signs that InitCurrencySymbols needs and the tax
// system that applyTaxSystem needs; and the symbols must be known before the cost title asks for
// the home one.
void Tfa05_frm::activated() {
    m_dm->setTypeWords(memoLines(Memo1->toPlainText()));
    m_dm->open(QDate::currentDate(), shortDateFormat());
    InitCurrencySymbols(settingsFile(), m_dm->currencySigns());
    // The list page is the starting page and can mix currencies, so no symbol is in force at
    // first.
    SelectCurrencySymbol(-1);
    // The cost is in the home currency: its symbol heads the column.
    for (TVeltranaDBGrid* grid : {DBGrid2, DBGrid4}) {
        QStringList titles;
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            titles << grid->model()->headerData(c, Qt::Horizontal).toString();
        // The cost is the last of the line columns, which is why the last title is the one
        // changed; a column added after it would take the symbol instead. The check keeps last()
        // off an empty list.
        if (!titles.isEmpty())
            titles.last() = currencySymbol(0) + QLatin1Char(' ') + titles.last();
        grid->SetTitles(titles);
    }
    // Each column as wide as what it holds, so the nine columns of a line fit the page.
    const auto widths = [](TVeltranaDBGrid* grid, const QList<int>& w) {
        for (int c = 0; c < w.size(); ++c)
            grid->setColumnWidth(c, w[c]);
    };
    // The widths go by position: eight for the current list with its type column, seven for the
    // history list without it.
    widths(DBGrid1, {75, 75, 70, 75, 180, 85, 80, 100});
    widths(DBGrid3, {75, 70, 75, 180, 85, 80, 100});
    for (TVeltranaDBGrid* grid : {DBGrid2, DBGrid4})
        widths(grid, {45, 95, 180, 60, 60, 85, 50, 95, 85});
    // The three boxes return to their first entries to match what open has just listed: field 0,
    // operator 0 and active clients.
    ComboBox1->setCurrentIndex(0);
    ComboBox2->setCurrentIndex(0);
    cbx_Active->setCurrentIndex(0);
    applyTaxSystem();
    showMemo(false);
    showMemo(true);
    DBGrid1->setFocus();
}

void Tfa05_frm::applyTaxSystem() {
    // Canadian taxes show G.S.T. and P.S.T.; any other system their sum.
    const bool canadian = m_dm->taxSystem() == 0;
    for (InfoPage* info : {&CurrentInfo, &HistoryInfo})
        for (int row : {Gst, Taxes, Pst}) {
            // The test shows the sum in exactly the cases where the two single taxes are hidden.
            // With Canadian taxes, Taxes gives true != true and is hidden while Gst gives false !=
            // true and is shown; with another system both results turn round.
            const bool shown = (row == Taxes) != canadian;
            info->summaryLabels[row]->setVisible(shown);
            info->summaryFields[row]->setVisible(shown);
        }
}

void Tfa05_frm::showMemo(bool history) {
    const Dataset& headers = m_dm->headers(history);
    // With no selected record the box is cleared, so comments of a document no longer listed do
    // not stay on the page.
    const bool any = headers.active() && headers.currentRow() >= 0;
    const QString memo = history ? QStringLiteral("Fahdra_memo") : QStringLiteral("Fahdr_memo");
    (history ? HistoryInfo : CurrentInfo)
        .memo->setPlainText(any ? headers.field(memo).asString() : QString());
}

void Tfa05_frm::Button1Click() {
    FormActivate();
    const bool history = showingHistory();
    // The activity index is cast to DocumentActivity, so the entries of cbx_Active must keep the
    // order of that enum; qBound turns the -1 of a box without a selection into Active. False
    // covers both a condition that makes no statement and one the database refuses, and the user
    // gets the same message and the focus back in the text box.
    if (!m_dm->search(history, ComboBox1->currentIndex(), ComboBox2->currentIndex(), Edit1->text(),
                      static_cast<DocumentActivity>(qBound(0, cbx_Active->currentIndex(), 2)),
                      QDate::currentDate(), shortDateFormat())) {
        showError(messageLine(Fa05Line::BadStatement), this);
        Edit1->setFocus();
        return;
    }
    showMemo(history);
    // The results are on the list page, so a search started from an information or detail page
    // goes back there.
    PageControl1->setCurrentIndex(history ? HistoryListPage : CurrentListPage);
    (history ? DBGrid3 : DBGrid1)->setFocus();
}

void Tfa05_frm::CheckBox1Click() {
    const bool history = showingHistory();
    // Hiding the tab in view makes the tab widget move to another one by itself, so the list page
    // of the chosen set is selected explicitly once the tabs have been switched.
    for (int p : {CurrentListPage, CurrentInfoPage, CurrentDetailPage})
        PageControl1->setTabVisible(p, !history);
    for (int p : {HistoryListPage, HistoryInfoPage, HistoryDetailPage})
        PageControl1->setTabVisible(p, history);
    PageControl1->setCurrentIndex(history ? HistoryListPage : CurrentListPage);
    (history ? DBGrid3 : DBGrid1)->setFocus();
}

void Tfa05_frm::PageControl1Change() {
    const int page = PageControl1->currentIndex();
    const bool history = page >= HistoryListPage;
    // HistoryInfoPage is 4: it is not below 3, so it is history, and 4 % 3 = 1 makes it the
    // information page.
    const int within = page % 3;
    // The document's amounts in its client's currency; the lists mix currencies.
    SelectCurrencySymbol(within == 0 ? -1 : m_dm->clientCurrency(history));
    // Lines are read when the detail page opens, so moving through a list does not make this
    // screen query the lines for each row passed.
    if (within == 2)
        m_dm->readLines(history);
    // The controls show the amounts again in the symbol now in force.
    emit(history ? m_headers2 : m_headers1)->recordChanged();
    // The selected symbol applies to the four grids alike, and changing it alters no data, so
    // nothing else would tell them to paint their cells again.
    for (TVeltranaDBGrid* grid : {DBGrid1, DBGrid2, DBGrid3, DBGrid4})
        grid->viewport()->update();
    // The information page falls through both tests and leaves the focus where it is.
    if (within == 0)
        (history ? DBGrid3 : DBGrid1)->setFocus();
    else if (within == 2)
        (history ? DBGrid4 : DBGrid2)->setFocus();
}

void Tfa05_frm::DetailDblClick() {
    const bool history = showingHistory();
    const Dataset& lines = m_dm->lines(history);
    if (!lines.active() || lines.currentRow() < 0)
        return;
    // The serial column carries the prefix of its lines table. It is trimmed so that a value of
    // blanks counts as no serial number and shows no message.
    const QString serial =
        lines.field(history ? QStringLiteral("Fadeta_Serial") : QStringLiteral("Fadet_Serial"))
            .asString()
            .trimmed();
    // The message line ends in "Serial number = ", so the number is simply appended to it.
    if (!serial.isEmpty())
        showInformation(messageLine(Fa05Line::SerialNumber) + serial, this);
}

void Tfa05_frm::SpeedButton1Click() {
    const Dataset& headers = m_dm->headers(showingHistory());
    // On an empty list there is no client to write to, and the click does nothing.
    if (!headers.active() || headers.currentRow() < 0)
        return;
    mailTo(headers.field(QStringLiteral("Cli_email")).asString());
}

DocumentOutput& Tfa05_frm::output() {
    // The output is made at the first reprint and reused by later ones, so a screen used only for
    // viewing never asks for an output place.
    if (!m_output)
        m_output = std::make_unique<DocumentOutput>(m_dm->connection(), sessionOutputPlace(this));
    return *m_output;
}

void Tfa05_frm::btnPrintClick() {
    // The range covers just the selected document, with its number as first and last. Its kind
    // also picks the printer from the settings file, so a history document, whose kind is "1",
    // goes to the same printer as a current invoice.
    const std::optional<ReprintRange> range = m_dm->reprintOfSelected(showingHistory());
    if (!range)
        return;
    reprintDocuments(m_dm->connection(), output(), *range,
                     settingsReprintPrinter(settingsFile(), range->kind));
}

} // namespace orvel::invoicing
