/*
 * Turns one text into one action by testing it in a fixed order: the fixed words first, then the
 * company, language, printer and tool lists, and last the current command record. The lookups
 * return a position in a list or nothing, and the first match ends the call. Signal handlers may
 * change the checked company, so its caption is read only after the emit. Every outcome but
 * Nothing clears currentCommand, so a record serves a single text.
 */
#include "desktop/dispatcher.h"

namespace orvel {

namespace {

// Compares without regard to case, against what GetCaptionFromBtn gives for an item rather than
// the stored item. The first match wins when two items share a caption.
std::optional<int> findUpper(const QStringList& items, const QString& text) {
    const QString upper = text.toUpper();
    for (int i = 0; i < items.size(); ++i)
        if (GetCaptionFromBtn(items[i]).toUpper() == upper)
            return i;
    return std::nullopt;
}

} // namespace

// Matches the stored box entry itself, without GetCaptionFromBtn, unlike the language, printer and
// tool lookups.
std::optional<int> TSystemCommand::IsCompanyName(const QString& text) const {
    const QString upper = text.toUpper();
    for (int i = 0; i < companyBox.size(); ++i)
        if (companyBox[i].toUpper() == upper)
            return i;
    return std::nullopt;
}

std::optional<int> TSystemCommand::IsLanguageName(const QString& text) const {
    return findUpper(languageItems, text);
}

std::optional<int> TSystemCommand::IsPrinterName(const QString& text) const {
    return findUpper(printerItems, text);
}

// The position counts within whichever list matched. The menu's present captions win over those
// kept for language box entries 0 and 1, and for other entries they are the only ones tried.
std::optional<int> TSystemCommand::IsProgramName(const QString& text) const {
    if (auto found = findUpper(toolItems, text))
        return found;
    if (languageBoxIndex == 0)
        return findUpper(toolCaptionsLanguage1, text);
    if (languageBoxIndex == 1)
        return findUpper(toolCaptionsLanguage2, text);
    return std::nullopt;
}

QString TSystemCommand::CurrentCompanyCaption(const QString& text) const {
    if (checkedCompany < 0 || checkedCompany >= companyBox.size())
        return text;
    return GetCaptionFromBtn(companyBox[checkedCompany]);
}

void TSystemCommand::SetOptionIconFromCommand() {
    OptionIconFile = currentCommand
                         ? paths.GetUIFile(currentCommand->headerPicture + QStringLiteral(".tga"))
                         : QString();
}

TSystemCommand::Outcome TSystemCommand::SystemCommandChange(const QString& text) {
    // Runs for an empty text too, before any matching.
    if (returnHovered)
        returnHovered();
    if (text.isEmpty())
        return Outcome::Nothing;
    const QString upper = text.toUpper();
    auto done = [this](Outcome outcome) {
        currentCommand = nullptr;
        return outcome;
    };
    if (upper == QLatin1String("QUIT1")) {
        emit quitRequested();
        return done(Outcome::Quit);
    }
    // This word and the next count only when a command record is set; without one they fall
    // through to the list lookups.
    if (upper == QLatin1String("DESKTOPHELP") && currentCommand) {
        emit desktopHelpRequested();
        return done(Outcome::DesktopHelp);
    }
    if (upper == QLatin1String("AUTOUPDATE") && currentCommand)
        return done(Outcome::AutoUpdate);
    if (auto p = IsCompanyName(text)) {
        if (saveTreeView)
            saveTreeView();
        emit companyClicked(*p, companyBox.value(*p));
        if (restoreTreeView)
            restoreTreeView();
        if (getSystemInfo)
            getSystemInfo();
        const QString caption = CurrentCompanyCaption(text);
        emit companyBoxText(caption);
        if (selectCompanyPageSet)
            selectCompanyPageSet(caption);
        return done(Outcome::Company);
    }
    if (auto p = IsLanguageName(text)) {
        if (saveTreeView)
            saveTreeView();
        emit languageClicked(*p, languageItems.value(*p));
        // The open company stays selected in the company box.
        if (checkedCompany >= 0)
            emit companyBoxText(CurrentCompanyCaption(text));
        if (restoreTreeView)
            restoreTreeView();
        return done(Outcome::Language);
    }
    if (auto p = IsPrinterName(text)) {
        emit printerClicked(*p, printerItems.value(*p));
        return done(Outcome::Printer);
    }
    if (auto p = IsProgramName(text)) {
        if (currentCommand)
            SetOptionIconFromCommand();
        // A position found in a kept language list may lie past the end of toolItems; value() then
        // falls back to the given text.
        emit toolClicked(*p, toolItems.value(*p, text));
        return done(Outcome::Program);
    }
    if (!currentCommand)
        return Outcome::Nothing;
    TCommandRecord* command = currentCommand;
    if (command->menu[0] == HelpMenuIndex) {
        switch (command->menu[1]) {
        case 0:
            emit helpIndexRequested();
            break;
        case 1:
            emit aboutRequested();
            break;
        case 2:
            emit contactRequested(command->name);
            break;
        default:
            break;
        }
        return done(Outcome::Help);
    }
    SetOptionIconFromCommand();
    OptionCaption = command->name;
    emit runCommand(command->code, OptionCaption, OptionIconFile);
    if (command->code == QLatin1String("mcomp"))
        emit companyListChanged();
    return done(Outcome::Launched);
}

} // namespace orvel
