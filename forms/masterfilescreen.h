#pragma once

#include "forms/maintenancescreen.h"
#include "foundation/linksection.h"
#include "foundation/masterfile.h"

#include <QList>
#include <QPair>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QTableWidget;

namespace orvel {

class TContactGrid;
class TPlaceField;

// The company's system connection and number, which a master file's module opens with.
Connection* companySystemConnection();
int companyNumber();

// A master file's data module as the maintenance base drives it. The save and the delete are
// the screen's: their outcomes name refusals the screen shows.
class MasterFileData : public MaintenanceData {
public:
    virtual TMasterFile_dm& file() = 0;
    Dataset& records() override { return file().records(); }
    void close() override { file().close(); }
    bool editing() const override { return const_cast<MasterFileData*>(this)->file().editing(); }
    bool inserting() const override {
        return const_cast<MasterFileData*>(this)->file().inserting();
    }
    bool startEdit() override { return !file().startEdit().has_value(); }
    void save() override {}
    void cancelEdit() override { file().cancelEdit(); }
    void deleteCurrent() override {}
    bool codeExists(const QString& code) override { return file().exists(code); }
    bool locateCode(const QString& code) override { return file().locate(code); }
    void rereadCurrent() override { file().rereadCurrent(); }
    // An addition copied from the record shown.
    virtual void copyCurrent() = 0;
};

template <class DataModule> class MasterFileDataOf : public MasterFileData {
public:
    explicit MasterFileDataOf(std::unique_ptr<DataModule> dm) : m_dm(std::move(dm)) {}
    DataModule& dm() { return *m_dm; }
    TMasterFile_dm& file() override { return *m_dm; }
    void open() override { m_dm->open(companySystemConnection(), companyNumber()); }
    void startInsert() override { m_dm->startInsert(); }
    bool newCodeEntered(const QString& code) override { return m_dm->newCodeEntered(code); }
    void copyCurrent() override { m_dm->copyCurrent(); }

private:
    std::unique_ptr<DataModule> m_dm;
};

// What a master file's screen is made of besides its pages: its message list (lines of
// `IntlStrings1`), the lines of an unknown code and of a delete refused for the record's
// items, and its address: the
// country and province field (TPlaceField) over the record's two columns.
struct MasterFileParts {
    const char* messages;
    int unknownCodeLine;
    int hasItemsLine;
    struct Address {
        const char *countryBox, *provinceList, *stateList, *otherBox; // the controls' names
        const char *countryField, *provinceField;
        QStringList countries; // stored names, Canada first, the United States second
        // A country other than Canada and the United States keeps the province shown.
        bool keepTypedProvince = false;
    } address;
    const char* commentsField;
};

// The screen of a master file with contacts (clients, suppliers), on the maintenance base:
// one record at a time on the declared pages and the contacts page; the code, first field,
// open as a search field while nothing is edited (typing in it starts an edit of the record
// shown, leaving it goes to the typed record); the address's country and province; the flags
// (check boxes bound to flag columns); the comments; a save or a delete refused with a line
// of the message list, the user taken to the page and field; other users' changes shown each
// time the window becomes active. The screen gives its pages, its own controls and checks.
class TMasterFileScreen : public TMaintenanceScreen {
    Q_OBJECT
public:
    // A line of the screen's message list.
    QString message(int line) const;
    // The province as the province control shows it.
    QString provinceShown() const;
    // The address's country and province field.
    TPlaceField* place() const { return m_place; }

    QTabWidget* PageControl1;
    QWidget* TabSheet1; // the first page
    TVeltranaDBEdit *DBEdit1, *DBEdit2; // the code and the name
    TContactGrid* Contacts;
    QTableWidget* ContactGrid;
    QPushButton *AddContactBtn, *DeleteContactBtn;
    QPlainTextEdit *DBMemo1, *IntlStrings1;

protected:
    TMasterFileScreen(const QString& code, std::unique_ptr<MasterFileData> data,
                      QList<FieldPage> pages, RecordBar bar, MasterFileParts parts,
                      QWidget* parent);
    TMasterFile_dm& file() { return static_cast<MasterFileData&>(data()).file(); }

    // A check box bound to a flag column, on the grid of page `page`.
    QCheckBox* flag(const char* name, const char* text, const char* field, int page, int row,
                    int column);
    // A control of the screen's own with its caption on the grid of page `page`, at the
    // column of a declared field.
    template <class Control>
    Control* addControl(const char* name, const char* captionName, const char* caption,
                        int page, int row, int column = 0) {
        auto* control = new Control(pageWidget(page));
        placeControl(control, name, captionName, caption, page, row, column);
        return control;
    }
    void placeControl(QWidget* control, const char* name, const char* captionName,
                      const char* caption, int page, int row, int column);
    // A control put beside a declared field.
    void besideField(const char* field, QWidget* control);
    // The "@" button `name` beside the e-mail field `field`: a message to that address.
    void addMailButton(const char* name, const char* field);
    // The comments box on page `page` (under a caption when it has one).
    void addComments(int page, int row, const char* captionName, const char* caption);
    // The address's country and province on page 0 at `row` and the row below.
    void addAddress(int row);
    // The screen's own controls opened while a record is edited.
    void openWhileEditing(std::initializer_list<QWidget*> controls);
    // The record's value of a column (null when there is none), for showControls.
    QVariant shownValue(const char* column) const;
    bool showing() const { return m_showing; }
    // The record's column takes the value only when it differs (a save writes only what the
    // user changed).
    void takeValue(const QString& column, const QVariant& value);
    // A refusal of a field or a save: a line of the message list, or a text; the user taken
    // to its page and column.
    template <class Refusal> void showRefusal(const Refusal& r) {
        showRefusalAt(r.line, r.text, int(r.page), r.field);
    }
    void showRefusalAt(int line, const QString& text, int page, const QString& field);
    // The outcome of the module's save: a refusal shown (false), a code another workstation
    // took meanwhile (`codeTaken` shown, the code box focused).
    bool saved(TMasterFile_dm::SaveOutcome outcome, const QString& codeTaken,
               const std::function<void()>& showRefused);
    // Leaving `box` while editing runs `check` (a refusal shown), unless the focus goes to
    // one of `skip`, Cancel, Help or Exit.
    void checkOnLeaving(TVeltranaDBEdit* box, std::function<void()> check,
                        std::initializer_list<QWidget*> skip);
    void mailTo(const QString& address) const;
    // The record chosen in the record list shown (none: the record shown stays).
    void goToPicked(const QString& code);
    // The stored country and province of what was shown as the last save began.
    const QString& countryTaken() const { return m_countryTaken; }
    const QString& provinceTaken() const { return m_provinceTaken; }
    // The screen's own controls shown for the record.
    virtual void showControls() {}

    void showRecord() override;
    void enableControls(State state) override;
    void navigated() override;
    void codeNotFound() override;
    void deleteRecord() override;
    void copyRecord() override;
    void takeControls() override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeChanged();

    MasterFileParts m_parts;
    TPlaceField* m_place = nullptr;
    QList<QPair<QCheckBox*, QString>> m_flags;
    QList<QWidget*> m_openWhileEditing;
    QString m_countryTaken, m_provinceTaken;
    bool m_showing = false;
};

// A master file's screen over a data module of its own type (`dm()`).
template <class DataModule> class TMasterFileScreenOf : public TMasterFileScreen {
public:
    DataModule& dm() { return static_cast<MasterFileDataOf<DataModule>&>(data()).dm(); }

protected:
    TMasterFileScreenOf(const QString& code, std::unique_ptr<DataModule> dm,
                        QList<FieldPage> pages, RecordBar bar, MasterFileParts parts,
                        QWidget* parent)
        : TMasterFileScreen(code, std::make_unique<MasterFileDataOf<DataModule>>(std::move(dm)),
                            std::move(pages), bar, std::move(parts), parent) {}
    // The module on `companyConnection` for the session of ModuleLink, in its language.
    TMasterFileScreenOf(const QString& code, const QString& companyConnection, RecordLocks& locks,
                        QList<FieldPage> pages, RecordBar bar, MasterFileParts parts,
                        QWidget* parent)
        : TMasterFileScreenOf(code,
                              std::make_unique<DataModule>(companyConnection, locks,
                                                           ModuleLink.session_id, ModuleLink.user,
                                                           MainLink.language),
                              std::move(pages), bar, std::move(parts), parent) {}
};

} // namespace orvel
