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
#include "inventory/formrows.h"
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

Tfa01_frm::Tfa01_frm(QWidget* parent)
    : Tfa01_frm(openCompanyConnectionString(), sessionRecordLocks(), parent) {}

Tfa01_frm::Tfa01_frm(const QString& companyConnection, RecordLocks& locks, QWidget* parent)
    : TfrmVeltMain(parent) {
    setObjectName(QStringLiteral("Tfa01_frm"));
    setWindowTitle(QStringLiteral("Maintenance of special prices"));
    m_dm = std::make_unique<Tfa01_dm>(companyConnection, locks, ModuleLink.session_id,
                                      ModuleLink.user);
    m_dm->OnLocked = [&locks](const LockRow& holder) { showLockHolder(locks, holder); };
    m_binding = new DatasetBinding(m_dm->faps1(), this);
    build();
    // Moving to another row or changing its codes evaluates the formulas again.
    connect(m_binding, &DataBinding::recordChanged, this, [this] {
        if (m_activated)
            runGuarded([this] {
                setButtons();
                showResults();
            });
    });
}

Tfa01_frm::~Tfa01_frm() {
    try {
        m_dm->close();
    } catch (...) {
    }
}

void Tfa01_frm::build() {
    auto* central = new QWidget(this);
    setCentralWidget(central);
    auto* page = new QVBoxLayout(central);
    page->setContentsMargins(12, 12, 12, 8);
    page->setSpacing(10);

    auto* keys = new QWidget(central);
    FormRows rows(keys, m_binding, Labels);
    VeltranaDBEdit1 = rows.edit("VeltranaDBEdit1", "Faps_client", 10, 120);
    BitBtn3 = listButton("BitBtn3", keys);
    VeltranaDBEdit3 = rows.edit("VeltranaDBEdit3", "Faps_line_code", 3, 60);
    BitBtn1 = listButton("BitBtn1", keys);
    VeltranaDBEdit2 = rows.edit("VeltranaDBEdit2", "Faps_item_code", 20, 220);
    Search1_btn = listButton("Search1_btn", keys);
    rows.line(QStringLiteral("Client"), {VeltranaDBEdit1, BitBtn3});
    rows.line(QStringLiteral("Line code"), {VeltranaDBEdit3, BitBtn1});
    rows.line(QStringLiteral("Item code"), {VeltranaDBEdit2, Search1_btn});
    rows.grid()->setColumnStretch(1, 1);
    page->addWidget(keys);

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
    for (int i = 0; i < 9; ++i) {
        PriceLists[i] = new QLabel(QStringLiteral("Price list %1").arg(i + 1), formulas);
        PriceLists[i]->setObjectName(QStringLiteral("PriceList%1").arg(i + 1));
        auto dbEdit = [&](int number, const QString& field, int length, int width) {
            auto* e = new TVeltranaDBEdit(formulas);
            e->setObjectName(QStringLiteral("VeltranaDBEdit%1").arg(number));
            e->SetDataSource(m_binding);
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
    page->addLayout(body);
    page->addStretch();

    btnCopy = barButton(central, "btnCopy", "Copy current record", 0);
    const MaintenanceBar bar = addMaintenanceBar(central, page, m_binding, {btnCopy});
    DBNavigator1 = bar.navigator;
    AddBtn = bar.add;
    EditBtn = bar.edit;
    DeleteBtn = bar.remove;
    SaveBtn = bar.save;
    CancelBtn = bar.cancel;
    HelpBtn = bar.help;
    ExitBtn = bar.exit;

    IntlStrings1 = new QPlainTextEdit(central);
    IntlStrings1->setObjectName(QStringLiteral("IntlStrings1"));
    IntlStrings1->setPlainText(QStringLiteral("This product is not on file.\n\n\n"
                                              "This line code is not on file.\n"
                                              "The client code is required.\n"
                                              "This client is not on file.\n"
                                              "This row already exists, or the formula is not "
                                              "valid."));
    IntlStrings1->hide();

    connect(AddBtn, &QPushButton::clicked, this, guardedHandler(this, &Tfa01_frm::ButtonaddClick));
    connect(EditBtn, &QPushButton::clicked, this,
            guardedHandler(this, &Tfa01_frm::ButtoneditClick));
    connect(DeleteBtn, &QPushButton::clicked, this,
            guardedHandler(this, &Tfa01_frm::ButtondeleteClick));
    connect(SaveBtn, &QPushButton::clicked, this,
            guardedHandler(this, &Tfa01_frm::ButtonsaveClick));
    connect(CancelBtn, &QPushButton::clicked, this,
            guardedHandler(this, &Tfa01_frm::ButtoncancelClick));
    connect(btnCopy, &QPushButton::clicked, this, guardedHandler(this, &Tfa01_frm::btnCopyClick));
    connect(BitBtn3, &QToolButton::clicked, this, guardedHandler(this, &Tfa01_frm::BitBtn3Click));
    connect(BitBtn1, &QToolButton::clicked, this, guardedHandler(this, &Tfa01_frm::BitBtn1Click));
    connect(Search1_btn, &QToolButton::clicked, this,
            guardedHandler(this, &Tfa01_frm::Search1_btnClick));
    connect(ExitBtn, &QPushButton::clicked, this, &QWidget::close);
    connect(HelpBtn, &QPushButton::clicked, this,
            [] { runGuarded([&] { showScreenHelp(QStringLiteral("fa01_frm")); }); });
    connect(VeltranaDBEdit1, &TVeltranaCustomMaskEdit::exited, this,
            guardedHandler(this, &Tfa01_frm::VeltranaDBEdit1Exit));
    connect(VeltranaDBEdit3, &TVeltranaCustomMaskEdit::exited, this,
            guardedHandler(this, &Tfa01_frm::VeltranaDBEdit3Exit));
    connect(VeltranaDBEdit2, &TVeltranaCustomMaskEdit::exited, this,
            guardedHandler(this, &Tfa01_frm::VeltranaDBEdit2Exit));
    DBNavigator1->OnClick = [this](TDBNavigator*, TDBNavigator::TNavigateBtn) { afterNavigate(); };
    resize(900, 560);
}

void Tfa01_frm::FormActivate() {
    if (m_activated)
        return;
    m_activated = true;
    TranslateForm(this, QStringLiteral("fa01") + MainLink.LangStr);
    m_dm->open();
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

bool Tfa01_frm::editing() const {
    return m_dm->editing() || m_dm->inserting();
}

void Tfa01_frm::setButtons() {
    const bool ed = editing();
    const bool rows = m_dm->faps1().active() && !m_dm->faps1().isEmpty();
    setMaintenanceButtons({AddBtn, DBNavigator1}, {EditBtn, DeleteBtn, btnCopy},
                          {SaveBtn, CancelBtn}, ed, rows);
}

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

void Tfa01_frm::showResults() {
    for (int i = 0; i < 9; ++i)
        Results[i]->SetText(m_dm->formulaResult(Formulas[i]->EditText(),
                                                message(Fa01Line::AlreadyExistsOrInvalid)));
}

void Tfa01_frm::afterNavigate() {
    setFieldsEnabled();
    setButtons();
    showResults();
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
    if (editing())
        return;
    m_dm->startInsert();
    afterNavigate();
    VeltranaDBEdit1->setFocus();
}

void Tfa01_frm::ButtoneditClick() {
    if (editing() || m_dm->faps1().isEmpty())
        return;
    if (m_dm->startEdit()) {
        afterNavigate();
        return;
    }
    afterNavigate();
    Formulas[0]->setFocus();
}

void Tfa01_frm::ButtondeleteClick() {
    if (editing() || m_dm->faps1().isEmpty())
        return;
    if (MessageService::instance().show(
            MessageKind::Question, QString(), msg("common.deleteRecord"),
            QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel, this) != QMessageBox::Ok)
        return;
    if (m_dm->deleteCurrent() == Tfa01_dm::DeleteOutcome::Locked)
        m_dm->OnLocked(m_dm->recordLocks().current());
    afterNavigate();
}

void Tfa01_frm::ButtonsaveClick() {
    if (!editing())
        return;
    m_binding->updateRecord();
    if (std::optional<Fa01Refusal> refusal = m_dm->save()) {
        showRefusal(*refusal);
        return;
    }
    afterNavigate();
}

void Tfa01_frm::ButtoncancelClick() {
    if (editing())
        m_dm->cancelEdit();
    afterNavigate();
}

void Tfa01_frm::btnCopyClick() {
    if (editing() || m_dm->faps1().isEmpty())
        return;
    m_dm->copyCurrent();
    afterNavigate();
    VeltranaDBEdit1->setFocus();
}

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
    const QWidget* to = QApplication::focusWidget();
    return to && to->property("tag").toInt() == 13;
}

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

void Tfa01_frm::FormKeyDown(QKeyEvent* key) {
    MaintenanceKeys keys;
    keys.help = [] { showScreenHelp(QStringLiteral("fa01_frm")); };
    keys.prior = [this] { DBNavigator1->BtnClick(TDBNavigator::nbPrior); };
    keys.next = [this] { DBNavigator1->BtnClick(TDBNavigator::nbNext); };
    keys.first = [this] { DBNavigator1->BtnClick(TDBNavigator::nbFirst); };
    keys.last = [this] { DBNavigator1->BtnClick(TDBNavigator::nbLast); };
    keys.add = [this] { ButtonaddClick(); };
    keys.remove = [this] { ButtondeleteClick(); };
    keys.list = [this] {
        if (VeltranaDBEdit3->hasFocus())
            BitBtn1Click();
        else if (VeltranaDBEdit2->hasFocus())
            Search1_btnClick();
        else if (VeltranaDBEdit1->hasFocus())
            BitBtn3Click();
    };
    keys.edit = [this] { ButtoneditClick(); };
    keys.save = [this] { ButtonsaveClick(); };
    keys.cancel = [this] { ButtoncancelClick(); };
    if (!editing() && key->key() == Qt::Key_C && key->modifiers() == Qt::ControlModifier) {
        runGuarded([this] { btnCopyClick(); });
        key->accept();
        return;
    }
    if (runMaintenanceKey(key, editing(), keys)) {
        key->accept();
        return;
    }
    TfrmVeltMain::FormKeyDown(key);
}

void Tfa01_frm::closeEvent(QCloseEvent* event) {
    runGuarded([this] { m_dm->close(); });
    TfrmVeltMain::closeEvent(event);
}

} // namespace orvel::inventory
