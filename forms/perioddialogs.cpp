/*
 * Implements three modal dialogs: one asks for a period number, one shows a year-end notice, and
 * one spreads a net amount over tax rates. In the tax dialog, the caller's model is shown through
 * a proxy that replaces only the headings, while the delegates decide which cells open for
 * editing. Edits reach the source model, whose signals refresh the running total, and OK compares
 * that total with the expected one. The grid must be bound and the expected total and refusal text
 * set before the dialog is prepared and shown. TaxLinesDialog follows that order for a list of tax
 * lines and, once they are confirmed, passes them back through the work table.
 */
#include "forms/perioddialogs.h"

#include "foundation/money.h"
#include "platform/messages.h"
#include "platform/texts.h"

#include <QAbstractItemModel>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace orvel {

namespace {

// Amounts and rates of the work rows as the program shows them: "###,###,##0.00".
class AmountDelegate : public QStyledItemDelegate {
public:
    AmountDelegate(bool editable, QObject* parent)
        : QStyledItemDelegate(parent), m_editable(editable) {}

    // Null values show as blank cells rather than as zero, and text that doesn't read as a number
    // falls back to the default display.
    QString displayText(const QVariant& value, const QLocale& locale) const override {
        if (value.isNull() || !value.isValid())
            return QString();
        bool isNumber = false;
        value.toString().toDouble(&isNumber);
        if (!isNumber)
            return QStyledItemDelegate::displayText(value, locale);
        return formatAmount(Currency::fromVariant(value));
    }
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
    }
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex&) const override {
        // Returning no editor keeps the cell closed even though the grid has every edit trigger
        // switched on.
        if (!m_editable)
            return nullptr;
        auto* edit = new QLineEdit(parent);
        auto* validator = new QDoubleValidator(-1e12, 1e12, 2, edit);
        // Standard notation keeps out exponents such as 1e5, and the C locale fixes the decimal
        // sign as a point whatever the system's settings.
        validator->setNotation(QDoubleValidator::StandardNotation);
        validator->setLocale(QLocale::c());
        edit->setValidator(validator);
        edit->setAlignment(Qt::AlignRight);
        return edit;
    }
    // Fills the editor from the edit value with two decimals rather than from the displayed text,
    // so the grouping commas never reach the validator.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        const QVariant v = index.data(Qt::EditRole);
        static_cast<QLineEdit*>(editor)->setText(v.isNull() ? QString()
                                                            : Currency::fromVariant(v).toString(2));
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        const QString typed = static_cast<QLineEdit*>(editor)->text().trimmed();
        // An emptied editor counts as a zero amount, while text that can't be parsed gives no
        // amount and leaves the cell as it was.
        const auto amount =
            typed.isEmpty() ? std::optional<Currency>(Currency()) : Currency::parse(typed);
        if (amount)
            model->setData(index, amount->roundedToCents().toDouble(), Qt::EditRole);
    }

private:
    bool m_editable;
};

// Closes the remaining columns to editing: the grid's edit triggers apply to every cell, so a
// column stays read-only only if its delegate refuses an editor.
class ReadOnlyDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget*, const QStyleOptionViewItem&,
                          const QModelIndex&) const override {
        return nullptr;
    }
};

} // namespace

// The caller's rows under the dialog's own column titles.
class CaptionProxy : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    // Captions by column number; the numbers are the source model's own, since an identity proxy
    // keeps the columns in place.
    QHash<int, QString> captions;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        // Only the displayed horizontal heading is replaced. The source model keeps its field
        // names, which VatColumns::byFieldName needs to find the columns.
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && captions.contains(section))
            return captions.value(section);
        return QIdentityProxyModel::headerData(section, orientation, role);
    }
    void setCaption(int section, const QString& caption) {
        captions[section] = caption;
        // Without this signal, a grid already on screen would keep painting the old heading after
        // a change of language.
        emit headerDataChanged(Qt::Horizontal, section, section);
    }
};

// ---- Tperiod_frm ----

Tperiod_frm::Tperiod_frm(int language, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("period_frm"));
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    MaskEdit1 = new QLineEdit(this);
    MaskEdit1->setObjectName(QStringLiteral("MaskEdit1"));
    // Two characters are enough for 13 but still let in 99 or -1, so the range is checked again on
    // OK.
    MaskEdit1->setMaxLength(2);
    MaskEdit1->setFixedWidth(MaskEdit1->fontMetrics().horizontalAdvance(QStringLiteral("0000")) +
                             12);
    OKBtn = new QPushButton(this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    Label1->setBuddy(MaskEdit1);

    auto* row = new QHBoxLayout;
    row->addWidget(Label1);
    row->addWidget(MaskEdit1);
    row->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(buttons);

    connect(OKBtn, &QPushButton::clicked, this, &Tperiod_frm::OKBtnClick);
    setMinimumWidth(260);
    // Comes last because it writes to the labels and the button created above.
    setLanguage(language);
}

void Tperiod_frm::setLanguage(int language) {
    m_language = language;
    setWindowTitle(msg("perioddialogs.changePeriodNumber", language));
    Label1->setText(msg("perioddialogs.periodNumber", language));
    OKBtn->setText(msg("perioddialogs.ok", language));
}

int Tperiod_frm::period() const {
    // Text that isn't a number reads as 0, which is also a valid period, so the result means
    // something only after OK has checked the text.
    return MaskEdit1->text().trimmed().toInt();
}

void Tperiod_frm::OKBtnClick() {
    bool ok = false;
    const int number = MaskEdit1->text().trimmed().toInt(&ok);
    // An empty edit fails the conversion and is refused instead of passing as 0. With MaxPeriod at
    // 12, 0 and 12 are accepted and 13 is refused; a MaxPeriod above 13 doesn't raise the limit.
    if (!ok || number < 0 || number > 13 || number > MaxPeriod) {
        showInformation(msg("perioddialogs.notValidPeriodNumber", m_language), this);
        MaskEdit1->setFocus();
        return;
    }
    accept();
}

// Selects the number the caller put in the edit each time the dialog is shown, so that typing
// replaces it.
void Tperiod_frm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    MaskEdit1->setFocus();
    MaskEdit1->selectAll();
}

// ---- TEoy_dlg ----

TEoy_dlg::TEoy_dlg(int language, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Eoy_dlg"));
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->hide();
    m_frame = new QWidget(this);
    m_frame->setObjectName(QStringLiteral("Panel1"));
    // The rounded panel is painted by the dialog underneath this widget, so the widget must not
    // cover it with a background of its own.
    m_frame->setAttribute(Qt::WA_TranslucentBackground);
    lblMessage = new QLabel(m_frame);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setAlignment(Qt::AlignCenter);
    // Lines break only where the text itself breaks, and the panel grows to the longest one.
    lblMessage->setWordWrap(false);
    auto* frameLayout = new QVBoxLayout(m_frame);
    frameLayout->setContentsMargins(24, 20, 24, 20);
    frameLayout->addWidget(lblMessage);
    OKBtn = new QPushButton(this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_frame);
    layout->addLayout(buttons);
    setLanguage(language);
}

void TEoy_dlg::setLanguage(int language) {
    setWindowTitle(msg("perioddialogs.dialog", language));
    Memo1->setPlainText(msg("perioddialogs.endYearProcedureGL", language));
    OKBtn->setText(msg("perioddialogs.ok", language));
    lblMessage->setText(Memo1->toPlainText()); // shown text follows the memo
}

// Reads the memo and the font colour again at display time, so that changes made by the caller
// after construction still take effect.
void TEoy_dlg::showEvent(QShowEvent* event) {
    lblMessage->setText(Memo1->toPlainText());
    QPalette p = lblMessage->palette();
    p.setColor(QPalette::WindowText, msgFontColor);
    lblMessage->setPalette(p);
    QDialog::showEvent(event);
}

// Draws the panel on the dialog itself. Child widgets are painted after their parent, so the
// message ends up on top.
void TEoy_dlg::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The half-pixel inset centres the one-pixel outline on whole pixels: a frame 100 wide at x =
    // 10 is outlined from 10.5 to 109.5. The frame is a direct child, so its geometry is already
    // in the dialog's coordinates.
    path.addRoundedRect(QRectF(m_frame->geometry()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter.fillPath(path, msgColor);
    painter.setPen(QPen(msgColor.darker(140), 1));
    painter.drawPath(path);
}

// ---- TfrmVAT ----

VatColumns VatColumns::byFieldName(const QAbstractItemModel* model, const QString& netField) {
    // Columns that aren't found stay at -1, which the dialog's methods test before using them.
    // Names match in either case, and if two headers share a name the last one wins.
    VatColumns c;
    for (int i = 0; i < model->columnCount(); ++i) {
        const QString name = model->headerData(i, Qt::Horizontal).toString();
        if (name.compare(QLatin1String("Description"), Qt::CaseInsensitive) == 0)
            c.description = i;
        else if (name.compare(QLatin1String("Rate"), Qt::CaseInsensitive) == 0)
            c.rate = i;
        else if (name.compare(QLatin1String("TaxAmount"), Qt::CaseInsensitive) == 0)
            c.taxAmount = i;
        else if (name.compare(netField, Qt::CaseInsensitive) == 0)
            c.netAmount = i;
    }
    return c;
}

TfrmVAT::TfrmVAT(int language, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmVAT"));
    dbgTaxes = new QTableView(this);
    dbgTaxes->setObjectName(QStringLiteral("dbgTaxes"));
    dbgTaxes->setSelectionBehavior(QAbstractItemView::SelectItems);
    dbgTaxes->setSelectionMode(QAbstractItemView::SingleSelection);
    // Every trigger is on for the whole grid; bind() then narrows editing to the net amounts
    // through the column delegates.
    dbgTaxes->setEditTriggers(QAbstractItemView::AllEditTriggers);
    dbgTaxes->verticalHeader()->hide();
    dbgTaxes->horizontalHeader()->setStretchLastSection(true);
    dbgTaxes->setMinimumSize(480, 160);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    lblPurchaseAmount = new QLabel(this);
    lblPurchaseAmount->setObjectName(QStringLiteral("lblPurchaseAmount"));
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    lblTotalNetAmounts = new QLabel(this);
    lblTotalNetAmounts->setObjectName(QStringLiteral("lblTotalNetAmounts"));
    for (QLabel* amount : {lblPurchaseAmount, lblTotalNetAmounts}) {
        amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        amount->setMinimumWidth(110);
    }
    btnOk = new QPushButton(this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnOk, &QPushButton::clicked, this, &TfrmVAT::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* totals = new QGridLayout;
    totals->addWidget(Label1, 0, 0);
    totals->addWidget(lblPurchaseAmount, 0, 1);
    totals->addWidget(Label2, 1, 0);
    totals->addWidget(lblTotalNetAmounts, 1, 1);
    totals->setColumnStretch(2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(dbgTaxes);
    layout->addLayout(totals);
    layout->addLayout(buttons);
    setLanguage(language);
}

void TfrmVAT::setLanguage(int language) {
    m_language = language;
    setWindowTitle(msg("perioddialogs.enterTotalSalesAmountPer", language));
    Label1->setText(msg("perioddialogs.purchaseAmount", language));
    Label2->setText(msg("perioddialogs.totalNetAmounts", language));
    btnOk->setText(msg("perioddialogs.ok", language));
    btnCancel->setText(msg("common.cancel", language));
    // Before bind() there is no proxy to caption. bind() calls this method again at its end, so
    // the headings still get their text.
    if (!m_model)
        return;
    const std::pair<int, const char*> captions[] = {
        {m_columns.description, "perioddialogs.vatDescription"},
        {m_columns.rate, "perioddialogs.vatRate"},
        {m_columns.taxAmount, "perioddialogs.vatTaxAmount"},
        {m_columns.netAmount, "perioddialogs.vatNetAmount"},
    };
    for (const auto& [column, key] : captions)
        if (column >= 0)
            m_proxy->setCaption(column, msg(key, language));
}

void TfrmVAT::bind(QAbstractItemModel* model, const VatColumns& columns) {
    // Cuts the links to the previous model, so that its later changes no longer refresh this
    // dialog's total.
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    // The model isn't owned here, so it has to outlive the dialog or be replaced by another call
    // to bind().
    m_model = model;
    m_columns = columns;
    delete m_proxy;
    // A fresh proxy starts without captions, so none from an earlier binding remain on columns
    // that have since changed meaning.
    m_proxy = new CaptionProxy(this);
    m_proxy->setSourceModel(model);
    dbgTaxes->setModel(m_proxy);
    for (int i = 0; i < model->columnCount(); ++i) {
        const bool shown = i == columns.description || i == columns.rate ||
                           i == columns.taxAmount || i == columns.netAmount;
        dbgTaxes->setColumnHidden(i, !shown);
        if (i == columns.netAmount)
            dbgTaxes->setItemDelegateForColumn(i, new AmountDelegate(true, dbgTaxes));
        else if (i == columns.rate || i == columns.taxAmount)
            dbgTaxes->setItemDelegateForColumn(i, new AmountDelegate(false, dbgTaxes));
        else
            dbgTaxes->setItemDelegateForColumn(i, new ReadOnlyDelegate(dbgTaxes));
    }
    // Moves the net amount to the far right, where it also takes the spare width. Only the visual
    // order changes: with five columns and the net amount in column 3, it shows in position 4 but
    // is still addressed as column 3.
    if (columns.netAmount >= 0)
        dbgTaxes->horizontalHeader()->moveSection(
            dbgTaxes->horizontalHeader()->visualIndex(columns.netAmount),
            dbgTaxes->horizontalHeader()->count() - 1);
    // Listens to the source model rather than the proxy, so the total also follows changes made to
    // the rows outside the grid.
    connect(model, &QAbstractItemModel::dataChanged, this, &TfrmVAT::updateTotal);
    connect(model, &QAbstractItemModel::rowsInserted, this, &TfrmVAT::updateTotal);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &TfrmVAT::updateTotal);
    connect(model, &QAbstractItemModel::modelReset, this, &TfrmVAT::updateTotal);
    // Puts the captions on the new proxy before the columns are sized, so that the widths allow
    // for the translated headings.
    setLanguage(m_language);
    dbgTaxes->resizeColumnsToContents();
}

// Call it after bind() and after setting ExpectedTotal, since the expected amount is copied into
// its label here and doesn't follow later changes.
void TfrmVAT::prepare() {
    lblPurchaseAmount->setText(formatAmount(Currency::fromDouble(ExpectedTotal)));
    updateTotal();
    if (m_model && m_model->rowCount() > 0 && m_columns.netAmount >= 0) {
        // The index must come from the proxy, because the view accepts only indexes of the model
        // it displays.
        dbgTaxes->setCurrentIndex(m_proxy->index(0, m_columns.netAmount));
        dbgTaxes->setFocus();
    }
}

// Adds up the edit values in fixed-point currency, so no binary rounding error builds up from row
// to row. Without a model or a net column, the sum stays at its initial value.
Currency TfrmVAT::netTotal() const {
    Currency sum;
    if (!m_model || m_columns.netAmount < 0)
        return sum;
    for (int row = 0; row < m_model->rowCount(); ++row)
        sum += Currency::fromVariant(m_model->index(row, m_columns.netAmount).data(Qt::EditRole));
    return sum;
}

void TfrmVAT::updateTotal() {
    lblTotalNetAmounts->setText(formatAmount(netTotal()));
}

void TfrmVAT::btnOkClick() {
    // Moving the current cell commits an edit still open in the grid.
    const QModelIndex current = dbgTaxes->currentIndex();
    dbgTaxes->setCurrentIndex(QModelIndex());
    // Going back to the same cell leaves the user where they were if the total is refused below.
    dbgTaxes->setCurrentIndex(current);
    // Amounts are kept to cents: the comparison is made on cents, in fixed point.
    if (netTotal().roundedToCents() != Currency::fromDouble(ExpectedTotal).roundedToCents()) {
        showInformation(MismatchMessage, this);
        dbgTaxes->setFocus();
        return;
    }
    accept();
}

// Builds everything in dependency order: headers and rows first, then the binding, then the
// expected total, and prepare() last. The model is declared before the dialog in the class, so it
// is destroyed after the dialog that points to it.
TaxLinesDialog::TaxLinesDialog(int language, QWidget* parent, const std::vector<TaxWorkRow>& rows,
                               Currency expectedNet, const QString& mismatchMessage)
    : m_rows(rows), m_model(0, 5), m_dialog(language, parent) {
    // These headings are lookup keys for byFieldName, not text for the user. Type matches none of
    // them and so stays hidden, and rows() relies on TaxTotal being column 3.
    m_model.setHorizontalHeaderLabels({QStringLiteral("Description"), QStringLiteral("Rate"),
                                       QStringLiteral("TaxAmount"), QStringLiteral("TaxTotal"),
                                       QStringLiteral("Type")});
    for (const TaxWorkRow& row : m_rows) {
        QList<QStandardItem*> items{new QStandardItem(row.description), new QStandardItem(),
                                    new QStandardItem(), new QStandardItem(),
                                    new QStandardItem(QString::number(row.type))};
        // Numbers are stored as numbers rather than as text, leaving their formatting to the
        // delegates. The model takes ownership of the items once the row is appended.
        items[1]->setData(row.rate, Qt::EditRole);
        items[2]->setData(row.taxAmount.toDouble(), Qt::EditRole);
        items[3]->setData(row.taxTotal.toDouble(), Qt::EditRole);
        m_model.appendRow(items);
    }
    m_dialog.setObjectName(QStringLiteral("TfrmVAT"));
    m_dialog.bind(&m_model, VatColumns::byFieldName(&m_model, QStringLiteral("TaxTotal")));
    m_dialog.ExpectedTotal = expectedNet.toDouble();
    m_dialog.MismatchMessage = mismatchMessage;
    m_dialog.prepare();
}

// Starts from the original lines and replaces only their net amounts. Row i of the model is line i
// of the list, because the rows were appended in that order and the dialog neither sorts nor
// removes them.
std::vector<TaxWorkRow> TaxLinesDialog::rows() const {
    std::vector<TaxWorkRow> out = m_rows;
    for (int i = 0; i < int(out.size()); ++i)
        out[size_t(i)].taxTotal =
            Currency::fromVariant(m_model.index(i, 3).data(Qt::EditRole)).roundedToCents();
    return out;
}

bool TaxLinesDialog::confirm(int language, QWidget* parent, Connection& company,
                             VatWorkTable& table, const TaxWork& work,
                             const QString& mismatchMessage, int (*exec)(QDialog&),
                             std::vector<TaxWorkRow>& rows) {
    // The caller's list is overwritten from here on, even if the dialog is later cancelled.
    rows = work.rows;
    if (rows.empty())
        return true;
    table.write(company, rows);
    // The dialog works on the lines as the table returns them, not on those passed in.
    rows = table.read(company);
    TaxLinesDialog taxes(language, parent, rows, work.expectedNet, mismatchMessage);
    // On cancel, the work table keeps the lines written before the dialog opened, and `rows` holds
    // them as they were read back.
    if (exec(taxes.dialog()) != QDialog::Accepted)
        return false;
    table.write(company, taxes.rows());
    rows = table.read(company);
    return true;
}

} // namespace orvel
