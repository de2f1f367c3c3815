/*
 * Shows twelve monthly figures as a bar or pie chart and lets the user choose which item they come
 * from. The figures are read through callbacks in the setup: one for a single row, and one that
 * totals a whole list, asks for confirmation first and reports to a progress window. Each choice
 * stores its result in m_figures and its index in m_item; draw() then rebuilds the chart series
 * from them. Changing the chart type or printing works on the stored figures without calling a
 * callback.
 */
#include "shell/statisticsgraph.h"

#include "forms/exceptionlog.h"
#include "forms/translate.h"
#include "forms/widgets.h"
#include "foundation/linksection.h"
#include "platform/messages.h"
#include "shell/chartbox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvel {

namespace {

// Only the first part of the table name; the forms append MainLink.LangStr when they translate
// themselves.
const QString TextTable = QStringLiteral("statgraph");

// The value a point is drawn with: none for a missing figure or 0.
std::optional<double> pointValue(const std::optional<double>& figure) {
    // Zero counts as missing, so pointText gives such a month no label, while draw() still puts
    // 0.0 in its place to keep the series at full length.
    if (!figure || *figure == 0)
        return std::nullopt;
    return figure;
}

} // namespace

Tstatprogress_frm::Tstatprogress_frm(QWidget* parent) : TfrmSubVeltMain(parent) {
    setObjectName(QStringLiteral("Tstatprogress_frm"));
    setWindowTitle(QStringLiteral("Calculating..."));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowStaysOnTopHint);
    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("Progress"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setMinimumWidth(300);
    layout->addWidget(Label1);
    layout->addWidget(ProgressBar1);
    // Translation comes last, when the child widgets exist and carry their object names.
    TranslateForm(this, TextTable + MainLink.LangStr);
}

void Tstatprogress_frm::start(int rows) {
    // A negative row count is raised to 0; Qt shows a bar with the range 0 to 0 as a busy
    // indicator.
    ProgressBar1->setRange(0, std::max(rows, 0));
    ProgressBar1->setValue(0);
    // Lets the window paint before the long read begins, while clicks and keys are held back so
    // that no other handler can start in the middle.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void Tstatprogress_frm::step() {
    // The value stops at the maximum, so more steps than announced do no harm. With 500 rows,
    // events are processed at 200 and 400.
    ProgressBar1->setValue(std::min(ProgressBar1->value() + 1, ProgressBar1->maximum()));
    // Repaint now and then; a long list is read in one pass on the main thread.
    if (ProgressBar1->value() % 200 == 0)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

Tstatgraph_frm::Tstatgraph_frm(StatisticsGraphSetup setup, QWidget* parent)
    : TfrmSubVeltMain(parent), m_setup(std::move(setup)) {
    setObjectName(QStringLiteral("Tstatgraph_frm"));
    setWindowTitle(QStringLiteral("Statistics graph"));
    // Left through "Return to grid" only.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    auto* side = new QVBoxLayout;
    Label1 = new QLabel(QStringLiteral("Which data"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // Entries are added in the order of m_setup.items, so a combo box index is also an item index.
    for (const auto& item : m_setup.items)
        ComboBox1->addItem(item.text);
    RadioGroup1 = new TRadioGroup(this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    RadioGroup1->setTitle(QStringLiteral("Type"));
    RadioGroup1->setItems({QStringLiteral("Bar graph"), QStringLiteral("Pie graph")});
    RadioGroup1->setItemIndex(0);
    CheckBox1 = new QCheckBox(QStringLiteral("3D Type"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox2 = new QCheckBox(QStringLiteral("Display print dialog"), this);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    Button2 = new QPushButton(QStringLiteral("Print"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button1 = new QPushButton(QStringLiteral("Return to grid"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    side->addWidget(Label1);
    side->addWidget(ComboBox1);
    side->addSpacing(8);
    side->addWidget(RadioGroup1);
    side->addWidget(CheckBox1);
    side->addStretch(1);
    side->addWidget(CheckBox2);
    side->addWidget(Button2);
    side->addWidget(Button1);

    VtChart1 = new TChartBox(this);
    VtChart1->setObjectName(QStringLiteral("VtChart1"));
    VtChart1->setMinimumSize(560, 380);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(side);
    layout->addWidget(VtChart1, 1);

    Progress = new Tstatprogress_frm(this);

    // activated fires only for a choice by the user. Setting the index in code, as below or after
    // a refused question, therefore starts no read.
    connect(ComboBox1, &QComboBox::activated, this,
            guardedHandler(this, &Tstatgraph_frm::ComboBox1Change));
    connect(RadioGroup1, &TRadioGroup::itemIndexChanged, this,
            guardedHandler(this, &Tstatgraph_frm::RadioGroup1Click));
    // clicked is likewise limited to the user, so RadioGroup1Click can clear the box without
    // running this handler.
    connect(CheckBox1, &QCheckBox::clicked, this,
            guardedHandler(this, &Tstatgraph_frm::CheckBox1Click));
    connect(Button2, &QPushButton::clicked, this,
            guardedHandler(this, &Tstatgraph_frm::Button2Click));
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);

    TranslateForm(this, TextTable + MainLink.LangStr);

    // The bar graph of the first item, titled with the item's text alone.
    report::ChartData& c = VtChart1->data;
    c.kind = report::ChartData::Kind::Bar;
    for (int m = 1; m <= 12; ++m)
        c.labels << QString::number(m);
    c.series = {{QString(), QList<double>(12, 0.0)}};
    CheckBox1->hide();
    if (!m_setup.items.isEmpty()) {
        ComboBox1->setCurrentIndex(0);
        // Totals are read only after the question in ComboBox1Change, so a totals item in first
        // place is titled here but not read.
        if (!m_setup.items[0].listTotals && m_setup.rowFigures)
            m_figures = m_setup.rowFigures(0);
        c.title = m_setup.items[0].text;
    }
    draw();
}

Tstatgraph_frm::~Tstatgraph_frm() = default;

QString Tstatgraph_frm::titleOf(int item) const {
    // value() returns a default item for an index outside the list, so an empty item list is no
    // out-of-range access.
    const auto& it = m_setup.items.value(item);
    return (it.listTotals ? m_setup.totalsTitlePrefix : m_setup.titlePrefix) + it.text;
}

const report::ChartData& Tstatgraph_frm::chart() const {
    return VtChart1->data;
}

QString Tstatgraph_frm::pointText(int month) const {
    // Months count from 1 and the array from 0; anything outside 1 to 12 gives an empty text
    // instead of an invalid index.
    if (month < 1 || month > 12)
        return {};
    const auto value = pointValue(m_figures[month - 1]);
    // Fifteen significant digits hide binary rounding: 0.1 + 0.2 is shown as "0.3".
    return value ? QString::number(*value, 'g', 15) : QString();
}

void Tstatgraph_frm::draw() {
    QList<double> values;
    for (const auto& figure : m_figures)
        values << pointValue(figure).value_or(0.0);
    // The series is replaced as a whole, so no value of the previous item remains; figures 5, none
    // and 0 are drawn as 5, 0 and 0.
    VtChart1->data.series = {{QString(), values}};
    VtChart1->update();
}

void Tstatgraph_frm::ComboBox1Change() {
    const int item = ComboBox1->currentIndex();
    if (item < 0 || item >= m_setup.items.size())
        return;
    if (!m_setup.items[item].listTotals) {
        m_item = item;
        VtChart1->data.title = titleOf(item);
        if (m_setup.rowFigures)
            m_figures = m_setup.rowFigures(item);
        draw();
        return;
    }
    // No is the default button, so a long read needs a deliberate Yes. On No, m_item still names
    // the item on display and the combo box returns to it.
    if (MessageService::instance().show(MessageKind::Warning, QString(), m_setup.totalsQuestion,
                                        QMessageBox::Yes | QMessageBox::No, QMessageBox::No,
                                        this) != QMessageBox::Yes) {
        // Nothing is read: the chart keeps its series and "Which data" names it again.
        ComboBox1->setCurrentIndex(m_item);
        return;
    }
    MonthFigures totals{};
    if (m_setup.listTotals) {
        Progress->show();
        // A destructor hides the progress window, so it also disappears when listTotals throws.
        struct Hide {
            QWidget* w;
            ~Hide() { w->hide(); }
        } hide{Progress};
        totals = m_setup.listTotals(item, *Progress);
    }
    // Reached only if the read did not throw; until here m_item, m_figures and the title still
    // describe the previous item.
    ++m_totalsRead;
    m_item = item;
    m_figures = totals;
    VtChart1->data.title = titleOf(item);
    draw();
}

void Tstatgraph_frm::RadioGroup1Click() {
    report::ChartData& c = VtChart1->data;
    const bool pie = RadioGroup1->itemIndex() == 1;
    c.kind = pie ? report::ChartData::Kind::Pie : report::ChartData::Kind::Bar;
    // Every change of type starts flat, and the 3D box is offered for the pie only.
    c.threeD = false;
    CheckBox1->setChecked(false);
    CheckBox1->setVisible(pie);
    c.title = titleOf(m_item);
    // The same figures again: totals already read are not read a second time.
    draw();
}

void Tstatgraph_frm::CheckBox1Click() {
    // Needs the pie type as well as the tick, so a bar chart stays flat whatever the box holds.
    VtChart1->data.threeD = CheckBox1->isChecked() && RadioGroup1->itemIndex() == 1;
    VtChart1->update();
}

void Tstatgraph_frm::Button2Click() {
    // The printed chart is the one shown: title, type, labels and values.
    printChart(this, VtChart1->data, CheckBox2->isChecked());
}

} // namespace orvel
