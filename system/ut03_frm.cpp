/*
 * Builds and drives the screen on which users and their rights are browsed, added, edited and
 * deleted. m_users, in the same order as the cbUsers list, and m_index say which user is shown;
 * showUser reads that user afresh through the data module and fills the boxes. m_state decides
 * what is allowed: AddClick and EditClick leave Browse, while CancelClick and a successful
 * SaveClick return to it. SaveClick gathers the boxes into a UserEntry, has the data module check
 * and write it, then reloads the list. Users, companies and stores are loaded by FormActivate, not
 * by the constructor.
 */
#include "system/ut03_frm.h"

#include "forms/widgets.h"
#include "foundation/linksection.h"
#include "platform/error.h"
#include "platform/messages.h"
#include "platform/texts.h"
#include "report/printersettings.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace orvel {

// ModuleLink's connection, language and user are read here, so they must be set before the window
// is made.
Tut03_frm::Tut03_frm(QWidget* parent)
    : TfrmVeltMain(parent),
      m_dm(std::make_unique<Tut03_dm>(ModuleLink.connection, ModuleLink.language, ModuleLink.user)) {
    setObjectName(QStringLiteral("Tut03_frm"));
    setWindowTitle(QStringLiteral("Maintenance of users"));
    buildScreen();
}

Tut03_frm::~Tut03_frm() = default;

void Tut03_frm::buildScreen() {
    auto* central = new QWidget(this);
    auto* outer = new QVBoxLayout(central);
    auto* top = new QHBoxLayout;
    auto* fields = new QGridLayout;
    DBEdit1 = withObjectName(new QLineEdit, "DBEdit1");
    DBEdit1->setMaxLength(10);
    DBEdit2 = withObjectName(new QLineEdit, "DBEdit2");
    DBEdit2->setMaxLength(30);
    edPassword = withObjectName(new QLineEdit, "edPassword");
    edConfirm = withObjectName(new QLineEdit, "edConfirm");
    for (QLineEdit* e : {edPassword, edConfirm}) {
        e->setEchoMode(QLineEdit::Password);
        e->setMaxLength(10);
    }
    DBEdit3 = withObjectName(new QLineEdit, "DBEdit3");
    DBEdit3->setReadOnly(true);
    DBEdit3->setMaximumWidth(60);
    cbCompanies = withObjectName(new QComboBox, "cbCompanies");
    ComboBox1 = withObjectName(new QComboBox, "ComboBox1");
    DBComboBox1 = withObjectName(new QComboBox, "DBComboBox1");
    RadioGroup1 = withObjectName(new TRadioGroup, "RadioGroup1");
    RadioGroup1->setTitle(QStringLiteral("Add/Edit from search functions"));
    RadioGroup1->setItems({QStringLiteral("Allow"), QStringLiteral("Disallow")});
    RadioGroup1->setColumns(2);
    RadioGroup1->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    lblStore = withObjectName(new QLabel, "lblStore");
    lblStore->setMinimumWidth(40);
    cbStore = withObjectName(new QComboBox, "cbStore");
    ComboBox2 = withObjectName(new QComboBox, "ComboBox2");
    cbUsers = withObjectName(new QComboBox, "cbUsers");

    int row = 0;
    // Each call takes the next grid row, so the order of the calls below is the order on the
    // screen. An extra widget shares the second column and takes the spare width.
    auto add = [&](QLabel* l, QWidget* w, QWidget* extra = nullptr) {
        fields->addWidget(l, row, 0);
        if (extra) {
            auto* h = new QHBoxLayout;
            h->addWidget(w);
            h->addWidget(extra, 1);
            fields->addLayout(h, row, 1);
        } else {
            fields->addWidget(w, row, 1);
        }
        ++row;
    };
    // SaveClick finds the captions of the required fields again by the names Label1 to Label4, so
    // a rename here must be made there too.
    add(namedLabel("Label1", "User code"), DBEdit1);
    add(namedLabel("Label2", "Name"), DBEdit2);
    add(namedLabel("Label3", "Password"), edPassword);
    add(namedLabel("Label10", "Confirm password"), edConfirm);
    add(namedLabel("Label4", "Startup company"), DBEdit3, cbCompanies);
    add(namedLabel("Label5", "Working language"), ComboBox1);
    add(namedLabel("Label6", "Default printer"), DBComboBox1);
    add(namedLabel("Label7", "Store number"), lblStore, cbStore);
    fields->addWidget(RadioGroup1, row++, 0, 1, 2);
    add(namedLabel("Label8", "Company"), ComboBox2);
    add(namedLabel("Label9", "List of users"), cbUsers);
    // Rows 0 to 10 are filled by now; stretching the empty row 11 keeps the fields together at the
    // top.
    fields->setRowStretch(row, 1);
    top->addLayout(fields, 1);

    auto* security = withObjectName(new QGroupBox(QStringLiteral("Security")), "GroupBox1");
    auto* secLayout = new QVBoxLayout(security);
    auto* buttons = new QHBoxLayout;
    pages = withObjectName(new QStackedWidget, "pages");
    // Pages are added in table order and ShowPage uses the tag as page index, so the table must
    // stay sorted by tag from 0. A module that is not offered still gets its list, because
    // setTicks and ticks walk all RightsModuleCount lists; only its button is hidden.
    for (const RightsModule& m : rightsModules()) {
        auto* b = new QPushButton(QString::fromLatin1(m.button));
        b->setObjectName(QStringLiteral("btnModule%1").arg(m.tag));
        b->setToolTip(QString::fromLatin1(m.hint));
        b->setVisible(m.offered);
        b->setMinimumWidth(b->sizeHint().width());
        connect(b, &QPushButton::clicked, this, [this, tag = m.tag] { ShowPage(tag); });
        buttons->addWidget(b);
        moduleButtons[m.tag] = b;
        auto* list = new QListWidget;
        list->setObjectName(QStringLiteral("CheckListBox%1").arg(m.tag));
        for (qsizetype i = 0; i < m.codes.size(); ++i) {
            // An option without a caption shows its code instead. Rows must keep the order of
            // codes, since ticks and codes are matched by position alone.
            auto* item = new QListWidgetItem(i < m.captions.size() ? m.captions[i] : m.codes[i]);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
            list->addItem(item);
        }
        list->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(list, &QListWidget::customContextMenuRequested, this, [this, list](QPoint p) {
            QMenu menu(this);
            menu.addAction(msg("ut03.selectAll"), this, [this] { SelectAll(true); });
            menu.addAction(msg("ut03.unselectAll"), this, [this] { SelectAll(false); });
            menu.exec(list->mapToGlobal(p));
        });
        CheckListBoxes[m.tag] = list;
        pages->addWidget(list);
    }
    secLayout->addLayout(buttons);
    secLayout->addWidget(pages, 1);
    security->setMinimumWidth(640);
    top->addWidget(security, 1);
    outer->addLayout(top, 1);

    auto* bar = new QHBoxLayout;
    auto button = [&](QPushButton*& b, const char* name, const char* text, auto slot) {
        b = withObjectName(new QPushButton(QString::fromLatin1(text)), name);
        connect(b, &QPushButton::clicked, this, slot);
        bar->addWidget(b);
    };
    // GoTo brings these indexes into range, so Prior on the first user may ask for -1.
    button(btnFirst, "btnFirst", "|<", [this] { GoTo(0); });
    button(btnPrior, "btnPrior", "<", [this] { GoTo(m_index - 1); });
    button(btnNext, "btnNext", ">", [this] { GoTo(m_index + 1); });
    button(btnLast, "btnLast", ">|", [this] { GoTo(int(m_users.size()) - 1); });
    bar->addSpacing(20);
    button(btnAdd, "btnAdd", "Add", [this] { AddClick(); });
    button(btnEdit, "btnEdit", "Edit", [this] { EditClick(); });
    button(btnDelete, "btnDelete", "Delete", [this] { DeleteClick(); });
    button(btnSave, "btnSave", "Save", [this] { SaveClick(); });
    button(btnCancel, "btnCancel", "Cancel", [this] { CancelClick(); });
    bar->addStretch(1);
    button(Exit_btn, "Exit_btn", "Exit", [this] { close(); });
    outer->addLayout(bar);
    setCentralWidget(central);

    connect(DBEdit1, &QLineEdit::editingFinished, this, [this] { UserCodeExit(); });
    // DBEdit3 is read-only and holds the number that SaveClick stores; the combo box is only the
    // way to change it. The signal activated comes from the user's choice and not from
    // setCurrentIndex, so filling the screen does not run this.
    connect(cbCompanies, &QComboBox::activated, this, [this](int i) {
        if (i >= 0 && i < m_companies.size() && editing()) {
            DBEdit3->setText(QString::number(m_companies[i].first));
            loadStores(m_companies[i].first);
        }
    });
    // The label holds the store number that is saved, and each change of the list's text is copied
    // into it, including the empty text of a cleared list.
    connect(cbStore, &QComboBox::currentTextChanged, lblStore, &QLabel::setText);
    // When showUser selects the shown user in this list, activated is not emitted, so GoTo is not
    // called a second time.
    connect(cbUsers, &QComboBox::activated, this, [this](int i) {
        if (!editing())
            GoTo(i);
    });
    using A = ScreenAction;
    // The keys call the handlers directly instead of clicking the buttons, so the handlers test
    // editing() themselves and do not rely on a disabled button.
    ActionMap& keys = windowActions();
    registerMaintenanceKeys(keys);
    followEditing(keys, [this] { return editing(); });
    keys.connect(A::Prior, [this] { GoTo(m_index - 1); });
    keys.connect(A::Next, [this] { GoTo(m_index + 1); });
    keys.connect(A::First, [this] { GoTo(0); });
    keys.connect(A::Last, [this] { GoTo(int(m_users.size()) - 1); });
    keys.connect(A::Add, [this] { AddClick(); });
    keys.connect(A::Delete, [this] { DeleteClick(); });
    keys.connect(A::Edit, [this] { EditClick(); });
    keys.connect(A::Save, [this] { SaveClick(); });
    keys.connect(A::Cancel, [this] { CancelClick(); });
    resize(1120, 560);
}

// Loads the data the first time the window is activated; later activations return at once,
// otherwise the combo boxes would be filled twice.
void Tut03_frm::FormActivate() {
    if (!firstActivation())
        return;
    DBComboBox1->addItems(availablePrinters());
    // The tax report option takes the name of the company's tax system.
    try {
        // Row 14 of the first list is the gl16 tax report, so this index must follow any change to
        // the order of that module's codes. If the company's database raises an Error, the caption
        // from the table stays and the screen still opens.
        Connection company(companyConnectionString(ModuleLink.connection, ModuleLink.comp));
        if (company.scalar(QStringLiteral("SELECT Ctrl_TaxSystem FROM ctrl")).toInt() != 0)
            CheckListBoxes[0]->item(14)->setText(msg("ut03.tax1Tax2Report", ModuleLink.language));
    } catch (const Error&) {
    }
    QSqlQuery q = m_dm->system().exec(QStringLiteral("SELECT LangKey, LangName FROM Languages"));
    // The language key is stored as item data, so the selection and the saved value go by key and
    // not by position.
    while (q.next())
        ComboBox1->addItem(q.value(1).toString(), q.value(0));
    m_companies = m_dm->companies();
    for (const auto& [n, name] : m_companies) {
        ComboBox2->addItem(name, n);
        cbCompanies->addItem(QStringLiteral("%1  %2").arg(n).arg(name), n);
    }
    reloadUsers();
    // The first GoTo settles m_index while cbStore is still empty. The stores of that user's
    // company are then loaded and the user is shown again, so that the store can be selected in
    // the list. Without users m_index stays -1 and this is skipped.
    GoTo(0);
    if (m_index >= 0) {
        UserEntry e;
        if (m_dm->readUser(m_users[m_index], e))
            loadStores(e.company);
        showUser();
    }
    setState(State::Browse);
    ShowPage(0);
}

QString Tut03_frm::shownUser() const {
    return m_index >= 0 && m_index < m_users.size() ? m_users[m_index] : QString();
}

// Keeps m_users and cbUsers in step, so that one index serves both. It leaves m_index alone: the
// caller has to set it again and show the user, because positions may have shifted.
void Tut03_frm::reloadUsers() {
    m_users.clear();
    QSqlQuery q =
        m_dm->system().exec(QStringLiteral("SELECT User_code FROM userdb ORDER BY User_code"));
    while (q.next())
        m_users << q.value(0).toString();
    cbUsers->clear();
    cbUsers->addItems(m_users);
}

// Refilling the list also changes lblStore through the signal: it goes empty on the clear and then
// takes the first store added. A caller that wants another store shown must set it after this
// call.
void Tut03_frm::loadStores(int company) {
    cbStore->clear();
    for (int s : m_dm->storesOf(company))
        cbStore->addItem(QString::number(s));
}

// Ignored while editing, so that moving cannot overwrite what was typed. Otherwise the index is
// clamped: with three users, -1 becomes 0 and 3 becomes 2. The test for an empty list comes first
// because the upper bound would be -1.
void Tut03_frm::GoTo(int index) {
    if (editing() || m_users.isEmpty())
        return;
    m_index = qBound(0, index, int(m_users.size()) - 1);
    showUser();
}

void Tut03_frm::showUser() {
    UserEntry e;
    // When no user is read, the ticks are made from empty rights strings, which gives each module
    // a full-length list with nothing ticked.
    if (!m_dm->readUser(shownUser(), e))
        e.ticks = rightsTicks(RightsStrings{});
    DBEdit1->setText(e.code);
    DBEdit2->setText(e.name);
    edPassword->clear();
    edConfirm->clear();
    DBEdit3->setText(e.company ? QString::number(e.company) : QString());
    ComboBox1->setCurrentIndex(ComboBox1->findData(e.language));
    const int printer = DBComboBox1->findText(e.printer);
    // A printer that is not in the list gives -1, which shows no selection.
    DBComboBox1->setCurrentIndex(printer);
    RadioGroup1->setItemIndex(e.detail ? 0 : 1);
    cbStore->setCurrentIndex(cbStore->findText(QString::number(e.store)));
    // Set after cbStore, whose change signal writes to this label too. If the stored number is not
    // in the list, the box goes blank but the label still shows the number, and SaveClick reads
    // the label.
    lblStore->setText(QString::number(e.store));
    cbUsers->setCurrentIndex(m_index);
    setTicks(e.ticks);
}

// Rows beyond the end of a shorter tick list are unticked, so nothing from the user shown before
// remains.
void Tut03_frm::setTicks(const RightsTicks& ticks) {
    for (int tag = 0; tag < RightsModuleCount; ++tag)
        for (int i = 0; i < CheckListBoxes[tag]->count(); ++i)
            CheckListBoxes[tag]->item(i)->setCheckState(
                i < ticks[tag].size() && ticks[tag][i] ? Qt::Checked : Qt::Unchecked);
}

// Gives one value per row, also for the lists without a visible button, so their rights are
// carried through an edit unchanged.
RightsTicks Tut03_frm::ticks() const {
    RightsTicks t;
    for (int tag = 0; tag < RightsModuleCount; ++tag)
        for (int i = 0; i < CheckListBoxes[tag]->count(); ++i)
            t[tag] << (CheckListBoxes[tag]->item(i)->checkState() == Qt::Checked);
    return t;
}

void Tut03_frm::SelectAll(bool ticked) {
    // The cast holds because buildScreen adds only QListWidget pages; a page of another type would
    // break it.
    auto* list = static_cast<QListWidget*>(pages->currentWidget());
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

void Tut03_frm::ShowPage(int tag) {
    pages->setCurrentIndex(tag);
}

void Tut03_frm::setState(State state) {
    // Set before the boxes are disabled: disabling DBEdit1 while it has the focus can emit
    // editingFinished, and UserCodeExit must then already see the new state.
    m_state = state;
    const bool on = editing();
    for (QWidget* w : std::initializer_list<QWidget*>{DBEdit2, edPassword, edConfirm, cbCompanies,
                                                      ComboBox1, DBComboBox1, RadioGroup1, cbStore})
        w->setEnabled(on);
    // The code identifies the stored user, so it can be typed only for a new one.
    DBEdit1->setEnabled(state == State::Adding);
    cbUsers->setEnabled(!on);
    for (QListWidget* l : CheckListBoxes)
        l->setEnabled(on);
    updateButtons();
}

// Depends on m_state and on whether m_users is empty, so it must run after either changes.
void Tut03_frm::updateButtons() {
    const bool on = editing();
    btnAdd->setEnabled(!on);
    btnEdit->setEnabled(!on && !m_users.isEmpty());
    btnDelete->setEnabled(!on && !m_users.isEmpty());
    btnSave->setEnabled(on);
    btnCancel->setEnabled(on);
    for (QPushButton* b : {btnFirst, btnPrior, btnNext, btnLast})
        b->setEnabled(!on);
}

void Tut03_frm::AddClick() {
    if (editing())
        return;
    // m_index is left as it was, so CancelClick can return to the user shown before.
    setState(State::Adding);
    DBEdit1->clear();
    DBEdit2->clear();
    edPassword->clear();
    edConfirm->clear();
    setTicks(newUserTicks());
    DBComboBox1->setCurrentIndex(DBComboBox1->count() > 0 ? 0 : -1);
    RadioGroup1->setItemIndex(0);
    const int first = m_companies.isEmpty() ? 0 : m_companies.first().first;
    DBEdit3->setText(first ? QString::number(first) : QString());
    cbCompanies->setCurrentIndex(m_companies.isEmpty() ? -1 : 0);
    loadStores(first);
    cbStore->setCurrentIndex(cbStore->count() > 0 ? 0 : -1);
    // A company without stores leaves the list empty; the label then offers store 1.
    lblStore->setText(cbStore->count() > 0 ? cbStore->currentText() : QStringLiteral("1"));
    ComboBox1->setCurrentIndex(ComboBox1->findData(ModuleLink.language));
    ComboBox2->setCurrentIndex(m_companies.isEmpty() ? -1 : 0);
    DBEdit1->setFocus();
}

// Runs when the code box is left or Enter is pressed. A new code moves on to the name, while an
// existing one either gives a warning or turns the add into an edit.
void Tut03_frm::UserCodeExit() {
    if (m_state != State::Adding)
        return;
    const QString code = DBEdit1->text().trimmed();
    // Codes compare without regard to case, as the database does.
    int existing = -1;
    // For example, "ann" finds a stored "ANN" and is not taken as a new user.
    for (int i = 0; i < m_users.size() && existing < 0; ++i)
        if (m_users[i].compare(code, Qt::CaseInsensitive) == 0)
            existing = i;
    if (code.isEmpty())
        return;
    if (existing < 0) {
        DBEdit2->setFocus();
        return;
    }
    if (!DBEdit2->text().isEmpty() || !edPassword->text().isEmpty() ||
        !edConfirm->text().isEmpty()) {
        // Something else was typed for the new user: it stays, and the code is chosen again.
        showWarning(msg("ut03.userAlreadyExists", ModuleLink.language).arg(code), this);
        DBEdit1->setFocus();
        DBEdit1->selectAll();
        return;
    }
    // Only the code was typed: that user is opened for editing with his own rights instead.
    m_state = State::Browse;
    m_index = existing;
    UserEntry e;
    m_dm->readUser(code, e);
    loadStores(e.company);
    showUser();
    EditClick();
}

void Tut03_frm::EditClick() {
    if (editing() || m_users.isEmpty())
        return;
    setState(State::Editing);
    // The rights start at the first company; SaveClick passes the company selected here as the one
    // whose rights row is written.
    ComboBox2->setCurrentIndex(m_companies.isEmpty() ? -1 : 0);
    ShowPage(0);
    DBEdit2->setFocus();
}

void Tut03_frm::SaveClick() {
    if (!editing())
        return;
    UserEntry e;
    e.code = DBEdit1->text().trimmed();
    e.name = DBEdit2->text();
    e.password = edPassword->text();
    e.confirmation = edConfirm->text();
    e.company = DBEdit3->text().toInt();
    e.language = ComboBox1->currentData().toInt();
    e.printer = DBComboBox1->currentText();
    e.detail = RadioGroup1->itemIndex() == 0;
    bool ok = false;
    e.store = lblStore->text().toInt(&ok);
    // The label is empty after a company without stores was chosen, so the conversion fails and
    // store 1 is used.
    if (!ok)
        e.store = 1;
    e.ticks = ticks();
    const bool isNew = m_state == State::Adding;
    // A missing field is named, and the cursor goes there.
    auto missing = [this](const char* label, QWidget* field) {
        const auto* caption = findChild<QLabel*>(QString::fromLatin1(label));
        const QString name = caption ? caption->text().trimmed() : QString();
        showWarning(msg("ut03.fieldRequired").arg(name), this);
        field->setFocus();
    };
    switch (m_dm->missingField(e, isNew)) {
    case UserField::Code:
        missing("Label1", DBEdit1);
        return;
    case UserField::Name:
        missing("Label2", DBEdit2);
        return;
    case UserField::Password:
        missing("Label3", edPassword);
        return;
    case UserField::Company:
        missing("Label4", cbCompanies);
        return;
    case UserField::None:
        break;
    }
    // On an Error the state is not touched, so the boxes keep what was typed and the user can
    // correct it and save again.
    try {
        m_dm->saveUser(e, isNew, ComboBox2->currentData().toInt());
    } catch (const Error& err) {
        showWarning(err.message(), this);
        return;
    }
    m_state = State::Browse;
    // A new code takes its sorted place, so the index is looked up again: B added between A and C
    // gets 1. setState comes last because its button update needs the new list; after the very
    // first user is saved, it enables Edit and Delete.
    reloadUsers();
    m_index = int(m_users.indexOf(e.code));
    showUser();
    setState(State::Browse);
}

void Tut03_frm::CancelClick() {
    if (!editing())
        return;
    m_state = State::Browse;
    // Reading the user again discards what was typed, as nothing is written before a save.
    if (m_index >= 0)
        showUser();
    setState(State::Browse);
}

void Tut03_frm::DeleteClick() {
    if (editing() || m_users.isEmpty())
        return;
    if (!askYesNo(msg("ut03.deleteRecord", ModuleLink.language), this))
        return;
    try {
        m_dm->deleteUser(shownUser());
    } catch (const Error& err) {
        showWarning(err.message(), this);
        return;
    }
    reloadUsers();
    // The old index now points to the user after the deleted one. If the last of three was
    // deleted, index 2 is clamped to 1.
    GoTo(m_index);
    updateButtons();
}

} // namespace orvel
