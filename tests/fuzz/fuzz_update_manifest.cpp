// Feeds arbitrary bytes to the version-file reader: it must end, never crash,
// and whatever it accepts must obey the rules the installer relies on.
#include "app/notice_filters.h"
#include "app/update_manifest.h"

#include <QSet>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray text(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QString error;
    const auto manifest = vd::remote::parseManifest(text, &error);
    if (!manifest) {
        if (error.isEmpty())
            std::abort(); // a refusal always says why
        return 0;
    }
    if (manifest->version.isNull())
        std::abort();
    QSet<QString> names;
    for (const vd::remote::UpdateFile& file : manifest->files) {
        if (manifest->method == vd::remote::UpdateMethod::OpenInBrowser) {
            // a page for the browser is never downloaded: an address is all it has
            if (!vd::remote::isWebAddress(file.url) || !file.localName.isEmpty())
                std::abort();
            continue;
        }
        if (!vd::remote::isPlainFileName(file.localName) || file.localName.startsWith(QLatin1Char('.')) ||
            file.localName.contains(QLatin1Char('/')) || !vd::remote::isWebAddress(file.url) ||
            file.sha256.size() != 32 || file.size < 0 || names.contains(file.localName))
            std::abort();
        names.insert(file.localName);
    }
    return 0;
}
