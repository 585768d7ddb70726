// The time adjustment across a daylight-saving change, in a zone set through
// TZ (which the C library on Windows reads only in its own, US-rule form).
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <QDate>
#include <QDateEdit>
#include <QTime>
#include <QTimeEdit>
#include <string>

#include "SeriesTestSupport.h"
#include "text/DateTimeFormat.h"
#include "tools/dialogs/DateTimeDlg.h"

namespace {

using SeriesTest::Calendar;

// Runs with a zone that has daylight saving time, restoring the old one after.
class CZone {
  public:
    explicit CZone(const char* zone) {
        if (const char* old = getenv("TZ")) m_old = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~CZone() {
        if (m_old.empty())
            unsetenv("TZ");
        else
            setenv("TZ", m_old.c_str(), 1);
        tzset();
    }

  private:
    std::string m_old;
};

TEST(DateTimeDlg, AnOffsetAcrossADaylightSavingChangeKeepsTheWallClock) {
    CZone berlin("Europe/Berlin");
    const std::uint32_t winter = *Text::CalendarToSeriesTime(Calendar(2023, 1, 15, 10, 30, 0));
    struct SCase {
        const char* what;
        Text::TCalendarTime picked;
        std::int64_t offset;
    };
    const SCase cases[] = {
        {"winter to summer, same time", Calendar(2023, 7, 15, 10, 30, 0), 181LL * 86400},
        {"the hour that is skipped in spring", Calendar(2023, 3, 26, 2, 30, 0), 70LL * 86400 - 8 * 3600},
        {"one second later", Calendar(2023, 1, 15, 10, 30, 1), 1},
        {"a day earlier", Calendar(2023, 1, 14, 10, 30, 0), -86400},
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(c.offset, CDateTimeDlg::OffsetFor(winter, c.picked).value_or(-999999)) << c.what;
        // Through the dialog's own pickers.
        CDateTimeDlg dialog(winter, 0);
        dialog.DatePicker()->setDate(QDate(c.picked.year, c.picked.month, c.picked.day));
        dialog.TimePicker()->setTime(QTime(c.picked.hour, c.picked.minute, c.picked.second));
        dialog.accept();
        EXPECT_EQ(c.offset, dialog.Offset()) << c.what;
        // Applied, the stamp reads the picked wall-clock time.
        const Text::TCalendarTime after =
            Text::SeriesTimeToCalendar(static_cast<std::uint32_t>(winter + dialog.Offset()));
        EXPECT_EQ(c.picked.hour, after.hour) << c.what;
        EXPECT_EQ(c.picked.minute, after.minute) << c.what;
    }
}

}  // namespace
