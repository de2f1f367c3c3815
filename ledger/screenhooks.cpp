/*
 * Connects the ledger's screens to the account list and to the help pages. The list is a function
 * installed through setAccountPickList; pickAccount runs it and reads the choice from the shared
 * ModuleLink, giving 0 when no list is installed.
 */
#include "ledger/screenhooks.h"

#include "forms/translate.h"
#include "foundation/defaultinfo.h"
#include "foundation/linksection.h"

namespace orvel::ledger {

namespace {
AccountPickList& pickListSlot() {
    static AccountPickList slot;
    return slot;
}
} // namespace

void setAccountPickList(AccountPickList pickList) {
    pickListSlot() = std::move(pickList);
}

int pickAccount(QWidget* owner) {
    if (!pickListSlot())
        return 0;
    // The detail is shared state, so the caller's value is put back on both ways out, the
    // exception included.
    const int detail = ModuleLink.detail;
    ModuleLink.detail = 0;
    // Emptied first, so that a choice left by an earlier call is not taken for this one.
    ModuleLink.field.clear();
    try {
        pickListSlot()(owner);
    } catch (...) {
        ModuleLink.detail = detail;
        throw;
    }
    ModuleLink.detail = detail;
    return ModuleLink.fieldAsInt();
}

void showScreenHelp(const QString& formName) {
    const HelpPages pages = LoadHelpPages(formName);
    const DefaultInfo info(MainLink.pgmdrive + QLatin1Char('/') +
                           QString::fromLatin1(DefaultInfo::FileName));
    const QString site = info.plain(MainLink.language == 1 ? QStringLiteral("helpsite1")
                                                           : QStringLiteral("helpsite2"));
    ShowInHelpBrowser(site + (MainLink.language == 1 ? pages.en : pages.fr));
}

} // namespace orvel::ledger
