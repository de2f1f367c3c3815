#pragma once

#include "report/engine.h"
#include "testsupport/values.h"

#include <QPrinter>
#include <QStringList>
#include <QTemporaryDir>

namespace orvel::test {

// While it lives, each print job goes to a PDF file of its own instead of a printer, in the
// order the jobs start.
class PrintJobFiles {
public:
    PrintJobFiles()
        : m_guard([this](QPrinter& printer, QWidget*) {
              printer.setOutputFileName(
                  m_folder.filePath(QString("job%1.pdf").arg(m_files.size())));
              m_files.append(printer.outputFileName());
              return true;
          }) {}
    qsizetype count() const { return m_files.size(); }
    // The text of job `i` (pdfText).
    QString text(qsizetype i) const { return pdfText(m_files.at(i)); }

private:
    QTemporaryDir m_folder;
    QStringList m_files;
    report::PrintChooserGuard m_guard;
};

} // namespace orvel::test
