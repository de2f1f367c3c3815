#pragma once

#include "report/pagelayout.h"

#include <QString>
#include <functional>
#include <limits>
#include <memory>

namespace orvel::report {

// The base export filter: fed the placed items of each printed page, it regroups them into
// the page layout model and processes the pages of the chosen range.
class TVeltranaExportFilter {
public:
    TVeltranaExportFilter(QString fileName, int lastPage, int firstPage, bool headerFooterSeparate,
                          const Report* report);
    virtual ~TVeltranaExportFilter();

    virtual QString description() const { return {}; }
    virtual QString extension() const { return {}; }
    virtual QString filterName() const { return {}; }
    virtual QString vendorName() const { return QStringLiteral("Veltrana Inc."); }

    virtual void start(double paperWidth, double paperHeight, const QFont& font);
    virtual void endPage();
    virtual void finish();
    virtual void newPage();
    // A printed text (the report's text output) and a shape (its graphic output).
    virtual void textOut(const PlacedItem& item);
    virtual void graphicOut(const PlacedItem& item);
    virtual void emptyPage() {}
    virtual void processPage(int pageNumber);

    void abort() { m_aborted = true; }
    bool aborted() const { return m_aborted; }
    int language = 1;

    std::function<void()> OnStart;
    std::function<void(int)> OnPageProcessed;
    std::function<void()> OnFinish;
    std::function<void(int)> OnNewPage; // the run's progress in percent
    std::function<void(int)> OnProgress;
    std::function<void(int)> OnSection; // 0 header, 1 body, 2 footer
    std::function<void(const QString&)> OnSinkLoaded;

    // Pages the run will print, for the progress of OnNewPage.
    int totalPages = 0;
    const QString& fileName() const { return m_fileName; }
    TPageLayout* layout() const { return m_layout.get(); }

protected:
    QString m_fileName;
    int m_lastPage;
    int m_firstPage;
    bool m_headerFooterSeparate;
    const Report* m_report;
    std::unique_ptr<TPageLayout> m_layout;
    bool m_aborted = false;
};

// A filter that writes a document (the sink). Failures are shown in an error box once and
// passed on as orvel::Abort.
class TVeltranaExportToSinkFilter : public TVeltranaExportFilter {
public:
    TVeltranaExportToSinkFilter(QString fileName, bool startTargetApp, int lastPage, int firstPage,
                                bool headerFooterSeparate, const Report* report);

    void start(double paperWidth, double paperHeight, const QFont& font) override;
    void endPage() override;
    void finish() override;

    // Prepares the document writer; the export dialog calls it before the report runs.
    void LoadSink();
    bool StartTargetApp;
    bool SinkLoaded = false;
    // Opens a finished file in the desktop's application for it ("Start target application").
    std::function<bool(const QString&)> openFile;
    // Where the document went (the chosen file, or a temporary file that was opened).
    const QString& writtenPath() const { return m_writtenPath; }

protected:
    virtual void loadSink(bool startFlag) = 0;
    virtual void quitSink() = 0;
    virtual void newDocument() = 0;
    // Writes the document to the path; throws orvel::Error with the cause.
    virtual void saveDocument(const QString& path) = 0;
    virtual void showApplication();

    [[noreturn]] void fail(int message, const QString& detail);
    QString m_writtenPath;
};

// Runs a laid-out report through a filter: start, each page (new page, its items, end page)
// until the filter is aborted, finish.
void exportDocument(const RenderedDocument& doc, TVeltranaExportFilter& filter);

} // namespace orvel::report
