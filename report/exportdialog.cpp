/*
 * Lets the user export a report to a word processor, spreadsheet or PDF file, and shows the
 * progress of the first two in a separate status box. The product list is filled first, because
 * the current product decides the extension, the band boxes and the page range. OK checks the
 * entries, then lays the report out and writes it: PDF directly from the laid-out document, the
 * other formats through a filter whose callbacks drive the status box. Both routes first store the
 * product's name in a process-wide string that reports can test while they are laid out. The
 * derived dialog takes the filter route with a file named by its caller and skips the entry
 * checks.
 */
#include "report/exportdialog.h"

#include "platform/error.h"
#include "platform/messages.h"
#include "platform/texts.h"
#include "report/engine.h"
#include "report/spreadsheetfilter.h"
#include "report/wordprocessorfilter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>
#include <QVBoxLayout>

namespace orvel::report {

namespace {
// The function-local static gives one string for the whole process, so what one dialog sets is
// seen by the others and by the reports. Getter and setter share it through this reference.
QString& exportProductRef() {
    static QString product;
    return product;
}
} // namespace

QString exportProduct() {
    return exportProductRef();
}
void setExportProduct(const QString& product) {
    exportProductRef() = product;
}

// Builds folder, cleaned name and extension into one path. The title is preferred and a blank
// title falls back to the report's name; a null report gives an empty name, which ends as
// "report".
QString defaultExportPath(const Report* report, const QString& extension) {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The desktop can name a documents folder that was not created yet, so its existence is tested
    // as well as its name.
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    QString name =
        report ? (report->title.trimmed().isEmpty() ? report->name : report->title) : QString();
    // Characters a file name cannot hold on the desktops the file may be copied to.
    static const QRegularExpression unsafe(QStringLiteral(R"([/\\:*?"<>|\x00-\x1f])"));
    // Unsafe characters become spaces rather than vanish, so words stay apart, and simplified()
    // then collapses the runs: "Sales: 1/2" becomes "Sales  1 2" and then "Sales 1 2".
    name = name.replace(unsafe, QStringLiteral(" ")).simplified();
    // A leading dot would make a hidden file on Unix desktops, so such a name is replaced too.
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
        name = QStringLiteral("report");
    return QDir(folder).filePath(name + QLatin1Char('.') + extension);
}

// The order matters: Execute and RunExport both select index 0, so the first entry is the default
// product and the one the e-mail twin writes. The two flags are positional, spreadsheet before
// pdf.
QList<ExportProductTag> exportProducts(bool withPdf) {
    QList<ExportProductTag> list = {{QStringLiteral("Word"), QStringLiteral("docx"), false, false},
                                    {QStringLiteral("Excel"), QStringLiteral("xlsx"), true, false}};
    if (withPdf)
        list.append({QStringLiteral("PDF"), QStringLiteral("pdf"), false, true});
    return list;
}

// ----- Status box -----

TStatusBox::TStatusBox(QWidget* parent, int lang) : QDialog(parent), language(lang) {
    setObjectName(QStringLiteral("StatusBox"));
    // CustomizeWindowHint with only the title hint leaves the title bar without a close button, so
    // the Abort button is the visible way out.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    ProcessingLabel = new QLabel(this);
    ProcessingLabel->setObjectName(QStringLiteral("ProcessingLabel"));
    PageNumText = new QLabel(this);
    PageNumText->setObjectName(QStringLiteral("PageNumText"));
    PageNumText->setMinimumWidth(40);
    ReportProgress = new QProgressBar(this);
    ReportProgress->setObjectName(QStringLiteral("ReportProgress"));
    PageProgress = new QProgressBar(this);
    PageProgress->setObjectName(QStringLiteral("PageProgress"));
    auto check = [this](const char* name) {
        auto* c = new QCheckBox(this);
        c->setObjectName(QLatin1String(name));
        // The boxes show progress; the user does not tick them.
        c->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Keeps the keyboard from ticking a box as well; the attribute above stops only the mouse.
        c->setFocusPolicy(Qt::NoFocus);
        return c;
    };
    ProductCheck = check("ProductCheck");
    HeaderCheck = check("HeaderCheck");
    BodyCheck = check("BodyCheck");
    FooterCheck = check("FooterCheck");
    AbortButton = new QPushButton(this);
    AbortButton->setObjectName(QStringLiteral("AbortButton"));
    connect(AbortButton, &QPushButton::clicked, this, &TStatusBox::AbortButtonClick);

    auto* layout = new QVBoxLayout(this);
    auto* pageRow = new QHBoxLayout;
    pageRow->addWidget(ProcessingLabel);
    pageRow->addWidget(PageNumText);
    pageRow->addStretch();
    layout->addLayout(pageRow);
    layout->addWidget(ReportProgress);
    layout->addWidget(PageProgress);
    for (QCheckBox* c : {ProductCheck, HeaderCheck, BodyCheck, FooterCheck})
        layout->addWidget(c);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(AbortButton);
    layout->addLayout(buttons);
    setMinimumWidth(340);
    // Both calls write to widgets made above, so they must stay after the last of them is created.
    translate(language);
    ResetProgress();
}

// Stores the language as well as applying it, because the question asked by AbortButtonClick is
// worded later from the stored value. It also overwrites the product line, so runExport sets that
// line after calling this.
void TStatusBox::translate(int lang) {
    language = lang;
    setWindowTitle(msg("exportdialog.status", lang));
    ProcessingLabel->setText(msg("exportdialog.processingPage", lang));
    ProductCheck->setText(msg("exportdialog.productVerification", lang));
    HeaderCheck->setText(msg("exportdialog.creatingHeaders", lang));
    BodyCheck->setText(msg("exportdialog.exportingData", lang));
    FooterCheck->setText(msg("exportdialog.creatingFooters", lang));
    AbortButton->setText(msg("exportdialog.abort", lang));
}

// Besides clearing the ticks it enables the four boxes again, since a spreadsheet export leaves
// the header and footer boxes disabled for the next run.
void TStatusBox::ResetProgress() {
    PageNumText->clear();
    for (QCheckBox* c : {ProductCheck, HeaderCheck, BodyCheck, FooterCheck}) {
        c->setChecked(false);
        c->setEnabled(true);
    }
    ReportProgress->setValue(ReportProgress->minimum());
    PageProgress->setValue(PageProgress->minimum());
}

// Nothing changes unless the user confirms. OnAbort is set only while runExport is at work, hence
// the test before the call.
void TStatusBox::AbortButtonClick() {
    if (!askYesNo(msg("exportdialog.cancelOperation", language), this))
        return;
    close();
    if (OnAbort)
        OnAbort();
}

// ----- Export dialog -----

TExportDialog::TExportDialog(QWidget* owner, TStatusBox* statusBox, Report* report, int language)
    : QDialog(owner), m_statusBox(statusBox), m_report(report), m_language(language) {
    setObjectName(QStringLiteral("ExportDialog"));
    // Default way to open a finished file. runPdf calls it directly, while runExport hands it to
    // the filter, so a replacement must be set before the export starts.
    openFile = [](const QString& path) {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    };
    auto label = [this](const char* name) {
        auto* l = new QLabel(this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    // Boxes made here start ticked, so an untouched dialog exports the whole report with its
    // available bands and opens the file afterwards.
    auto check = [this](const char* name, QWidget* parent) {
        auto* c = new QCheckBox(parent);
        c->setObjectName(QLatin1String(name));
        c->setChecked(true);
        return c;
    };
    ProductLabel = label("ProductLabel");
    ProductCombo = new QComboBox(this);
    ProductCombo->setObjectName(QStringLiteral("ProductCombo"));
    TargetAppButton = check("TargetAppButton", this);
    FileNameLabel = label("FileNameLabel");
    FileNameEdit = new QLineEdit(this);
    FileNameEdit->setObjectName(QStringLiteral("FileNameEdit"));
    FileNameEdit->setMinimumWidth(260);
    FileButton = new QPushButton(QStringLiteral("..."), this);
    FileButton->setObjectName(QStringLiteral("FileButton"));
    FileButton->setFixedWidth(32);
    AllButton = check("AllButton", this);
    FromLabel = label("FromLabel");
    ToLabel = label("ToLabel");
    FromBox = new QLineEdit(this);
    FromBox->setObjectName(QStringLiteral("FromBox"));
    ToBox = new QLineEdit(this);
    ToBox->setObjectName(QStringLiteral("ToBox"));
    for (QLineEdit* e : {FromBox, ToBox}) {
        // Three characters limit a typed page number to 999; a longer report is exported in full
        // through the All box.
        e->setMaxLength(3);
        e->setFixedWidth(48);
    }
    BandGroupBox = new QGroupBox(this);
    BandGroupBox->setObjectName(QStringLiteral("BandGroupBox"));
    // The band boxes are children of the group box, so hiding the group for a product without
    // bands hides them too.
    DetailCheck = check("DetailCheck", BandGroupBox);
    SubDetailCheck = check("SubDetailCheck", BandGroupBox);
    GroupFooterCheck = check("GroupFooterCheck", BandGroupBox);
    SpaceCheck = check("SpaceCheck", BandGroupBox);
    OKButton = new QPushButton(this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    CancelButton = new QPushButton(this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    HelpButton = new QPushButton(this);
    HelpButton->setObjectName(QStringLiteral("HelpButton"));
    HelpButton->setVisible(false);

    auto* grid = new QGridLayout;
    grid->addWidget(ProductLabel, 0, 0);
    grid->addWidget(ProductCombo, 0, 1, 1, 2);
    grid->addWidget(TargetAppButton, 1, 1, 1, 2);
    grid->addWidget(FileNameLabel, 2, 0);
    grid->addWidget(FileNameEdit, 2, 1);
    grid->addWidget(FileButton, 2, 2);
    auto* pages = new QHBoxLayout;
    pages->addWidget(AllButton);
    pages->addSpacing(12);
    pages->addWidget(FromLabel);
    pages->addWidget(FromBox);
    pages->addSpacing(12);
    pages->addWidget(ToLabel);
    pages->addWidget(ToBox);
    pages->addStretch();
    grid->addLayout(pages, 3, 1, 1, 2);
    auto* bands = new QGridLayout(BandGroupBox);
    bands->addWidget(DetailCheck, 0, 0);
    bands->addWidget(SubDetailCheck, 0, 1);
    bands->addWidget(GroupFooterCheck, 1, 0);
    bands->addWidget(SpaceCheck, 1, 1);
    grid->addWidget(BandGroupBox, 4, 0, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    buttons->addWidget(HelpButton);
    auto* top = new QVBoxLayout(this);
    top->addLayout(grid);
    top->addStretch();
    top->addLayout(buttons);

    connect(ProductCombo, &QComboBox::currentIndexChanged, this, [this] { ProductComboChange(); });
    connect(AllButton, &QCheckBox::toggled, this, [this] { AllButtonClick(); });
    connect(FileButton, &QPushButton::clicked, this, [this] { FileButtonClick(); });
    connect(OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(); });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    translate();
    // AllButton was ticked before its signal was connected, so the page fields are brought into
    // line by hand here.
    AllButtonClick();
}

void TExportDialog::translate() {
    const int l = m_language;
    setWindowTitle(msg("exportdialog.exportDocument", l));
    ProductLabel->setText(msg("exportdialog.exportDocumentTo", l));
    TargetAppButton->setText(msg("exportdialog.startTargetApplication", l));
    FileNameLabel->setText(msg("exportdialog.fileName", l));
    AllButton->setText(msg("exportdialog.all", l));
    FromLabel->setText(msg("exportdialog.fromPage", l));
    ToLabel->setText(msg("exportdialog.page", l));
    BandGroupBox->setTitle(msg("exportdialog.bands", l));
    DetailCheck->setText(msg("exportdialog.detail", l));
    SubDetailCheck->setText(msg("exportdialog.subdetail", l));
    GroupFooterCheck->setText(msg("exportdialog.groupTotals", l));
    SpaceCheck->setText(msg("exportdialog.spaceBands", l));
    OKButton->setText(msg("exportdialog.ok", l));
    CancelButton->setText(msg("common.cancel", l));
    HelpButton->setText(msg("exportdialog.help", l));
    // The order must match the ExportLine enum, whose values index this list. TExportDialog1
    // replaces the list with its own order after this constructor has run.
    IntlStrings1 = {msg("exportdialog.startingFile", l), msg("exportdialog.couldNotFindAnyWord", l),
                    msg("exportdialog.nothingExport", l), msg("exportdialog.invalidFileName", l),
                    msg("exportdialog.invalidPageNumber", l)};
}

// Rebuilds m_products and the combo in the same order, so that a combo index is also an index into
// m_products.
void TExportDialog::fillProducts(bool withPdf) {
    m_products = exportProducts(withPdf);
    // Clearing and refilling changes the current index, which would run ProductComboChange and
    // rewrite the file name halfway. With signals blocked, the caller has to bring the band boxes
    // and extension up to date itself.
    const QSignalBlocker block(ProductCombo);
    ProductCombo->clear();
    for (const ExportProductTag& p : m_products)
        ProductCombo->addItem(p.name);
}

// With no selection, as before fillProducts has run, the result is a blank tag: empty name and
// extension, both flags false. Callers can read it without checking the index.
ExportProductTag TExportDialog::currentProduct() const {
    const int i = ProductCombo->currentIndex();
    return i >= 0 && i < m_products.size() ? m_products[i] : ExportProductTag{};
}

// Refills the list on each call and so returns to the first product, but keeps a file name already
// in the box; only a blank one gets the proposal.
int TExportDialog::Execute() {
    fillProducts(true);
    if (m_products.isEmpty()) {
        showWarning(IntlStrings1.value(NoExportProgram), this);
        return 0;
    }
    ProductCombo->setCurrentIndex(0);
    // The file is proposed in the user's documents folder, named after the report.
    if (FileNameEdit->text().trimmed().isEmpty())
        FileNameEdit->setText(defaultExportPath(m_report, currentProduct().extension));
    // Called directly because the first item added to an empty combo is already current, so
    // setCurrentIndex(0) emits no change.
    ProductComboChange();
    return exec();
}

void TExportDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The 10 pixel shift is made on the first show only; without the flag, the dialog would creep
    // down each time it is shown again.
    if (!m_moved) {
        move(pos() + QPoint(0, 10));
        m_moved = true;
    }
}

// Offers only the bands the report has. A box for a missing band is disabled but keeps its tick,
// which is why bandSet looks at both states.
void TExportDialog::setUpBands() {
    const ExportProductTag p = currentProduct();
    BandGroupBox->setVisible(p.spreadsheet);
    DetailCheck->setEnabled(m_report && m_report->hasBand(BandType::Detail));
    SubDetailCheck->setEnabled(m_report && m_report->hasBand(BandType::SubDetail));
    GroupFooterCheck->setEnabled(m_report && m_report->hasBand(BandType::GroupFooter));
}

// Adapts the page and band controls to the product, then swaps the extension of the file name in
// the box.
void TExportDialog::ProductComboChange() {
    const ExportProductTag p = currentProduct();
    if (p.pdf) {
        BandGroupBox->setVisible(false);
        // PDF takes the whole report. If a range was being entered, ticking the box also disables
        // the page fields through its toggled signal. Returning to another product frees the box
        // but leaves it ticked.
        AllButton->setChecked(true);
        AllButton->setEnabled(false);
    } else {
        setUpBands();
        AllButton->setEnabled(true);
    }
    const QString name = FileNameEdit->text();
    if (!name.isEmpty() && !p.extension.isEmpty()) {
        const QFileInfo info(name);
        // Cuts the suffix and its dot: "list.docx" has 9 characters, 9 - 4 - 1 leaves "list", and
        // the spreadsheet product then makes it "list.xlsx". A name without a suffix is kept whole
        // and just gets the extension.
        const QString base =
            info.suffix().isEmpty() ? name : name.left(name.size() - info.suffix().size() - 1);
        FileNameEdit->setText(base + QLatin1Char('.') + p.extension);
    }
}

void TExportDialog::AllButtonClick() {
    const bool enabled = !AllButton->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(FromBox), static_cast<QWidget*>(ToBox),
                       static_cast<QWidget*>(FromLabel), static_cast<QWidget*>(ToLabel)})
        w->setEnabled(enabled);
}

void TExportDialog::FileButtonClick() {
    const ExportProductTag p = currentProduct();
    const QString filter = QStringLiteral("%1 (*.%2)").arg(p.name, p.extension);
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("ExportFileDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(filter);
    dialog.setDefaultSuffix(p.extension);
    // Starts where the file named in the box would go (the documents folder at first).
    const QString typed = resolvedFileName();
    // An empty result means the typed name cannot be used, for instance because its folder does
    // not exist, so the picker starts from the default proposal instead.
    const QString proposed = typed.isEmpty() ? defaultExportPath(m_report, p.extension) : typed;
    dialog.setDirectory(QFileInfo(proposed).absolutePath());
    dialog.selectFile(QFileInfo(proposed).fileName());
    // Shown through runModal rather than exec, so a runner that was set can answer it. Cancelling
    // leaves the typed name as it was.
    if (runModal(dialog) == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        FileNameEdit->setText(dialog.selectedFiles().first());
}

// One bit per band that is both available and ticked. With every box ticked, a report that has
// only a detail band yields just the Detail bit. Zero means nothing to export, which OKButtonClick
// refuses for a spreadsheet.
quint16 TExportDialog::bandSet() const {
    quint16 set = 0;
    if (DetailCheck->isEnabled() && DetailCheck->isChecked())
        set |= bandBit(BandType::Detail);
    if (SubDetailCheck->isEnabled() && SubDetailCheck->isChecked())
        set |= bandBit(BandType::SubDetail);
    if (GroupFooterCheck->isEnabled() && GroupFooterCheck->isChecked())
        set |= bandBit(BandType::GroupFooter);
    return set;
}

// Turns the typed text into the final path, or returns empty when there is no file part (as in
// "folder/") or the folder does not exist; folders are not created. A relative path with a
// subfolder is looked up under the documents folder.
QString TExportDialog::resolvedFileName() const {
    const QString typed = FileNameEdit->text().trimmed();
    QFileInfo info(typed);
    if (info.fileName().trimmed().isEmpty())
        return {};
    // A name without a folder goes to the user's documents, never the program folder.
    if (info.isRelative())
        info = QFileInfo(QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                             .filePath(typed));
    if (!info.absoluteDir().exists())
        return {};
    QString path = info.absoluteFilePath();
    const QString ext = currentProduct().extension;
    // The comparison ignores case, so "LIST.XLSX" keeps its spelling for the spreadsheet product.
    // A different suffix is replaced: "list.docx" loses 5 characters and gains ".xlsx".
    if (info.suffix().compare(ext, Qt::CaseInsensitive) != 0)
        path =
            (info.suffix().isEmpty() ? path : path.left(path.size() - info.suffix().size() - 1)) +
            QLatin1Char('.') + ext;
    return path;
}

// Refuses at the first bad entry with a warning and leaves the dialog open, with the focus on the
// field at fault where there is one. The export itself starts only after the checks have passed.
bool TExportDialog::OKButtonClick() {
    const ExportProductTag p = currentProduct();
    if (p.spreadsheet && bandSet() == 0) {
        showWarning(IntlStrings1.value(NothingToExport), this);
        return false;
    }
    // Every export goes to the file named (the documents folder when no folder is typed);
    // "Start target application" then opens it.
    const QString file = resolvedFileName();
    if (file.isEmpty()) {
        showWarning(IntlStrings1.value(InvalidFileName), this);
        FileNameEdit->setFocus();
        return false;
    }
    int first = 1;
    // Stands for "to the end": no document has that many pages, so the full range needs no page
    // count, which is unknown before the layout.
    int last = std::numeric_limits<int>::max();
    if (!AllButton->isChecked()) {
        bool ok = false;
        first = FromBox->text().trimmed().toInt(&ok);
        // An empty or non-numeric field fails the conversion and is refused like zero or a
        // negative number. The end page may equal the start page, so 3 to 3 exports one page while
        // 3 to 2 is refused.
        if (!ok || first <= 0) {
            showWarning(IntlStrings1.value(InvalidPageNumber), this);
            FromBox->setFocus();
            return false;
        }
        last = ToBox->text().trimmed().toInt(&ok);
        if (!ok || last < first) {
            showWarning(IntlStrings1.value(InvalidPageNumber), this);
            ToBox->setFocus();
            return false;
        }
    }
    // runPdf and runExport dereference the report, so they must not be reached without one; the
    // dialog then just closes as accepted.
    if (!m_report) {
        accept();
        return true;
    }
    const bool done = p.pdf ? runPdf(TargetAppButton->isChecked(), file, first, last)
                            : runExport(TargetAppButton->isChecked(), first, last, file, true);
    // After a failure or an abort the dialog stays open with its entries, so the user can try
    // again. Errors were already shown by the method that ran.
    if (done) {
        showInformation(msg("exportdialog.fileWritten", m_language)
                            .arg(QDir::toNativeSeparators(m_exportedFile)),
                        this);
        accept();
    }
    return done;
}

bool TExportDialog::runPdf(bool startTarget, const QString& file, int firstPage, int lastPage) {
    // Must come before generate, because reports arrange their bands by this name during the
    // layout. It stays set after the export.
    setExportProduct(currentProduct().name);
    const QString& path = file;
    try {
        RenderedDocument doc = ReportEngine().generate(*m_report);
        // Pages are numbered from 1 and stored from 0: for 2 to 3 of a 5-page document, pages[1]
        // and pages[2] are kept. The full range skips the copying.
        if (firstPage > 1 || lastPage < doc.pageCount()) {
            std::vector<RenderedPage> kept;
            for (int n = firstPage; n <= std::min(lastPage, doc.pageCount()); ++n)
                kept.push_back(doc.pages[n - 1]);
            doc.pages = std::move(kept);
        }
        writePdf(doc, path, m_language);
    } catch (const Error& e) {
        showError(e.message(), this);
        return false;
    }
    // Recorded only once the file is written, so after a failure exportedFile() still names the
    // previous export.
    m_exportedFile = path;
    if (startTarget && openFile)
        openFile(path);
    return true;
}

// Runs a filter export from start to end, with the status box following it when there is one.
// Requires a report. Returns false both for an abort, which shows no message, and for an error,
// which is shown here.
bool TExportDialog::runExport(bool startTarget, int firstPage, int lastPage, const QString& file,
                              bool translateStatus) {
    const ExportProductTag p = currentProduct();
    setExportProduct(p.name);
    std::unique_ptr<TVeltranaExportToSinkFilter> filter;
    // Both filters are handed the last page before the first. The two are plain integers, so
    // swapping them would still compile.
    if (p.spreadsheet)
        filter = std::make_unique<TExcelFilter>(file, startTarget, SpaceCheck->isChecked(),
                                                bandSet(), lastPage, firstPage, m_report);
    else
        filter =
            std::make_unique<TWordFilter>(file, false, startTarget, lastPage, firstPage, m_report);
    filter->language = m_language;
    filter->openFile = openFile;
    TVeltranaExportToSinkFilter* f = filter.get();
    if (m_statusBox) {
        TStatusBox* box = m_statusBox;
        if (translateStatus)
            box->translate(m_language);
        f->OnPageProcessed = [box](int page) { box->PageNumText->setNum(page); };
        // A new page moves the overall bar and sends the page bar back to its start, ready for the
        // percentages OnProgress reports.
        f->OnNewPage = [box](int progress) {
            box->ReportProgress->setValue(progress);
            box->PageProgress->setValue(box->PageProgress->minimum());
        };
        f->OnProgress = [box](int percent) { box->PageProgress->setValue(percent); };
        f->OnSection = [box](int section) {
            // Section numbers index this array: 0 header, 1 body, 2 footer. Other numbers are
            // ignored.
            QCheckBox* c[] = {box->HeaderCheck, box->BodyCheck, box->FooterCheck};
            if (section >= 0 && section <= 2)
                c[section]->setChecked(true);
        };
        f->OnFinish = [box] { box->ReportProgress->setValue(box->ReportProgress->maximum()); };
        f->OnSinkLoaded = [box](const QString&) { box->ProductCheck->setChecked(true); };
        // The order counts: the reset enables the boxes, so it has to precede the disabling for a
        // spreadsheet below, and the product line has to follow translate, which would overwrite
        // it.
        box->ResetProgress();
        box->ProductCheck->setText(IntlStrings1.value(StartingFile) + f->filterName());
        if (p.spreadsheet) {
            box->HeaderCheck->setEnabled(false);
            box->FooterCheck->setEnabled(false);
        }
        box->OnAbort = [f] { f->abort(); };
        box->show();
        // Paints at once; the layout and export run in this same call, so a paint event merely
        // queued by show() could wait until they are done.
        box->repaint();
    }
    const bool progress = m_report->showProgress;
    // Switched off for the layout and the export, then set back to the report's own value below,
    // after success as well as after a caught abort or error.
    m_report->showProgress = false;
    bool ok = true;
    try {
        f->LoadSink();
        const RenderedDocument doc = ReportEngine().generate(*m_report);
        exportDocument(doc, *f);
        // Read from the filter after exportDocument has returned, so an aborted or failed run
        // keeps the earlier path.
        m_exportedFile = f->writtenPath();
    } catch (const Abort&) {
        ok = false;
    } catch (const Error& e) {
        showError(e.message(), this);
        ok = false;
    }
    m_report->showProgress = progress;
    if (m_statusBox) {
        // The callback holds a raw pointer to the filter, which is destroyed when this method
        // returns. It must be cleared first, as the box outlives the export.
        m_statusBox->OnAbort = nullptr;
        m_statusBox->close();
    }
    return ok;
}

TExportDialog1::TExportDialog1(QWidget* owner, TStatusBox* statusBox, Report* report, int language)
    : TExportDialog(owner, statusBox, report, language) {
    setObjectName(QStringLiteral("ExportDialog1"));
    // Index 0 is the missing-program line here (NoExportProgram1), unlike in the base list. From
    // index 2 on the order is the same, so the base class's entry warnings still find their texts.
    IntlStrings1 = {msg("exportdialog.couldNotFindAnyWord", language),
                    msg("exportdialog.startingStatus", language),
                    msg("exportdialog.nothingExport", language),
                    msg("exportdialog.invalidFileName", language),
                    msg("exportdialog.invalidPageNumber", language)};
}

// Exports the whole report without showing the dialog or starting the target application. The
// caller's path is used as given, without resolvedFileName, so "out/invoice" becomes
// "out/invoice.docx" relative to the current folder.
bool TExportDialog1::RunExport() {
    fillProducts(false);
    if (m_products.isEmpty()) {
        showWarning(IntlStrings1.value(NoExportProgram1), this);
        return false;
    }
    ProductCombo->setCurrentIndex(0);
    setUpBands();
    FileNameEdit->setText(ExportFileName);
    const QString file = ExportFileName + QLatin1Char('.') + currentProduct().extension;
    // This twin's status box keeps its own texts; its product line reads "Starting Word".
    const QStringList saved = IntlStrings1;
    // runExport reads the starting text at index 0, where this list keeps its missing-program
    // line, so the entry is swapped for the call and the saved list put back afterwards.
    IntlStrings1[0] = msg("exportdialog.startingFile", m_language);
    const bool ok = runExport(false, 1, std::numeric_limits<int>::max(), file, false);
    IntlStrings1 = saved;
    // The dialog's result is Accepted whatever the outcome; a caller learns of a failed or aborted
    // export from the return value.
    setResult(QDialog::Accepted);
    return ok;
}

} // namespace orvel::report
