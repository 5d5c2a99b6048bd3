#pragma once

#include "Error.h"

#include <QString>

// A fault in the connection setting, told without where the setting was read ("está vazia").
// The code that knows the place words it for the user.
class SettingError : public Error {
public:
    using Error::Error;

    // "A configuração ConnectionString (<place>) <text>".
    Error placed(const QString& place) const
    {
        return Error(QStringLiteral("A configuração ConnectionString (%1) %2").arg(place, text()));
    }
};

// The text of an error as the user reads it: a SettingError worded with the place the setting
// was read, when one is given; any other error as it is.
inline QString textInPlace(const Error& error, const QString& place)
{
    const auto* setting = dynamic_cast<const SettingError*>(&error);
    return setting && !place.isEmpty() ? setting->placed(place).text() : error.text();
}
