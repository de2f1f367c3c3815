#pragma once

#include <QIcon>
#include <QString>
#include <functional>

class QWidget;

namespace orvel {

// The account pick list, shown modally over `owner`. It leaves the chosen account number in
// ModuleLink.field ("0" or empty: none). Installed by the module that owns the pick lists;
// without one the search buttons do nothing.
using AccountPickList = std::function<void(QWidget* owner)>;
void setAccountPickList(AccountPickList pickList);
// Shows the pick list with its Add and Edit buttons hidden (ModuleLink.detail 0 while it is
// shown) and returns the account chosen, 0 for none.
int pickAccount(QWidget* owner);

// The magnifier of the search buttons beside account boxes (their caption is left to the
// translation, which gives them none).
QIcon searchIcon();

// Shows the help page of a screen (its row of the Help table) in the session's language.
void showScreenHelp(const QString& formName);

} // namespace orvel
