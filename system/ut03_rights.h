#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <array>

namespace orvel {

// One module's page of the users screen: its button (by tag), the rights column it fills and
// its options in list order. An option without a code grants nothing.
struct RightsModule {
    int tag;
    const char* button;
    const char* hint;
    const char* column;
    bool offered; // plug-in modules have a list but no button
    QStringList codes;
    QStringList captions; // English captions; the screen texts translate them
};

inline constexpr int RightsModuleCount = 10;
// The ten modules by tag: glsec, arsec, apsec, fasec, utsec, ivsec, cfsec, pasec, tksec, jcsec.
const std::array<RightsModule, RightsModuleCount>& rightsModules();

// The rights strings of a user in a company, by module tag.
using RightsStrings = std::array<QString, RightsModuleCount>;
// The ticks of the ten lists, by module tag and option position.
using RightsTicks = std::array<QList<bool>, RightsModuleCount>;

// Each ticked option's code followed by ":", in list order.
QString rightsString(const RightsModule& module, const QList<bool>& ticked);
// An option counts as granted when its code and ":" occur anywhere in the string.
QList<bool> rightsTicks(const RightsModule& module, const QString& rights);
RightsStrings rightsStrings(const RightsTicks& ticks);
RightsTicks rightsTicks(const RightsStrings& strings);

// What a new user starts with: every option of every list except the job-cost list.
RightsTicks newUserTicks();

} // namespace orvel
