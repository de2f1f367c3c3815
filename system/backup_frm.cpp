/*
 * Drives the backup and restore window: it builds its widgets in code, reads the user's choices
 * from them and hands the database work to a TBackup_dm. Engine steps go through runAside, which
 * puts them on a worker thread while a nested event loop keeps the window alive, so handlers can
 * be entered again during a copy and m_busy has to guard them. BusyScope raises and drops that
 * state around a run. The backup folder in Edit1 links the two pages: a backup is written there,
 * and showing the Restore page lists the same folder into m_files, from which the grid and the
 * chosen path are filled. A successful restore closes the window and then calls EndProgram.
 */
#include "system/backup_frm.h"

#include "forms/exceptionlog.h"
#include "forms/screenhooks.h"
#include "forms/skin.h"
#include "forms/widgets.h"
#include "foundation/catalogbackup.h"
#include "foundation/datamodules.h"
#include "foundation/dates.h"
#include "foundation/defaultinfo.h"
#include "foundation/linksection.h"
#include "platform/error.h"
#include "platform/messages.h"
#include "platform/texts.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStorageInfo>
#include <QTabWidget>
#include <QTableWidget>
#include <QThread>
#include <QTreeView>
#include <QVBoxLayout>

namespace orvel {

namespace {

// Runs a step of the engine on a thread of its own and waits for it with the window's
// events flowing, so the window keeps painting and its Cancel button answers (the screen's
// other controls are disabled meanwhile). The step opens its own handles or tool process and
// touches no connection of the session.
void runAside(const std::function<void()>& step) {
    // Written by the worker and read here only after wait(), so the two threads never touch it at
    // the same time.
    std::exception_ptr failure;
    QEventLoop loop;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        try {
            step();
        } catch (...) {
            // An exception must not leave the thread's function, since that would end the program;
            // it is carried over to the waiting thread instead.
            failure = std::current_exception();
        }
    }));
    // Queued, so that the quit is an event of this thread. A step that finishes before exec()
    // starts leaves the event waiting and the loop ends at once; a direct quit at that moment
    // would be lost and the loop would never return.
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit,
                     Qt::QueuedConnection);
    worker->start();
    loop.exec();
    // The finished signal comes shortly before the thread has really ended, and a QThread must not
    // be destroyed while it runs.
    worker->wait();
    // Thrown again on the caller's thread, so the engine and the click handlers catch a failure as
    // if the step had run in place.
    if (failure)
        std::rethrow_exception(failure);
}

// The folders offered as drives: the mounted volumes that hold folders.
QStringList driveRoots() {
    QStringList roots;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
        if (volume.isValid() && volume.isReady() && QFileInfo(volume.rootPath()).isDir())
            roots << volume.rootPath();
    // The root is offered even when the system does not report it as a volume, so the list is not
    // empty there.
    if (!roots.contains(QStringLiteral("/")))
        roots << QStringLiteral("/");
    roots.removeDuplicates();
    roots.sort();
    return roots;
}

} // namespace

// The screen is busy while a backup or a restore runs: its controls are disabled, the cursor
// is the hourglass and the progress shows.
class TBackup::BusyScope {
public:
    // Declared outside the try block of a run, so that the catch handler can still call end() on
    // it.
    explicit BusyScope(TBackup* screen) : m_screen(screen) { m_screen->setBusy(true); }
    ~BusyScope() { end(); }
    void end() {
        // The pointer is cleared after the first call, so an early end() followed by the
        // destructor frees the screen once.
        if (m_screen)
            m_screen->setBusy(false);
        m_screen = nullptr;
    }

private:
    TBackup* m_screen;
};

// ModuleLink must be filled before the screen is made: its connection, language and program folder
// are read here once.
TBackup::TBackup(QWidget* parent)
    : TfrmVeltMain(parent),
      m_dm(std::make_unique<TBackup_dm>(ModuleLink.connection, ModuleLink.language)),
      m_settings(QDir(ModuleLink.pgmdrive).filePath(QString::fromLatin1(DefaultInfo::FileName))) {
    setObjectName(QStringLiteral("Backup"));
    setWindowTitle(QStringLiteral("Backup and Restore"));
    m_dm->setStepRunner(runAside);
    EndProgram = [] { QCoreApplication::exit(0); };
    buildScreen();
    registerHelpKey(windowActions());
    windowActions().connect(ScreenAction::Help, [] { showScreenHelp(QStringLiteral("Backup")); });
}

TBackup::~TBackup() = default;

void TBackup::buildScreen() {
    auto* central = new QWidget(this);
    auto* outer = new QVBoxLayout(central);
    PageControl1 = withObjectName(new QTabWidget, "PageControl1");

    TabSheet1 = withObjectName(new QWidget, "TabSheet1");
    auto* backup = new QGridLayout(TabSheet1);
    Edit1 = withObjectName(new QLineEdit, "Edit1");
    Edit1->setMinimumWidth(360);
    DriveComboBox1 = withObjectName(new QComboBox, "DriveComboBox1");
    DriveComboBox1->addItems(driveRoots());
    m_folders = new QFileSystemModel(this);
    m_folders->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    // The model reads folders from disk only once it has a root path; the drive list later narrows
    // the view, not the model.
    m_folders->setRootPath(QStringLiteral("/"));
    DirectoryListBox1 = withObjectName(new QTreeView, "DirectoryListBox1");
    DirectoryListBox1->setModel(m_folders);
    // Column 0 holds the folder name; the remaining columns of the file model are of no use for
    // choosing a folder.
    for (int column = 1; column < m_folders->columnCount(); ++column)
        DirectoryListBox1->hideColumn(column);
    DirectoryListBox1->setHeaderHidden(true);
    DirectoryListBox1->setSortingEnabled(true);
    DirectoryListBox1->sortByColumn(0, Qt::AscendingOrder);
    DirectoryListBox1->setMinimumHeight(220);
    Button1 = withObjectName(new QPushButton(QStringLiteral("Backup")), "Button1");
    backup->addWidget(namedLabel("Label1", "Backup Directory"), 0, 0);
    backup->addWidget(Edit1, 0, 1);
    backup->addWidget(namedLabel("Label4", "Drive"), 1, 0);
    backup->addWidget(DriveComboBox1, 1, 1);
    backup->addWidget(namedLabel("Label5", "Folders"), 2, 0, Qt::AlignTop);
    backup->addWidget(DirectoryListBox1, 2, 1);
    auto* backupBar = new QHBoxLayout;
    backupBar->addStretch(1);
    backupBar->addWidget(Button1);
    backup->addLayout(backupBar, 3, 0, 1, 2);
    backup->setRowStretch(2, 1);
    backup->setColumnStretch(1, 1);
    PageControl1->addTab(TabSheet1, QStringLiteral("Backup"));

    TabSheet2 = withObjectName(new QWidget, "TabSheet2");
    auto* restore = new QGridLayout(TabSheet2);
    DBGrid1 = withObjectName(new QTableWidget(0, 3), "DBGrid1");
    DBGrid1->setHorizontalHeaderLabels(
        {QStringLiteral("Date"), QStringLiteral("File"), QStringLiteral("Company")});
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->verticalHeader()->setDefaultSectionSize(DBGrid1->fontMetrics().height() + 8);
    DBGrid1->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    // The date column is fixed at the width of a sample date with two-digit day and month, plus 24
    // pixels of margin.
    DBGrid1->setColumnWidth(
        0, DBGrid1->fontMetrics().horizontalAdvance(formatDate(QDate(2000, 12, 28))) + 24);
    DBGrid1->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    DBGrid1->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    Edit2 = withObjectName(new QLineEdit, "Edit2");
    Edit2->setReadOnly(true);
    Button2 = withObjectName(new QPushButton(QStringLiteral("Restore")), "Button2");
    Button2->setEnabled(false);
    restore->addWidget(DBGrid1, 0, 0, 1, 2);
    restore->addWidget(namedLabel("Label3", "Restore File Name"), 1, 0);
    restore->addWidget(Edit2, 1, 1);
    auto* restoreBar = new QHBoxLayout;
    restoreBar->addStretch(1);
    restoreBar->addWidget(Button2);
    restore->addLayout(restoreBar, 2, 0, 1, 2);
    restore->setRowStretch(0, 1);
    restore->setColumnStretch(1, 1);
    PageControl1->addTab(TabSheet2, QStringLiteral("Restore"));
    outer->addWidget(PageControl1, 1);

    // The progress of a backup or restore, beside the Exit button; its place is kept while
    // idle so the pages do not move when work starts.
    Label2 = withObjectName(new QLabel, "Label2");
    ProgressBar1 = withObjectName(new QProgressBar, "ProgressBar1");
    ProgressBar1->setTextVisible(false);
    QSizePolicy keep = ProgressBar1->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    ProgressBar1->setSizePolicy(keep);
    ProgressBar1->setVisible(false);
    auto* progress = new QVBoxLayout;
    progress->addWidget(Label2);
    progress->addWidget(ProgressBar1);
    auto* bar = new QHBoxLayout;
    Exit_btn = withObjectName(new QPushButton(QStringLiteral("Exit")), "Exit_btn");
    // Stops a copy that hangs (a database server that does not answer).
    Button3 = withObjectName(new QPushButton(QStringLiteral("Cancel")), "Button3");
    Button3->setVisible(false);
    bar->addLayout(progress, 1);
    bar->addSpacing(24);
    bar->addWidget(Button3, 0, Qt::AlignBottom);
    bar->addWidget(Exit_btn, 0, Qt::AlignBottom);
    outer->addLayout(bar);
    // Called by hand, because filling the drive list sends no activated signal and the tree would
    // otherwise start without the drive's root.
    DriveComboBox1Change();
    // One minimum width for the four buttons, measured on a longer word than their present
    // captions.
    for (QPushButton* b : {Button1, Button2, Button3, Exit_btn})
        b->setMinimumWidth(b->fontMetrics().horizontalAdvance(QStringLiteral("Sauvegarder")) + 32);
    setCentralWidget(central);
    resize(720, 520);

    connect(Button1, &QPushButton::clicked, this,
            [this] { runGuarded([this] { Button1Click(); }); });
    connect(Button2, &QPushButton::clicked, this,
            [this] { runGuarded([this] { Button2Click(); }); });
    connect(Exit_btn, &QPushButton::clicked, this, [this] { close(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(DirectoryListBox1, &QTreeView::clicked, this, [this] { DirectoryListBox1Click(); });
    connect(DirectoryListBox1, &QTreeView::doubleClicked, this,
            [this] { DirectoryListBox1Click(); });
    // Moving the tree from typed text does not write back to Edit1, since only clicks in the tree
    // do that; the two cannot chase each other.
    connect(Edit1, &QLineEdit::editingFinished, this, [this] { moveFolderList(Edit1->text()); });
    // The activated signal comes from the user's choice only, so code that sets the drive has to
    // call DriveComboBox1Change itself, as moveFolderList does.
    connect(DriveComboBox1, &QComboBox::activated, this, [this] { DriveComboBox1Change(); });
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { DBGrid1RowChange(); });
    connect(DBGrid1, &QTableWidget::cellDoubleClicked, this, [this] { DBGrid1RowChange(); });
    // TabSheet2Show may switch back to the first page, which enters this handler again; the page
    // test makes that second call do nothing.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == PageControl1->indexOf(TabSheet2))
            runGuarded([this] { TabSheet2Show(); });
    });
}

void TBackup::closeEvent(QCloseEvent* event) {
    // A copy half done cannot be abandoned: the window stays until it is over.
    if (m_busy) {
        // The window frame can still ask to close while Exit is disabled, because the event loop
        // of runAside delivers that request.
        event->ignore();
        return;
    }
    TfrmVeltMain::closeEvent(event);
}

void TBackup::FormActivate() {
    // Later activations return here, so a folder the user has typed meanwhile is not overwritten
    // by the saved one.
    if (!firstActivation())
        return;
    const QString folder = DefaultInfo(m_settings).plain(QStringLiteral("backupdir"));
    Edit1->setText(folder);
    moveFolderList(folder);
    PageControl1->setCurrentWidget(TabSheet1);
}

QString TBackup::listedFolder() const {
    return m_folders->filePath(DirectoryListBox1->currentIndex());
}

void TBackup::moveFolderList(const QString& folder) {
    // Text that names no existing folder leaves the tree where it is, and Edit1 keeps what was
    // typed.
    if (folder.trimmed().isEmpty() || !QFileInfo(folder).isDir())
        return;
    const QString path = QFileInfo(folder).absoluteFilePath();
    // The drive is the mount point that holds the folder: for /mnt/usb/backup on a volume mounted
    // at /mnt/usb it is /mnt/usb. A mount point not in the list gives -1 and the tree keeps its
    // present root.
    const int drive = DriveComboBox1->findText(QStorageInfo(path).rootPath());
    if (drive >= 0) {
        DriveComboBox1->setCurrentIndex(drive);
        // The root is changed before the folder is selected, so that the folder lies below what
        // the tree shows.
        DriveComboBox1Change();
    }
    const QModelIndex index = m_folders->index(path);
    if (!index.isValid())
        return;
    // Opens the folders above the chosen one, from its parent up to the top of the model, so that
    // its row can be seen.
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
        DirectoryListBox1->expand(up);
    DirectoryListBox1->setCurrentIndex(index);
    DirectoryListBox1->scrollTo(index);
}

void TBackup::DriveComboBox1Change() {
    const QString root = DriveComboBox1->currentText();
    if (!root.isEmpty())
        DirectoryListBox1->setRootIndex(m_folders->index(root));
}

void TBackup::DirectoryListBox1Click() {
    const QString folder = listedFolder();
    // With no current row the path is empty, and the text already typed is kept.
    if (!folder.isEmpty())
        Edit1->setText(folder);
}

void TBackup::Button3Click() {
    if (!m_busy)
        return;
    Button3->setEnabled(false);
    // Set before the copies are told to stop, so that the handler catching the resulting error
    // already finds it and reports a cancellation rather than a failure. The screen stays busy
    // until that handler ends the run.
    m_cancelled = true;
    cancelCatalogCopies();
}

void TBackup::setBusy(bool busy) {
    // A repeated call must change nothing: override cursors are stacked, and each one set needs
    // exactly one restore.
    if (busy == m_busy)
        return;
    m_busy = busy;
    resetCatalogCopiesCancel();
    // Cleared at the start of a run and not at its end, because the catch handlers read it after
    // busy.end().
    if (busy)
        m_cancelled = false;
    PageControl1->setEnabled(!busy);
    Exit_btn->setEnabled(!busy);
    Button3->setEnabled(busy);
    Button3->setVisible(busy);
    if (busy) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QApplication::restoreOverrideCursor();
        // A total of 1 rather than 0, since a range of 0 to 0 would leave the bar in its moving,
        // endless state.
        setProgress(QString(), 0, 1);
    }
    ProgressBar1->setVisible(busy);
}

void TBackup::setProgress(const QString& text, int done, int total) {
    Label2->setText(text);
    // No total: the bar only shows that the work goes on.
    ProgressBar1->setRange(0, total);
    // The value follows the range because QProgressBar ignores a value outside its current range.
    ProgressBar1->setValue(done);
}

void TBackup::Button1Click() {
    // The event loop runs during a copy, so a second call can arrive before the first one has
    // returned.
    if (m_busy)
        return;
    const QString folder = Edit1->text();
    if (folder.trimmed().isEmpty()) {
        showWarning(msg("backup.chooseFolderBackupFirst"), this);
        return;
    }
    {
        BusyScope busy(this);
        // The day is taken once: a backup that runs past midnight keeps one suffix.
        const QDate day = QDate::currentDate();
        // Shared by the two callbacks, as each receives only half of what the bar shows. Until the
        // first advance the total is 0 and the bar just moves; with two companies there are four
        // databases, so 2 done of 4 puts it at half. Both callbacks touch widgets and must
        // therefore be called on the window's thread, not inside a step.
        int done = 0, total = 0;
        try {
            m_dm->backupAll(
                folder, day,
                [&](const QString& text) {
                    // An empty text keeps the previous one on screen.
                    if (!text.isEmpty())
                        setProgress(text, done, total);
                },
                [&](int d, int t) {
                    done = d;
                    total = t;
                    setProgress(Label2->text(), done, total);
                });
        } catch (const Error& e) {
            // The screen is freed before the message opens; otherwise the hourglass and the
            // disabled pages would stay until the user answers it.
            busy.end();
            showError(m_cancelled ? msg("backup.backupCancelled") : e.message(), this);
            return;
        }
        // Reached only after a complete backup, so a folder where one failed is not remembered.
        // FormActivate reads this entry the next time the screen is opened.
        DefaultInfo(m_settings).writePlain(QStringLiteral("backupdir"), folder);
    }
    showInformation(msg("backup.backupComplete"), this);
}

void TBackup::TabSheet2Show() {
    const QString folder = Edit1->text();
    moveFolderList(folder);
    // The old list goes first, so a folder that cannot be read leaves no earlier file ready to
    // restore. Emptying m_files before the grid also makes a row change sent by the grid find
    // nothing to choose.
    m_files.clear();
    // Kept apart from Edit1, whose text can change later, so that a file name is joined to the
    // folder it was listed from.
    m_listedFrom = folder;
    DBGrid1->setRowCount(0);
    Edit2->clear();
    Button2->setEnabled(false);
    try {
        m_files = m_dm->listBackups(folder);
    } catch (const Error& e) {
        showError(e.message(), this);
        // Going back to the first page also means that choosing Restore again is a page change,
        // which reads the folder afresh.
        PageControl1->setCurrentWidget(TabSheet1);
        return;
    }
    // The grid shows the files of this screen's folder as read, not the shared table, which
    // another workstation may be filling at the same moment.
    DBGrid1->setRowCount(int(m_files.size()));
    for (int row = 0; row < m_files.size(); ++row) {
        const BackupFile& b = m_files[row];
        const QStringList cells{formatDate(b.date), b.file, b.companyName};
        for (int column = 0; column < cells.size(); ++column)
            DBGrid1->setItem(row, column, new QTableWidgetItem(cells[column]));
    }
    if (m_files.isEmpty()) {
        showInformation(msg("backup.thereNoBackupFilesRestore"), this);
        PageControl1->setCurrentWidget(TabSheet1);
        return;
    }
    // The list comes newest first, so the latest backup is the one proposed.
    DBGrid1->setCurrentCell(0, 1);
    DBGrid1RowChange();
}

void TBackup::DBGrid1RowChange() {
    const int row = DBGrid1->currentRow();
    // The current row is -1 when there is none, and grid and list can differ in length while they
    // are refilled, so both ends are checked.
    const bool chosen = row >= 0 && row < m_files.size();
    // With /srv/backup listed and Main2000-363.bak on the row, the path is
    // /srv/backup/Main2000-363.bak.
    Edit2->setText(chosen ? QDir(m_listedFrom).filePath(m_files[row].file) : QString());
    Button2->setEnabled(chosen);
}

void TBackup::Button2Click() {
    const QString path = Edit2->text();
    if (m_busy || path.isEmpty())
        return;
    if (!askYesNo(msg("backup.youSureYouWantRestore"), this))
        return;
    int company = 0;
    // Taken from the file name, the kind decides which of the session's connections is closed
    // before the replacement.
    const BackupKind kind = backupKindOf(QFileInfo(path).fileName(), &company);
    {
        BusyScope busy(this);
        // A restore reports no count of databases, so a total of 0 keeps the bar moving.
        setProgress(msg("backup.restore").arg(QFileInfo(path).fileName()), 0, 0);
        try {
            // The session number lets the restore tell this session from the others, whose
            // presence makes it refuse. The connection is closed in the callback, not earlier, so
            // a file that fails its checks leaves the session connected.
            m_dm->restore(path, ModuleLink.session_id, [kind] {
                // The session's own connection to the database the file replaces. Should the
                // restore fail, it opens again when it is next used.
                if (!Co_DataModule)
                    return;
                if (kind == BackupKind::Languages)
                    Co_DataModule->Languages_db.close();
                else if (kind == BackupKind::Main)
                    Co_DataModule->Database2.close();
                else if (kind == BackupKind::Data)
                    Co_DataModule->Database1.close();
            });
        } catch (const Error& e) {
            busy.end();
            showError(m_cancelled ? msg("backup.restoreCancelled") : e.message(), this);
            return;
        }
    }
    // The busy scope has ended by now, which matters for the close() below: closeEvent refuses
    // while m_busy is set.
    showInformation(msg("backup.restoreComplete"), this);
    showInformation(msg("backup.applicationMustRestartedContinuePlease"), this);
    close();
    if (EndProgram)
        EndProgram();
}

} // namespace orvel
