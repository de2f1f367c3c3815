#pragma once

#include <QString>

namespace orvel {

class Dataset;

// What a maintenance screen asks of its data module: the records the screen's fields are
// bound to and the steps of one record's life (add, edit, save, cancel, delete). The module
// decides what each step writes; the screen only calls them in order.
class MaintenanceData {
public:
    virtual ~MaintenanceData() = default;

    virtual Dataset& records() = 0;
    virtual void open() = 0;
    virtual void close() = 0;
    virtual bool editing() const = 0;
    virtual bool inserting() const = 0;
    virtual void startInsert() = 0;
    // Begins an edit of the current record; false when another session holds its lock (the
    // module's lock handler has shown who, nothing is edited).
    virtual bool startEdit() = 0;
    // Why the record being added or edited cannot be saved, in the user's language; empty
    // when it can.
    virtual QString refusalOfSave() { return {}; }
    virtual void save() = 0;
    virtual void cancelEdit() = 0;
    virtual void deleteCurrent() = 0;
    // A code typed while adding that names a stored record: the addition is dropped and that
    // record is edited instead. False for a new code (the addition goes on).
    virtual bool switchToExisting(const QString&) { return false; }

    // A code field that is also a search field (open while browsing): whether a record has
    // the code, a move to it, and a new record's code entered (false when a record has it:
    // the screen edits that record instead).
    virtual bool codeExists(const QString&) { return false; }
    virtual bool locateCode(const QString&) { return false; }
    virtual bool newCodeEntered(const QString& code) { return !codeExists(code); }
    // The current record read again, as a move shows it (other users' changes).
    virtual void rereadCurrent() {}
};

} // namespace orvel
