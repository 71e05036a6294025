// System time and date, and DOS's packed file times. The time runs on the
// host's clock so that a headless run's virtual clock drives the programs'
// delays; it starts from the host's local time.
#include <sys/time.h>

#include <ctime>

#include "pc/dos.h"
#include "pc/dos/internal.h"
#include "pc/host.h"

namespace pc::dos {

using namespace detail;

namespace {

Host* gBaseHost = nullptr;
int64_t gBaseWallMs = 0;
uint64_t gBaseHostMs = 0;

int64_t wallMs() {
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    return int64_t(tv.tv_sec) * 1000 + tv.tv_usec / 1000;
}

int64_t nowMs() {
    Host* h = host();
    if (!h) return wallMs();
    if (h != gBaseHost) {
        gBaseHost = h;
        gBaseWallMs = wallMs();
        gBaseHostMs = h->clockMs();
    }
    return gBaseWallMs + int64_t(h->clockMs() - gBaseHostMs);
}

struct tm localNow(int& ms) {
    int64_t now = nowMs();
    time_t secs = time_t(now / 1000);
    ms = int(now % 1000);
    struct tm t;
    localtime_r(&secs, &t);
    return t;
}

}  // namespace

namespace detail {

void resetClock() { gBaseHost = nullptr; }

void packTime(int64_t seconds, uint16_t& time, uint16_t& date) {
    time_t s = time_t(seconds);
    struct tm t;
    localtime_r(&s, &t);
    // DOS dates run from 1980 to 2107.
    if (t.tm_year < 80) {
        time = 0;
        date = (1 << 5) | 1;
        return;
    }
    if (t.tm_year > 207) {
        time = uint16_t((23 << 11) | (59 << 5) | 29);
        date = uint16_t((127 << 9) | (12 << 5) | 31);
        return;
    }
    time = uint16_t((t.tm_hour << 11) | (t.tm_min << 5) | (t.tm_sec / 2));
    date = uint16_t(((t.tm_year - 80) << 9) | ((t.tm_mon + 1) << 5) | t.tm_mday);
}

int64_t unpackTime(uint16_t time, uint16_t date) {
    struct tm t {};
    t.tm_year = 80 + (date >> 9);
    t.tm_mon = ((date >> 5) & 15) - 1;
    t.tm_mday = date & 31;
    t.tm_hour = time >> 11;
    t.tm_min = (time >> 5) & 63;
    t.tm_sec = (time & 31) * 2;
    t.tm_isdst = -1;
    return int64_t(mktime(&t));
}

}  // namespace detail

void getTime(int& hour, int& minute, int& second, int& hundredths) {
    int ms;
    struct tm t = localNow(ms);
    hour = t.tm_hour;
    minute = t.tm_min;
    second = t.tm_sec;
    hundredths = ms / 10;
}

void getDate(int& year, int& month, int& day, int& weekday) {
    int ms;
    struct tm t = localNow(ms);
    year = t.tm_year + 1900;
    month = t.tm_mon + 1;
    day = t.tm_mday;
    weekday = t.tm_wday;
}

}  // namespace pc::dos
