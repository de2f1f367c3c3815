/*
 * Shows one salesrep at a time and turns the data module's outcomes into messages. The maintenance
 * base drives the records through SalesrepData, which passes its calls on to Tar02_dm; saving and
 * deleting bypass it and go from the screen's own overrides to the module. The inactive flag is
 * not among the declared fields, so the screen shows, enables and stores it itself. The m_showing
 * flag keeps a value being displayed from being written back as a change.
 */
#include "receivables/ar02_frm.h"

#include "forms/datasetbinding.h"
#include "forms/dbcontrols.h"
#include "forms/exceptionlog.h"
#include "forms/translate.h"
#include "foundation/datamodules.h"
#include "foundation/linksection.h"
#include "picklists/pick.h"
#include "platform/messages.h"
#include "platform/texts.h"
#include "shell/recordlockdlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QPlainTextEdit>

namespace orvel::receivables {

namespace {

// The salesrep file as the maintenance base drives it; a save and a delete are the screen's
// (their outcomes name the refusal shown).
class SalesrepData : public MaintenanceData {
public:
    explicit SalesrepData(std::unique_ptr<Tar02_dm> dm) : m_dm(std::move(dm)) {}
    Tar02_dm& dm() { return *m_dm; }
    Dataset& records() override { return m_dm->slsm(); }
    void open() override { m_dm->open(); }
    void close() override { m_dm->close(); }
    bool editing() const override { return m_dm->editing(); }
    bool inserting() const override { return m_dm->inserting(); }
    void startInsert() override { m_dm->startInsert(); }
    // The module answers with the holder's code when the rep is locked and with nothing on
    // success, so the answer is turned round for the base.
    bool startEdit() override { return !m_dm->startEdit().has_value(); }
    void save() override {}
    void cancelEdit() override { m_dm->cancelEdit(); }
    void deleteCurrent() override {}
    bool codeExists(const QString& code) override { return m_dm->salesrepExists(code); }
    bool locateCode(const QString& code) override { return m_dm->locateSalesrep(code); }
    void rereadCurrent() override { m_dm->rereadCurrent(); }

private:
    std::unique_ptr<Tar02_dm> m_dm;
};

using Opens = FieldSpec::Opens;

// The list takes grid rows 0 to 4 and the inactive check box is placed in row 5 by the
// constructor; a field added here needs that row moved down.
const QList<FieldSpec> Fields = {
    {.name = "DBEdit1", .captionName = "Label1", .caption = "Salesrep code",
     .field = "Slsm_code", .row = 0, .width = 110, .length = 10, .opens = Opens::ExceptEditing,
     .pick = FieldSpec::Pick::Record, .pickButton = "CodeBtn"},
    {.name = "DBEdit2", .captionName = "Label2", .caption = "Name", .field = "Slsm_nom",
     .row = 1, .width = 300, .length = 40, .opens = Opens::WhileEditing},
    {.name = "DBEdit3", .captionName = "Label3", .caption = "Commission rate",
     .field = "Slsm_taux1", .row = 2, .width = 80, .alignment = Qt::AlignRight,
     .opens = Opens::WhileEditing},
    // Kept by the invoice postings.
    {.name = "DBEdit4", .captionName = "Label4", .caption = "Annual sales",
     .field = "Slsm_vente_cumul", .row = 3, .width = 130, .alignment = Qt::AlignRight,
     .opens = Opens::Never},
    {.name = "DBEdit5", .captionName = "Label5", .caption = "Last sale",
     .field = "Slsm_dern_vente", .row = 4, .width = 130, .alignment = Qt::AlignRight,
     .opens = Opens::Never},
};

} // namespace

Tar02_frm::Tar02_frm(QWidget* parent)
    : Tar02_frm(openCompanyConnectionString(), SharedRecordLocks(), parent) {}

// The base owns the SalesrepData, which in turn owns the data module, so the module exists before
// the body below runs and dm() can be used in it.
Tar02_frm::Tar02_frm(const QString& companyConnection, RecordLocks& locks, QWidget* parent)
    : TMaintenanceScreen(QStringLiteral("ar02"),
                         std::make_unique<SalesrepData>(std::make_unique<Tar02_dm>(
                             companyConnection, locks, ModuleLink.session_id, ModuleLink.user)),
                         Fields, {.buttonWidth = 86}, parent) {
    setWindowTitle(QStringLiteral("Maintenance of salesreps"));
    dm().editLock().OnLocked = [](const LockRow& holder) { showLockHolder(holder); };
    DBEdit1 = fieldEdit("DBEdit1");
    DBEdit2 = fieldEdit("DBEdit2");
    DBCheckBox1 = new QCheckBox(QStringLiteral("Inactive"), centralWidget());
    DBCheckBox1->setObjectName(QStringLiteral("DBCheckBox1"));
    fieldGrid()->addWidget(DBCheckBox1, 5, 1);
    IntlStrings1 = new QPlainTextEdit(centralWidget());
    IntlStrings1->setObjectName(QStringLiteral("IntlStrings1"));
    IntlStrings1->setPlainText(QStringLiteral(
        "\nThis salesrep does not exist.\nThis salesrep cannot be deleted: clients use it."));
    IntlStrings1->hide();
    connect(DBCheckBox1, &QCheckBox::toggled, this, [this](bool checked) {
        // setChecked in showRecord also raises this signal; m_showing filters that case out, and a
        // toggle outside an edit changes nothing in the dataset.
        if (!m_showing && dm().editing())
            runGuarded([&] {
                binding()->updateRecord();
                dm().slsm().setValue(QStringLiteral("Slsm_inactive"), checked);
            });
    });
    // Stays last: showRecord and enableControls use DBCheckBox1, which has to exist before either
    // of them runs.
    afterNavigate();
}

Tar02_dm& Tar02_frm::dm() {
    // The cast is unchecked and holds because the constructor hands the base a SalesrepData.
    return static_cast<SalesrepData&>(data()).dm();
}

QString Tar02_frm::message(int line) const {
    // A line number beyond the text gives an empty message.
    return memoLines(IntlStrings1->toPlainText()).value(line);
}

void Tar02_frm::enableControls(State state) {
    DBCheckBox1->setEnabled(state != State::Browse);
}

void Tar02_frm::showRecord() {
    Dataset& slsm = dm().slsm();
    if (!slsm.active() || m_showing)
        return;
    m_showing = true;
    // An empty table has no row to read the flag from, unless a new rep is being inserted; without
    // a row the box is shown unchecked.
    const bool any = !slsm.isEmpty() || slsm.state() == Dataset::State::Insert;
    DBCheckBox1->setChecked(any && slsm.field(QStringLiteral("Slsm_inactive")).asBool());
    m_showing = false;
}

// Deleted and Empty pass without a message. A locked rep is reported through the same handler as a
// refused edit.
void Tar02_frm::deleteRecord() {
    switch (dm().deleteCurrent()) {
    case Tar02_dm::DeleteOutcome::UsedByClients:
        showInformation(message(Ar02Line::UsedByClients), this);
        break;
    case Tar02_dm::DeleteOutcome::Locked:
        if (dm().editLock().OnLocked)
            dm().editLock().OnLocked(dm().recordLocks().current());
        break;
    default:
        break;
    }
}

bool Tar02_frm::saveRecord() {
    // While an existing rep is edited, a code box that is still enabled means its text has not
    // been settled as a rep; the module then refuses with CodeStillTyped and the user is told that
    // the rep does not exist.
    const bool codeStillTyped = dm().slsm().state() == Dataset::State::Edit && DBEdit1->isEnabled();
    switch (dm().save(codeStillTyped)) {
    case Tar02_dm::SaveOutcome::CodeStillTyped:
        showInformation(message(Ar02Line::UnknownSalesrep), this);
        break;
    case Tar02_dm::SaveOutcome::NoCode:
        showInformation(msg("ar02.codeRequired"), this);
        break;
    case Tar02_dm::SaveOutcome::CodeTaken:
        showInformation(msg("ar02.codeTakenMeanwhile"), this);
        break;
    case Tar02_dm::SaveOutcome::Saved:
        return true;
    }
    // Reached by every refusal. All three concern the code, so the cursor goes there, and false
    // tells the base that nothing was saved.
    DBEdit1->setFocus();
    return false;
}

void Tar02_frm::pickRecord() {
    const QString code = pickCode(PickKind::Salesrep, {.owner = this, .preset = DBEdit1->text()});
    if (!code.isEmpty())
        dm().locateSalesrep(code);
    // Runs after a cancelled pick too, when the current rep has not changed.
    afterNavigate();
}

void Tar02_frm::codeNotFound() {
    showInformation(message(Ar02Line::UnknownSalesrep), this);
}

} // namespace orvel::receivables
