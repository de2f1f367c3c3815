#pragma once

#include "desktop/commands.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

namespace orvel {

// The single dispatcher of the desktop's command edit: every icon or tree click and every
// choice in the status strip's boxes ends as a text here, which decides whether it quits,
// switches the company, language or printer, runs a Tools program, opens a Help dialog or
// hands a command code to the launcher. The main window answers the signals; they are
// delivered at once (direct connections), so the lists below are up to date when the
// dispatcher reads them again.
class TSystemCommand : public QObject {
    Q_OBJECT
public:
    enum class Outcome {
        Nothing,
        Quit,
        DesktopHelp,
        AutoUpdate,
        Company,
        Language,
        Printer,
        Program,
        Help,
        Launched
    };

    explicit TSystemCommand(QObject* parent = nullptr) : QObject(parent) {}

    // What the Settings submenus, the Tools menu and the company box hold (captions in order).
    QStringList companyBox;
    QStringList languageItems;
    QStringList printerItems;
    QStringList toolItems;
    // Captions of the Tools menu in the language that was active before each box entry was
    // chosen (first and second entry of the language box).
    QStringList toolCaptionsLanguage1;
    QStringList toolCaptionsLanguage2;
    int languageBoxIndex = 0;
    // Position of the checked company item, -1 for none.
    int checkedCompany = -1;
    QString programFolder;
    DesktopPaths paths;

    // Desktop-side steps, wired by the desktop view.
    std::function<void()> returnHovered;
    std::function<void()> saveTreeView;
    std::function<void()> restoreTreeView;
    std::function<void()> getSystemInfo;
    std::function<void(const QString&)> selectCompanyPageSet;

    std::optional<int> IsCompanyName(const QString& text) const;
    std::optional<int> IsLanguageName(const QString& text) const;
    std::optional<int> IsPrinterName(const QString& text) const;
    std::optional<int> IsProgramName(const QString& text) const;
    // The caption of the checked company item (given text when none is checked).
    QString CurrentCompanyCaption(const QString& text) const;

    // The command that produced the text (nullptr for a box choice).
    TCommandRecord* currentCommand = nullptr;
    QString OptionCaption;
    QString OptionIconFile;

    // The dispatcher: runs text as the edit's new text. Returns what it did; the caller clears
    // the edit for every outcome but Nothing.
    Outcome SystemCommandChange(const QString& text);

signals:
    void quitRequested();
    void desktopHelpRequested();
    void companyClicked(int position, const QString& caption);
    void languageClicked(int position, const QString& caption);
    void printerClicked(int position, const QString& caption);
    void toolClicked(int position, const QString& caption);
    void helpIndexRequested();
    void aboutRequested();
    void contactRequested(const QString& caption);
    // A command code for the launcher, with the option caption and its header picture.
    void runCommand(const QString& code, const QString& caption, const QString& iconFile);
    // Company maintenance ran: the company list, menu and box are to be rebuilt.
    void companyListChanged();
    // The company box shows a new caption (after a company switch).
    void companyBoxText(const QString& caption);

private:
    void SetOptionIconFromCommand();
};

} // namespace orvel
