#include "lunar.h"

#include <clocale>
#include <cstring>
#include <libintl.h>
#include <memory>
#include <mutex>

extern "C" {
#include <lunar-date/lunar-date.h>
}

namespace vd {
namespace {

// The lunar library names months, days and festivals through gettext; make sure
// it speaks Chinese whatever the process locale is, and in UTF-8: without a
// locale (LANG unset, as on a minimal system) gettext would otherwise convert
// the names to ASCII and every character would come out as "?".
void useChineseNames() {
    static std::once_flag once;
    std::call_once(once, [] {
        qputenv("LANGUAGE", "zh_CN");
        const char* messages = std::setlocale(LC_MESSAGES, nullptr);
        if (!messages || std::strcmp(messages, "C") == 0 || std::strcmp(messages, "POSIX") == 0)
            std::setlocale(LC_MESSAGES, "C.UTF-8");
        bind_textdomain_codeset("lunar-date", "UTF-8");
    });
}

// A LunarDate is a GObject: lunar_date_free() releases only the dates it holds,
// the object itself goes with its reference.
struct LunarDateRelease {
    void operator()(LunarDate* date) const {
        lunar_date_free(date);
        g_object_unref(date);
    }
};
using LunarDatePtr = std::unique_ptr<LunarDate, LunarDateRelease>;

QString take(gchar* text) {
    const QString out = text ? QString::fromUtf8(text) : QString();
    g_free(text);
    return out;
}

} // namespace

QString LunarDay::cellText() const {
    if (!festival.isEmpty())
        return festival.section(QLatin1Char(' '), 0, 0);
    if (day == QStringLiteral("初一"))
        return month;
    return day;
}

LunarDay lunarDay(const QDate& date) {
    useChineseNames();
    LunarDay out;
    if (!date.isValid())
        return out;
    const LunarDatePtr lunar(lunar_date_new());
    GError* error = nullptr;
    lunar_date_set_solar_date(lunar.get(), static_cast<GDateYear>(date.year()),
                              static_cast<GDateMonth>(date.month()), static_cast<GDateDay>(date.day()), 0,
                              &error);
    if (error) {
        g_error_free(error);
        return out;
    }
    out.valid = true;
    out.year = take(lunar_date_strftime(lunar.get(), "%(Y60)%(shengxiao)年"));
    out.month = take(lunar_date_strftime(lunar.get(), "%(YUE)月"));
    out.day = take(lunar_date_strftime(lunar.get(), "%(RI)"));
    out.festival = take(lunar_date_get_holiday(lunar.get(), " "));
    return out;
}

} // namespace vd
