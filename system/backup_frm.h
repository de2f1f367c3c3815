#pragma once

#include "forms/screenfwd.h"
#include "forms/veltmain.h"
#include "system/backup_dm.h"

#include <functional>
#include <memory>

class QFileSystemModel;
class QTreeView;

namespace orvel {

// "Backup and Restore": full backups of every database of the installation into one folder,
// and the restore of one database from such a backup. Each copy runs away from the window's
// thread, so the window keeps painting its progress; input waits until the copy is over.
class TBackup : public TfrmVeltMain {
    Q_OBJECT
public:
    // Works for the session of ModuleLink: its system database, language, program folder
    // (the settings file) and session number; closes the shared connection of Co_DataModule
    // that a restore replaces.
    explicit TBackup(QWidget* parent = nullptr);
    ~TBackup() override;

    TBackup_dm& dm() { return *m_dm; }
    bool busy() const { return m_busy; }
    // The folder the folder list shows.
    QString listedFolder() const;

    // Handlers (the buttons, pages and lists call them).
    void FormActivate();
    void Button1Click(); // Backup
    void Button2Click(); // Restore
    // The Restore page became the active page: lists the backups of the folder.
    void TabSheet2Show();
    // A folder of the folder list was clicked: it becomes the backup folder.
    void DirectoryListBox1Click();
    // A drive was chosen: the folder list shows its folders.
    void DriveComboBox1Change();
    // The current row of the backup list changed.
    void DBGrid1RowChange();
    // Cancel (shown while a copy runs): stops the copy; the database stays as it was.
    void Button3Click();

    // Ends the program after a restore (tests replace it).
    std::function<void()> EndProgram;

    QTabWidget* PageControl1;
    QWidget *TabSheet1, *TabSheet2;
    QLineEdit* Edit1; // backup folder
    QComboBox* DriveComboBox1;
    QTreeView* DirectoryListBox1;
    QTableWidget* DBGrid1;
    QLineEdit* Edit2; // restore file name, read-only
    QLabel* Label2;   // progress text
    QProgressBar* ProgressBar1;
    QPushButton *Button1, *Button2, *Button3, *Exit_btn;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    class BusyScope;
    void buildScreen();
    void moveFolderList(const QString& folder);
    void setBusy(bool busy);
    void setProgress(const QString& text, int done, int total);

    std::unique_ptr<TBackup_dm> m_dm;
    QFileSystemModel* m_folders;
    QList<BackupFile> m_files;
    QString m_listedFrom; // the folder m_files were read from
    QString m_settings;
    bool m_busy = false;
    bool m_cancelled = false; // Cancel was clicked during the last copy
};

} // namespace orvel
