/*
 * Adds contacts, an address, comments and flags to a maintenance screen that edits one master
 * record. The constructor builds the contacts page and the message list; a screen must also call
 * addAddress and addComments before the first record is shown, because showRecord uses both
 * controls without a null test. showRecord carries values from the record to the controls,
 * placeChanged and the flags write a change back at once, and takeControls gathers address,
 * contacts and comments. m_showing separates the two directions, so that filling a control is not
 * taken for input.
 */
#include "forms/masterfilescreen.h"

#include "forms/contactgrid.h"
#include "forms/datasetbinding.h"
#include "forms/dbcontrols.h"
#include "forms/exceptionlog.h"
#include "forms/placefield.h"
#include "forms/translate.h"
#include "foundation/datamodules.h"
#include "foundation/linksection.h"
#include "foundation/mailurl.h"
#include "platform/messages.h"
#include "platform/texts.h"

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace orvel {

// The result points into Co_DataModule and is null while that module does not exist, so callers
// must test it and not keep it longer than the module.
Connection* companySystemConnection() {
    return Co_DataModule ? &Co_DataModule->Database2 : nullptr;
}

int companyNumber() {
    // Text that is not a number gives 0.
    return ModuleLink.comp.toInt();
}


// The field pages must hold at least one edit, the code, since the event filter goes on
// Edits.first(). Contacts is added after the pages the base class built, so the numbers of the
// field pages do not shift.
TMasterFileScreen::TMasterFileScreen(const QString& code, std::unique_ptr<MasterFileData> data,
                                     QList<FieldPage> pages, RecordBar bar,
                                     MasterFileParts parts, QWidget* parent)
    : TMaintenanceScreen(code, std::move(data), std::move(pages), bar, parent),
      m_parts(std::move(parts)) {
    PageControl1 = Pages;
    TabSheet1 = pageWidget(0);
    DBEdit1 = Edits.value(0);
    DBEdit2 = Edits.value(1);
    auto* contactsPage = new QWidget;
    contactsPage->setObjectName(QStringLiteral("TabSheet4"));
    Pages->addTab(contactsPage, QStringLiteral("Contacts"));
    auto* contacts = new QVBoxLayout(contactsPage);
    Contacts = new TContactGrid(contactsPage);
    ContactGrid = Contacts->ContactGrid;
    AddContactBtn = Contacts->AddContactBtn;
    DeleteContactBtn = Contacts->DeleteContactBtn;
    contacts->addWidget(Contacts);

    // The messages live in a hidden text box, one to a line, where message picks them by line
    // number starting at 0. A number outside the list gives an empty string.
    IntlStrings1 = new QPlainTextEdit(centralWidget());
    IntlStrings1->setObjectName(QStringLiteral("IntlStrings1"));
    IntlStrings1->setPlainText(QString::fromUtf8(m_parts.messages));
    IntlStrings1->hide();

    Edits.first()->installEventFilter(this);
}

QString TMasterFileScreen::message(int line) const {
    return memoLines(IntlStrings1->toPlainText()).value(line);
}

// Each field column covers two grid columns, caption then control, so column 1 puts the box in
// grid column 3 (2 * 1 + 1). The handler keeps the field pointer itself, so that text must live as
// long as the box.
QCheckBox* TMasterFileScreen::flag(const char* name, const char* text, const char* field,
                                   int page, int row, int column) {
    auto* c = new QCheckBox(QString::fromUtf8(text), pageWidget(page));
    c->setObjectName(QString::fromLatin1(name));
    pageGrid(page)->addWidget(c, row, 2 * column + 1);
    m_flags << qMakePair(c, QString::fromLatin1(field));
    connect(c, &QCheckBox::toggled, this, [this, field](bool checked) {
        // The signal also comes from setChecked in showRecord, which must not write to the record.
        if (!m_showing && file().editing())
            runGuarded([&] {
                binding()->updateRecord();
                file().records().setValue(QString::fromLatin1(field), checked);
            });
    });
    return c;
}

// A null captionName leaves the caption cell empty, but the control keeps its grid column and so
// stays in line with the rows around it.
void TMasterFileScreen::placeControl(QWidget* control, const char* name, const char* captionName,
                                     const char* caption, int page, int row, int column) {
    control->setObjectName(QString::fromLatin1(name));
    QGridLayout* grid = pageGrid(page);
    if (captionName) {
        auto* label = new QLabel(QString::fromUtf8(caption), pageWidget(page));
        label->setObjectName(QString::fromLatin1(captionName));
        grid->addWidget(label, row, 2 * column);
    }
    grid->addWidget(control, row, 2 * column + 1, Qt::AlignLeft);
}

// Puts the edit and the control into one wrapper widget that takes over the edit's grid cell.
// Afterwards the grid holds only the wrapper, so a second control for the same field would find no
// cell to go into.
void TMasterFileScreen::besideField(const char* field, QWidget* control) {
    TVeltranaDBEdit* edit = fieldEdit(field);
    QWidget* parent = edit->parentWidget();
    // The control may already sit in a cell, for example from placeControl, so it is taken out of
    // the grids first. Both loops rely on pageGrid giving null past the last page to stop.
    for (int page = 0; QGridLayout* grid = pageGrid(page); ++page)
        grid->removeWidget(control);
    for (int page = 0; QGridLayout* grid = pageGrid(page); ++page) {
        const int index = grid->indexOf(edit);
        if (index < 0)
            continue;
        int row, column, rows, columns;
        // The cell must be read before the edit is removed, since its index means nothing
        // afterwards.
        grid->getItemPosition(index, &row, &column, &rows, &columns);
        grid->removeWidget(edit);
        auto* pair = new QWidget(parent);
        auto* h = new QHBoxLayout(pair);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(4);
        h->addWidget(edit);
        h->addWidget(control);
        grid->addWidget(pair, row, column, Qt::AlignLeft);
        QWidget::setTabOrder(edit, control);
        return;
    }
}

void TMasterFileScreen::addMailButton(const char* name, const char* field) {
    auto* mail = new QToolButton(TabSheet1);
    mail->setObjectName(QString::fromLatin1(name));
    mail->setText(QStringLiteral("@"));
    mail->setToolTip(QStringLiteral("Send an e-mail"));
    besideField(field, mail);
    connect(mail, &QToolButton::clicked, this, [this, field] {
        runGuarded([this, field] {
            // The address comes from the box, so one typed but not yet saved is used. An empty
            // table passes only while editing, as when a first record is being entered.
            if (!file().records().isEmpty() || file().editing())
                mailTo(fieldEdit(field)->text());
        });
    });
}

// Without a caption the box starts in grid column 0, with one in column 1. Joining
// m_openWhileEditing leaves it to enableControls to open and close the box with the edit.
void TMasterFileScreen::addComments(int page, int row, const char* captionName,
                                    const char* caption) {
    QGridLayout* grid = pageGrid(page);
    DBMemo1 = new QPlainTextEdit(pageWidget(page));
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    int column = 0;
    if (captionName) {
        auto* label = new QLabel(QString::fromUtf8(caption), pageWidget(page));
        label->setObjectName(QString::fromLatin1(captionName));
        grid->addWidget(label, row, column++, Qt::AlignTop);
    }
    // The box takes the rest of the page's width and height.
    grid->addWidget(DBMemo1, row, column, 1, -1);
    grid->setRowStretch(row, 1);
    m_openWhileEditing << DBMemo1;
}

// Takes two rows, row for the country and row + 1 for the province. The rows around them must
// already hold a widget in grid column 1: with row 3 these are rows 2 and 5, the two ends of the
// tab chain, and an empty cell there would give a null item.
void TMasterFileScreen::addAddress(int row) {
    const MasterFileParts::Address& a = m_parts.address;
    QWidget* page = pageWidget(0);
    m_place = new TPlaceField(page, {.countryBox = a.countryBox,
                                     .provinceList = a.provinceList,
                                     .stateList = a.stateList,
                                     .otherBox = a.otherBox,
                                     .countries = a.countries,
                                     .otherLength = 40,
                                     .otherWidth = 220,
                                     .keepTypedProvince = a.keepTypedProvince});
    placeControl(m_place->countryBox(), a.countryBox, "Label6", "Country", 0, row, 0);
    auto* label = new QLabel(QStringLiteral("Province/State"), page);
    label->setObjectName(QStringLiteral("Label7"));
    pageGrid(0)->addWidget(label, row + 1, 0);
    pageGrid(0)->addLayout(m_place->provinceLine(), row + 1, 1);
    m_openWhileEditing << m_place->controls();
    // Tab goes from the field above through the address to the field below.
    m_place->chainTabs(pageGrid(0)->itemAtPosition(row - 1, 1)->widget(),
                       pageGrid(0)->itemAtPosition(row + 2, 1)->widget());
    connect(m_place, &TPlaceField::changed, this,
            guardedHandler(this, &TMasterFileScreen::placeChanged));
}

// Adds to the list, so several calls add up. The controls take their state from the next
// enableControls.
void TMasterFileScreen::openWhileEditing(std::initializer_list<QWidget*> controls) {
    m_openWhileEditing << QList<QWidget*>(controls);
}

QString TMasterFileScreen::provinceShown() const {
    return m_place->provinceShown();
}

// What the user chooses or types is the record's at once, so that a record shown again while
// another field is edited keeps it.
void TMasterFileScreen::placeChanged() {
    // Changes raised while showRecord fills the place field are ignored, and outside an edit
    // nothing is written.
    if (m_showing || !file().editing())
        return;
    // Both are read first: writing the country may show the record again.
    const QString country = m_place->country(), province = m_place->province();
    binding()->updateRecord();
    takeValue(QString::fromLatin1(m_parts.address.countryField), country);
    takeValue(QString::fromLatin1(m_parts.address.provinceField), province);
}

QVariant TMasterFileScreen::shownValue(const char* column) const {
    // file() cannot be called on a const object, hence the cast; the records are only read here.
    Dataset& records = const_cast<TMasterFileScreen*>(this)->file().records();
    // An insert into an empty table has values though the table has no rows, so the state is
    // tested too.
    const bool any = !records.isEmpty() || records.state() == Dataset::State::Insert;
    return any ? records.field(QString::fromLatin1(column)).value() : QVariant();
}

// A call made while a record is being shown returns at once, so a change signal cannot start a
// second pass. Null columns come out as unchecked flags and empty text.
void TMasterFileScreen::showRecord() {
    if (!file().records().active() || m_showing)
        return;
    m_showing = true;
    for (const auto& f : m_flags)
        f.first->setChecked(shownValue(f.second.toLatin1().constData()).toBool());
    showControls();
    DBMemo1->setPlainText(shownValue(m_parts.commentsField).toString());
    m_place->show(shownValue(m_parts.address.countryField).toString(),
                  shownValue(m_parts.address.provinceField).toString());
    m_showing = false;
}

// Any state other than Browse opens the controls, so inserting and changing a record are treated
// alike here.
void TMasterFileScreen::enableControls(State state) {
    const bool editing = state != State::Browse;
    for (const auto& f : m_flags)
        f.first->setEnabled(editing);
    for (QWidget* w : m_openWhileEditing)
        w->setEnabled(editing);
    Contacts->setEditable(editing);
}

// showRecord does not set the contacts itself, so they are set here after a move.
void TMasterFileScreen::navigated() {
    Contacts->setContacts(file().contacts());
    PageControl1->setCurrentIndex(0);
}

// The cast holds because the constructor accepts nothing but a MasterFileData to pass to the base
// class.
void TMasterFileScreen::copyRecord() {
    static_cast<MasterFileData&>(data()).copyCurrent();
}

// Only reports a refusal. Unlike TMasterFile_frm::deleteRecord it neither asks for confirmation
// nor shows the record again.
void TMasterFileScreen::deleteRecord() {
    switch (file().deleteCurrent()) {
    case TMasterFile_dm::DeleteOutcome::HasItems:
        showInformation(message(m_parts.hasItemsLine), this);
        break;
    case TMasterFile_dm::DeleteOutcome::Locked:
        if (file().onLocked())
            file().onLocked()(file().recordLocks().current());
        break;
    default:
        break;
    }
}

// Country and province are both read before either is written, since a write can show the record
// again and reset the place field. The contacts replace the data module's list as a whole.
void TMasterFileScreen::takeControls() {
    m_countryTaken = m_place->country();
    m_provinceTaken = m_place->province();
    takeValue(QString::fromLatin1(m_parts.address.countryField), m_countryTaken);
    takeValue(QString::fromLatin1(m_parts.address.provinceField), m_provinceTaken);
    file().contacts() = Contacts->contacts();
    takeValue(QString::fromLatin1(m_parts.commentsField), DBMemo1->toPlainText());
}

// A value equal to the column's is not written. The null test is separate because a null column
// and an empty text can compare equal, and going from one to the other is still a change.
void TMasterFileScreen::takeValue(const QString& column, const QVariant& value) {
    Dataset& records = file().records();
    const Field& f = records.field(column);
    if (f.value() != value || f.isNull() != value.isNull())
        records.setValue(column, value);
}

// A line of 0 or more wins over text. The tab is changed before the focus, as a box on a hidden
// tab cannot take the keyboard; a column without an edit leaves the user on the page.
void TMasterFileScreen::showRefusalAt(int line, const QString& text, int page,
                                      const QString& field) {
    if (line >= 0)
        showInformation(message(line), this);
    else if (!text.isEmpty())
        showInformation(text, this);
    PageControl1->setCurrentIndex(page);
    for (TVeltranaDBEdit* e : Edits)
        if (e->DataField() == field) {
            e->setFocus();
            return;
        }
}

// True only for Saved. False comes after the refusal was shown or the focus put back on the code,
// so the caller must not go on as after a save.
bool TMasterFileScreen::saved(TMasterFile_dm::SaveOutcome outcome, const QString& codeTaken,
                              const std::function<void()>& showRefused) {
    switch (outcome) {
    case TMasterFile_dm::SaveOutcome::Refused:
        showRefused();
        return false;
    case TMasterFile_dm::SaveOutcome::CodeTaken:
        showInformation(codeTaken, this);
        Edits.first()->setFocus();
        return false;
    case TMasterFile_dm::SaveOutcome::Saved:
        break;
    }
    return true;
}

// Runs check when the user leaves the edit, unless the focus goes to Exit, Cancel, Help or a
// control in skipTowards. A disabled edit is not checked, nor is one left while browsing.
void TMasterFileScreen::checkOnLeaving(TVeltranaDBEdit* edit, std::function<void()> check,
                                       std::initializer_list<QWidget*> skipTowards) {
    // Copied into a QList because the array behind an initializer_list ends with the call, while
    // the handler runs later.
    const QList<QWidget*> skip(skipTowards);
    connect(edit, &TVeltranaCustomMaskEdit::exited, this, [this, edit, check, skip] {
        runGuarded([&] {
            if (!file().editing() || !edit->isEnabled())
                return;
            QWidget* to = QApplication::focusWidget();
            if (skip.contains(to) || to == ExitBtn || to == CancelBtn || to == HelpBtn)
                return;
            // The edit's text goes into the record first, so check can read there what was just
            // typed.
            edit->UpdateRecord();
            check();
        });
    });
}

void TMasterFileScreen::codeNotFound() {
    showInformation(message(m_parts.unknownCodeLine), this);
}

// With an empty code nothing was picked, and afterNavigate runs for the record already current.
void TMasterFileScreen::goToPicked(const QString& code) {
    if (!code.isEmpty())
        file().locate(code);
    afterNavigate();
}

void TMasterFileScreen::mailTo(const QString& address) const {
    // An empty or blank address opens nothing.
    if (address.trimmed().isEmpty())
        return;
    QDesktopServices::openUrl(mailtoUrl(address));
}

void TMasterFileScreen::changeEvent(QEvent* event) {
    TMaintenanceScreen::changeEvent(event);
    // Each time the window becomes active the record shown is read again, so changes saved
    // by other users show (not while editing).
    if (event->type() != QEvent::ActivationChange || !isActiveWindow() ||
        !file().records().active() || file().editing())
        return;
    // The reread comes first so that fields, contacts and buttons all follow the fresh data. The
    // contacts need their own call, as in navigated, but the page the user was on is kept.
    runGuarded([this] {
        file().rereadCurrent();
        showRecord();
        Contacts->setContacts(file().contacts());
        setButtons();
    });
}

// The constructor installs this filter on the first edit. Returning true stops the double click
// there, so the edit does not also select the word under the pointer; other events go to the base
// class.
bool TMasterFileScreen::eventFilter(QObject* watched, QEvent* event) {
    // A double click in the code field opens the record list (not while editing).
    if (watched == Edits.first() && event->type() == QEvent::MouseButtonDblClick &&
        !file().editing()) {
        runGuarded([this] { pickRecord(); });
        return true;
    }
    return TMaintenanceScreen::eventFilter(watched, event);
}

} // namespace orvel
