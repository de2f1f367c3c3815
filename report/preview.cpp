/*
 * Shows a rendered document page by page in a dialog and lets the user print or export it. The
 * page index and the zoom are the whole view state: the paging buttons go through showPage, the
 * zoom buttons through setZoom, which itself ends in showPage, so each change redraws the page and
 * then refreshes the label and buttons. Printing sends the pages held here, while export works
 * from the report object.
 */
#include "report/preview.h"

#include "platform/messages.h"
#include "platform/texts.h"
#include "report/engine.h"
#include "report/exportdialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace orvel::report {

// The document is moved into the dialog, but the report is only pointed to, so it has to outlive
// the preview. It may be null: the title then has no report name and export does nothing.
TReportPreview::TReportPreview(QWidget* parent, Report* report, RenderedDocument doc, int language)
    : QDialog(parent), m_report(report), m_doc(std::move(doc)), m_language(language) {
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    const int l = language;
    setWindowTitle(msg("preview.printPreview", l) + (report && !report->title.isEmpty()
                                                         ? QStringLiteral(" - ") + report->title
                                                         : QString()));
    // Auto-default is switched off because push buttons in a QDialog have it by default, and Enter
    // would then press one of them.
    auto button = [this](const char* name, const QString& caption, const QString& tip) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(tip);
        b->setAutoDefault(false);
        return b;
    };
    FirstPageButton = button("FirstPageButton", QStringLiteral("|<"), msg("preview.firstPage", l));
    PrevPageButton = button("PrevPageButton", QStringLiteral("<"), msg("preview.previousPage", l));
    NextPageButton = button("NextPageButton", QStringLiteral(">"), msg("preview.nextPage", l));
    LastPageButton = button("LastPageButton", QStringLiteral(">|"), msg("preview.lastPage", l));
    ZoomOutButton = button("ZoomOutButton", QStringLiteral("-"), msg("preview.zoomOut", l));
    ZoomInButton = button("ZoomInButton", QStringLiteral("+"), msg("preview.zoom", l));
    ZoomFitButton =
        button("ZoomFitButton", msg("preview.pageWidth", l), msg("preview.fitPageWidth", l));
    PrintButton = button("PrintButton", msg("common.print", l), QString());
    ExportButton = button("ExportButton", msg("preview.export", l), QString());
    CloseButton = button("CloseButton", msg("common.close", l), QString());
    PageLabel = new QLabel(this);
    PageLabel->setObjectName(QStringLiteral("PageLabel"));
    PageImage = new QLabel;
    PageImage->setObjectName(QStringLiteral("PageImage"));
    PageImage->setAlignment(Qt::AlignCenter);
    PageArea = new QScrollArea(this);
    PageArea->setObjectName(QStringLiteral("PageArea"));
    // The label is created without a parent because the scroll area takes ownership of it here.
    PageArea->setWidget(PageImage);
    PageArea->setWidgetResizable(true);
    PageArea->setAlignment(Qt::AlignCenter);
    PageArea->setBackgroundRole(QPalette::Dark);

    auto* bar = new QHBoxLayout;
    for (QPushButton* b : {FirstPageButton, PrevPageButton, NextPageButton, LastPageButton})
        bar->addWidget(b);
    bar->addWidget(PageLabel);
    bar->addSpacing(16);
    for (QPushButton* b : {ZoomOutButton, ZoomInButton, ZoomFitButton})
        bar->addWidget(b);
    bar->addStretch();
    for (QPushButton* b : {PrintButton, ExportButton, CloseButton})
        bar->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(PageArea, 1);

    // The paging handlers pass plain sums without checking the ends, since showPage clamps the
    // index.
    connect(FirstPageButton, &QPushButton::clicked, this, [this] { showPage(0); });
    connect(PrevPageButton, &QPushButton::clicked, this, [this] { showPage(m_page - 1); });
    connect(NextPageButton, &QPushButton::clicked, this, [this] { showPage(m_page + 1); });
    connect(LastPageButton, &QPushButton::clicked, this,
            [this] { showPage(m_doc.pageCount() - 1); });
    // Zoom steps multiply and divide by the same factor, so one step in and one out return to the
    // start: 100, 125, 100. A step cut short by the limits does not reverse exactly.
    connect(ZoomInButton, &QPushButton::clicked, this, [this] { setZoom(m_zoom * 1.25); });
    connect(ZoomOutButton, &QPushButton::clicked, this, [this] { setZoom(m_zoom / 1.25); });
    connect(ZoomFitButton, &QPushButton::clicked, this, [this] {
        // Paper width in pixels at 100 percent, taking 96 pixels to the inch. Paper 8.5 inches
        // wide gives 816, so a viewport of 840 less the 24 pixels kept free gives a zoom of 100.
        const double width = m_doc.page.paperInches().width() * 96;
        setZoom((PageArea->viewport()->width() - 24) / width * 100);
    });
    connect(PrintButton, &QPushButton::clicked, this, [this] { PrintButtonClick(); });
    connect(ExportButton, &QPushButton::clicked, this, [this] { ExportButtonClick(); });
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::accept);
    resize(900, 700);
    // Comes last because it uses the label, the image and the buttons created above.
    showPage(0);
}

void TReportPreview::showPage(int index) {
    // An empty document must leave here: the clamp below would get an upper bound of -1, under its
    // lower bound, which std::clamp does not allow.
    if (m_doc.pageCount() == 0) {
        m_page = 0;
        PageImage->clear();
        updateControls();
        return;
    }
    m_page = std::clamp(index, 0, m_doc.pageCount() - 1);
    // The resolution follows the zoom, 120 at 125 percent, so the page is drawn anew at each size
    // instead of a finished picture being stretched.
    const QImage image = renderPageImage(m_doc, m_page, 96 * m_zoom / 100);
    PageImage->setPixmap(QPixmap::fromImage(image));
    updateControls();
}

// Limits the zoom to 25 to 400 percent and redraws the current page, so callers may pass a
// computed value as it is.
void TReportPreview::setZoom(double percent) {
    m_zoom = std::clamp(percent, 25.0, 400.0);
    showPage(m_page);
}

void TReportPreview::updateControls() {
    const int count = m_doc.pageCount();
    // Pages count from 0 inside and from 1 on the label; an empty document shows 0 of 0.
    PageLabel->setText(msg("preview.page", m_language).arg(count ? m_page + 1 : 0).arg(count));
    FirstPageButton->setEnabled(m_page > 0);
    PrevPageButton->setEnabled(m_page > 0);
    NextPageButton->setEnabled(m_page + 1 < count);
    LastPageButton->setEnabled(m_page + 1 < count);
    PrintButton->setEnabled(count > 0);
}

// finish runs only when print succeeded, and only both together count as delivered. A later
// cancelled or failed print does not take the mark back.
void TReportPreview::PrintButtonClick() {
    // The print dialog, on the report's printer: any printer of the system or a PDF file.
    PrintJob job(this, m_language, m_report ? m_report->printerName : QString(), true);
    if (job.print(m_doc) && job.finish())
        m_delivered = true;
}

void TReportPreview::ExportButtonClick() {
    if (!m_report)
        return;
    TStatusBox status(this, m_language);
    TExportDialog dialog(this, &status, m_report, m_language);
    if (dialog.Execute() == QDialog::Accepted)
        m_delivered = true;
}

} // namespace orvel::report
