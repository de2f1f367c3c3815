/*
 * Feeds a laid-out report through an export filter and, for filters that write a document, ends
 * the run with a saved file. exportDocument calls start, then newPage, the item calls and endPage
 * for each page, then finish. That order is binding: start creates the page layout, and newPage
 * and the item calls use it without a null check. The sink class wraps the same steps around its
 * virtual document hooks, needs LoadSink to have succeeded before start, and turns an Error from a
 * hook into an error box followed by Abort.
 */
#include "report/exportfilter.h"

#include "platform/error.h"
#include "platform/messages.h"
#include "platform/texts.h"

#include <QDesktopServices>
#include <QDir>
#include <QTemporaryFile>
#include <QUrl>

namespace orvel::report {

// The last page comes before the first. Both are int, so swapped arguments still compile: a range
// of 2 to 5 passed the wrong way round matches no page in endPage.
TVeltranaExportFilter::TVeltranaExportFilter(QString fileName, int lastPage, int firstPage,
                                             bool headerFooterSeparate, const Report* report)
    : m_fileName(std::move(fileName)), m_lastPage(lastPage), m_firstPage(firstPage),
      m_headerFooterSeparate(headerFooterSeparate), m_report(report) {}

TVeltranaExportFilter::~TVeltranaExportFilter() = default;

void TVeltranaExportFilter::start(double, double, const QFont& font) {
    if (OnStart)
        OnStart();
    m_layout = std::make_unique<TPageLayout>(m_report, m_lastPage, m_firstPage,
                                             m_headerFooterSeparate, font);
}

void TVeltranaExportFilter::endPage() {
    if (!m_layout || m_layout->pagesProcessed() == 0) {
        emptyPage();
        return;
    }
    const int page = m_layout->pagesProcessed();
    // Pages outside the range still pass through the layout and are counted, so page numbers stay
    // those of the whole report. An abort during a page's items keeps that page from being
    // processed.
    if (page >= m_firstPage && page <= m_lastPage && !m_aborted)
        processPage(page);
}

void TVeltranaExportFilter::finish() {
    // The layout goes before the callback, so layout() returns null inside an OnFinish handler.
    m_layout.reset();
    if (OnFinish)
        OnFinish();
}

void TVeltranaExportFilter::newPage() {
    m_layout->newPage();
    // Integer percent of the whole document, not of the chosen range: page 1 of 3 reports 33. A
    // totalPages of 0 reports 0 instead of dividing by it.
    if (OnNewPage)
        OnNewPage(totalPages > 0 ? m_layout->pagesProcessed() * 100 / totalPages : 0);
}

void TVeltranaExportFilter::textOut(const PlacedItem& item) {
    auto e = std::make_unique<TTextElem>();
    e->m_control = item.control;
    e->value = item.value;
    e->text = item.text;
    e->left = float(item.rect.left());
    e->right = float(item.rect.left() + item.rect.width());
    e->height = item.rect.height();
    m_layout->add(std::move(e), item.rect.top());
}

void TVeltranaExportFilter::graphicOut(const PlacedItem& item) {
    auto e = std::make_unique<TShapeElem>();
    e->m_control = item.control;
    e->shape = item.control->shape;
    e->rect = item.rect;
    e->left = float(item.rect.left());
    e->height = item.rect.height();
    m_layout->add(std::move(e), item.rect.top());
}

void TVeltranaExportFilter::processPage(int pageNumber) {
    m_layout->finishPage();
    if (OnPageProcessed)
        OnPageProcessed(pageNumber);
}

TVeltranaExportToSinkFilter::TVeltranaExportToSinkFilter(QString fileName, bool startTargetApp,
                                                         int lastPage, int firstPage,
                                                         bool headerFooterSeparate,
                                                         const Report* report)
    : TVeltranaExportFilter(std::move(fileName), lastPage, firstPage, headerFooterSeparate, report),
      StartTargetApp(startTargetApp) {
    // A default that callers may replace or clear; showApplication skips an empty function and
    // ignores the returned bool.
    openFile = [](const QString& path) {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    };
}

// `message` indexes the table below without a range check: 0 for loading, 1 for a sink that was
// not loaded, 2 for any later step.
void TVeltranaExportToSinkFilter::fail(int message, const QString& detail) {
    static const char* const keys[] = {"exportfilter.cannotLoadSink", "exportfilter.sinkNotLoaded",
                                       "exportfilter.operationFailed"};
    QString text =
        msg(keys[message], language) + QStringLiteral(" (") + filterName() + QStringLiteral(")");
    if (!detail.isEmpty())
        text += QLatin1Char('\n') + detail;
    showError(text);
    throw Abort();
}

void TVeltranaExportToSinkFilter::LoadSink() {
    // Set before the call, so an override of loadSink already sees true; an Error takes it back.
    SinkLoaded = true;
    try {
        loadSink(StartTargetApp);
    } catch (const Error& e) {
        SinkLoaded = false;
        fail(0, e.message());
    }
    if (OnSinkLoaded)
        OnSinkLoaded(filterName());
}

void TVeltranaExportToSinkFilter::start(double paperWidth, double paperHeight, const QFont& font) {
    // The base runs first, so OnStart has fired and the layout exists even when the check below
    // fails.
    TVeltranaExportFilter::start(paperWidth, paperHeight, font);
    if (!SinkLoaded)
        fail(1, {});
    try {
        newDocument();
    } catch (const Error& e) {
        fail(2, e.message());
    }
}

void TVeltranaExportToSinkFilter::endPage() {
    try {
        TVeltranaExportFilter::endPage();
    } catch (const Error& e) {
        fail(2, e.message());
    }
}

void TVeltranaExportToSinkFilter::showApplication() {
    QString path = m_fileName;
    if (path.isEmpty()) {
        // Nothing chosen: a file of its own in the temporary folder, kept for the
        // application that opens it.
        QTemporaryFile file(
            QDir::temp().filePath(QStringLiteral("orvel-export-XXXXXX.") + extension()));
        // The temporary file object dies at the end of this block and would otherwise delete the
        // file before saveDocument writes to its path.
        file.setAutoRemove(false);
        if (!file.open())
            throw Error(msg("common.cannotCreateTemporaryFile", language));
        path = file.fileName();
    }
    saveDocument(path);
    // Recorded only once saveDocument has returned, so a failed save does not change it. The sink
    // is then closed before the other application opens the file.
    m_writtenPath = path;
    quitSink();
    if (openFile)
        openFile(path);
}

// An aborted run closes the sink without saving, but still reaches the base finish and OnFinish.
// After a failure, fail throws, so the base finish is skipped and the layout stays.
void TVeltranaExportToSinkFilter::finish() {
    try {
        if (m_aborted) {
            quitSink();
        } else if (StartTargetApp) {
            showApplication();
        } else {
            saveDocument(m_fileName);
            m_writtenPath = m_fileName;
            quitSink();
        }
    } catch (const Error& e) {
        fail(2, e.message());
    }
    TVeltranaExportFilter::finish();
}

void exportDocument(const RenderedDocument& doc, TVeltranaExportFilter& filter) {
    const QSizeF paper = doc.page.paperInches();
    filter.totalPages = doc.pageCount();
    filter.start(paper.width(), paper.height(), doc.font);
    for (const RenderedPage& page : doc.pages) {
        // Checked between pages: an abort takes effect before the next newPage, and finish still
        // runs so that the filter can close its sink.
        if (filter.aborted())
            break;
        filter.newPage();
        for (const PlacedItem& item : page.items) {
            if (item.control->isText())
                filter.textOut(item);
            else if (item.control->kind == ControlKind::Shape)
                filter.graphicOut(item);
        }
        filter.endPage();
    }
    filter.finish();
}

} // namespace orvel::report
