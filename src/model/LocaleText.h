#pragma once
#include <QLocale>
#include <QString>

// The locale's short time format with any seconds field taken out: times of
// day are shown to the minute everywhere.
QString TimeFormatWithoutSeconds(const QLocale &locale);
