#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <optional>

// Member photos are kept as JPEG images.
namespace vd {

// The file dialog filter of the photo loader.
QString photoFileFilter();

// A chosen photo file as JPEG bytes: the file as it is when it holds a JPEG
// image, otherwise its image encoded as JPEG; nothing when the file cannot be
// read as an image.
std::optional<QByteArray> jpegPhotoFromFile(const QString& path);

// The image of stored photo bytes; a null image when they are not one.
QImage photoImage(const QByteArray& bytes);

} // namespace vd
