/*
 * Reads photo files and turns them into JPEG bytes for storage: a file already in JPEG format is
 * kept byte for byte, any other readable image is re-encoded as JPEG, and photoImage decodes
 * stored bytes back for display.
 */
#include "members/member_photo.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

namespace vd {

QString photoFileFilter() {
    return QStringLiteral("All (*.jpg *.jpeg);;JPEG Image File (*.jpg);;JPEG Image File (*.jpeg)");
}

std::optional<QByteArray> jpegPhotoFromFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    const QByteArray format = reader.format();
    const QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    if (format == "jpeg" || format == "jpg")
        return bytes;
    QByteArray jpeg;
    QBuffer out(&jpeg);
    out.open(QIODevice::WriteOnly);
    if (!image.save(&out, "JPEG"))
        return std::nullopt;
    return jpeg;
}

QImage photoImage(const QByteArray& bytes) {
    return QImage::fromData(bytes);
}

} // namespace vd
