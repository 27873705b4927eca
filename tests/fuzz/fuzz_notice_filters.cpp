// Feeds arbitrary answers to the notice filters: a slot address is only ever a
// web address that reads back the same, and the public-address text is never empty.
#include "app/notice_filters.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray answer(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString text = vd::remote::noticeText(answer);

    const QUrl url = vd::remote::slotAddress(text);
    if (url.isValid()) {
        const QString scheme = url.scheme();
        if (!vd::remote::isWebAddress(url) ||
            (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
            std::abort();
        // What the strip is given is itself accepted as it stands.
        const QUrl again = vd::remote::slotAddress(url.toString(QUrl::FullyEncoded));
        if (!again.isValid() || !vd::remote::isWebAddress(again))
            std::abort();
    }
    if (vd::remote::publicAddressFromPage(answer).isEmpty())
        std::abort();
    return 0;
}
